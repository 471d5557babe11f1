/*
 * The rules are called directly on plain values, with no table open. A message function returns ""
 * to accept a value and the text of the refusal otherwise, while the fix and fill functions change
 * their arguments in place. The '0' or '1' that check_formula derives is the same kind of mark
 * that result_type_message takes and fill_columns keeps per column.
 */
#include "statements/screens/row_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_runtime.h"

namespace statements::rows {
namespace {

TEST(RowRules, TitleRowColumns) {
  // A column without a heading must have a blank type too; a type alone is refused.
  EXPECT_EQ(column_type_message("", ' '), "");
  EXPECT_EQ(column_type_message("", 'N'), "Tip coloana incorecta !");
  for (char t : std::string("NDCT")) EXPECT_EQ(column_type_message("Sold", t), "") << t;
  for (char t : std::string(" XnR")) EXPECT_EQ(column_type_message("Sold", t), "Tip coloana incorecta !") << t;

  struct Case {
    char type;
    int width, decimals;
    const char* message;
  } cases[] = {
      {'N', 15, 2, ""}, {'N', 5, 5, "Lungime <= Zecimale !"}, {'N', 2, 5, "Lungime <= Zecimale !"},
      {'N', 1, 0, ""},  {'C', 0, 0, ""},                      {'T', 40, 0, ""},
  };
  // For N the width must exceed the decimals: 5 with 5 is refused, 1 with 0 passes. C passes with
  // 0 and 0, so the comparison does not apply to it.
  for (const Case& c : cases) EXPECT_EQ(width_decimals_message(c.type, c.width, c.decimals), c.message) << c.type;

  int width = 15, decimals = 2;
  fix_width_decimals('D', width, decimals);
  EXPECT_EQ(width, 8);
  EXPECT_EQ(decimals, 0);
  width = 30, decimals = 3;
  fix_width_decimals('C', width, decimals);
  EXPECT_EQ(width, 30);
  EXPECT_EQ(decimals, 0);
  // The assignment yields decimals itself, so the function receives the variable holding 4 by
  // reference and could change it; for N it must not.
  fix_width_decimals('N', width, decimals = 4);
  EXPECT_EQ(decimals, 4);
}

TEST(RowRules, PeriodsOfTheGroup) {
  std::array<std::string, kMaxColumns> group{};
  group[0] = "AN PRECEDENT        ";
  group[3] = "AN CURENT";
  // Trailing blanks are trimmed and empty entries skipped, so entries 0 and 3 become a list of
  // two, in their order.
  const std::vector<std::string> named = named_periods(group);
  ASSERT_EQ(named, (std::vector<std::string>{"AN PRECEDENT", "AN CURENT"}));
  EXPECT_EQ(period_message("Sold", "AN CURENT           ", named), "");
  EXPECT_EQ(period_message("Sold", "AN VIITOR", named), "Perioada inexistenta !");
  EXPECT_EQ(period_message("Sold", "", named), "Perioada inexistenta !");
  EXPECT_EQ(period_message("", "", named), "");
  // A period without a heading is refused even when the group has it.
  EXPECT_EQ(period_message("", "AN CURENT", named), "Perioada inexistenta !");
  // A group without period names refuses every headed column.
  EXPECT_EQ(period_message("Sold", "AN CURENT", named_periods({})), "Perioada inexistenta !");
}

TEST(RowRules, HeadingsFromColumnOneOnward) {
  std::array<std::string, kMaxColumns> h{};
  EXPECT_EQ(headings_message(h), "");
  h[0] = "A", h[1] = "B", h[2] = "C";
  EXPECT_EQ(headings_message(h), "");
  // A heading of blanks counts as empty, and the filled one need not be adjacent: column 4 is the
  // gap, column 15 reveals it.
  h[3] = "   ";
  h[14] = "Ultima";
  EXPECT_EQ(headings_message(h), "Coloana vida urmata de coloana completata !");
  std::array<std::string, kMaxColumns> gap{};
  gap[0] = "A", gap[1] = "B", gap[3] = "D";  // columns 1, 2 and 4
  EXPECT_EQ(headings_message(gap), "Coloana vida urmata de coloana completata !");
  std::array<std::string, kMaxColumns> late{};
  late[1] = "B";
  EXPECT_EQ(headings_message(late), "Coloana vida urmata de coloana completata !");
}

TEST(RowRules, AttributesAndFlag) {
  // Each of the two positions is judged alone and in upper case. A shorter text passes as if
  // padded, but a tab is not a blank.
  for (const char* ok : {"  ", "B ", "I ", "U ", "1 ", "BI", "34", "", "4"}) EXPECT_EQ(attribute_pair_message(ok), "") << ok;
  for (const char* bad : {"b ", "X ", " 5", "B0", "\t "}) {
    EXPECT_EQ(attribute_pair_message(bad), "Valori admise: B,I,U,1,2,3,4 !") << bad;
  }
  EXPECT_EQ(identical_flag_message("D"), "");
  EXPECT_EQ(identical_flag_message("N"), "");
  for (const char* bad : {"d", " ", "", "X"}) EXPECT_EQ(identical_flag_message(bad), "Introduceti: D - Da, N - Nu") << bad;
}

TEST(RowRules, Formulas) {
  xb::testing::TestRuntime t;
  // The mark is '1' for formulas that refer to other rows through rd or CIT, in either case and
  // with blanks before the parenthesis; account operators and constants give '0'. In "sfd 4111 +"
  // three words are read and the operand missing after the plus is word 4, hence the number in the
  // message.
  struct Case {
    const char* formula;
    const char* message;
    char mark;
  } cases[] = {
      {"", "", '0'},
      {"   ", "", '0'},
      {"sfd 4111", "", '0'},
      {"  rdb 4111 - rcr 707  ", "", '0'},
      {"rul 5121 = 4111 + 5311 = 4111", "", '0'},
      {"(1)+2", "Eroare de sintaxa !", '0'},  // not a stored expression: it does not end with ")"
      {"rd 0010 + rd 0020", "", '1'},
      {"(CIT('A001','0010',1))", "", '1'},
      {"(cit  ('A001','0010',1) * 2)", "", '1'},
      {"(1+1)", "", '0'},
      {"(1+", "Eroare de sintaxa !", '0'},
      {"(1+)", "Eroare de sintaxa !", '0'},
      {"sfd 4111 +", "Eroare de sintaxa la cuvintul 4 !", '0'},
      {"sfd 4111 \x80", "Caracter necunoscut in expresie !", '0'},
      {"sfd\t4111", "Caracter necunoscut in expresie !", '0'},
  };
  for (const Case& c : cases) {
    const FormulaCheck check = check_formula(c.formula);
    EXPECT_EQ(check.message, c.message) << c.formula;
    // A refused formula's mark is not compared, so the '0' on those lines is only a filler.
    if (c.message[0] == '\0') {
      EXPECT_EQ(check.mark, c.mark) << c.formula;
    }
  }
  // A 200-character formula with bytes above 127 is refused, never a crash.
  EXPECT_NE(check_formula(std::string(200, '\xE9')).message, "");
}

TEST(RowRules, ResultTypes) {
  // Blank and '!' go with either kind of formula, but 'M' needs the mark '1', and lower case is
  // refused.
  EXPECT_EQ(result_type_message(' ', '0'), "");
  EXPECT_EQ(result_type_message('!', '0'), "");
  EXPECT_EQ(result_type_message('M', '1'), "");
  EXPECT_EQ(result_type_message('M', '0'), "Tip rezultat eronat !");
  EXPECT_EQ(result_type_message('?', '1'), "Tip rezultat eronat !");
  EXPECT_EQ(result_type_message('m', '1'), "Tip rezultat eronat !");
}

TEST(RowRules, IdenticalFormulasFillEveryColumn) {
  DataColumns c;
  c.formulas[0] = "(CIT('A001','0010',1))";
  c.result_types = "!" + std::string(14, ' ');
  c.marks = "1" + std::string(14, '0');
  c.formulas[3] = "old text";  // read from the table, column 4 not headed
  c.formulas[13] = "hidden";   // a column the form does not show
  c.result_types[13] = 'M';
  ActiveColumns active{};
  active[0] = active[1] = active[2] = true;
  DataColumns identical = c;
  // With the flag true, column 1's formula, result type and mark are copied to every active
  // column. The inactive ones are cleared in all three, so the 'M' in column 14 goes along with
  // its formula.
  fill_columns(identical, active, true);
  for (int i : {0, 1, 2}) EXPECT_EQ(identical.formulas[static_cast<std::size_t>(i)], c.formulas[0]);
  for (std::size_t i = 3; i < 15; ++i) EXPECT_EQ(identical.formulas[i], "") << i;
  EXPECT_EQ(identical.result_types, "!!!" + std::string(12, ' '));
  EXPECT_EQ(identical.marks, "111" + std::string(12, '0'));

  DataColumns each = c;
  each.formulas[1] = "sfd 401";
  // With the flag false nothing is copied: active column 3 stays empty, while the inactive columns
  // are still cleared.
  fill_columns(each, active, false);
  EXPECT_EQ(each.formulas[1], "sfd 401");
  EXPECT_EQ(each.formulas[2], "");
  EXPECT_EQ(each.formulas[3], "");
  EXPECT_EQ(each.formulas[13], "");
  EXPECT_EQ(each.result_types, "!" + std::string(14, ' '));
  EXPECT_EQ(each.marks, "1" + std::string(14, '0'));
}

TEST(RowRules, WhereATitleRowMayStand) {
  // Rows are in code order, and at equal codes the blank type of a title row sorts before 'D'. A
  // data row belongs to the nearest title row above it, so T0010 governs D0010 and D0020, and
  // T0030 governs D0040.
  const std::vector<RowKey> rows = {{"0010", ' '}, {"0010", 'D'}, {"0020", 'D'}, {"0030", ' '}, {"0040", 'D'}};
  const std::string insert = "Se insereaza inainte de rinduri de date subordonate la alte rinduri de titlu !";
  const std::string keep = "Prin modificare rindurile de date subordonate trebuie sa se pastreze !";
  struct Case {
    const char* code;
    // Without an old code the title row is being inserted; with one it is being renamed from that
    // code.
    std::optional<std::string> old;
    std::string message;
  } cases[] = {
      {"0015", std::nullopt, insert},  // before D0020, which belongs to T0010
      {"0000", std::nullopt, ""},      // before T0010
      {"0025", std::nullopt, ""},      // before T0030
      {"0050", std::nullopt, ""},      // after the last data row
      {"0020", std::nullopt, insert},  // T0020 would stand before D0020
      {"0015", "0010", keep},          // T0010 governs D0010: D0020 would follow
      {"0005", "0010", ""},            // D0010 still follows
      {"0010", "0010", ""},            // unchanged
      {"0035", "0030", ""},   // D0040 still follows
      {"0041", "0030", keep},
      {"0025", "0030", ""},
      {"0001", "0030", keep},          // T0010 would follow
  };
  // A rename is judged as if the old row were taken out first. Moving T0030 to 0041 leaves D0040
  // under T0010, so it is refused; moving it to 0025 still leaves D0040 as its only data row.
  for (const Case& c : cases) {
    EXPECT_EQ(title_code_message(rows, c.code, c.old), c.message) << c.code << " from " << c.old.value_or("-");
  }
  // A title row that governs nothing moves freely between title rows.
  const std::vector<RowKey> lone = {{"0010", ' '}, {"0030", ' '}, {"0030", 'D'}};
  EXPECT_EQ(title_code_message(lone, "0020", std::string("0010")), "");
  EXPECT_EQ(title_code_message(lone, "0040", std::string("0010")), "");
  EXPECT_EQ(title_code_message(lone, "0025", std::string("0010")), "");
  // The new T0030 would come between the existing title row and D0030 and take that row over.
  // T0010 had no data rows to keep, so the insertion message is the one given.
  EXPECT_EQ(title_code_message(lone, "0030", std::string("0010")), insert);

  // Only the row right after the title row decides: D0010 follows T0010 here, whereas in the
  // second list T0030 does, and a last row has nothing after it.
  EXPECT_TRUE(governs_data_rows(rows, "0010"));
  EXPECT_TRUE(governs_data_rows(rows, "0030"));
  EXPECT_FALSE(governs_data_rows(lone, "0010"));
  EXPECT_FALSE(governs_data_rows({{"0010", ' '}}, "0010"));
  // Codes compare padded: "10" is "10  ".
  EXPECT_EQ(title_code_message({{"10", 'D'}}, "10  ", std::nullopt), insert);
}

}  // namespace
}  // namespace statements::rows
