// A file's lines read a block at a time are the lines text_lines() cuts from
// the whole text, whatever the block size: a CR LF split between two
// blocks, the end-of-file mark at the very end only, a last line without
// its end, empty lines.
#include "xbase/io/text_line_reader.h"

#include <vector>

#include "io_fixture.h"
#include "xbase/io/text_parse.h"

namespace xb::io {
namespace {

using TextLineReading = testing::IoTest;

std::vector<std::string> reader_lines(const std::string& path, std::size_t block) {
  TextLineReader in(path, block);
  std::vector<std::string> out;
  std::string_view line;
  while (in.next(line)) out.emplace_back(line);
  EXPECT_FALSE(in.failed());
  return out;
}

TEST_F(TextLineReading, TheLinesOfTheWholeTextAtEveryBlockSize) {
  const std::vector<std::string> texts = {
      "",
      "a",
      "a\r\nb\r\n",
      "a\r\nb",
      "a\nb\rc\r\n\r\nd",
      "\r\n\r\n",
      "\r\r\n\n",
      "\n\r",
      "ab\x1A",
      "ab\r\n\x1A",
      "\x1A",
      "a\x1A" "b\r\n",     // a mark inside the text is data
      "a\r\n\x1A\x1A",     // only the very last one is the mark
      std::string("x\0y\r\nz", 6),
      "long line of some length;with;pieces\r\nshort\rlast without end",
  };
  for (const std::string& text : texts) {
    make_file("lines.txt", text);
    std::vector<std::string> whole;
    for (std::string_view l : text_lines(text)) whole.emplace_back(l);
    for (std::size_t block = 1; block <= text.size() + 2; ++block)
      EXPECT_EQ(reader_lines(path("lines.txt"), block), whole) << "text " << ::testing::PrintToString(text)
                                                               << ", block " << block;
    EXPECT_EQ(reader_lines(path("lines.txt"), 1 << 18), whole);
  }
}

TEST_F(TextLineReading, AMissingFileIsNotOpen) {
  TextLineReader in(path("none.txt"));
  EXPECT_FALSE(in.is_open());
  std::string_view line;
  EXPECT_FALSE(in.next(line));
}

}  // namespace
}  // namespace xb::io
