// Opens arbitrary bytes as an index, walks it both ways, seeks, and adds and
// removes an entry. Damage must come out as a reported error, never a crash
// or an endless walk.
#include <fcntl.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "xbase/runtime.h"
#include "xbase/table/ntx.h"

namespace {

const std::string& scratch_file() {
  static const std::string path = [] {
    char tmpl[] = "/tmp/varmolt-ntx-fuzz-XXXXXX";
    return std::string(::mkdtemp(tmpl)) + "/F.NTX";
  }();
  return path;
}

void exercise() {
  using xb::table::File;
  using xb::table::Ntx;
  xb::FileSystem& fs = xb::rt().fs();
  const int fd = fs.open(scratch_file(), O_RDWR);
  if (fd < 0) return;
  Ntx ntx(File(fs, fd, scratch_file(), true), false);
  Ntx::Cursor c;
  // A walk visits each page's keys once; a bound stops a damaged file that
  // would otherwise keep the walk going (shared subtrees).
  long steps = 0;
  for (bool on = ntx.first(c); on && steps < 200000; on = ntx.next(c)) ++steps;
  steps = 0;
  for (bool on = ntx.last(c); on && steps < 200000; on = ntx.prev(c)) ++steps;
  const std::string key(static_cast<std::size_t>(ntx.key_size()), 'M');
  ntx.seek(c, key);
  ntx.seek_last(c, key.substr(0, 1));
  ntx.insert(key, 7);
  ntx.remove(key, 7);
  {
    // Several changes written as one update.
    Ntx::Access a(ntx, true);
    ntx.insert(key, 8);
    ntx.insert(key.substr(1) + "A", 9);
    ntx.remove(key, 8);
  }
  for (bool on = ntx.first(c); on && steps < 400000; on = ntx.next(c)) ++steps;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(scratch_file(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  xb::Runtime runtime;
  xb::RuntimeScope scope(runtime);
  try {
    exercise();
  } catch (const xb::ErrorException&) {
    // A damaged file reported as such: what we want.
  }
  return 0;
}
