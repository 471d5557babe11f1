// The printers of the system: the utility edition's printer list file and,
// without a scheduler, an empty CUPS list that costs no wait.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/printers.h"
#include "platform/process.h"
#include "support/loopback.h"

namespace platform {
namespace {

// The process id keeps test processes running at the same time apart, but within one process every
// call overwrites the same path. The unnamed stream closes at the end of its statement, so the
// text is on disk before the path is returned.
std::string temp_file(const std::string& text) {
  const std::string path = std::filesystem::temp_directory_path() / ("printr-" + std::to_string(::getpid()) + ".txt");
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(PrinterListFile, FieldsDefaultAndLocalOnly) {
  const std::string path = temp_file(
      "Birou;x;LOCAL;y;N\r\n"
      "Contabilitate;a;RETEA;b;D;extra\r\n"
      "PDF;p;LOCALA;q;D\r\n");
  // The second line has a sixth field, which does not make it malformed.
  const auto list = read_printer_list_file(path);
  ASSERT_EQ(list.size(), 3u);
  std::vector<ListedPrinter> names = GETPRINTERS(list, false, false);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[1].fields, std::vector<std::string>{"Contabilitate"});
  // With both flags on, the RETEA printer is dropped, LOCAL and LOCALA both stay, and each printer
  // gives its first four fields without the D or N mark.
  std::vector<ListedPrinter> local = GETPRINTERS(list, true, true);
  ASSERT_EQ(local.size(), 2u);
  EXPECT_EQ(local[1].fields, (std::vector<std::string>{"PDF", "p", "LOCALA", "q"}));
  EXPECT_EQ(GETDEFAULTPRINTER(list), "Contabilitate");  // the first marked "D"
  std::filesystem::remove(path);
}

TEST(PrinterListFile, OneMalformedLineEmptiesTheListAndTheCacheKeepsIt) {
  // The second line has only three fields, and that costs the valid first line too.
  const std::string path = temp_file("Birou;x;LOCAL;y;D\nScurta;x;LOCAL\n");
  EXPECT_TRUE(read_printer_list_file(path).empty());
  EXPECT_TRUE(read_printer_list_file(path + ".lipsa").empty());
  // Clears whatever list was cached earlier in this process, so that the next call really reads
  // this file.
  forget_printer_list();
  EXPECT_TRUE(cached_printer_list(path).empty());
  std::ofstream(path, std::ios::binary) << "Birou;x;LOCAL;y;D\n";
  EXPECT_TRUE(cached_printer_list(path).empty());  // read once for the process
  forget_printer_list();
  EXPECT_EQ(cached_printer_list(path).size(), 1u);
  // Leaves no cached list behind for the tests that follow.
  forget_printer_list();
  std::filesystem::remove(path);
}

TEST(PrinterListFile, BlankLinesAreSkippedAndOddFilesGiveNothing) {
  const std::string path = temp_file("\r\nBirou;x;LOCAL;y;D\r\n\n\r\nPDF;p;LOCAL;q;N\r\n\r\n");
  const auto list = read_printer_list_file(path);
  ASSERT_EQ(list.size(), 2u);
  // PDF at index 1 shows that the blank lines between the two printers left no empty entries.
  EXPECT_EQ(list[1][0], "PDF");
  // A line of blanks is a line of one field; NUL bytes and a long line are
  // text like any other; a directory reads as nothing.
  std::ofstream(path, std::ios::binary) << "Birou;x;LOCAL;y;D\n \n";
  EXPECT_TRUE(read_printer_list_file(path).empty());
  // The length 16 is needed because a plain literal would end at its NUL byte. The long line has
  // four semicolons, so it counts as five fields although the last four are empty.
  std::ofstream(path, std::ios::binary) << std::string("A\0B;x;LOCAL;y;D\n", 16) << std::string(100000, 'x').append(";;;;\n");
  const auto odd = read_printer_list_file(path);
  ASSERT_EQ(odd.size(), 2u);
  EXPECT_EQ(odd[0][0], std::string("A\0B", 3));
  EXPECT_TRUE(read_printer_list_file(std::filesystem::temp_directory_path()).empty());
  std::filesystem::remove(path);
}

TEST(Process, ArgumentsInputOutputStatusAndLimit) {
  ProcessRun r;
  // The "sh" after the script becomes $0 and the last argument $1. Its blank, semicolon and quotes
  // must arrive unchanged, which shows that no shell splits the arguments again.
  r.argv = {"sh", "-c", "cat; echo \"$1|$V\" >&2; exit 3", "sh", "a b;'c'"};
  r.env = {{"V", "set"}};
  // cat writes back while its input is still arriving, so input and output must be served together
  // or both sides would block on full pipes.
  r.input = std::string(300000, 'x');  // more than a pipe holds
  ProcessResult out = run_process(r);
  EXPECT_TRUE(out.started);
  EXPECT_EQ(out.status, 3);
  EXPECT_EQ(out.out.size(), 300000u);
  EXPECT_EQ(out.err, "a b;'c'|set\n");
  ProcessRun missing;
  missing.argv = {"varmolt-no-such-program"};
  EXPECT_FALSE(run_process(missing).started);
  ProcessRun slow;
  slow.argv = {"sleep", "5"};
  slow.limit = std::chrono::milliseconds(200);
  const auto t0 = std::chrono::steady_clock::now();
  out = run_process(slow);
  // The program would sleep for 5 seconds; ending in under 3 shows that the 200 ms limit cut it
  // short.
  EXPECT_TRUE(out.timed_out);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
}

TEST(CupsList, NoSchedulerGivesAnEmptyList) {
  if (std::system("command -v lpstat >/dev/null 2>&1") != 0) GTEST_SKIP() << "cups-client missing";
  // Nothing listens on this port, so the CUPS client has no scheduler to reach, whatever the
  // machine itself runs.
  const std::string server = "127.0.0.1:" + std::to_string(testing_support::unused_port());
  ::setenv("CUPS_SERVER", server.c_str(), 1);
  EXPECT_TRUE(cups_printers().empty());
  EXPECT_FALSE(cups_queue_ready("Q1"));
  EXPECT_FALSE(cups_default_accepts());
  ::unsetenv("CUPS_SERVER");
}

}  // namespace
}  // namespace platform
