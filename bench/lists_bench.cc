// Text channels and the file manager at size.
//
//   lists_bench [directory] [files]   (default /tmp/varmolt-lists-bench, 100,000 files)
//
// Prints: H_GETLINE over 40 MB of 80-byte CR LF lines against a plain read
// loop counting lines; H_PUTLINE of the same lines against write() of the
// same bytes in 64 KB blocks; the file manager's read, sort and first paint
// of a directory of `files` files against list_directory of it; PgDn, End
// and Home at `files` entries against the same at 1,000; and the peak memory
// growth of the file manager.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench_timing.h"
#include "framework/services/register.h"
#include "framework/services/text_channels.h"
#include "framework/ui/file_manager.h"
#include "framework/ui/list_window.h"
#include "framework/ui/register.h"
#include "framework/ui/window.h"
#include "xbase/functions.h"
#include "xbase/io/directories.h"
#include "xbase/runtime.h"
#include "xbase/term/term.h"

namespace {

using bench::peak_mb;
using bench::since;
using bench::Timer;
namespace fs = std::filesystem;


// Only whole lines are added, so the text never outgrows the reserved space: 41,943,040 / 80 gives
// exactly 524,288 lines.
std::string lines_text() {
  std::string line(78, 'x');
  line += "\r\n";
  std::string all;
  all.reserve(40u << 20);
  while (all.size() + line.size() <= (40u << 20)) all += line;
  return all;
}

// Times each channel routine against plain system calls on the same data. Opening and closing are
// inside the timed span on both sides, and both files are removed at the end.
void text_channels(const std::string& dir) {
  const std::string text = lines_text();
  const std::string in = dir + "/LINES.TXT";
  {
    const int fd = ::open(in.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (std::size_t at = 0; at < text.size(); at += 65536) {
      if (::write(fd, text.data() + at, std::min<std::size_t>(65536, text.size() - at)) < 0) std::abort();
    }
    ::close(fd);
  }
  auto t = Timer::now();
  long plain_lines = 0;
  {
    const int fd = ::open(in.c_str(), O_RDONLY);
    char buf[65536];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) {
      // Each hit moves p one past the newline, and the search length shrinks to what is left of
      // the block. When the newline is the last byte the length becomes 0, memchr returns null and
      // the next block is read.
      for (const char* p = buf; (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(buf + n - p))));
           ++p) {
        ++plain_lines;
      }
    }
    ::close(fd);
  }
  const double plain = since(t);
  t = Timer::now();
  long lines = 0;
  services::H_OPENINP(in);
  std::string line, end;
  while (services::H_GETLINE(line, end)) ++lines;
  services::H_CLOSEINP();
  const double getline = since(t);
  std::printf("H_GETLINE: %ld lines in %.3f s; plain read loop %ld lines in %.3f s; ratio %.1fx\n", lines, getline,
              plain_lines, plain, getline / plain);

  const std::string out = dir + "/OUT.TXT";
  t = Timer::now();
  {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (std::size_t at = 0; at < text.size(); at += 65536) {
      if (::write(fd, text.data() + at, std::min<std::size_t>(65536, text.size() - at)) < 0) std::abort();
    }
    ::close(fd);
  }
  const double plain_write = since(t);
  // Holds no line end, as opposed to the lines in text. The loop below writes as many lines as
  // H_GETLINE returned, so its amount of work depends on that count.
  const std::string body(78, 'x');
  t = Timer::now();
  services::H_OPENOUT(out);
  for (long i = 0; i < lines; ++i) services::H_PUTLINE(body);
  services::H_CLOSEOUT("");
  const double putline = since(t);
  std::printf("H_PUTLINE: %.3f s; write() of the same bytes %.3f s; ratio %.1fx\n", putline, plain_write,
              putline / plain_write);
  fs::remove(in);
  fs::remove(out);
}

void make_files(const std::string& dir, int files) {
  fs::create_directories(dir);
  for (int i = 0; i < files; ++i) {
    char name[32];
    // Stepping by a prime creates the names out of order, so the sort has work to do: with 100,000
    // files the first are F000000, F007919 and F015838. Each name occurs once unless files is a
    // multiple of 7919. The product must fit an int, which holds for i up to 271,181.
    std::snprintf(name, sizeof name, "/F%06d.TXT", (i * 7919) % files);
    const int fd = ::open((dir + name).c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd >= 0) ::close(fd);
  }
}

// Both figures are in seconds; moves is the total of 300 key actions.
struct Moves {
  double open = 0;
  double moves = 0;
};

// The file manager on `dir`: created (read, sort, first paint), then PgDn,
// End and Home 100 times each.
Moves file_manager(const std::string& dir) {
  Moves m;
  // The callers pass dir without a final slash, so it is added here.
  const xb::Value state(xb::make_array({xb::Value(1), xb::Value(1), xb::Value(0), xb::Value(dir + "/"), xb::Value(""),
                                        xb::Value(false)}));
  auto t = Timer::now();
  const xb::Value w = ui::H_NEWFILEMAN("", xb::Value(2), xb::Value(1), xb::Value(20), xb::Value(), xb::Value(),
                                       xb::Value(), state);
  ui::H_CREATEWINDOW(w);
  m.open = since(t);
  t = Timer::now();
  // Home closes each round, so that the next PgDn starts from the top again.
  for (int i = 0; i < 100; ++i) {
    ui::HL_PGDN(w);
    ui::HL_END(w);
    ui::HL_HOME(w);
  }
  m.moves = since(t);
  // Done after both times are taken, so neither includes closing the window.
  ui::H_DESTROYWINDOW(w);
  return m;
}

}  // namespace

// The directory given is deleted with everything in it, both before and after the run, so it must
// be one used for nothing else.
int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : "/tmp/varmolt-lists-bench";
  const int files = argc > 2 ? std::atoi(argv[2]) : 100000;
  fs::remove_all(dir);
  fs::create_directories(dir);
  xb::register_runtime_functions(*xb::process_registry());
  ui::register_ui_functions(*xb::process_registry());
  services::register_service_functions(*xb::process_registry());
  xb::Runtime runtime;
  xb::RuntimeScope scope(runtime);
  xb::use_headless(25, 80);

  text_channels(dir);

  make_files(dir + "/big", files);
  make_files(dir + "/small", 1000);
  auto t = Timer::now();
  // Gives the baseline for the ratio, and reads the directory before the file manager does.
  const std::size_t listed = xb::io::list_directory(dir + "/big/", "D").size();
  const double list = since(t);
  // A peak never falls, so the growth shows only what the large listing adds above the highest use
  // so far, including the 40 MB text of text_channels. It is 0 if the listing stays below that
  // mark.
  const long before = peak_mb();
  const Moves big = file_manager(dir + "/big");
  // Taken before the small directory is opened, so the growth belongs to the large one alone.
  const long after = peak_mb();
  const Moves small = file_manager(dir + "/small");
  std::printf("file manager on %d files: read, sort and first paint %.3f s; list_directory (%zu rows) %.3f s; "
              "ratio %.1fx\n",
              files, big.open, listed, list, big.open / list);
  // A ratio near 1 means that moving costs the same whatever the number of entries.
  std::printf("PgDn, End, Home x100: %.4f s at %d entries, %.4f s at 1,000; ratio %.2fx\n", big.moves, files,
              small.moves, big.moves / small.moves);
  std::printf("peak memory growth of the file manager: %ld MB (peak %ld MB)\n", after - before, after);
  fs::remove_all(dir);
  return 0;
}
