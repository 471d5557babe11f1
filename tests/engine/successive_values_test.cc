// FIS_VALSUC: records compared with the previous record of the same key
// (key order, record order within a key); a failed test gives the target
// the value, every other record the target's empty value; every record is
// written with NB_UPD + 1, and a value of another type than the target is
// refused with the type message.
#include "engine/successive_values.h"

#include <gtest/gtest.h>

#include "engine/register.h"
#include "engine_fixture.h"
#include "framework/services/table_access.h"
#include "framework/ui/messages.h"
#include "xbase/compile.h"
#include "xbase/table/areas.h"

namespace engine {
namespace {

using xb::eval_text;
using xb::Value;

struct SuccessiveFixture {
  SuccessiveFixture() {
    static std::once_flag once;
    std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
    testing::EngineCatalogs c;
    c.cmps = {testing::cmps_row("J_01", 'C', 2), testing::cmps_row("J_02", 'N', 8, 2), testing::cmps_row("J_Z1", 'C', 8)};
    std::vector<testing::FixtureRow> rows;
    for (const auto& [key, n] : std::vector<std::pair<const char*, int>>{{"A", 1}, {"B", 5}, {"A", 3}, {"A", 2}, {"B", 4}})
      rows.push_back({{"SJ_01", Value(key)}, {"SJ_02", Value(n)}, {"SJ_Z1", Value("old")}});
    make_engine_files(dir.path + "/", c, {{"J_", "Notite", "Nota", {}, rows, {}}});
    host.declare(dir.path + "/", {"J_"});
    eval_text("X_SETFIS(1)");
    EXPECT_TRUE(services::H_USEALIAS(Value("j_"), nullptr, "S"));
    eval_text("DBSELECTAREA('j_')");
  }
  std::vector<std::string> marks() {
    std::vector<std::string> out;
    xb::table::WorkArea& a = *xb::table::work_areas().find("j_");
    for (std::uint32_t r = 1; r <= a.lastrec(); ++r) {
      a.go_to(r);
      out.push_back(xb::trim(a.get(a.field_index("SJ_Z1")).str()) + "/" +
                    std::to_string(static_cast<int>(a.get(a.field_index("NB_UPD")).num())));
    }
    return out;
  }
  xb::testing::TempDir dir;
  testing::EngineHost host;
};

TEST(SuccessiveValues, MarksTheRecordsThatBreakTheRule) {
  SuccessiveFixture f;
  eval_text("DBGOTO(3)");
  EXPECT_TRUE(eval_text("FIS_VALSUC('J_01', {{'<=', 'J_02', 'J_02'}}, 'J_Z1', '* scade')").logical());
  EXPECT_EQ(eval_text("RECNO()").num(), 3);
  // A: 1, 3, 2 (the 2 breaks the rule); B: 5, 4.
  EXPECT_EQ(f.marks(), (std::vector<std::string>{"/1", "/1", "/1", "* scade/1", "* scade/1"}));
  EXPECT_FALSE(xb::table::work_areas().find("j_")->file_locked());

  // The second test fails where the first holds: the previous record's kept
  // value (ten times its J_02) must stay below 25.
  EXPECT_TRUE(eval_text("FIS_VALSUC('J_01', {{'>=', 'J_02', '0'}, {'<', 'J_02 * 10', '25'}}, 'J_Z1', 'x')").logical());
  EXPECT_EQ(f.marks(), (std::vector<std::string>{"/2", "/2", "/2", "x/2", "x/2"}));
}

TEST(SuccessiveValues, AValueOfAnotherTypeIsRefused) {
  SuccessiveFixture f;
  xb::PrivateFrame batch;
  batch.declare("APELBAT", Value(true));
  ui::H_SETBAT(Value(true), Value(), Value());
  EXPECT_TRUE(eval_text("FIS_VALSUC('J_01', {{'<=', 'J_02', 'J_02'}}, 'J_Z1', 7)").logical());
  std::string shown;
  for (const Value& m : ui::H_MESBAT("*** .").arr().items) shown += m.str() + "|";
  ui::H_SETBAT(Value(false), Value(), Value());
  EXPECT_NE(shown.find("J_Z1   - tip cimp # tip valoare"), std::string::npos) << shown;
  EXPECT_EQ(f.marks(), (std::vector<std::string>{"/1", "/1", "/1", "old/1", "old/1"}));
}

}  // namespace
}  // namespace engine
