// The text viewer and text printing on large files.
//
//   viewer_bench [MB]   (default 1024: files of 1 GiB; made once, reused)
//
// V1: lines of 100 bytes ending CR LF, "TOTAL" only on the last line; V2:
// lines of 100,000 bytes ending LF. On a view of 21 x 78 (the viewer's
// window on a 25 x 80 screen) it prints, for V1 and for a 1 MB file of the
// same shape: the time to the first screen; time and bytes read per key for
// 1,000 PgUp and then 1,000 PgDn from near the end; Ctrl PgDn (to the end)
// and a search for "total" from the top, each with its ratio to one
// sequential read of the file in 2048-byte blocks measured in the same run;
// for V2 in fit mode the bytes read per PgUp from the end; H_PRINTTEXT of
// the first 100 MB of V1 (or all of a smaller one) into a disk list in
// MB/s; and the peak memory after each step.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_timing.h"
#include "print_setup.h"
#include "print/job.h"
#include "print/viewer/line_reader.h"
#include "print/viewer/print_text.h"
#include "print/viewer/text_view.h"
#include "xbase/io/handles.h"
#include "xbase/runtime.h"
#include "xbase/term/term.h"

namespace {

using bench::peak_mb;
using bench::since;
using bench::Timer;
using print::viewer::LineReader;
using print::viewer::TextView;
using xb::Value;

constexpr int kRows = 21, kCols = 78;

// Writes the file unless it is there with the size asked.
void make_file(const std::string& path, long long bytes, int line, const char* end) {
  if (std::filesystem::exists(path) && static_cast<long long>(std::filesystem::file_size(path)) == bytes) return;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string e(end);
  std::string one(static_cast<std::size_t>(line) - e.size(), 'x');
  for (std::size_t i = 0; i < one.size(); i += 7) one[i] = ' ';
  one += e;
  std::string block;
  while (block.size() < (1u << 20)) block += one;
  long long left = bytes - line;  // the last line is written apart
  while (left > 0) {
    const std::size_t n = static_cast<std::size_t>(std::min<long long>(left, static_cast<long long>(block.size())));
    if (::write(fd, block.data(), n) != static_cast<ssize_t>(n)) std::exit(1);
    left -= static_cast<long long>(n);
  }
  std::string last = "TOTAL " + std::string(static_cast<std::size_t>(line) - 6 - e.size(), 'y') + e;
  if (::write(fd, last.data(), last.size()) != static_cast<ssize_t>(last.size())) std::exit(1);
  ::close(fd);
}

double plain_read(const std::string& path) {
  const Timer::time_point t = Timer::now();
  const int fd = ::open(path.c_str(), O_RDONLY);
  char buf[2048];
  while (::read(fd, buf, sizeof buf) > 0) {
  }
  ::close(fd);
  return since(t);
}

void view_figures(const std::string& name, const std::string& path) {
  const int h = xb::io::file_open(path, xb::io::kOpenRead | xb::io::kShareDenyNone);
  const double plain = plain_read(path);
  Timer::time_point t = Timer::now();
  LineReader reader(h, 1024, false);
  TextView view(reader, kRows, kCols);
  view.show_line(1, 1, 1, 1);
  std::printf("%s: first screen %.3f ms, peak %ld MB\n", name.c_str(), since(t) * 1e3, peak_mb());

  t = Timer::now();
  view.bottom();
  const double to_end = since(t);
  std::printf("%s: Ctrl PgDn %.3f s (%.2fx the plain read of %.3f s), peak %ld MB\n", name.c_str(), to_end,
              to_end / plain, plain, peak_mb());
  for (const bool up : {true, false}) {
    const std::int64_t before = reader.bytes_read();
    t = Timer::now();
    for (int i = 0; i < 1000; ++i) up ? view.page_up() : view.page_down();
    std::printf("%s: 1000 %s %.3f ms, %.0f bytes read per key, peak %ld MB\n", name.c_str(), up ? "PgUp" : "PgDn",
                since(t) * 1e3, static_cast<double>(reader.bytes_read() - before) / 1000, peak_mb());
  }
  view.top();
  t = Timer::now();
  const bool found = view.search("total");
  const double search = since(t);
  std::printf("%s: search \"total\" %s %.3f s (%.2fx the plain read), line %lld, peak %ld MB\n", name.c_str(),
              found ? "found" : "NOT FOUND", search, search / plain, static_cast<long long>(view.cursor_line()),
              peak_mb());
  xb::io::file_close(h);
}

void long_lines(const std::string& path) {
  const int h = xb::io::file_open(path, xb::io::kOpenRead | xb::io::kShareDenyNone);
  LineReader reader(h, kCols, true);
  TextView view(reader, kRows, kCols);
  view.show_line(1, 1, 1, 1);
  const Timer::time_point t = Timer::now();
  view.bottom();
  std::printf("V2 (fit): Ctrl PgDn %.3f s, peak %ld MB\n", since(t), peak_mb());
  const std::int64_t before = reader.bytes_read();
  for (int i = 0; i < 100; ++i) view.page_up();
  std::printf("V2 (fit): %.0f bytes read per PgUp from the end (a screen is %d bytes), peak %ld MB\n",
              static_cast<double>(reader.bytes_read() - before) / 100, kRows * kCols, peak_mb());
  xb::io::file_close(h);
}

void print_figures(const std::string& dir, const std::string& path, long long bytes) {
  const std::string part = dir + "part.txt";
  std::filesystem::remove(part);
  std::filesystem::copy_file(path, part);
  std::filesystem::resize_file(part, static_cast<std::uintmax_t>(bytes));
  print::NewPrint p;
  p.destination = Value("D");
  p.code = Value("VBENCH");
  p.page_length = Value(66);
  p.bottom_margin = Value(3);
  print::PrintObject o = print::H_NEWPRINT(p);
  const Timer::time_point t = Timer::now();
  print::run_job(o, [&] { print::viewer::H_PRINTTEXT(o, Value("file:" + part), Value(), false, Value(100)); });
  const double s = since(t);
  std::printf("H_PRINTTEXT of %.0f MB into a disk list: %.1f MB/s, peak %ld MB\n", static_cast<double>(bytes) / 1e6,
              static_cast<double>(bytes) / 1e6 / s, peak_mb());
  std::filesystem::remove(part);
  std::filesystem::remove(dir + "VBENCH.LST");
}

}  // namespace

int main(int argc, char** argv) {
  const long long mb = argc > 1 ? std::atoll(argv[1]) : 1024;
  bench::register_print_routines();
  xb::Runtime runtime;
  xb::RuntimeScope scope(runtime);
  xb::use_headless();
  const std::string dir = (std::filesystem::temp_directory_path() / "varmolt-viewer-bench/").string();
  std::filesystem::create_directories(dir);
  bench::catalogue_lists(runtime, dir);

  const long long size = mb << 20;
  const std::string small = dir + "v1_1mb.txt", v1 = dir + "v1_" + std::to_string(mb) + "mb.txt",
                    v2 = dir + "v2_" + std::to_string(mb) + "mb.txt";
  make_file(small, 1 << 20, 100, "\r\n");
  make_file(v1, size, 100, "\r\n");
  make_file(v2, size, 100000, "\n");
  std::printf("files of %lld MB in %s\n", mb, dir.c_str());
  view_figures("1 MB", small);
  view_figures("V1", v1);
  long_lines(v2);
  print_figures(dir, v1, std::min<long long>(size, 100LL << 20));
  return 0;
}
