// The formula catalog's texts: export operands refused when they would not
// read back, the first formula's condition after a new condition field, the
// CIMP(n) scan of export titles and the titles' forms, the columns an
// export form shows, and the listing lines of calculation and export
// formulas.
#include "engine/formula_texts.h"

#include <gtest/gtest.h>

#include "engine/catalog_layouts.h"
#include "xbase/blanks.h"

namespace engine {
namespace {

bool compiles_unless_paren(const std::string& text) { return text.find('(') == std::string::npos || text.find(')') != std::string::npos; }

TEST(FormulaTexts, ExportOperandsThatWouldNotReadBackAreRefused) {
  const struct {
    const char* operand;
    const char* message;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {"J_01*2", ""},
      {"a}", ""},               // a closing brace at the end reads back
      {"{x", ""},               // so does an opening one at the start
      {"{1,2}{3}", "Eroare de sintaxa !"},
      {"x};{y", "Eroare de sintaxa !"},
      {"ROUND(J_01", "Eroare de sintaxa !"},
  };
  for (const auto& c : cases) EXPECT_EQ(export_operand_message(c.operand, compiles_unless_paren), c.message) << c.operand;
  // What is accepted survives the stored form.
  const std::vector<std::string> first = {"a}", "", "{x"}, second = {"", "y"};
  const std::string stored = write_export_formula(first, second);
  EXPECT_EQ(xb::rtrim((*read_export_operands(stored, 1))[0]), "a}");
  EXPECT_EQ(xb::rtrim((*read_export_operands(stored, 1))[2]), "{x");
  EXPECT_EQ(xb::rtrim((*read_export_operands(stored, 2))[1]), "y");
}

TEST(FormulaTexts, TheFirstConditionFollowsTheConditionField) {
  EXPECT_EQ(condition_after_change(kAnyCondition, 3), "~~~");
  EXPECT_EQ(condition_after_change("~~~", 6), "~~~~~~");
  EXPECT_EQ(condition_after_change("~~~" + std::string(27, ' '), 5), "~~~~~");
  EXPECT_EQ(condition_after_change("~~~", 0), kAnyCondition);  // the condition field cleared
  EXPECT_TRUE(only_tildes("~~~", 3));
  EXPECT_TRUE(only_tildes("~~~   ", 3));
  EXPECT_FALSE(only_tildes("~~ ", 3));
  EXPECT_FALSE(only_tildes("~~~", 5));
  EXPECT_FALSE(only_tildes("SAR", 3));
}

TEST(FormulaTexts, ExportColumnsAreFoundByCimp) {
  using V = std::vector<int>;
  EXPECT_EQ(referred_columns("CIMP(1)+ CIMP(2)"), (V{1, 2}));
  EXPECT_EQ(referred_columns("cimp( 3 ) * 2"), (V{3}));
  EXPECT_EQ(referred_columns("(CIMP(12))"), (V{12}));
  EXPECT_EQ(referred_columns("XCIMP(3)+CIMP(4)"), V{});   // the first that does not qualify stops the scan
  EXPECT_EQ(referred_columns("CIMP(2)+_CIMP(4)"), (V{2}));
  EXPECT_EQ(referred_columns("CIMP(0)+CIMP(4)"), V{});    // so does a number 0
  EXPECT_EQ(referred_columns("J_01*2"), V{});

  EXPECT_EQ(export_title({"Suma                ", 'N', 12, 2}, false), "Suma");
  EXPECT_EQ(export_title({"Suma", 'N', 12, 2}, true), "Suma N, 12,2");
  EXPECT_EQ(export_title({"Cod", 'C', 5, 0}, true), "Cod C,  5 ");
}

TEST(FormulaTexts, AnExportFormShowsUpToItsLastUsedColumn) {
  ExportTitles titles{};
  ExportOperands first, second;
  first.fill(std::string(100, ' '));
  second.fill(std::string(100, ' '));
  EXPECT_EQ(shown_export_columns(titles, first, second), 0);
  titles[2] = "Suma";
  EXPECT_EQ(shown_export_columns(titles, first, second), 3);
  second[6] = "'x'";
  EXPECT_EQ(shown_export_columns(titles, first, second), 7);
}

TEST(FormulaTexts, ListingLines) {
  const std::string any = "A" + std::string(29, ' ');
  std::string formula;
  for (int i = 0; i < 80; ++i) formula += static_cast<char>('a' + i % 26);
  const std::string listed = formula_list_text(any, formula + std::string(20, ' '));
  ASSERT_EQ(listed.size(), 212u);
  EXPECT_EQ(listed.substr(0, 106), any + " = " + formula.substr(0, 72) + " ");
  EXPECT_EQ(listed.substr(106), std::string(33, ' ') + xb::padded(formula.substr(72), 73));
  EXPECT_EQ(formula_list_text(any, "J_01").size(), 106u);  // one line when it fits
  const std::string long_one(200, 'x');
  EXPECT_EQ(formula_list_text(any, long_one).substr(106 + 33), std::string(73, 'x'));  // cut at 145

  const std::string full = full_formula_text("SAR" + std::string(27, ' '), formula);
  ASSERT_EQ(full.size(), 61u * 3);
  EXPECT_EQ(full.substr(0, 61), xb::padded("     CAL: SAR =", 60) + " ");
  EXPECT_EQ(full.substr(61, 61), std::string(10, ' ') + formula.substr(0, 50) + " ");
  EXPECT_EQ(full.substr(122, 61), std::string(10, ' ') + xb::padded(formula.substr(50), 50) + " ");
  EXPECT_EQ(full_formula_text(kAnyCondition, "").size(), 61u);  // no formula lines when empty

  ExportTitles titles{};
  titles[0] = "Suma";
  titles[2] = "Cod";
  ExportOperands first, second;
  first.fill(std::string(100, ' '));
  second.fill(std::string(100, ' '));
  first[0] = xb::padded("J_01", 100);
  second[2] = xb::padded(std::string(40, 'y'), 100);
  const std::string lines = export_formula_lines(titles, first, second);
  ASSERT_EQ(lines.size(), 95u * 3);
  EXPECT_EQ(lines.substr(0, 95), xb::padded("Suma", 20) + " " + xb::padded("J_01", 36) + " " + std::string(37, ' '));
  EXPECT_EQ(lines.substr(95, 95), xb::padded("Cod", 20) + " " + std::string(37, ' ') + std::string(36, 'y') + " ");
  EXPECT_EQ(lines.substr(190, 95), std::string(21 + 37, ' ') + xb::padded("yyyy", 36) + " ");
}

}  // namespace
}  // namespace engine
