// A page's header line: the header text and the code, date and page number
// filled to the list width; on a narrow list the pieces stay whole and
// apart from the header text, the code and then the date giving way first.
#include "print/page_header.h"

#include <gtest/gtest.h>

namespace print {
namespace {

TEST(PageHeader, TheLineOnWideAndNarrowLists) {
  const std::vector<std::string> all = {"SAJ_02", "13/12/2026", "Pag.  1"};
  struct Case {
    const char* left;
    std::vector<std::string> pieces;
    int width;
    const char* line;
  };
  const Case cases[] = {
      {"DEMO CONSTRUCT", all, 45, "DEMO CONSTRUCT      SAJ_02 13/12/2026 Pag.  1"},
      {"DEMO CONSTRUCT", all, 40, "DEMO CONSTRUCT SAJ_02 13/12/2026 Pag.  1"},
      // One short of a blank between them: the header text gives way.
      {"DEMO CONSTRUCT", all, 39, "DEMO CONSTRUC SAJ_02 13/12/2026 Pag.  1"},
      {"DEMO CONSTRUCT", all, 30, "DEMO SAJ_02 13/12/2026 Pag.  1"},
      {"DEMO CONSTRUCT", all, 26, " SAJ_02 13/12/2026 Pag.  1"},
      {"DEMO CONSTRUCT", all, 25, "SAJ_02 13/12/2026 Pag.  1"},
      // The pieces alone too wide: the code goes, then the date.
      {"DEMO CONSTRUCT", all, 24, "DEMO  13/12/2026 Pag.  1"},
      {"DEMO CONSTRUCT", all, 18, "13/12/2026 Pag.  1"},
      {"DEMO CONSTRUCT", all, 7, "Pag.  1"},
      {"DEMO CONSTRUCT", all, 5, "Pag. "},
      {"", all, 30, "     SAJ_02 13/12/2026 Pag.  1"},
      {"DEMO CONSTRUCT", {}, 10, "DEMO CONST"},
      {"DEMO", {}, 6, "DEMO  "},
      {"DEMO", all, 0, ""},
  };
  for (const Case& c : cases) {
    const std::string line = page_header_line(c.left, c.pieces, c.width);
    EXPECT_EQ(line, c.line) << c.width;
    EXPECT_EQ(line.size(), static_cast<std::size_t>(std::max(c.width, 0)));
  }
}

}  // namespace
}  // namespace print
