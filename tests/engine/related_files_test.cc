// The tables opened with an engine file: the other engine files (read-write
// for the codes of slot 6), not "J_", not export files, not files without a
// catalog row; the tables its fields refer to, once each; all closed again
// by the caller's TableUse. The external files of the formulas' procedures
// (fil_ext1...) are closed at the end, those the caller had open are not.
#include "engine/related_files.h"

#include <gtest/gtest.h>

#include "engine/entry.h"
#include "engine/external_tables.h"
#include "engine/register.h"
#include "engine_fixture.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/variables.h"

namespace engine {
namespace {

using xb::Value;

TEST(RelatedFiles, OpenedWithTheFileAndClosedAfter) {
  static std::once_flag once;
  std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
  xb::testing::TempDir dir;
  testing::EngineHost host;
  testing::EngineCatalogs c;
  testing::CmpsRow person = testing::cmps_row("P_04", 'C', 4);
  person.table = "firm";
  testing::CmpsRow again = testing::cmps_row("P_05", 'C', 4);
  again.table = "firm";
  testing::CmpsRow note = testing::cmps_row("P_06", 'N', 6);
  note.table = "j_  ";  // an engine file: not opened as a table
  c.cmps = {testing::cmps_row("P_03", 'C', 4), person, again, note, testing::cmps_row("J_01", 'N', 6),
            testing::cmps_row("G_12", 'C', 4), testing::cmps_row("E1_01", 'C', 4)};
  testing::make_engine_files(dir.path + "/", c,
                             {{"P_", "Persoane", "Persoana", {}, {}, {}},
                              {"J_", "Notite", "Nota", {}, {}, {}},
                              {"G_", "Grupe", "Grupa", {}, {{{"SG_12", Value("B")}}, {{"SG_12", Value("A")}}}, {}},
                              {"E1", "Export", "Export", {}, {}, {}}},
                             {{"firm", "FIRM", "", "Firme", "", {}, {}, false}});
  services::testing::make_table(dir.path + "/FIRM.DBF", {{"COD", 'C', 4, 0, 0}}, {});
  host.declare(dir.path + "/", {"P_", "J_", "G_", "E1", "N_"});
  xb::eval_text("ASIZE(X_FISIERE[1], 6)");
  xb::eval_text("X_FISIERE[1][6] := {'G_'}");
  set_current_file(1);
  xb::table::WorkAreas& areas = xb::table::work_areas();
  {
    services::TableUse use;
    ASSERT_TRUE(use.open(Value("p_"), "R"));
    ASSERT_TRUE(open_related_files(use));
    ASSERT_NE(areas.find("g_"), nullptr);
    EXPECT_FALSE(areas.find("g_")->readonly());  // slot 6: read-write
    EXPECT_EQ(areas.find("g_")->recno(), 1u);
    EXPECT_NE(areas.find("firm"), nullptr);
    EXPECT_EQ(areas.find("j_"), nullptr);   // never with another file by default
    EXPECT_EQ(areas.find("e1"), nullptr);   // an export file only with export files
    EXPECT_EQ(areas.find("n_"), nullptr);   // no catalog row: skipped
    use.close();
  }
  EXPECT_EQ(areas.find("g_"), nullptr);
  EXPECT_EQ(areas.find("firm"), nullptr);

  // The external files of the procedures: the one a procedure opened is
  // closed at the end and its fil_ext variable cleared; one the caller had
  // open stays open, and a stale fil_ext number closes nothing.
  {
    services::TableUse use;
    ASSERT_TRUE(use.open(Value("p_"), "R"));
    const int caller = areas.find("p_")->number();
    EXPECT_TRUE(xb::eval_text("EXT_EXISTA('firm', '.T.')").is_logical());
    EXPECT_TRUE(xb::eval_text("EXT_EXISTA('p_', '.T.')").is_logical());
    ASSERT_NE(areas.find("firm"), nullptr);
    EXPECT_EQ(xb::eval_text("fil_ext1").num(), areas.find("firm")->number());
    EXPECT_EQ(xb::eval_text("fil_ext2").num(), caller);
    close_external_tables();
    EXPECT_EQ(areas.find("firm"), nullptr);
    EXPECT_NE(areas.find("p_"), nullptr);
    EXPECT_EQ(xb::eval_text("fil_ext1").num(), 0);
    EXPECT_EQ(xb::eval_text("fil_ext2").num(), 0);
    close_external_tables();
    EXPECT_NE(areas.find("p_"), nullptr);
  }
}

}  // namespace
}  // namespace engine
