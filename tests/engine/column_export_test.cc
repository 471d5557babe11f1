// The column export: per source record, one export record per source field
// with export formulas (two when both operand lists are there, one from
// list 2 alone), CIMP(0) the field's value (empty: no record), the source's
// ids read from its current record, and an operand that is not there
// aborting the fill.
#include "engine/column_export.h"

#include <gtest/gtest.h>

#include "engine/export_fill.h"
#include "engine/register.h"
#include "engine_fixture.h"
#include "framework/services/table_access.h"
#include "xbase/compile.h"
#include "xbase/table/areas.h"
#include "xbase/term/headless_terminal.h"

namespace engine {
namespace {

using xb::Value;

struct ColumnFixture {
  explicit ColumnFixture(const std::string& first_formula) {
    static std::once_flag once;
    std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
    testing::EngineCatalogs c;
    c.cmps = {testing::cmps_row("E1_01", 'C', 4), testing::cmps_row("E1_02", 'N', 8, 2),
              testing::cmps_row("E1_03", 'C', 6), testing::cmps_row("P_01", 'C', 4),
              testing::cmps_row("P_10", 'N', 8, 2), testing::cmps_row("P_11", 'C', 4)};
    c.cmpf = {{"E1_01", "~", first_formula},
              {"E1_02", "~", "IIF(RIGHT(CODCIMP, 2) = '10', CIMP(0), 0)"},
              {"E1_03", "~", "IIF(RIGHT(CODCIMP, 2) = '10', CIMP(2) + '/' + DENUMIRECIMP, CODCIMP)"},
              {"P_10", "~", "{'L1'}{P_01};{'L2'}{P_01}", "E1"},
              {"P_11", "~", ";{'only'}", "E1"}};
    testing::TflRow def = testing::tfl_row("P_", kTflExport, "01", "Export pe coloane");
    def.tipl = "C";
    c.tfl = {def};
    std::vector<testing::FixtureRow> partners = {{{"SP_01", Value("K1")}, {"SP_10", Value(5)}},
                                                 {{"SP_01", Value("K2")}, {"SP_10", Value(0)}, {"SP_11", Value("x")}}};
    make_engine_files(dir.path + "/", c,
                      {{"E1", "Export", "Export", {}, {}, {}}, {"P_", "Parteneri", "Partener", {"SP_01"}, partners, {}}});
    host.declare(dir.path + "/", {"E1", "P_"});
    xb::eval_text("X_SETFIS(1)");
    EXPECT_TRUE(services::H_USEALIAS(Value("e1"), nullptr, "E"));
    area = xb::table::work_areas().find("e1");
    xb::table::work_areas().select(area->number());
  }
  std::string records() {
    std::string out;
    for (area->go_top(); !area->eof(); area->skip(1))
      out += xb::trim(area->raw(0)) + "|" + xb::trim(area->raw(1)) + "|" + xb::trim(area->raw(2)) + ";";
    return out;
  }
  xb::testing::TempDir dir;
  testing::EngineHost host;
  xb::table::WorkArea* area = nullptr;
};

TEST(ColumnExport, RecordsPerSourceFieldAndOperandList) {
  ColumnFixture f("CIMP(1)");
  ASSERT_TRUE(fill_export_file("E1", Value()));
  // K1: P_10 twice (lists 1 and 2; the source's P_01 and the field's name,
  // cut to 6), P_11 once from list 2; K2: P_10 is 0, so CIMP(0) writes
  // nothing for it.
  EXPECT_EQ(f.records(), "L1|5.00|K1  /C;L2|5.00|K1  /C;only|0.00|P_11;only|0.00|P_11;");
  EXPECT_FALSE(xb::rt().vars.exists("CODCIMP"));
}

TEST(ColumnExport, AnOperandThatIsNotThereAborts) {
  ColumnFixture f("CIMP(3)");
  std::string shown;
  try {
    EXPECT_FALSE(fill_export_file("E1", Value()));
  } catch (const xb::ScriptExhausted& e) {
    shown = e.dump;
  }
  EXPECT_NE(shown.find("Eroare: P_10 Cimp(3) - nu are expresie asociata !"), std::string::npos) << shown;
  EXPECT_EQ(f.records(), "");
}

}  // namespace
}  // namespace engine
