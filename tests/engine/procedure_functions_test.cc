// Formula procedures over another file (sums and reads that put its order
// and record back, the messages for a file without a slot or not open) and
// the deletion of every record (zap only when open exclusively).
#include "engine/procedure_functions.h"

#include <gtest/gtest.h>

#include "engine/register.h"
#include "engine_fixture.h"
#include "framework/services/table_access.h"
#include "xbase/compile.h"
#include "xbase/table/areas.h"

namespace engine {
namespace {

using xb::eval_text;
using xb::Value;

// Two declared files with their tables on disk but not yet opened: the first test relies on that
// for its "nedeschis" message, and each test then opens what it needs in the mode it needs.
struct ProcedureFixture {
  ProcedureFixture() {
    static std::once_flag once;
    std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
    testing::EngineCatalogs c;
    c.cmps = {testing::cmps_row("J_01", 'N', 6), testing::cmps_row("P_02", 'C', 2), testing::cmps_row("P_03", 'N', 8, 2)};
    // The "A" rows add up to 1.5 + 2 = 3.5 and the whole column to 7.5, so a total that ignores
    // the condition is told apart from one that applies it.
    std::vector<testing::FixtureRow> parts = {{{"SP_02", Value("A")}, {"SP_03", Value(1.5)}},
                                              {{"SP_02", Value("B")}, {"SP_03", Value(4)}},
                                              {{"SP_02", Value("A")}, {"SP_03", Value(2)}}};
    make_engine_files(dir.path + "/", c,
                      {{"J_", "Notite", "Nota", {}, {{{"SJ_01", Value(1)}}, {{"SJ_01", Value(2)}}}, {}},
                       {"P_", "Parteneri", "Partener", {"SP_03"}, parts, {}}});
    host.declare(dir.path + "/", {"J_", "P_"});
    eval_text("X_SETFIS(1)");
    // MSG has to exist before the formulas pass it by reference as @MSG.
    xb::rt().vars.assign("MSG", Value());
  }
  // Members are destroyed in reverse order, so the host goes before the directory that holds its
  // tables.
  xb::testing::TempDir dir;
  testing::EngineHost host;
};

TEST(ProcedureFunctions, SumsAndReadsOfAnotherFile) {
  ProcedureFixture f;
  // P_ is declared but not open, X_ has no slot at all. A total answers 0 in both cases, so the
  // message is what tells them apart; a read answers nil for the absent file.
  EXPECT_EQ(eval_text("CIMP_TOTAL('P_', 'SP_02 = \"A\"', 'SP_03', @MSG)").num(), 0);
  EXPECT_EQ(eval_text("MSG").str(), "P_- fisier nedeschis");
  EXPECT_EQ(eval_text("CIMP_TOTAL('X_', '', 'SP_03', @MSG)").num(), 0);
  EXPECT_EQ(eval_text("MSG").str(), "X_- fisier absent");
  EXPECT_TRUE(eval_text("CIMP_CIT('X_', '', 'SP_03', @MSG)").is_nil());

  ASSERT_TRUE(services::H_USEALIAS(Value(xb::make_array({Value("p_"), Value("j_")})), nullptr, "S"));
  xb::table::WorkArea& p = *xb::table::work_areas().find("p_");
  // A position the functions have to leave in order to work: no order and record 2. The checks at
  // the end show that both were put back, and that j_ is still the selected area.
  p.set_order(0);
  p.go_to(2);
  eval_text("DBSELECTAREA('j_')");
  EXPECT_DOUBLE_EQ(eval_text("CIMP_TOTAL('P_', 'SP_02 = \"A\"', 'SP_03', @MSG)").num(), 3.5);
  EXPECT_EQ(eval_text("MSG").str(), "");
  EXPECT_DOUBLE_EQ(eval_text("CIMP_TOTAL('P_', '', 'SP_03', @MSG)").num(), 7.5);
  EXPECT_DOUBLE_EQ(eval_text("CIMP_CIT('P_', 'SP_02 = \"A\"', 'SP_03', @MSG)").num(), 1.5);  // first in order 1
  EXPECT_EQ(eval_text("MSG").str(), "");
  // The two spaces are the width of P_02, so a failed search still gives a text of the column's
  // length.
  EXPECT_EQ(eval_text("CIMP_CIT('P_', 'SP_02 = \"C\"', 'SP_02', @MSG)").str(), "  ");  // at the end of file
  EXPECT_EQ(eval_text("MSG").str(), "Eroare, valoare negasita");
  EXPECT_EQ(p.order(), 0);
  EXPECT_EQ(p.recno(), 2u);
  EXPECT_EQ(eval_text("ALIAS()").str(), "J_");
}

TEST(ProcedureFunctions, DeletingEveryRecord) {
  for (const char* mode : {"S", "E"}) {
    // A new fixture for each mode, since the first deletion uses up the records.
    ProcedureFixture f;
    ASSERT_TRUE(services::H_USEALIAS(Value("j_"), nullptr, mode));
    xb::table::WorkArea& j = *xb::table::work_areas().find("j_");
    EXPECT_TRUE(eval_text("FIS_STERGERE()").logical());
    // Made a string because comparing the bare pointers would compare addresses, not letters.
    if (std::string(mode) == "E") {
      EXPECT_EQ(j.lastrec(), 0u);  // zapped
    } else {
      EXPECT_EQ(j.lastrec(), 2u);  // shared: marked, not zapped
      // The mark is read from the current record, so the loop has to move to each one.
      for (std::uint32_t r = 1; r <= 2; ++r) {
        j.go_to(r);
        EXPECT_TRUE(j.deleted());
      }
      EXPECT_FALSE(j.file_locked());
    }
  }
}

}  // namespace
}  // namespace engine
