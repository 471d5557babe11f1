/*
 * Checks the fixed-width text in which statement tables keep their settings, such as column
 * definitions, marks per column, titles and row keys, and the rules that classify and split
 * formula text. Writers pad or cut each part to its place, so readers find it by position alone.
 * Readers answer with blanks or zeros when the text is short or a position lies out of range.
 * Several tests run a table of cases through one function, and others feed a writer's result to
 * its reader.
 */
#include "statement_tables/encodings.h"

#include <gtest/gtest.h>

#include <string>

namespace statements {
namespace {

std::string spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
// The text must not be longer than the width: a negative count becomes a huge size_t and the
// string constructor throws.
std::string padr(const std::string& text, int width) { return text + spaces(width - static_cast<int>(text.size())); }

// The 200 characters are heading 160, type 1, width 3, decimals 1, a gap of 15 and period 20.
// Width 15 with 2 decimals is right-aligned after the type as "N 152"; 150 with 12 is clamped to
// 99 and 9.
TEST(ColumnDefinition, EncodesEveryPosition) {
  struct Case {
    ColumnDefinition column;
    std::string type_width_decimals;  // positions 161-165
  };
  const Case cases[] = {
      {{"Sold final;//", 'N', 15, 2, "AN CURENT"}, "N 152"},
      {{"Data", 'D', 3, 4, "AN CURENT"}, "D  80"},       // a date is always 8, 0
      {{"Cod", 'C', 10, 2, "AN CURENT"}, "C 100"},       // decimals only for numbers
      {{"Lat", 'N', 150, 12, "P"}, "N 999"},             // clamped to the field limits
      {{"", ' ', 0, 0, ""}, "   00"},                    // unused column
  };
  for (const Case& c : cases) {
    const std::string cell = encode_column_definition(c.column);
    ASSERT_EQ(cell.size(), 200u);
    EXPECT_EQ(cell, padr(c.column.heading, 160) + c.type_width_decimals + spaces(15) +
                        padr(c.column.period, 20))
        << c.column.heading;
  }
}

TEST(ColumnDefinition, RoundTripGivesTheLayoutEntry) {
  const ColumnDefinition written{"Sold final;//", 'N', 15, 2, "AN CURENT"};
  const ColumnDefinition entry = decode_column_definition(encode_column_definition(written));
  // The heading comes back without its padding but the period keeps its blanks up to 20, so a
  // decoded entry need not equal the one written.
  EXPECT_EQ(entry, (ColumnDefinition{"Sold final;//", 'N', 15, 2, "AN CURENT           "}));
  EXPECT_TRUE(entry.used());

  // A date column reads back as width 8 and no decimals.
  EXPECT_EQ(decode_column_definition(encode_column_definition({"Data", 'D', 3, 4, "X"})).width, 8);
}

TEST(ColumnDefinition, ReadsDamagedOrShortCells) {
  struct Case {
    std::string cell;
    ColumnDefinition entry;
  };
  // The full 160 characters put the next five on type, width and decimals. In "N1205" the width
  // 120 becomes 99 and the 5 stays; in "N -32" the width -3 becomes 0 and the 2 stays.
  const std::string heading = padr("Col", 160);
  const Case cases[] = {
      // A three-digit width from a package made elsewhere reads as the widest allowed.
      {heading + "N1205" + spaces(15) + padr("AN", 20), {"Col", 'N', 99, 5, padr("AN", 20)}},
      // Text where numbers belong reads 0; a negative width reads 0.
      {heading + "Nab x" + spaces(35), {"Col", 'N', 0, 0, spaces(20)}},
      {heading + "N -32" + spaces(35), {"Col", 'N', 0, 2, spaces(20)}},
      // A cell cut short reads as blanks.
      {"Col", {"Col", ' ', 0, 0, spaces(20)}},
      {"", {"", ' ', 0, 0, spaces(20)}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_column_definition(c.cell), c.entry) << c.cell.substr(160);
}

TEST(ColumnLetters, ReadAndReplaceByPosition) {
  EXPECT_EQ(column_letter("0101", 2), '1');
  EXPECT_EQ(column_letter("0101", 5), ' ');   // past the stored text
  EXPECT_EQ(column_letter("0101", 0), ' ');   // outside 1..15
  EXPECT_EQ(column_letter(std::string(15, 'M'), 16), ' ');

  // Writing first extends the text to 15 letters, so a letter can be set beyond the stored end:
  // position 3 of an empty text gets two blanks before it.
  EXPECT_EQ(with_column_letter("", 3, kResultFailed), "  ?" + spaces(12));
  EXPECT_EQ(with_column_letter("M!", 15, kResultUncertain), "M!" + spaces(12) + "!");
  // Position 16 does not exist, so no letter is written, yet the text still comes back padded to
  // 15.
  EXPECT_EQ(with_column_letter("M!", 16, kResultUncertain), "M!" + spaces(13));
  EXPECT_EQ(title_row_primary_flags(), std::string(15, '0'));
}

// Column n starts at offset 2 * (n - 1), which puts column 15 at offset 28 of 30. Marks are padded
// or cut to two characters, so "abc" in column 2 cannot run into column 3.
TEST(RoundingMarks, TwoCharactersPerColumn) {
  const std::string marks = with_rounding_mark(with_rounding_mark("", 1, "R1"), 15, "X");
  EXPECT_EQ(marks, "R1" + spaces(26) + "X ");
  EXPECT_EQ(rounding_mark(marks, 1), "R1");
  EXPECT_EQ(rounding_mark(marks, 15), "X ");
  EXPECT_EQ(rounding_mark(marks, 2), "  ");
  EXPECT_EQ(rounding_mark("R", 1), "R ");
  EXPECT_EQ(rounding_mark(marks, 16), "  ");
  EXPECT_EQ(with_rounding_mark(marks, 2, "abc"), "R1ab" + spaces(24) + "X ");
}

TEST(Title, FourLinesOfFifty) {
  const std::string title = make_title({"A", "", "  B  ", ""});
  ASSERT_EQ(title.size(), 200u);
  EXPECT_EQ(title_line(title, 3), padr("  B  ", 50));
  EXPECT_EQ(title_line(title, 5), spaces(50));
  EXPECT_EQ(title_line("short", 2), spaces(50));

  struct Case {
    std::array<std::string, 4> lines;
    std::string joined;
  };
  const Case cases[] = {
      {{"A", "", "B", ""}, "A B"},
      {{"", "", "", ""}, ""},
      {{"  Active  ", "imobilizate", "", "  total"}, "Active imobilizate total"},
      {{std::string(50, 'x'), "y", "", ""}, std::string(50, 'x') + " y"},
  };
  // Joining trims each line, skips the empty ones and puts one blank between the rest. A line that
  // fills all 50 characters is therefore still separated from the next.
  for (const Case& c : cases) EXPECT_EQ(DRDB_TITLU(make_title(c.lines)), c.joined);
  // Text beyond 200 characters is not part of the title.
  EXPECT_EQ(DRDB_TITLU(make_title({"A", "", "", ""}) + "tail"), "A");
}

TEST(Title, AttributePairs) {
  const std::string attributes = make_title_attributes({"B1", "", "IU", "4"});
  EXPECT_EQ(attributes, "B1  IU4 ");
  EXPECT_EQ(title_line_attributes(attributes, 3), "IU");
  EXPECT_EQ(title_line_attributes(attributes, 4), "4 ");
  EXPECT_EQ(title_line_attributes("B", 2), "  ");
  for (char c : std::string(" BIU1234")) EXPECT_TRUE(is_title_attribute(c)) << c;
  for (char c : std::string("bi05X?")) EXPECT_FALSE(is_title_attribute(c)) << c;
}

// Two digits are the least a field number gets, not a limit: 7 gives "07" and 100 stays "100".
TEST(FieldNamesAndKeys, PaddedPositionally) {
  EXPECT_EQ(DRDB_FLDNAME(7), "07");
  EXPECT_EQ(DRDB_FLDNAME(15), "15");
  EXPECT_EQ(DRDB_FLDNAME(16), "16");
  EXPECT_EQ(DRDB_FLDNAME(100), "100");
  EXPECT_EQ(numbered_field("C", 1), "C01");
  EXPECT_EQ(numbered_field("CP", 12), "CP12");

  // Both codes take four characters each, followed by the row kind, which is a blank for a title
  // row. The padding keeps "S1" and "10" in their own places, so the key is nine characters long
  // whatever the length of the codes.
  EXPECT_EQ(drdb_key("S1", "10", kTitleRow), "S1  10   ");
  EXPECT_EQ(drdb_key("S001", "0010", kDataRow), "S0010010D");
  EXPECT_EQ(rndb_key("A002", "7"), "A0027   ");
  EXPECT_EQ(corb_key("A002", "C12345"), "A002C123");  // cut to the field
}

TEST(FormulaCells, ClassifiedByTrimmedText) {
  struct Case {
    const char* cell;
    FormulaCell kind;
  };
  const Case cases[] = {
      {"", FormulaCell::empty},
      {"     ", FormulaCell::empty},
      {"  (CIT('A001','10','1')*2)  ", FormulaCell::expression},
      {"()", FormulaCell::expression},
      {"(1) + (2)", FormulaCell::expression},  // the rule looks only at the ends
      {"(1", FormulaCell::formula},
      {"rd 10 + 20", FormulaCell::formula},
  };
  for (const Case& c : cases) EXPECT_EQ(classify_formula_cell(c.cell), c.kind) << c.cell;
}

// A call counts when CIT, in either case, is followed by an opening parenthesis, with blanks
// allowed between them. The bare name is not enough.
TEST(FormulaCells, ExpressionReadsCellsThroughCit) {
  EXPECT_TRUE(expression_reads_cells("(CIT('A001','10','1'))"));
  EXPECT_TRUE(expression_reads_cells("(2 * cit  ('A001','10','1'))"));
  EXPECT_TRUE(expression_reads_cells("(Cit())"));
  EXPECT_FALSE(expression_reads_cells("(CIT)"));
  EXPECT_FALSE(expression_reads_cells("(CI T(1))"));
  EXPECT_FALSE(expression_reads_cells("(SID('411'))"));
  EXPECT_FALSE(expression_reads_cells("CIT"));
}

TEST(RelationSplit, ByOperatorPriorityNotPosition) {
  struct Case {
    const char* text;
    RelationSplit split;
  };
  // Operators are tried in a fixed order and the first occurrence of the winner splits the text.
  // "X=Y>Z" splits at ">" although "=" comes earlier, and "<=" wins over the "<" it contains.
  // Blanks at the end of the text are dropped, while those around the operator stay with their
  // sides.
  const Case cases[] = {
      {"A <= B  ", {true, "A ", "<=", " B"}},
      {"A < = B", {true, "A ", "<", " = B"}},
      {"X=Y>Z", {true, "X=Y", ">", "Z"}},
      {"AB", {false, "", "", ""}},
      {"", {false, "", "", ""}},
      {"rd 1 >= rd 2", {true, "rd 1 ", ">=", " rd 2"}},
      {"a # b # c  ", {true, "a ", "#", " b # c"}},
      {"=", {true, "", "=", ""}},
      // Parentheses are not considered: a term holding an operator splits there.
      {"(IIF(X>0,1,2)) = 5", {true, "(IIF(X", ">", "0,1,2)) = 5"}},
  };
  for (const Case& c : cases) EXPECT_EQ(CORB_CSPLIT(c.text), c.split) << c.text;
}

}  // namespace
}  // namespace statements
