// The browse model on the codes table: typed filters in the order column
// and in another, the end moves, page moves, the order column changing
// hands, and a column list without a selectable column.
#include "framework/ui/browse/browse_model.h"

#include <gtest/gtest.h>

#include "browse_support.h"
#include "support/test_runtime.h"

namespace ui::browse {
namespace {

using testing::codes_columns;
using testing::codes_table;
using xb::Value;

// Reads the code shown on a screen line, counted from 1. The model keeps record numbers in
// lines(), so the area has to visit that record.
std::string code_at(BrowseModel& m, int line) {
  xb::table::WorkArea& a = m.area();
  const std::uint32_t keep = a.recno();
  a.go_to(m.lines().at(static_cast<std::size_t>(line - 1)));
  const std::string code = a.get(a.field_index("CODE")).str();
  // The area's position is the browse's current record, which current_code reads. Left on the
  // visited record, it would falsify the checks and moves that follow.
  a.go_to(keep);
  return code;
}

std::string current_code(BrowseModel& m) { return m.area().get(m.area().field_index("CODE")).str(); }

TEST(BrowseModel, TypedFilterInTheOrderColumn) {
  // The shared pass runs the same steps on a table closed and reopened with its index file.
  for (bool shared : {false, true}) {
    xb::testing::TestRuntime t;
    xb::testing::TempDir dir;
    BrowseModel m(codes_table(dir, shared), codes_columns(), 15);
    m.refresh(-1);
    EXPECT_EQ(m.order_column(), 1);
    ASSERT_EQ(m.lines().size(), 15u);
    EXPECT_EQ(code_at(m, 1), "1001");

    // The fixture has 30 records. "2" leaves 2001 to 2015, which exactly fill the 15 lines.
    ASSERT_TRUE(m.type('2'));
    EXPECT_EQ(m.columns()[0].text, "2");
    ASSERT_EQ(m.lines().size(), 15u);
    EXPECT_EQ(code_at(m, 1), "2001");
    EXPECT_EQ(code_at(m, 15), "2015");
    EXPECT_EQ(m.current_line(), 1);

    for (char c : std::string("015")) EXPECT_TRUE(m.type(c));
    EXPECT_FALSE(m.type('9'));  // past the code's length
    EXPECT_EQ(m.lines().size(), 1u);
    // Four characters stand in the filter, "2015", so the fifth backspace finds nothing to remove
    // and returns false.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(m.backspace());
    EXPECT_FALSE(m.backspace());
    EXPECT_EQ(code_at(m, 1), "1001");

    EXPECT_TRUE(m.type('1'));
    // Moves to 1002 first, so that the return to 1001 shows that clearing goes back to the first
    // record.
    EXPECT_TRUE(m.down());
    EXPECT_TRUE(m.clear_filter());
    EXPECT_EQ(current_code(m), "1001");
    EXPECT_FALSE(m.clear_filter());
  }
}

TEST(BrowseModel, EmptySetAndTheEndMoves) {
  xb::testing::TestRuntime t;
  xb::testing::TempDir dir;
  BrowseModel m(codes_table(dir), codes_columns(), 15);
  m.refresh(-1);
  m.end();
  EXPECT_EQ(m.current_line(), 14);
  ASSERT_EQ(m.lines().size(), 14u);
  EXPECT_EQ(code_at(m, 14), "2015");
  EXPECT_EQ(current_code(m), "2015");
  EXPECT_FALSE(m.down());  // last record, not on the last line

  m.home();
  for (int i = 0; i < 14; ++i) ASSERT_TRUE(m.down());
  EXPECT_EQ(m.current_line(), 15);
  for (int i = 0; i < 15; ++i) ASSERT_TRUE(m.down());  // scrolling
  EXPECT_EQ(current_code(m), "2015");
  EXPECT_EQ(m.current_line(), 15);
  EXPECT_TRUE(m.down());  // one row up, a blank line shows the end
  EXPECT_EQ(m.current_line(), 14);
  EXPECT_EQ(m.lines().size(), 14u);
  EXPECT_FALSE(m.down());

  EXPECT_TRUE(m.next_column(1));
  for (char c : std::string("ZZZ")) EXPECT_TRUE(m.type(c));
  EXPECT_EQ(m.current_line(), 0);
  EXPECT_TRUE(m.lines().empty());
  EXPECT_FALSE(m.down());
  EXPECT_FALSE(m.up());
}

TEST(BrowseModel, PageMoves) {
  xb::testing::TestRuntime t;
  xb::testing::TempDir dir;
  BrowseModel m(codes_table(dir), codes_columns(), 10);
  m.refresh(-1);
  EXPECT_FALSE(m.page_up());  // first record on line 1
  ASSERT_TRUE(m.down());
  ASSERT_TRUE(m.page_down());  // the last line's record becomes the first line
  EXPECT_EQ(current_code(m), "1010");
  EXPECT_EQ(m.current_line(), 1);
  // Pages overlap by one record: with 10 lines the first line goes from record 10 to 19 to 28,
  // that is 1010, 2004, 2013.
  ASSERT_TRUE(m.page_down());
  EXPECT_EQ(current_code(m), "2004");
  ASSERT_TRUE(m.page_down());
  EXPECT_EQ(current_code(m), "2013");
  ASSERT_TRUE(m.page_down());  // fewer follow: the last record, on its line
  EXPECT_EQ(current_code(m), "2015");
  EXPECT_EQ(m.current_line(), 3);
  EXPECT_FALSE(m.page_down());
  // Counts back from the first line, not the current record: 28 - 9 = 19, which is 2004.
  ASSERT_TRUE(m.page_up());
  EXPECT_EQ(current_code(m), "2004");
  EXPECT_EQ(m.current_line(), 1);
  ASSERT_TRUE(m.up());
  ASSERT_TRUE(m.up());
  EXPECT_EQ(current_code(m), "2002");
  EXPECT_EQ(code_at(m, 1), "2002");
}

TEST(BrowseModel, BackspaceHandsTheOrderToAnotherTypedColumn) {
  xb::testing::TestRuntime t;
  xb::testing::TempDir dir;
  xb::table::WorkArea& a = codes_table(dir);
  std::vector<Column> columns = codes_columns();
  columns[1].order = 1;  // both seek through the code order
  columns[1].predicate = testing::predicate_of(&H_FDOT);
  columns[1].value = testing::field_value("CODE");
  // Only this column starts with text, so it holds the order although the first one could seek
  // through it too.
  columns[1].text = "2";
  BrowseModel m(a, columns, 15);
  EXPECT_EQ(m.order_column(), 2);
  m.refresh(-1);
  EXPECT_EQ(code_at(m, 1), "2001");
  // Goes into the first column, the current one at the start. Once it is erased, the order must
  // return to the column that still has text.
  EXPECT_TRUE(m.type('2'));
  EXPECT_TRUE(m.backspace());
  EXPECT_EQ(m.order_column(), 2);
  EXPECT_EQ(code_at(m, 1), "2001");
}

TEST(BrowseModel, NoSelectableColumnStopsAfterOneCycle) {
  xb::testing::TestRuntime t;
  xb::testing::TempDir dir;
  std::vector<Column> columns = codes_columns();
  // The flag "L" keeps a column from being selected, so the search for a next column has to end
  // without a find.
  for (Column& c : columns) c.flags = "L";
  BrowseModel m(codes_table(dir), columns, 15);
  EXPECT_EQ(m.current_column(), 0);
  EXPECT_FALSE(m.next_column(1));
  EXPECT_FALSE(m.type('1'));
  EXPECT_FALSE(m.backspace());
}

}  // namespace
}  // namespace ui::browse
