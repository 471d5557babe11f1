// Print jobs at size.
//
//   print_bench [lines]   (default 100,000)
//
// Prints: a list of `lines` lines of 150 characters, with a bold toggle
// every 10 characters and one byte in five above 127 through a conversion
// table, printed page by page (H_NEWPG, H_PDEVOUT) to a disk list and to the
// print command "|cat >/dev/null", in MB/s of bytes written; one buffered
// write() of the same final bytes in 64 KB blocks, measured in the same run;
// the ratios; and the peak memory after a tenth of the lines and after all
// of them (flat: nothing holds the whole list).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

#include "bench_timing.h"
#include "print_setup.h"
#include "framework/services/catalog.h"
#include "framework/services/register.h"
#include "framework/services/table_layouts.h"
#include "framework/ui/register.h"
#include "print/job.h"
#include "print/register.h"
#include "xbase/functions.h"
#include "xbase/io/printer.h"
#include "xbase/runtime.h"
#include "xbase/table/dbf.h"
#include "xbase/term/term.h"

namespace {

using bench::peak_mb;
using bench::since;
using bench::Timer;
using xb::Value;

std::string sample_line(int n) {
  std::string line;
  for (int i = 0; i < 150; ++i) {
    if (i % 10 == 0) line += '\x0F';
    line += i % 5 == 0 ? static_cast<char>(0x80 + (n + i) % 128) : static_cast<char>('a' + (n + i) % 26);
  }
  return line;
}

print::PrintObject list_object(const std::string& destination) {
  print::NewPrint p;
  p.destination = Value(destination);
  p.code = Value("BENCH");
  p.page_length = Value(66);
  print::PrintObject o = print::H_NEWPRINT(p);
  o.set_eject_mode(Value(true));
  o.set_toggle(0, {false, "\x1B" "E", "\x1B" "F"});
  std::string table(128, 0);
  for (int i = 0; i < 128; ++i) table[static_cast<std::size_t>(i)] = static_cast<char>(i % 2 ? '+' : 128 + i);
  o.set_conversion_table(table);
  return o;
}

// Prints the list; returns the seconds taken and the peak memory after a
// tenth of the lines.
double print_list(print::PrintObject& o, int lines, long& peak_tenth) {
  const Timer::time_point t = Timer::now();
  print::run_job(o, [&] {
    xb::io::PrinterDevice& dev = xb::io::printer();
    for (int n = 0; n < lines; ++n) {
      if (!print::H_NEWPG(o, Value(1), false, Value(false))) dev.pos(dev.prow() + 1, print::H_PGOFFSET(o));
      print::H_PDEVOUT(Value(sample_line(n)));
      if (n == lines / 10) peak_tenth = peak_mb();
    }
  });
  return since(t);
}

}  // namespace

int run(int argc, char** argv);

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const xb::ErrorException& e) {
    std::fprintf(stderr, "print_bench: %s\n", e.error.summary().c_str());
    return 1;
  }
}

int run(int argc, char** argv) {
  const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
  bench::register_print_routines();
  xb::Runtime runtime;
  xb::RuntimeScope scope(runtime);
  xb::use_headless();
  const std::string dir = (std::filesystem::temp_directory_path() / "varmolt-print-bench/").string();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  bench::catalogue_lists(runtime, dir);
  services::CatalogEntry prn;
  prn.path = "|cat >/dev/null";
  runtime.vars.declare_public("fil_prn", Value(services::append_entry(prn)));

  long tenth_disk = 0, tenth_pipe = 0;
  print::PrintObject warm = list_object("P");
  print_list(warm, lines / 10, tenth_pipe);  // the first job pays for what starts once
  print::PrintObject disk = list_object("D");
  const double disk_s = print_list(disk, lines, tenth_disk);
  const long peak_disk = peak_mb();
  std::ifstream in(dir + "BENCH.LST", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  print::PrintObject piped = list_object("P");
  const double pipe_s = print_list(piped, lines, tenth_pipe);
  const long peak_pipe = peak_mb();

  const Timer::time_point t = Timer::now();
  const int fd = ::open((dir + "plain.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (std::size_t at = 0; at < bytes.size(); at += 65536) {
    const std::size_t n = std::min<std::size_t>(65536, bytes.size() - at);
    if (::write(fd, bytes.data() + at, n) != static_cast<ssize_t>(n)) return 1;
  }
  ::close(fd);
  const double plain_s = since(t);

  const double mb = static_cast<double>(bytes.size()) / 1e6;
  std::printf("lines %d, %.1f MB printed\n", lines, mb);
  std::printf("disk list        %8.1f MB/s  (%.3f s)\n", mb / disk_s, disk_s);
  std::printf("|cat >/dev/null  %8.1f MB/s  (%.3f s)\n", mb / pipe_s, pipe_s);
  std::printf("buffered write   %8.1f MB/s  (%.3f s)\n", mb / plain_s, plain_s);
  std::printf("ratio disk/plain %.1fx, pipe/plain %.1fx\n", disk_s / plain_s, pipe_s / plain_s);
  std::printf("peak memory MB: disk %ld at a tenth, %ld at the end; pipe %ld at a tenth, %ld at the end\n", tenth_disk,
              peak_disk, tenth_pipe, peak_pipe);
  std::filesystem::remove_all(dir);
  return 0;
}
