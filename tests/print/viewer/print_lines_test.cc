/*
 * Runs the two sources of print lines to their end: reader_print_lines, which draws on a
 * LineReader, and text_print_lines, which wraps a text held in memory. The helper all() takes
 * lines with next() until none is left, and the tests compare that list.
 */
#include "print/viewer/print_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/viewer/line_walk.h"

namespace print::viewer {
namespace {

std::vector<std::string> all(PrintLines& lines) {
  std::vector<std::string> out;
  while (auto line = lines.next()) out.push_back(*line);
  return out;
}

// The bytes are only viewed, so lines made over a temporary text have to be used up within the
// same expression.
std::unique_ptr<PrintLines> over(const std::string& bytes, int line_length) {
  return reader_print_lines(std::make_unique<LineReader>(testing::memory_reader(bytes), line_length, true), 0,
                            "f.txt");
}

TEST(PrintLines, FileLinesComeOnceAcrossChunksAndLongLinesGoOn) {
  std::string bytes;
  for (int i = 1; i <= 120; ++i) bytes += "rind " + std::to_string(i) + "   \r\n";
  const std::vector<std::string> got = all(*over(bytes, 254));
  ASSERT_EQ(got.size(), 120u);  // chunks of 50: lines 50 and 100 not twice
  EXPECT_EQ(got[49], "rind 50");
  EXPECT_EQ(got[50], "rind 51");
  EXPECT_EQ(got[119], "rind 120");

  // Exactly 50 and 100 lines: the chunk ends with the text.
  for (int n : {50, 100}) {
    std::string exact;
    for (int i = 1; i <= n; ++i) exact += "x\n";
    EXPECT_EQ(all(*over(exact, 254)).size(), static_cast<std::size_t>(n));
  }

  // A line longer than the line length goes on over the next lines.
  const std::vector<std::string> wrapped = all(*over("abcdefghij\tk\nz", 4));
  EXPECT_EQ(wrapped, (std::vector<std::string>{"abcd", "efgh", "ij k", "z"}));
}

TEST(PrintLines, ReadErrorEndsWithItsLine) {
  int calls = 0;
  auto reader = std::make_unique<LineReader>(
      [&calls](std::int64_t, char* into, std::size_t n) -> long long {
        if (++calls > 1) return -1;
        // The one good read gives lines of a single "a"; they still come out before the line with
        // the message.
        for (std::size_t i = 0; i < n; ++i) into[i] = i % 2 ? '\n' : 'a';
        return static_cast<long long>(n);
      },
      254, true, 8);
  const std::vector<std::string> got = all(*reader_print_lines(std::move(reader), 0, "/d/f.txt"));
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back(), "Eroare citire fisier: /d/f.txt");
  EXPECT_EQ(got.front(), "a");
}

TEST(PrintLines, TextsWrapByWordsAndDropTrailingEmptyLines) {
  // The 8D byte before the LF does not stay in the text. At width 8 "unu doi" takes 7, so "trei"
  // moves to the next line.
  auto lines = text_print_lines("unu doi trei\r\npatru\x8d\ncinci\r\n\r\n  \r\n", 8, 4);
  // more() takes nothing away: all() still gets the first line after it.
  EXPECT_TRUE(lines->more());
  EXPECT_EQ(all(*lines), (std::vector<std::string>{"unu doi", "trei", "patru", "cinci"}));
  EXPECT_FALSE(text_print_lines("\r\n\r\n", 80, 4)->more());
  // Here a TAB fills up to the next stop of 4, while in file lines it is one blank.
  EXPECT_EQ(all(*text_print_lines("a\tb", 80, 4)), (std::vector<std::string>{"a   b"}));
}

}  // namespace
}  // namespace print::viewer
