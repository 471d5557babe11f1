// FIS_ADAUGARE: records of another engine file copied by the key of the
// current one (added, refreshed, or only added with "T"), or over the
// records a text mode selects (the ones left over deleted); NB_UPD counts
// every write; a source that is the file itself or not declared.
#include "engine/file_copy.h"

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

struct CopyFixture {
  // `j02_width`: the width of J_02 (N, 2 decimals).
  explicit CopyFixture(int j02_width = 8) {
    static std::once_flag once;
    std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
    testing::EngineCatalogs c;
    c.cmps = {testing::cmps_row("J_01", 'C', 4), testing::cmps_row("J_02", 'N', j02_width, 2), testing::cmps_row("J_03", 'C', 2),
              testing::cmps_row("P_01", 'C', 4), testing::cmps_row("P_02", 'N', 8, 2), testing::cmps_row("P_03", 'N', 2)};
    const std::vector<testing::FixtureRow> notes = {{{"SJ_01", Value("A")}, {"SJ_02", Value(1)}, {"SJ_03", Value("x")}},
                                                    {{"SJ_01", Value("B")}, {"SJ_02", Value(2)}, {"SJ_03", Value("x")}}};
    const std::vector<testing::FixtureRow> parts = {{{"SP_01", Value("B")}, {"SP_02", Value(20)}, {"SP_03", Value(5)}},
                                                    {{"SP_01", Value("C")}, {"SP_02", Value(30)}, {"SP_03", Value(5)}},
                                                    {{"SP_01", Value("D")}, {"SP_02", Value(40)}, {"SP_03", Value(6)}}};
    make_engine_files(dir.path + "/", c,
                      {{"J_", "Notite", "Nota", {"SJ_01"}, notes, {}}, {"P_", "Parti", "Parte", {"SP_01"}, parts, {}}});
    host.declare(dir.path + "/", {"J_", "P_"});
    eval_text("X_SETFIS(1)");
    EXPECT_TRUE(services::H_USEALIAS(Value(xb::make_array({Value("j_"), Value("p_")})), nullptr, "S"));
    eval_text("DBSELECTAREA('j_')");
  }
  std::vector<std::string> notes() {
    std::vector<std::string> out;
    xb::table::WorkArea& a = *xb::table::work_areas().find("j_");
    for (std::uint32_t r = 1; r <= a.lastrec(); ++r) {
      a.go_to(r);
      out.push_back(std::string(a.deleted() ? "*" : "") + xb::trim(a.get(a.field_index("SJ_01")).str()) + "=" +
                    std::to_string(static_cast<int>(a.get(a.field_index("SJ_02")).num())) + "/" +
                    xb::trim(a.get(a.field_index("SJ_03")).str()) + "/" +
                    std::to_string(static_cast<int>(a.get(a.field_index("NB_UPD")).num())));
    }
    return out;
  }
  xb::testing::TempDir dir;
  testing::EngineHost host;
};

TEST(FileCopy, ByTheKeyOfTheCurrentFile) {
  struct Case {
    const char* call;
    std::vector<std::string> notes;
  };
  // J_03 (C) and P_03 (N) differ in type: never copied.
  const Case cases[] = {
      {"FIS_ADAUGARE('P_', 'P_03 = 5', '')", {"A=1/x/0", "B=20/x/1", "C=30//1"}},
      {"FIS_ADAUGARE('P_', '', 'T')", {"A=1/x/0", "B=2/x/0", "C=30//1", "D=40//1"}},
  };
  for (const Case& c : cases) {
    CopyFixture f;
    EXPECT_TRUE(eval_text(c.call).logical()) << c.call;
    EXPECT_EQ(f.notes(), c.notes) << c.call;
    EXPECT_FALSE(xb::table::work_areas().find("j_")->file_locked());
  }
}

TEST(FileCopy, OverTheRecordsATextModeSelects) {
  CopyFixture f;
  EXPECT_TRUE(eval_text("FIS_ADAUGARE('P_', 'P_03 = 6', 'SJ_03 = \"x\"')").logical());
  EXPECT_EQ(f.notes(), (std::vector<std::string>{"D=40/x/1", "*B=2/x/0"}));
  EXPECT_EQ(eval_text("RECNO()").num(), 2);  // the last record
}

// A number wider than the target's field (P_02 N8.2 into J_02 N4.2) is kept
// as asterisks, the records are copied with the rest, the field named once.
TEST(FileCopy, ANumberTooWideForTheTargetIsMarked) {
  CopyFixture f(4);
  xb::PrivateFrame batch;
  batch.declare("APELBAT", Value(true));
  ui::H_SETBAT(Value(true), Value(), Value());
  EXPECT_TRUE(eval_text("FIS_ADAUGARE('P_', '', '')").logical());
  std::string shown;
  for (const Value& m : ui::H_MESBAT("*** .").arr().items) shown += m.str() + "|";
  ui::H_SETBAT(Value(false), Value(), Value());
  const std::size_t first = shown.find("Valoare prea mare pentru cimp, marcat cu *: J_02|");
  EXPECT_NE(first, std::string::npos) << shown;
  EXPECT_EQ(shown.find("Valoare prea mare", first + 1), std::string::npos) << shown;
  EXPECT_EQ(f.notes(), (std::vector<std::string>{"A=1/x/0", "B=0/x/1", "C=0//1", "D=0//1"}));
  xb::table::WorkArea& a = *xb::table::work_areas().find("j_");
  a.go_to(2);
  EXPECT_EQ(a.raw(a.field_index("SJ_02")), "****");
}

// A source number marked as too wide (it reads as 0) is copied as the mark.
TEST(FileCopy, AMarkedSourceNumberIsCopiedMarked) {
  CopyFixture f;
  xb::table::WorkArea& p = *xb::table::work_areas().find("p_");
  ASSERT_TRUE(p.lock_record(2, false));
  p.go_to(2);  // C
  p.put_raw(p.field_index("SP_02"), "********");
  p.flush();
  p.unlock(2);
  xb::PrivateFrame batch;
  batch.declare("APELBAT", Value(true));
  ui::H_SETBAT(Value(true), Value(), Value());
  EXPECT_TRUE(eval_text("FIS_ADAUGARE('P_', '', '')").logical());
  ui::H_SETBAT(Value(false), Value(), Value());
  xb::table::WorkArea& a = *xb::table::work_areas().find("j_");
  a.go_to(3);
  EXPECT_EQ(xb::trim(a.raw(a.field_index("SJ_01"))), "C");
  EXPECT_EQ(a.raw(a.field_index("SJ_02")), "********");
  a.go_to(4);
  EXPECT_EQ(a.raw(a.field_index("SJ_02")), "   40.00");
}

TEST(FileCopy, SourcesThatCannotBe) {
  CopyFixture f;
  EXPECT_FALSE(eval_text("FIS_ADAUGARE('J_', '', '')").logical());
  xb::PrivateFrame batch;
  batch.declare("APELBAT", Value(true));
  ui::H_SETBAT(Value(true), Value(), Value());
  EXPECT_FALSE(eval_text("FIS_ADAUGARE('Q_', '', '')").logical());
  std::string shown;
  for (const Value& m : ui::H_MESBAT("*** .").arr().items) shown += m.str() + "|";
  ui::H_SETBAT(Value(false), Value(), Value());
  EXPECT_NE(shown.find("Referinta incorecta: \"Q_\""), std::string::npos) << shown;
  EXPECT_EQ(f.notes(), (std::vector<std::string>{"A=1/x/0", "B=2/x/0"}));
}

}  // namespace
}  // namespace engine
