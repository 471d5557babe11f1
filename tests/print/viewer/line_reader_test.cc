/*
 * Holds LineReader to one set of records, each an offset and its text, whichever way a text is
 * read. The splitting cases go through lines_of, which walks the bytes forwards, then backwards,
 * then counts to the end, and hands back the forward records to compare. The other tests call
 * forward, backward and line_start directly, with bytes_read as the limit on how much may be read.
 * A failing source and a real file handle come last. The memory readers only view their bytes, so
 * a text has to outlive its reader.
 */
#include "print/viewer/line_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "print/viewer/line_walk.h"
#include "support/test_runtime.h"
#include "xbase/io/handles.h"

namespace print::viewer {
namespace {

using testing::memory_reader;
using testing::walk_backward;
using testing::walk_forward;

using Records = std::vector<LineRecord>;

// Every record of a text, read forwards; the backward walk must agree for
// every block size and chunk, which each case checks on the way.
Records lines_of(const std::string& bytes, int max_length, bool fit, int block = kBlockSize) {
  LineReader r(memory_reader(bytes), max_length, fit, block);
  Records forwards = walk_forward(r, 50);
  for (int chunk : {1, 3}) {
    // A fresh reader for each walk, so that nothing kept from an earlier one can hide a wrong
    // search.
    LineReader again(memory_reader(bytes), max_length, fit, block);
    EXPECT_EQ(walk_backward(again, static_cast<std::int64_t>(bytes.size()), chunk), forwards)
        << "chunk " << chunk << " block " << block;
  }
  // Counting to the end (Ctrl PgDn) meets the same records.
  LineReader counter(memory_reader(bytes), max_length, fit, block);
  std::int64_t last = -1;
  EXPECT_EQ(counter.count_to_end(0, last), static_cast<std::int64_t>(forwards.size())) << "block " << block;
  if (!forwards.empty()) {
    EXPECT_EQ(last, forwards.back().offset) << "block " << block;
  }
  return forwards;
}

// Each expected record is {offset, text}, the offset counted from 0 in the raw bytes, line ends
// included. With fit a line over max_length goes on in further records; without it the first
// max_length bytes stand for the line and the rest gives no record.
struct SplitCase {
  const char* name;
  std::string bytes;
  int max_length;
  bool fit;
  Records expected;
};

TEST(LineReader, SplitsLinesAtEveryKindOfEnd) {
  const std::string nul_byte("a\0b", 3);
  // CR LF is one end, but CR CR LF is two: the first CR ends A, the empty line at 2 takes the CR
  // LF pair, and B starts at 4. An end right after a full part closes that part, so "abcd" LF "ef"
  // at length 4 goes from 0 straight to 5.
  const std::vector<SplitCase> cases = {
      {"LF", "one\ntwo\nthree\n", 80, true, {{0, "one"}, {4, "two"}, {8, "three"}}},
      {"CR", "one\rtwo\rthree\r", 80, true, {{0, "one"}, {4, "two"}, {8, "three"}}},
      {"CR LF", "one\r\ntwo\r\nthree\r\n", 80, true, {{0, "one"}, {5, "two"}, {10, "three"}}},
      {"mixed, last without end", "a\r\nb\nc\rd", 80, false, {{0, "a"}, {3, "b"}, {5, "c"}, {7, "d"}}},
      {"LF CR is two ends", "A\n\rB", 80, true, {{0, "A"}, {2, ""}, {3, "B"}}},
      {"CR CR LF", "A\r\r\nB", 80, true, {{0, "A"}, {2, ""}, {4, "B"}}},
      {"empty lines", "\r\n\n\r", 80, true, {{0, ""}, {2, ""}, {3, ""}}},
      {"empty file", "", 80, true, {}},
      {"lone CR at the end", "x\r", 80, true, {{0, "x"}}},
      {"TAB is one blank, NUL stays", "\tx\t\n" + nul_byte, 80, true, {{0, " x "}, {4, nul_byte}}},
      {"exactly the maximum: no empty part", "abcd\nef", 4, true, {{0, "abcd"}, {5, "ef"}}},
      {"twice the maximum", "abcdefgh\n", 4, true, {{0, "abcd"}, {4, "efgh"}}},
      {"fit cuts", "abcdefghij\nk", 4, true, {{0, "abcd"}, {4, "efgh"}, {8, "ij"}, {11, "k"}}},
      {"non-fit keeps the first part", "abcdefghij\nk", 4, false, {{0, "abcd"}, {11, "k"}}},
      {"non-fit tail at the end is no line", "ab\ncdefghij", 4, false, {{0, "ab"}, {3, "cdef"}}},
  };
  for (const SplitCase& c : cases) {
    // Blocks of 2, 3 and 5 bytes can end inside a line or between a CR and its LF; the records
    // must not depend on where a read stops.
    for (int block : {2, 3, 5, kBlockSize}) {
      EXPECT_EQ(lines_of(c.bytes, c.max_length, c.fit, block), c.expected)
          << c.name << ", block " << block;
    }
  }
}

TEST(LineReader, KeepsEveryByteButLineEnds) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  const Records got = lines_of(bytes, 1024, true, 7);
  std::string expected_first;
  for (int b = 0; b < 10; ++b) expected_first += static_cast<char>(b == 9 ? ' ' : b);
  std::string expected_last;
  for (int b = 14; b < 256; ++b) expected_last += static_cast<char>(b);
  // 10 is LF, 11 and 12 a line of their own, 13 a lone CR.
  EXPECT_EQ(got, (Records{{0, expected_first}, {11, "\x0b\x0c"}, {14, expected_last}}));
}

TEST(LineReader, LongLineCutsAlikeBothWays) {
  // At length 1024 the 3000 bytes give parts at 0, 1024 and 2048, the last one 952 long; the next
  // line starts at 3002, after the CR LF.
  const std::string bytes = std::string(3000, 'x') + "\r\nnext\r\n";
  EXPECT_EQ(lines_of(bytes, 1024, false), (Records{{0, std::string(1024, 'x')}, {3002, "next"}}));
  const Records fit = lines_of(bytes, 1024, true);
  ASSERT_EQ(fit.size(), 4u);
  EXPECT_EQ(fit[0], (LineRecord{0, std::string(1024, 'x')}));
  EXPECT_EQ(fit[1], (LineRecord{1024, std::string(1024, 'x')}));
  EXPECT_EQ(fit[2], (LineRecord{2048, std::string(952, 'x')}));

  // Paging back from a part in the middle of the line gives the parts before it.
  LineReader r(memory_reader(bytes), 1024, true);
  EXPECT_EQ(r.backward(2048, 5), (Records{fit[0], fit[1]}));
  EXPECT_EQ(r.forward(1024, 2), (Records{fit[1], fit[2]}));
}

TEST(LineReader, BlockEndingBetweenCrAndLfGivesNoEmptyLine) {
  // Bytes 2048 and 2049 (counted from 1) are the CR LF pair.
  const std::string bytes = std::string(2047, 'a') + "\r\n" + "b\r\n";
  // 4096 is above the 2047 bytes of the line, so fit must make no difference. An LF taken for an
  // end of its own would add an empty record at 2048.
  for (bool fit : {true, false}) {
    const Records got = lines_of(bytes, 4096, fit);
    EXPECT_EQ(got, (Records{{0, std::string(2047, 'a')}, {2049, "b"}})) << fit;
  }
}

TEST(LineReader, LineStartSearchReadsALongLineOnce) {
  const std::string bytes = "first\n" + std::string(100000, 'y') + "\nlast\n";
  LineReader r(memory_reader(bytes), 100, true);
  EXPECT_EQ(r.line_start(50000), 6);
  const std::int64_t after_first = r.bytes_read();
  EXPECT_EQ(r.line_start(40000), 6);
  EXPECT_EQ(r.line_start(6), 6);
  EXPECT_EQ(r.bytes_read(), after_first);  // answered from the last search
  EXPECT_EQ(r.line_start(100007), 100007);
  EXPECT_EQ(r.line_start(3), 0);

  // Paging back through the line: one search, then only the parts read.
  LineReader pager(memory_reader(bytes), 100, true);
  const std::int64_t end_of_line = 6 + 100000;
  std::int64_t before = end_of_line + 1;
  pager.backward(before, 20);
  const std::int64_t first_page = pager.bytes_read();
  // The cuts count from the line's start at 6, so the first page back has to search the whole line
  // before it can place them.
  EXPECT_GE(first_page, 100000);
  // Steps over the LF and the 20 parts just read: 100007 - 2001 = 98006, which is 6 + 980 * 100
  // and so again the start of a part.
  before -= 1 + 20 * 100;
  pager.backward(before, 20);
  EXPECT_LE(pager.bytes_read() - first_page, 20 * 100 + 2 * kBlockSize);
}

TEST(LineReader, PageForwardReadsAboutAScreen) {
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes.append(98, 'a' + i % 26).append("\r\n");
  LineReader r(memory_reader(bytes), 1024, false);
  // Each line takes 100 bytes, 98 letters and CR LF, so 200000 is a line start and 24 lines are
  // 2400 bytes. The limits allow two blocks more, since the bytes are read in blocks.
  const Records page = r.forward(200000, 24);
  ASSERT_EQ(page.size(), 24u);
  EXPECT_LE(r.bytes_read(), 24 * 100 + 2 * kBlockSize);
  const std::int64_t before = r.bytes_read();
  r.backward(200000, 24);
  EXPECT_LE(r.bytes_read() - before, 24 * 100 + 2 * kBlockSize);

  // A line with no end in fit mode is read only as far as the parts asked.
  const std::string endless(1 << 20, 'z');
  LineReader fit(memory_reader(endless), 80, true);
  EXPECT_EQ(fit.forward(0, 24).size(), 24u);
  EXPECT_LE(fit.bytes_read(), 24 * 80 + 2 * kBlockSize);
}

TEST(LineReader, ReadErrorStopsAndIsReported) {
  int calls = 0;
  LineReader r(
      [&calls](std::int64_t, char* into, std::size_t n) -> long long {
        // The count is never set back, so once the first read is done all later ones fail, also
        // after reset().
        if (++calls > 1) return -1;
        std::memcpy(into, "ab\ncd", n);  // the first block reads, later ones fail
        return static_cast<long long>(n);
      },
      80, true, 4);
  // "ab" has its LF and is returned; what follows has no end yet when the next read fails, so it
  // gives no record.
  EXPECT_EQ(r.forward(0, 5), (Records{{0, "ab"}}));
  EXPECT_TRUE(r.failed());
  r.reset();
  EXPECT_FALSE(r.failed());
  EXPECT_TRUE(r.backward(5, 3).empty());
  EXPECT_TRUE(r.failed());
}

TEST(LineReader, ReadsThroughAFileHandleLeavingItsPosition) {
  xb::testing::TestRuntime t;
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "varmolt_line_reader";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "text.txt").string();
  std::string bytes;
  for (int i = 1; i <= 300; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  std::ofstream(path, std::ios::binary) << bytes;

  const int h = xb::io::file_open(path, xb::io::kOpenRead);
  ASSERT_GE(h, 0);
  xb::io::file_seek(h, 17, 0);
  LineReader r(h, 1024, false);
  const Records all = walk_forward(r, 50);
  ASSERT_EQ(all.size(), 300u);
  EXPECT_EQ(all[299].text, "line 300");
  EXPECT_EQ(walk_backward(r, static_cast<std::int64_t>(bytes.size()), 24), all);
  // Seeking 0 bytes from the current position reports it without moving it.
  EXPECT_EQ(xb::io::file_seek(h, 0, 1), 17);
  // Asked from past the end: the last lines.
  EXPECT_EQ(r.backward(1 << 30, 1), (Records{all.back()}));
  xb::io::file_close(h);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace print::viewer
