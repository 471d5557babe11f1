#include "xbase/term/text_save.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../io/io_fixture.h"
#include "xbase/term/text_unfold.h"

namespace xb {
namespace {

using TextSave = io::testing::IoTest;

// Words of uneven lengths, `paragraphs` of them ending CR LF.
std::string text_save_words(int paragraphs, int words) {
  std::string text;
  for (int p = 0; p < paragraphs; ++p) {
    for (int w = 0; w < words; ++w) {
      text.append(static_cast<std::size_t>(1 + (p * 7 + w * 3) % 9), static_cast<char>('a' + (p + w) % 26));
      text += ' ';
    }
    text += "\r\n";
  }
  return text;
}

// The file holds exactly what buffer_text gives: lines not wrapped yet go
// out as their rows, soft breaks as chr(141) LF, the line end asked for,
// every byte held (TAB, NUL, chr(141) alone), a line longer than the
// writer's buffer with its gap in the middle.
TEST_F(TextSave, WritesExactlyTheJoinedText) {
  struct Case {
    const char* name;
    std::string text;
    int line_length;
    bool wrap;
    const char* eol;
    bool edit_middle;
  };
  std::string odd = "a\tb";
  odd += '\0';
  odd += "c\x8d" "d\re\n\r\nlast";
  const std::vector<Case> cases = {
      {"lazily wrapped", text_save_words(40, 60), 16, true, "\r\n", false},
      {"wrapped near the window", text_save_words(40, 60), 16, true, "\r\n", true},
      {"unwrapped, LF", text_save_words(5, 20), 254, false, "\n", false},
      {"odd bytes", odd, 254, false, "\r\n", false},
      {"empty", "", 78, true, "\r\n", false},
      {"one long line", std::string(700 << 10, 'x') + "\r\ntail", 254, false, "\r\n", true},
  };
  for (const Case& c : cases) {
    TextBuffer b = make_text_buffer(c.text, 0, c.line_length, c.wrap);
    b.rows = 3;
    b.cols = c.line_length;
    if (c.edit_middle) {
      b.row = 0;
      b.col = static_cast<int>(b.lines[0].size()) / 2;
      type_character(b, 'Q');
      keep_in_view(b);
    }
    if (c.wrap && !c.text.empty()) {
      bool unwrapped = false;
      for (int r = 0; r < static_cast<int>(b.lines.size()); ++r) unwrapped = unwrapped || is_unwrapped(b, r);
      EXPECT_TRUE(unwrapped) << c.name << ": lines left to wrap as they go out";
    }
    ASSERT_EQ(save_buffer_text(path("out.txt"), b, c.eol), 0) << c.name;
    EXPECT_EQ(contents("out.txt"), buffer_text(b, c.eol)) << c.name;
  }
}

TEST_F(TextSave, AFailedSaveLeavesNoFile) {
  const TextBuffer b = make_text_buffer("text", 0, 78);
  EXPECT_LT(save_buffer_text(path("no-such-dir/out.txt"), b), 0);
  EXPECT_FALSE(exists("no-such-dir/out.txt"));
}

}  // namespace
}  // namespace xb
