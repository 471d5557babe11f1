// Filling an export file from a source: one record per selected source
// record computed by the export file's formulas, the definition's filter,
// a key or a logical condition, the export variables reset, and an export
// file not open exclusively left untouched.
#include "engine/export_fill.h"

#include <gtest/gtest.h>

#include "engine/register.h"
#include "engine_fixture.h"
#include "framework/services/table_access.h"
#include "xbase/compile.h"
#include "xbase/table/areas.h"
#include "xbase/term/headless_terminal.h"

namespace engine {
namespace {

using xb::Value;

struct FillFixture {
  explicit FillFixture(const char* mode = "E") {
    static std::once_flag once;
    std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
    testing::EngineCatalogs c;
    c.cmps = {testing::cmps_row("E1_01", 'C', 4), testing::cmps_row("E1_02", 'N', 8, 2),
              testing::cmps_row("P_01", 'C', 4), testing::cmps_row("P_03", 'N', 8, 2), testing::cmps_row("P_04", 'C', 1)};
    c.cmpf = {{"E1_01", testing::CmpfRow().condition, "P_01"}, {"E1_02", testing::CmpfRow().condition, "P_03*2"}};
    testing::TflRow def = testing::tfl_row("P_", kTflExport, "01", "Export parteneri");
    def.tipl = "A";
    def.filc = "P_04";
    def.filv = "'A'";
    c.tfl = {def};
    std::vector<testing::FixtureRow> partners = {
        {{"SP_01", Value("K1A")}, {"SP_03", Value(1)}, {"SP_04", Value("A")}},
        {{"SP_01", Value("K2B")}, {"SP_03", Value(2)}, {"SP_04", Value("A")}},
        {{"SP_01", Value("K1C")}, {"SP_03", Value(3)}, {"SP_04", Value("A")}},
        {{"SP_01", Value("K1D")}, {"SP_03", Value(4)}, {"SP_04", Value("B")}}};
    make_engine_files(dir.path + "/", c,
                      {{"E1", "Export", "Export", {}, {{{"SE1_01", Value("OLD")}}}, {}},
                       {"P_", "Parteneri", "Partener", {"SP_01"}, partners, {}}});
    host.declare(dir.path + "/", {"E1", "P_"});
    xb::eval_text("X_SETFIS(1)");
    EXPECT_TRUE(services::H_USEALIAS(Value("e1"), nullptr, mode));
    area = xb::table::work_areas().find("e1");
    xb::table::work_areas().select(area->number());
  }
  // "code=value" of every record, in physical order.
  std::string records() {
    std::string out;
    for (area->go_top(); !area->eof(); area->skip(1)) {
      out += xb::trim(area->raw(0)) + "=" + xb::trim(area->raw(1)) + ";";
    }
    return out;
  }
  xb::testing::TempDir dir;
  testing::EngineHost host;
  xb::table::WorkArea* area = nullptr;
};

TEST(ExportFill, OneRecordPerSelectedSourceRecord) {
  FillFixture f;
  ASSERT_TRUE(fill_export_file("E1", Value()));
  EXPECT_EQ(f.records(), "K1A=2.00;K1C=6.00;K2B=4.00;");  // in the source's order; K1D fails the filter
  ASSERT_TRUE(fill_export_file("E1", Value("'K1'")));  // a key: the source's order key begins with it
  EXPECT_EQ(f.records(), "K1A=2.00;K1C=6.00;");
  ASSERT_TRUE(fill_export_file("E1", Value("SP_03 > 2")));  // a logical condition joins the filter
  EXPECT_EQ(f.records(), "K1C=6.00;");

  EXPECT_TRUE(xb::eval_text("OPEXPORT('E1')").logical());
  EXPECT_EQ(f.records(), "K1A=2.00;K1C=6.00;K2B=4.00;");
  EXPECT_FALSE(xb::rt().vars.exists("FISSURSA"));  // the export's variables went with it
  EXPECT_FALSE(xb::eval_text("X_NOSEARCH('P_')").logical());
}

TEST(ExportFill, AnExportFileOpenSharedIsLeftAlone) {
  FillFixture f("S");
  std::string shown;
  try {
    fill_export_file("E1", Value());
  } catch (const xb::ScriptExhausted& e) {
    shown = e.dump;
  }
  EXPECT_NE(shown.find("Fisier export E1 inaccesibil !"), std::string::npos) << shown;
  EXPECT_EQ(f.records(), "OLD=;");
}

}  // namespace
}  // namespace engine
