/*
 * These tests write a RowBuffer to the "drdb" work area, compare the stored fields byte by byte,
 * and then bring the row back through read_row, the form's variables and from_variables.
 * Everything works on the current record of that one area, so a record is added before DRDB_WRITE
 * and nothing may move off it before read_row. Fields are compared with their padding, because
 * fixed positions are what separates the packed parts.
 */
#include "statements/screens/row_buffer.h"

#include <gtest/gtest.h>

#include "statement_tables/tables_fixture.h"
#include "xbase/runtime.h"

namespace statements::rows {
namespace {

using testing::StatementTables;

std::string stored(const char* name) {
  xb::table::WorkArea& a = StatementTables::area("drdb");
  return a.get(a.field_index(name)).str_or();
}

// Column 2 is a date given 3 and 4 as width and decimals, so the write has to replace both.
RowBuffer title_row() {
  RowBuffer t = blank_row(kTitleRow);
  t.statement = "A001";
  t.row = "0010";
  t.title = {"Bilant", "", "la 31.12", ""};
  t.attributes = {"B ", "I ", "U ", "1 "};
  t.identical = 'D';
  t.columns[0] = {"Sold initial", 'N', 15, 2, "AN PRECEDENT"};
  t.columns[1] = {"Data", 'D', 3, 4, "AN CURENT"};
  return t;
}

TEST(RowBuffer, WrittenBytes) {
  StatementTables tables;
  StatementTables::add("drdb", {});
  DRDB_WRITE(title_row());
  EXPECT_EQ(stored("CODS"), "A001");
  EXPECT_EQ(stored("TIP"), " ");
  EXPECT_EQ(stored("FID"), "D");
  EXPECT_EQ(stored("ATRT"), "B I U 1 ");
  const std::string title = stored("TITLU");
  ASSERT_EQ(title.size(), 200u);
  EXPECT_EQ(title.substr(0, 50), "Bilant" + std::string(44, ' '));
  // TITLU packs the four titles in 50 bytes each, so the third starts at 2 * 50 = 100.
  EXPECT_EQ(title.substr(100, 50), "la 31.12" + std::string(42, ' '));
  const std::string c1 = stored("C01");
  ASSERT_EQ(c1.size(), 200u);
  EXPECT_EQ(c1.substr(0, 12), "Sold initial");
  // After 160 bytes of heading come the type, the width right-aligned in three, one digit of
  // decimals and 15 blanks; the period fills the last 20 bytes.
  EXPECT_EQ(c1.substr(160, 20), "N 152" + std::string(15, ' '));
  EXPECT_EQ(c1.substr(180), "AN PRECEDENT        ");
  EXPECT_EQ(stored("C02").substr(160, 5), "D  80");  // a date is 8 wide, no decimals
  // An unused column keeps its width and decimals as numbers.
  EXPECT_EQ(stored("C03"), std::string(160, ' ') + "   00" + std::string(35, ' '));
  EXPECT_EQ(stored("PRIM"), std::string(15, '0'));

  // Read back, through the form's variables and back to the table.
  RowBuffer back = read_row();
  ColumnDefinition first = title_row().columns[0];
  // The period comes back padded to its stored width, so the expected value is padded before the
  // comparison.
  first.period.resize(20, ' ');
  EXPECT_EQ(back.columns[0], first);
  xb::PrivateFrame frame;
  declare_row_variables(frame);
  to_variables(back);
  const RowBuffer again = from_variables();
  EXPECT_EQ(again.columns[0], back.columns[0]);
  EXPECT_EQ(again.title, back.title);
  EXPECT_EQ(again.attributes, back.attributes);
  EXPECT_EQ(again.identical, 'D');
}

TEST(RowBuffer, DataRowAndItsTitleRow) {
  StatementTables tables;
  StatementTables::title_row("A001", "0010");  // column 1 headed
  StatementTables::add("drdb", {});
  RowBuffer d = blank_row(kDataRow);
  d.statement = "A001";
  d.row = "0020";
  d.xml = "rd20";
  d.data.formulas[0] = "rd 0010";
  d.data.result_types[0] = 'M';
  d.data.marks[0] = kDerived;
  DRDB_WRITE(d);
  // TR and PRIM hold one character per column, column 1 first.
  EXPECT_EQ(stored("TR"), "M" + std::string(14, ' '));
  EXPECT_EQ(stored("PRIM"), "1" + std::string(14, '0'));
  EXPECT_EQ(stored("C01").substr(0, 8), "rd 0010 ");

  xb::table::WorkArea& a = StatementTables::area("drdb");
  const std::uint32_t here = a.recno();
  RowBuffer r = read_row();
  ASSERT_TRUE(take_title_columns(r));
  // The title row is another record, so the lookup must return to the data row, also when it finds
  // none; otherwise a later read or write would hit the wrong row.
  EXPECT_EQ(a.recno(), here);
  EXPECT_TRUE(r.active[0]);
  EXPECT_FALSE(r.active[1]);
  EXPECT_EQ(r.identical, 'N');

  // A data row before every title row has none.
  RowBuffer orphan = blank_row(kDataRow);
  orphan.statement = "A001";
  orphan.row = "0005";
  EXPECT_FALSE(take_title_columns(orphan));
  EXPECT_EQ(a.recno(), here);

  xb::PrivateFrame frame;
  declare_row_variables(frame);
  to_variables(r);
  const RowBuffer again = from_variables();
  EXPECT_EQ(again.data.formulas[0].substr(0, 7), "rd 0010");
  EXPECT_EQ(again.data.result_types, r.data.result_types);
  EXPECT_EQ(again.data.marks, r.data.marks);
  EXPECT_EQ(again.active, r.active);
}

}  // namespace
}  // namespace statements::rows
