// The engine's routines as stored expressions call them.
#include "engine/register.h"

#include <gtest/gtest.h>

#include "engine/engine_files.h"
#include "engine_fixture.h"
#include "xbase/compile.h"

namespace engine {
namespace {

using xb::eval_text;
using xb::Value;

// Two engine files in a temporary directory: "J_" with a number, a text field whose fg is set and
// two index keys, "P_" with one field and one key. The order in declare gives J_ index 1, which
// the tests rely on.
struct RoutinesFixture {
  RoutinesFixture() {
    static std::once_flag once;
    // The registry belongs to the process while a fixture is built per test, so registration runs
    // once.
    std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
    testing::EngineCatalogs c;
    testing::CmpsRow a1 = testing::cmps_row("J_A1", 'T', 20);
    a1.fg = "XM";
    c.cmps = {testing::cmps_row("J_01", 'N', 6), a1, testing::cmps_row("P_01", 'C', 4)};
    c.tfl = {testing::tfl_row("J_", kTflScreen, "01", "Nota"), testing::tfl_row("J_", kTflWindow, "02", "Sarcini")};
    make_engine_files(dir.path + "/", c,
                      {{"J_", "Notite", "Nota", {"DESCEND(SJ_A1)", "STR(SJ_01,6)"}, {}, {}},
                       {"P_", "Parteneri", "Partener", {"SP_01"}, {}, {}}});
    host.declare(dir.path + "/", {"J_", "P_"});
  }
  // Declared before host, so the directory outlives it: members are destroyed in reverse order.
  xb::testing::TempDir dir;
  testing::EngineHost host;
};

TEST(EngineRoutines, ThroughStoredExpressions) {
  RoutinesFixture f;
  EXPECT_EQ(eval_text("X_SETFIS(SAL_FINDEX('J_'))").num(), xb::rt().vars.get("fil_j_").num());
  EXPECT_EQ(eval_text("X_INDEX").num(), 1);
  EXPECT_EQ(eval_text("VER_SALLIB()").str(), "3.1");
  // Three pieces of six characters each: "  39 ?", " 451 ?" and "   -  ", the zero showing as a
  // dash.
  EXPECT_EQ(eval_text("TFL_AFNCOL('3', 39) + TFL_AFLAT('5', 451) + TFL_AFLAT('2', 0)").str(), "  39 ? 451 ?   -  ");
  EXPECT_EQ(eval_text("CMPS_EXPR('J_01+P_01*2', {|x| CMPS_FLD(x)})").str(), "SJ_01+SP_01*2");
  EXPECT_EQ(eval_text("CMPS_ID('x+J_A1')").str(), "J_A1");
  EXPECT_EQ(eval_text("CMPS_TRAN('X=J_01)', 'J_01', 'J_05')").str(), "X=J_05)");
  // A longer code that merely starts with J_01 does not count as containing it.
  EXPECT_FALSE(eval_text("CMPS_FLDINCL('J_011', 'J_01')").logical());
  // SP_03 becomes J_03, while the bare SP_ becomes the quoted literal "T".
  EXPECT_EQ(eval_text("SAL_TRSFALIAS('SP_03+SP_', 'P_', 'J_')").str(), "J_03+\"T\"");
  EXPECT_EQ(eval_text("CVIMPI('P_10')").str(), "ImpI('P_','J_01','SP_10')");
  EXPECT_EQ(eval_text("CMPTIP_CLIPTIP('T', '')").str(), "C");

  // A trailing connective is cut off and left in XFVOP as "~.AND."; a complete condition yields
  // NIL and empties XFVOP again.
  const Value check = eval_text("BLDFVAL('J_01>0 .and.')");
  EXPECT_TRUE(check.is_block());
  EXPECT_EQ(eval_text("XFVOP").str(), "~.AND.");
  EXPECT_TRUE(eval_text("BLDFVAL('J_01>0')").is_nil());
  EXPECT_EQ(eval_text("XFVOP").str(), "");
  EXPECT_TRUE(eval_text("BLDCB('  ')").is_nil());
  EXPECT_EQ(eval_text("EVAL(BLDCB('1+2'))").num(), 3);

  // Fills slot 4 of the file's X_FISIERE entry, which the lines below read: J_01 first, then J_A1,
  // without P_01.
  EXPECT_TRUE(eval_text("CMPS_BLDCMPLIST()").is_nil());
  EXPECT_EQ(eval_text("LEN(X_FISIERE[1,4])").num(), 2);
  EXPECT_EQ(eval_text("X_FISIERE[1,4][2,1]").str(), "J_A1  ");
  EXPECT_TRUE(eval_text("H_MODCIMP('j_a1')").logical());
  EXPECT_FALSE(eval_text("H_MODCIMP('J_01')").logical());
  EXPECT_EQ(eval_text("SAL_ADDVAL()").logical(), true);
  EXPECT_EQ(eval_text("SAL_PICTURE(X_FISIERE[1,4][1], '2', 12)").str(), std::string(12, '9'));
  // The field is 20 wide but the window 10, so S10 scrolls it; the number above simply gets twelve
  // nines.
  EXPECT_EQ(eval_text("SAL_PICTURE(X_FISIERE[1,4][2], '3', 10)").str(), "@xS10 " + std::string(20, 'X'));
  EXPECT_EQ(eval_text("SAL_IFLD('j_01')").str(), "TRANSFORM(SJ_01,'999999')");
  EXPECT_EQ(eval_text("SAL_IFLD('J_99')").str(), "\"\"");
}

TEST(EngineRoutines, CatalogLookups) {
  RoutinesFixture f;
  ASSERT_TRUE(eval_text("H_USEALIAS({'tfl', 'cmps'})").logical());
  // Selected so that the ALIAS() check below can tell whether the lookups in tfl restore the work
  // area.
  eval_text("DBSELECTAREA('cmps')");
  xb::rt().vars.assign("D", Value());
  xb::rt().vars.assign("N", Value());
  // The key is file code, kind and number: J_, 3, 01. The title comes back through @D padded to
  // 30.
  EXPECT_TRUE(eval_text("VF_TFL('J_301', @D, @N)").logical());
  EXPECT_EQ(eval_text("D").str(), "Nota" + std::string(26, ' '));
  EXPECT_EQ(eval_text("N").num(), 0);
  EXPECT_EQ(eval_text("tfl->NR").str(), "01");
  // A miss blanks D yet leaves tfl on row 01.
  EXPECT_FALSE(eval_text("VF_TFL('J_399', @D, @N)").logical());
  EXPECT_EQ(eval_text("D").str(), std::string(30, ' '));
  EXPECT_EQ(eval_text("tfl->NR").str(), "01");  // back on its row
  EXPECT_TRUE(eval_text("VF_TFL('J_2')").logical());  // a shorter key: the first row of the kind
  EXPECT_EQ(eval_text("tfl->NR").str(), "02");
  EXPECT_TRUE(eval_text("VF_CMPS('P_')").logical());
  EXPECT_EQ(eval_text("cmps->COMP").str(), "P_01  ");
  EXPECT_EQ(eval_text("ALIAS()").str(), "CMPS");  // the work area as it was
  EXPECT_FALSE(eval_text("VF_CMPS('X_')").logical());
}

TEST(EngineRoutines, LeadFieldsOfTheCurrentTablesOrders) {
  RoutinesFixture f;
  eval_text("X_SETFIS(1)");
  ASSERT_TRUE(eval_text("H_USEALIAS('j_')").logical());
  eval_text("DBSELECTAREA('j_')");
  const Value leads = eval_text("BLDINDORD()");
  // Eight slots come back although the file has two keys. DESCEND(SJ_A1) leads with J_A1;
  // STR(SJ_01,6) gives NIL, as does the unused third slot.
  ASSERT_EQ(leads.arr().size(), 8u);
  EXPECT_EQ(leads.arr().at1(1).str(), "J_A1  ");
  EXPECT_TRUE(leads.arr().at1(2).is_nil());
  EXPECT_TRUE(leads.arr().at1(3).is_nil());
}

}  // namespace
}  // namespace engine
