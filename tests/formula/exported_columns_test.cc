/*
 * Checks which columns of a statement's title row are exported and with what type, size and
 * number. A heading decides whether its column counts, and the result keeps the column's original
 * number so that its values can still be found. The same definitions are read once from a stored
 * record and once from a layout row, and both ways must give the same list.
 */
#include "formula/exported_columns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "statement_tables/encodings.h"
#include "statement_tables/layouts.h"
#include "support/test_runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"

namespace formula {
namespace {

using statements::ColumnDefinition;

// The defaults describe the usual amount column, so a test names only what differs from it.
ColumnDefinition def(std::string heading, char type = 'N', int width = 15, int decimals = 2) {
  ColumnDefinition d;
  d.heading = std::move(heading);
  d.type = type;
  d.width = width;
  d.decimals = decimals;
  return d;
}

// The first character that is not a blank decides: there must be one within the first 160
// positions, and it must not be "<". An X in position 161 therefore comes too late, and a tab
// counts as a character, so the "<" behind it does no harm.
TEST(ExportedColumns, HeadingRule) {
  struct Case {
    std::string heading;
    bool exported;
  } cases[] = {
      {"Valoare", true},
      {"", false},
      {"     ", false},
      {"<Detaliu", false},
      {"   <Detaliu", false},  // "<" after leading blanks
      {"Sold < 0", true},      // "<" inside the heading
      {"  Sold", true},
      {std::string(160, ' ') + "X", false},  // past the 160 heading positions
      {"\t<", true},                         // only blanks are passed over
  };
  for (const Case& c : cases) EXPECT_EQ(is_exported_heading(c.heading), c.exported) << '"' << c.heading << '"';
}

// The second and third columns are left out, yet "Explicatii" keeps number 4 instead of moving up
// to 2. Type T turns into C, and the blanks after "Sold initial" are trimmed.
TEST(ExportedColumns, SkippedColumnsKeepTheirNumbersAndTextBecomesCode) {
  const std::vector<ColumnDefinition> defs = {
      def("Sold initial  ", 'N', 15, 2), def(""), def("<Analitic"), def("Explicatii", 'T', 40, 0),
      def("Data", 'D', 8, 0),           def("Cod", 'C', 6, 0)};
  const std::vector<ExportedColumn> want = {
      {"Sold initial", 'N', 15, 2, 1}, {"Explicatii", 'C', 40, 0, 4}, {"Data", 'D', 8, 0, 5}, {"Cod", 'C', 6, 0, 6}};
  EXPECT_EQ(exported_columns(defs), want);
}

// Seventeen equal headings give fifteen columns: the excess is cut at the end, and repeated
// headings are not merged.
TEST(ExportedColumns, AtMostFifteenColumns) {
  std::vector<ColumnDefinition> defs(17, def("V"));
  const std::vector<ExportedColumn> got = exported_columns(defs);
  ASSERT_EQ(got.size(), 15u);
  EXPECT_EQ(got.back().column, 15);
}

// The same title row read from a stored record and from the layout cache
// gives the same columns.
TEST(ExportedColumns, StoredRecordAndLayoutCacheAgree) {
  xb::testing::TestRuntime t;
  xb::testing::TempDir dir;
  const std::string path = dir.file("RINDEF.DBF");
  ASSERT_TRUE(xb::table::create_table(path, statements::drdb_fields()));
  ASSERT_TRUE(xb::testing::use(path, "drdb"));
  xb::table::WorkArea& a = xb::table::current_table();
  a.append();
  const std::vector<ColumnDefinition> defs = {def("An precedent", 'N', 15, 0), def("  <Nota", 'C', 5, 0),
                                              def("Text", 'T', 30, 0), def(""), def("An curent", 'N', 15, 0)};
  // The fields are numbered from 1 and the list from 0. Only five fields are filled; the others of
  // the appended record stay blank and must not turn up as columns.
  for (std::size_t i = 0; i < defs.size(); ++i)
    a.put(a.field_index(statements::numbered_field("C", static_cast<int>(i) + 1)),
          xb::Value(statements::encode_column_definition(defs[i])));
  const std::vector<ExportedColumn> from_record = BLDCOLTITLE(a);
  const std::vector<ExportedColumn> want = {
      {"An precedent", 'N', 15, 0, 1}, {"Text", 'C', 30, 0, 3}, {"An curent", 'N', 15, 0, 5}};
  EXPECT_EQ(from_record, want);

  // A layout row: {CODR, TIP, 15 entries, CODA}.
  std::vector<xb::Value> items = {xb::Value("001"), xb::Value(" ")};
  for (int n = 1; n <= statements::kMaxColumns; ++n) {
    // Encoding and decoding again gives the layout row the same values that the stored record
    // yields. Beyond the five definitions a default one fills the place; its empty heading keeps
    // it out of the result, while the row still has all its entries.
    const ColumnDefinition d = n <= static_cast<int>(defs.size())
                                   ? statements::decode_column_definition(statements::encode_column_definition(defs[n - 1]))
                                   : ColumnDefinition{};
    items.push_back(xb::Value(xb::make_array({xb::Value(d.heading), xb::Value(std::string(1, d.type)),
                                              xb::Value(d.width), xb::Value(d.decimals), xb::Value(d.period)})));
  }
  items.push_back(xb::Value(""));
  const xb::Value title_row(xb::make_array(items));
  EXPECT_EQ(READ_X_VCOL1(title_row), want);

  items[1] = xb::Value("D");  // a data row has no exported columns
  EXPECT_TRUE(READ_X_VCOL1(xb::Value(xb::make_array(items))).empty());
  // A value that is no array at all gives an empty list too, not an error.
  EXPECT_TRUE(READ_X_VCOL1(xb::Value()).empty());
}

}  // namespace
}  // namespace formula
