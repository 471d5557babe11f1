// Where a record screen's fields go: one column, two columns, the fields
// past the second column left out, and the wide layout where a wide field
// of the first column keeps its row across the screen.
#include "engine/form_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

// "row,column,width" per field, "-" for a field not shown.
std::string form_layout_text(const std::vector<int>& widths, int rows, bool wide) {
  std::string out;
  for (const std::optional<FormSlot>& s : form_layout(widths, rows, 79, wide)) {
    if (!out.empty()) out += ' ';
    out += s ? std::to_string(s->row) + "," + std::to_string(s->column) + "," + std::to_string(s->width) : "-";
  }
  return out;
}

TEST(FormLayout, ColumnsWidthsAndTheWideLayout) {
  struct Case {
    std::vector<int> widths;
    int rows;
    bool wide;
    const char* expected;
  };
  const Case cases[] = {
      // Fits one column: inputs up to the last column less 25 (54).
      {{6, 60, 3}, 3, false, "0,0,6 1,0,54 2,0,3"},
      // Two columns: every input at most the second's start less 25 (15);
      // the fifth field finds no room.
      {{6, 60, 3, 20}, 2, false, "0,0,6 1,0,15 0,39,3 1,39,15"},
      {{1, 1, 1, 1, 1}, 2, false, "0,0,1 1,0,1 0,39,1 1,39,1 -"},
      // Wide: the 60 wide field keeps row 1 across, so the second column
      // starts on row 2; its inputs stay within the form.
      {{6, 60, 3, 12, 4, 5}, 4, true, "0,0,6 1,0,54 2,0,3 3,0,12 2,39,4 3,39,5"},
      // Wide without a wide field: the second column from row 0.
      {{6, 10, 3, 20}, 2, true, "0,0,6 1,0,10 0,39,3 1,39,15"},
      // The last row of the first column wide: no room in the second.
      {{6, 60, 3}, 2, true, "0,0,6 1,0,54 -"},
  };
  for (const Case& c : cases) EXPECT_EQ(form_layout_text(c.widths, c.rows, c.wide), c.expected) << c.expected;
}

}  // namespace
}  // namespace engine
