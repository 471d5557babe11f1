// The field catalog's listings printed to a disk list over the fixture's
// notes fields: the full description with each field's facts, marks,
// titles and formulas (the calculation formulas after the initial and
// value ones) and a rule after each field; the calculation formula list
// with each field's formulas; the export list walking only the fields with
// formulas of that export, each field's id and condition column on its
// first line, each formula's operands under its column's title.
#include "engine/field_listings.h"

#include <gtest/gtest.h>

#include "field_catalog_fixture.h"
#include "xbase/compile.h"

namespace engine {
namespace {

struct ListingsRun {
  ListingsRun() {
    EXPECT_TRUE(use.open(xb::Value(xb::make_array({xb::Value("cmps"), xb::Value("cmpf"), xb::Value("tfl")}))));
    xb::table::WorkArea& a = xb::table::aliased_table("cmps");
    xb::table::work_areas().select(a.number());
    a.set_order(1);
    const std::string text = "LEFT(COMP, 2) == 'J_'";
    a.set_filter(xb::compile(text), text);
    a.go_top();
  }
  testing::FieldCatalogFixture f;
  services::TableUse use;
};

std::string all_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// The line holding `piece` at or after line `from`; lines.size() when none.
std::size_t line_of(const std::vector<std::string>& lines, const std::string& piece, std::size_t from = 0) {
  for (std::size_t i = from; i < lines.size(); ++i)
    if (lines[i].find(piece) != std::string::npos) return i;
  return lines.size();
}

TEST(FieldListings, TheFullDescriptionOfEachField) {
  ListingsRun r;
  const std::vector<std::string> lines = r.f.printed(full_description_listing());
  const std::string all = all_lines(lines);
  const std::size_t first = line_of(lines, "J_01   Codul notitei de lucru");
  ASSERT_LT(first, lines.size()) << all;
  // The facts, the marks and the titles line up under their headings.
  EXPECT_NE(lines[first].find("Fisier :X"), std::string::npos) << all;
  EXPECT_NE(lines[first + 1].find("Cod"), std::string::npos) << all;
  EXPECT_NE(lines[first + 2].find("Latime:  5"), std::string::npos) << all;
  EXPECT_NE(lines[first + 3].find("12345678901234567890"), std::string::npos) << all;
  const std::size_t amount = line_of(lines, "J_03", first);
  ASSERT_LT(amount, lines.size()) << all;
  EXPECT_NE(lines[amount].find("FORM:INI: J_01"), std::string::npos) << all;
  EXPECT_NE(lines[amount + 1].find("     VAL: .AND. J_03 > 0"), std::string::npos) << all;
  EXPECT_NE(lines[amount + 2].find("Latime.zecimale:  8.2"), std::string::npos) << all;
  EXPECT_LT(line_of(lines, "Rubrica:         TIPNOTA", amount), lines.size()) << all;
  // The calculation formula follows the initial and value formulas in the
  // same column: its condition on one line, its text under it.
  const std::size_t cal = line_of(lines, "     CAL: ~~~~~~~~~~", amount);
  ASSERT_EQ(cal, amount + 2) << all;
  EXPECT_EQ(lines[cal].find("CAL: "), lines[amount].find("INI: ")) << all;
  EXPECT_EQ(lines[cal + 1].find("J_01*2"), lines[amount].find("INI: J_01") + 5) << all;
  // A rule of blank-and-dash pairs closes every field.
  EXPECT_NE(lines[amount - 1].find("- - - -"), std::string::npos) << all;
  EXPECT_EQ(line_of(lines, "E1_01"), lines.size()) << all;  // the browse's filter holds
}

TEST(FieldListings, TheCalculationFormulaList) {
  ListingsRun r;
  const std::vector<std::string> lines = r.f.printed(calculation_formula_listing());
  const std::string all = all_lines(lines);
  const std::size_t kind = line_of(lines, "J_02   Camp J_02");
  ASSERT_LT(kind, lines.size()) << all;
  EXPECT_NE(lines[kind].find("MODIFICABIL MANUAL"), std::string::npos) << all;
  const std::size_t amount = line_of(lines, "J_03   Camp J_03");
  ASSERT_LT(amount, lines.size()) << all;
  EXPECT_NE(lines[amount].find("INITIALIZARE SPECIALA          = J_01"), std::string::npos) << all;
  // Its calculation formula on the next line, in the same column.
  EXPECT_EQ(lines[amount + 1].find("~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~ = J_01*2"), lines[amount].find("INITIALIZARE"))
      << all;
  EXPECT_EQ(lines[line_of(lines, "J_01   Codul")].find("INITIALIZARE"), std::string::npos) << all;
}

TEST(FieldListings, TheExportListWalksTheFieldsWithFormulas) {
  ListingsRun r;
  const std::vector<std::string> lines = r.f.printed(export_formula_listing("E1", "Exporturi"));
  const std::string all = all_lines(lines);
  const std::size_t code = line_of(lines, "J_01   Codul notitei de luc J_02 =   A");
  ASSERT_LT(code, lines.size()) << all;
  // The second formula of J_01 without the field's id, an empty line, J_03.
  EXPECT_EQ(lines[code + 1].find("J_01"), std::string::npos) << all;
  EXPECT_NE(lines[code + 1].find(" B"), std::string::npos) << all;
  // Each formula's operands under the export column's title.
  EXPECT_NE(lines[code].find("Valoare              J_01" + std::string(33, ' ') + "1"), std::string::npos) << all;
  EXPECT_NE(lines[code + 1].find("Valoare              J_02"), std::string::npos) << all;
  EXPECT_NE(lines[code + 3].find("Valoare              J_03*2"), std::string::npos) << all;
  EXPECT_TRUE(lines[code + 2].empty()) << all;
  EXPECT_NE(lines[code + 3].find("J_03   Camp J_03"), std::string::npos) << all;
  EXPECT_NE(lines[code + 3].find("~~~~~~~~~~~~~~~"), std::string::npos) << all;
  // No formulas of E1: no line.
  EXPECT_EQ(line_of(lines, "J_02"), code) << all;
  EXPECT_EQ(line_of(lines, "J_04"), lines.size()) << all;
}

}  // namespace
}  // namespace engine
