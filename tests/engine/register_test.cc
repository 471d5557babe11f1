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

struct RoutinesFixture {
  RoutinesFixture() {
    static std::once_flag once;
    std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
    testing::EngineCatalogs c;
    testing::CmpsRow a1 = testing::cmps_row("J_A1", 'T', 20);
    a1.fg = "XM";
    c.cmps = {testing::cmps_row("J_01", 'N', 6), a1, testing::cmps_row("P_01", 'C', 4)};
    make_engine_files(dir.path + "/", c,
                      {{"J_", "Notite", "Nota", {"DESCEND(SJ_A1)", "STR(SJ_01,6)"}, {}, {}},
                       {"P_", "Parteneri", "Partener", {"SP_01"}, {}, {}}});
    host.declare(dir.path + "/", {"J_", "P_"});
  }
  xb::testing::TempDir dir;
  testing::EngineHost host;
};

TEST(EngineRoutines, ThroughStoredExpressions) {
  RoutinesFixture f;
  EXPECT_EQ(eval_text("X_SETFIS(SAL_FINDEX('J_'))").num(), xb::rt().vars.get("fil_j_").num());
  EXPECT_EQ(eval_text("X_INDEX").num(), 1);
  EXPECT_EQ(eval_text("VER_SALLIB()").str(), "3.1");
  EXPECT_EQ(eval_text("CMPS_EXPR('J_01+P_01*2', {|x| CMPS_FLD(x)})").str(), "SJ_01+SP_01*2");
  EXPECT_EQ(eval_text("CMPS_ID('x+J_A1')").str(), "J_A1");
  EXPECT_EQ(eval_text("CMPS_TRAN('X=J_01)', 'J_01', 'J_05')").str(), "X=J_05)");
  EXPECT_FALSE(eval_text("CMPS_FLDINCL('J_011', 'J_01')").logical());
  EXPECT_EQ(eval_text("SAL_TRSFALIAS('SP_03+SP_', 'P_', 'J_')").str(), "J_03+\"T\"");
  EXPECT_EQ(eval_text("CVIMPI('P_10')").str(), "ImpI('P_','J_01','SP_10')");
  EXPECT_EQ(eval_text("CMPTIP_CLIPTIP('T', '')").str(), "C");

  const Value check = eval_text("BLDFVAL('J_01>0 .and.')");
  EXPECT_TRUE(check.is_block());
  EXPECT_EQ(eval_text("XFVOP").str(), "~.AND.");
  EXPECT_TRUE(eval_text("BLDFVAL('J_01>0')").is_nil());
  EXPECT_EQ(eval_text("XFVOP").str(), "");
  EXPECT_TRUE(eval_text("BLDCB('  ')").is_nil());
  EXPECT_EQ(eval_text("EVAL(BLDCB('1+2'))").num(), 3);

  EXPECT_TRUE(eval_text("CMPS_BLDCMPLIST()").is_nil());
  EXPECT_EQ(eval_text("LEN(X_FISIERE[1,4])").num(), 2);
  EXPECT_EQ(eval_text("X_FISIERE[1,4][2,1]").str(), "J_A1  ");
  EXPECT_TRUE(eval_text("H_MODCIMP('j_a1')").logical());
  EXPECT_FALSE(eval_text("H_MODCIMP('J_01')").logical());
  EXPECT_EQ(eval_text("SAL_ADDVAL()").logical(), true);
}

TEST(EngineRoutines, LeadFieldsOfTheCurrentTablesOrders) {
  RoutinesFixture f;
  eval_text("X_SETFIS(1)");
  ASSERT_TRUE(eval_text("H_USEALIAS('j_')").logical());
  eval_text("DBSELECTAREA('j_')");
  const Value leads = eval_text("BLDINDORD()");
  ASSERT_EQ(leads.arr().size(), 8u);
  EXPECT_EQ(leads.arr().at1(1).str(), "J_A1  ");
  EXPECT_TRUE(leads.arr().at1(2).is_nil());
  EXPECT_TRUE(leads.arr().at1(3).is_nil());
}

}  // namespace
}  // namespace engine
