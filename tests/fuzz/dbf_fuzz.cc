// Opens arbitrary bytes as a table (with the same bytes as its memo file),
// walks it both ways reading every field, and closes it. Damage must come
// out as a reported error, never a crash, a hang or an unbounded allocation.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace {

const std::string& scratch_dir() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/varmolt-dbf-fuzz-XXXXXX";
    return std::string(::mkdtemp(tmpl));
  }();
  return dir;
}

void write_file(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void walk(bool shared) {
  using namespace xb::table;
  UseSpec spec;
  spec.path = scratch_dir() + "/F.DBF";
  spec.mode.shared = shared;
  spec.mode.readonly = true;
  if (!work_areas().use(spec)) return;
  WorkArea& a = current_table();
  const std::size_t fields = a.fields().size();
  for (a.go_top(); !a.eof(); a.skip(1)) {
    for (std::size_t i = 0; i < fields; ++i) a.get(static_cast<int>(i));
    a.deleted();
  }
  for (int i = 0; i < 3 && !a.bof(); ++i) a.skip(-1);
  a.go_to(a.lastrec() / 2 + 1);
  work_areas().close_all();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  write_file(scratch_dir() + "/F.DBF", data, size);
  write_file(scratch_dir() + "/F.DBT", data, size);
  xb::Runtime runtime;
  xb::RuntimeScope scope(runtime);
  for (bool shared : {false, true}) {
    try {
      walk(shared);
    } catch (const xb::ErrorException&) {
      // A damaged file reported as such: what we want.
    }
    xb::table::work_areas().close_all();
  }
  return 0;
}
