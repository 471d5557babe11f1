// FIS_CORECTIE on a test host's "T_" file: total rows go, each run of G60
// gets its remainder on the record whose G34 equals the running number, the
// others 0; a run without that record is reported; files of other codes are
// refused.
#include "engine/remainder_correction.h"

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

std::string remainder_messages(const std::function<void()>& body) {
  xb::PrivateFrame batch;
  batch.declare("APELBAT", Value(true));
  ui::H_SETBAT(Value(true), Value(), Value());
  body();
  std::string out;
  for (const Value& m : ui::H_MESBAT("*** .").arr().items) out += m.str() + "|";
  ui::H_SETBAT(Value(false), Value(), Value());
  return out;
}

TEST(RemainderCorrection, RemaindersPerRunOfTheTestHostsFile) {
  static std::once_flag once;
  std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
  testing::EngineCatalogs c;
  c.cmps = {testing::cmps_row("T_", 'C', 1),       testing::cmps_row("T_G33", 'N', 10, 2),
            testing::cmps_row("T_G34", 'N', 3),    testing::cmps_row("T_G35", 'N', 10, 2),
            testing::cmps_row("T_G36", 'N', 10, 2), testing::cmps_row("T_G60", 'C', 4),
            testing::cmps_row("J_01", 'C', 1)};
  // {row type, G33, G34, G35, G60}: run F1 closes on its third record
  // (G34 = 3), F2 never finds its number.
  std::vector<testing::FixtureRow> rows;
  const std::vector<std::tuple<const char*, double, int, double, const char*>> data = {
      {" ", 100, 7, 10, "F1"}, {" ", 100, 8, 20, "F1"}, {" ", 100, 3, 5, "F1"}, {"T", 0, 0, 0, "F1"},
      {" ", 50, 9, 1, "F2"},   {" ", 100, 9, 2, "F1"}};
  for (const auto& [type, g33, g34, g35, g60] : data)
    rows.push_back({{"ST_", Value(type)}, {"ST_G33", Value(g33)}, {"ST_G34", Value(g34)}, {"ST_G35", Value(g35)},
                    {"ST_G36", Value(-1)}, {"ST_G60", Value(g60)}});
  xb::testing::TempDir dir;
  testing::EngineHost host;
  make_engine_files(dir.path + "/", c,
                    {{"T_", "Formatii", "Formatie", {"ST_G60", "ST_G60+STR(RECNO(),5)"}, rows, {}},
                     {"J_", "Notite", "Nota", {}, {}, {}}});
  host.declare(dir.path + "/", {"T_", "J_"});
  eval_text("X_SETFIS(1)");
  ASSERT_TRUE(services::H_USEALIAS(Value("t_"), nullptr, "S"));
  eval_text("DBSELECTAREA('t_')");
  const std::string shown = remainder_messages([] { EXPECT_TRUE(eval_text("FIS_CORECTIE()").logical()); });
  EXPECT_NE(shown.find("*** Eroare formatie: F2  |"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("F1"), std::string::npos) << shown;
  xb::table::WorkArea& t = *xb::table::work_areas().find("t_");
  std::vector<std::string> seen;
  for (std::uint32_t r = 1; r <= t.lastrec(); ++r) {
    t.go_to(r);
    seen.push_back(std::string(t.deleted() ? "*" : "") + std::to_string(static_cast<int>(t.get(t.field_index("ST_G36")).num())) +
                   "/" + std::to_string(static_cast<int>(t.get(t.field_index("NB_UPD")).num())));
  }
  // 100 - (10 + 20 + 5) on the third; the record after the closing one is left.
  EXPECT_EQ(seen, (std::vector<std::string>{"0/1", "0/1", "65/1", "*-1/0", "0/1", "-1/0"}));
  EXPECT_FALSE(t.file_locked());

  eval_text("X_SETFIS(2)");
  EXPECT_NE(remainder_messages([] { eval_text("FIS_CORECTIE()"); }).find("Tip fisier eronat|"), std::string::npos);
}

}  // namespace
}  // namespace engine
