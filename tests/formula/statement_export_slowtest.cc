// The DBF export killed at random moments: a child process exports a
// statement of 300 rows over and over under the same name; the test kills
// it with SIGKILL after a random few milliseconds and then finds under the
// export's name a whole file (the header's record count covering exactly
// the bytes, all 300 records and the end mark), never a half one. What a
// kill leaves is a temporary beside it. The kills fall over the time of
// three exports.
//
// 30 kills.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>

#include "export_fixture.h"

namespace formula {
namespace {

using testing::ExportFixture;

constexpr int kRows = 300;
constexpr int kKills = 30;

std::uint32_t little_endian(const std::string& bytes, std::size_t at, int count) {
  std::uint32_t n = 0;
  for (int i = count - 1; i >= 0; --i) n = n * 256 + static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
  return n;
}

// What is wrong with the DBF file's bytes, or "" when it is whole.
std::string export_flaw(const std::string& bytes) {
  if (bytes.size() < 32) return "shorter than a header";
  const std::uint32_t records = little_endian(bytes, 4, 4);
  const std::uint32_t header = little_endian(bytes, 8, 2);
  const std::uint32_t length = little_endian(bytes, 10, 2);
  if (records != kRows) return "holds " + std::to_string(records) + " records";
  if (bytes.size() != header + records * length + 1) return "size " + std::to_string(bytes.size());
  if (bytes.back() != '\x1A') return "no end mark";
  return "";
}

TEST(ExportSitKilled, TheExportsNameHoldsAWholeFileAfterEveryKill) {
  ExportFixture f;
  f.title("A001", "0000");
  for (int i = 1; i <= kRows; ++i) {
    char row[8];
    std::snprintf(row, sizeof row, "%04d", i);
    f.data("A001", row, "Rindul " + std::string(row));
    f.values("A001", row, {"Denumire " + std::string(row), "", std::to_string(i) + ".25", "-1.50", "05/03/2024"});
  }
  const StatementExport request = f.request("DBF", "A001.DBF");
  std::vector<std::string> journal;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(EXPORTSIT(request, journal));
  // The kills fall over the first three exports of the child.
  const auto one_export =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(export_flaw(xb::testing::read_bytes(request.destination)), "");

  std::mt19937 random(20261213);
  int caught_writing = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) {
        std::vector<std::string> lines;
        if (!EXPORTSIT(request, lines)) ::_exit(3);
      }
    }
    ::usleep(static_cast<useconds_t>(random() % (3 * one_export + 1)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the exporting child ended by itself: " << status;
    EXPECT_EQ(export_flaw(xb::testing::read_bytes(request.destination)), "") << "kill " << kill;
    for (const auto& entry : std::filesystem::directory_iterator(f.dir.path)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("A001.DBF.~")) {
        ++caught_writing;
        std::filesystem::remove(entry.path());
      }
    }
  }
  EXPECT_GT(caught_writing, 0) << "no kill fell inside an export";
}

}  // namespace
}  // namespace formula
