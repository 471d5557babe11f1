// What the values window shows from the layout cache: browse headings of
// one and two title rows, the value columns fitted to 80 and 132 columns
// with the title column only when 15 positions are left, the row screen's
// columns, and the rules of a hand-edited cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "statements/screens/values_cells.h"
#include "statements/screens/values_layout.h"
#include "statement_tables/layout_cache.h"

namespace statements::screens::values {
namespace {

using xb::Value;

// A default Col, with an empty heading and width 0, stands for a column that the title row leaves
// undefined.
struct Col {
  std::string heading;
  int width = 0;
};

// A title row of the cache defining columns 1.. as given (the rest unused).
Value title_row(const std::string& code, const std::vector<Col>& cols) {
  // The code and the row's letter take the first two places, so column n lands at zero-based item
  // n + 1. A title row carries a blank letter where data_row puts "D".
  xb::ArrayPtr row = xb::make_array({Value(code), Value(" ")});
  for (int n = 1; n <= kMaxColumns; ++n) {
    const Col c = n <= static_cast<int>(cols.size()) ? cols[static_cast<std::size_t>(n - 1)] : Col{};
    // The second item follows the heading: "N" when there is one, blank when it is empty. Only
    // heading and width vary between cases; the rest is constant filler.
    row->items.push_back(Value(xb::make_array(
        {Value(c.heading), Value(c.heading.empty() ? " " : "N"), Value(c.width), Value(2), Value("AN CURENT")})));
  }
  // Keeps a title row as long as a data row, which ends in "R1" at this place.
  row->items.push_back(Value(""));
  return Value(row);
}

// Defines no headings. The browse cases put one after each title row, so a lone title row followed
// by data must still give its own text and not "Col.".
Value data_row(const std::string& code) {
  xb::ArrayPtr row = xb::make_array({Value(code), Value("D")});
  for (int n = 1; n <= kMaxColumns; ++n) row->items.push_back(Value(xb::make_array({Value(), Value(" "), Value("0"), Value()})));
  row->items.push_back(Value("R1"));
  return Value(row);
}

xb::Array cache(std::vector<Value> rows) {
  xb::Array a;
  a.items = std::move(rows);
  return a;
}

TEST(ValuesLayout, BrowseHeadings) {
  struct Case {
    const char* what;
    std::vector<std::vector<Col>> titles;
    int column;
    std::string heading;
  };
  // When the spare positions are odd, the extra one goes to the right: "Total" in 10 leaves 5, 2
  // before and 3 after. With two title rows the wider width counts, so widths 2 and 4 give 4, too
  // narrow for "Col. 1", and " 1" is centred as "  1 ".
  const std::vector<Case> cases = {
      {"one title row: the text before \";\" centred in the width", {{{}, {}, {"Total;lei", 10}}}, 3, "  Total   "},
      {"cut to the width", {{{"Sold la sfirsitul anului", 8}}}, 1, "Sold la "},
      {"a heading beginning with \";\"", {{{";lei", 10}}}, 1, ""},
      {"width 0 keeps the whole trimmed heading", {{{"  Total;lei ", 0}}}, 1, "Total;lei"},
      {"a column no title row defines", {{{"A", 5}}}, 2, ""},
      {"two title rows: Col. and the number in the wider width",
       {{{}, {}, {"Total;lei", 10}}, {{}, {}, {"Alt", 12}}},
       3,
       "   Col. 3   "},
      {"the heading's own length when it is wider", {{{"Total", 10}}, {{"X", 4}}}, 1, "  Col. 1  "},
      {"below 6 the number alone", {{{"Ab", 2}}, {{"Cd", 4}}}, 1, "  1 "},
      {"two digits", {std::vector<Col>(12, Col{"Valoare", 9}), std::vector<Col>(12, Col{"V", 3})}, 12, " Col.12  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Value> rows;
    // The counter runs across both kinds of row, so codes stay distinct and ascending: two title
    // rows get 1 and 3, their data rows 2 and 4.
    int code = 1;
    for (const auto& t : c.titles) {
      rows.push_back(title_row(std::to_string(code++), t));
      rows.push_back(data_row(std::to_string(code++)));
    }
    EXPECT_EQ(browse_heading(cache(rows), c.column), c.heading);
  }
}

TEST(ValuesLayout, ValueColumnsFitTheScreen) {
  // Index n holds column n + 1. Entries not filled below stay empty, so columns 9 onwards count as
  // undefined, just like column 7.
  std::array<std::string, kMaxColumns> headings;
  for (int n = 0; n < 6; ++n) headings[static_cast<std::size_t>(n)] = std::string(15, 'x');
  headings[6] = "";               // column 7 not defined: skipped
  // A column costs its heading's length plus 3, here 12. The expected lists hold real column
  // numbers, so 8 follows 6 once 7 is skipped.
  headings[7] = std::string(9, 'y');
  struct Case {
    int max_col;
    std::vector<int> columns;
    int title_width;
  };
  // 6 + 18 per 15-wide column; 12 for column 8.
  const Case cases[] = {
      {79, {1, 2, 3, 4}, 0},          // 78 used: 1 left
      {131, {1, 2, 3, 4, 5, 6, 8}, 0},  // 6 + 108 + 12 = 126: 5 left
      {140, {1, 2, 3, 4, 5, 6, 8}, 0},  // 14 left
      {141, {1, 2, 3, 4, 5, 6, 8}, 14}, // 15 left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max_col);
    const ValueColumns got = choose_value_columns(headings, c.max_col);
    EXPECT_EQ(got.columns, c.columns);
    EXPECT_EQ(got.title_width, c.title_width);
  }
  // The title column: only with 15 positions left, as wide as they are less one.
  std::array<std::string, kMaxColumns> one{};
  one[0] = std::string(10, 'x');  // 6 + 13 = 19 used
  EXPECT_EQ(choose_value_columns(one, 33).title_width, 0);   // 14 left
  EXPECT_EQ(choose_value_columns(one, 34).title_width, 14);  // 15 left
  // 79 - 19 leaves 60 positions, and the title takes one less.
  EXPECT_EQ(choose_value_columns(one, 79).title_width, 59);
  // Exactly filling the last column still fits.
  EXPECT_EQ(choose_value_columns(one, 19).columns, std::vector<int>{1});
  // One position short drops the column altogether; it is not narrowed to fit.
  EXPECT_TRUE(choose_value_columns(one, 18).columns.empty());
}

TEST(ValuesLayout, TitleLayouts) {
  // The width is the last column less 7, and 11 less again with the flag set: 79 gives 72, then
  // 61.
  EXPECT_EQ(title_width(79, false), 72);
  EXPECT_EQ(title_width(79, true), 61);
  EXPECT_EQ(title_width(300, false), 200);
  // The limit of 200 applies before the 11 are taken off: 300 - 7 = 293 is cut to 200, leaving
  // 189. Cutting last would give 200 here.
  EXPECT_EQ(title_width(300, true), 189);
}

TEST(ValuesLayout, RowScreenColumns) {
  std::vector<Col> five(5, Col{"Val", 10});
  std::vector<Col> gap = five;
  gap[2] = Col{};  // the third heading empty: two shown
  // The cases choose a title row by its one-based position in this cache; 0 means none.
  const xb::Array rows = cache({title_row("1", five), title_row("2", gap), title_row("3", std::vector<Col>(15, Col{"V", 5}))});
  struct Case {
    int title;
    int max_lines;
    int shown;
    int hidden;
  };
  // Counting stops at the first empty heading, so columns 4 and 5 after the gap are neither shown
  // nor reported hidden. When the columns exceed the lines, one line is given up: 15 columns on 12
  // lines show 11 and hide 4, and 5 on 4 show 3 and hide 2. An exact fit, 5 on 5, loses nothing.
  const Case cases[] = {
      {1, 12, 5, 0}, {2, 12, 2, 0}, {0, 12, 11, 4},  // no title row: all 15
      {3, 12, 11, 4}, {3, 15, 15, 0}, {1, 5, 5, 0}, {1, 4, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.title) + "/" + std::to_string(c.max_lines));
    const RowScreenColumns got = row_screen_columns(rows, c.title, c.max_lines);
    EXPECT_EQ(got.shown, c.shown);
    EXPECT_EQ(got.hidden, c.hidden);
  }
  // Only the text before the first ";" is kept, and a longer heading is cut at 28 characters.
  EXPECT_EQ(row_heading("Sold la 31.12;lei;x"), "Sold la 31.12");
  EXPECT_EQ(row_heading(std::string(40, 'a')), std::string(28, 'a'));
  EXPECT_EQ(column_number(1), " 1");
  EXPECT_EQ(column_number(15), "15");
}

TEST(ValuesCells, WhichCellsMayBeEntered) {
  struct Case {
    const char* what;
    CellRule rule;
    bool enterable;
  };
  // The three flags must all hold; after that '0' is enterable with a blank letter, while '1'
  // needs 'M'. Each case with a false flag uses '0', so the flag alone can explain the refusal.
  const Case cases[] = {
      {"primary", {true, true, true, '0', ' '}, true},
      {"derived with M", {true, true, true, '1', 'M'}, true},
      {"derived with blank", {true, true, true, '1', ' '}, false},
      {"derived with !", {true, true, true, '1', '!'}, false},
      {"no title row", {false, true, true, '0', ' '}, false},
      {"column not defined", {true, false, true, '0', ' '}, false},
      {"no description", {true, true, false, '0', ' '}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(cell_enterable(c.rule), c.enterable);
  }
}

TEST(ValuesCells, OnlyAChangedValueTouchesItsMarks) {
  struct Case {
    const char* what;
    bool changed;
    char read_type;
    std::string read_mark;
    char description_type;
    char type;
    std::string mark;
  };
  // A change always blanks the rounding mark, and the type becomes 'M' if either the cell or its
  // description had it, otherwise blank. Without a change both marks come back as read, and even
  // an 'M' description does not alter them.
  const Case cases[] = {
      {"primary changed after ?", true, '?', "+1", ' ', ' ', "  "},
      {"primary changed after !", true, '!', "-1", ' ', ' ', "  "},
      {"derived M changed stays M", true, 'M', " 0", 'M', 'M', "  "},
      {"a cell that was M stays M", true, 'M', " 0", ' ', 'M', "  "},
      {"walked through: ? kept", false, '?', "+1", ' ', '?', "+1"},
      {"walked through: ! kept", false, '!', "-1", ' ', '!', "-1"},
      {"walked through on an M description", false, ' ', " 0", 'M', ' ', " 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CellMarks got = marks_after_edit(c.changed, {c.read_type, c.read_mark}, c.description_type);
    EXPECT_EQ(got.result_type, c.type);
    EXPECT_EQ(got.rounding, c.mark);
  }
}

}  // namespace
}  // namespace statements::screens::values
