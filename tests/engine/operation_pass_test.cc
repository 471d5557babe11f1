// Operations over an engine file: the pass recomputes every record and
// counts those with messages, SAL_OPMODE "R" keeps the rest of a record's
// formulas unwritten, a formula moving the order's key neither skips nor
// repeats a record, the filter picks records, every write adds 1 to NB_UPD,
// the run on one record from a screen refuses a record another
// workstation changed, its window's highlighted button follows TIPF, and
// the progress lines are written only when their text changes.
#include "engine/operation_pass.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/operation_progress.h"
#include "engine/register.h"
#include "engine_fixture.h"
#include "framework/services/table_access.h"
#include "framework/ui/messages.h"
#include "xbase/compile.h"
#include "framework/services/error_handler.h"
#include "xbase/table/areas.h"
#include "xbase/term/headless_terminal.h"
#include "xbase/term/screen_text.h"
#include "xbase/term/key_script.h"
#include "xbase/term/headless_terminal.h"
#include "xbase/term/screen_text.h"

namespace engine {
namespace {

using xb::Value;

struct PassFixture {
  PassFixture() {
    static std::once_flag once;
    std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
    testing::EngineCatalogs c;
    testing::CmpsRow j02 = testing::cmps_row("J_02", 'C', 3);
    testing::CmpsRow j06 = testing::cmps_row("J_06", 'N', 10, 2);
    j06.cond = "J_02";
    c.cmps = {testing::cmps_row("J_01", 'N', 6), j02, testing::cmps_row("J_05", 'N', 8, 2), j06,
              testing::cmps_row("J_Z1", 'C', 40)};
    c.cmpf = {{"J_06", "SAR", "J_05*50"},
              {"J_06", testing::CmpfRow().condition, "0"},
              {"J_Z1", testing::CmpfRow().condition, "IIF(J_02 = 'SAR' .AND. J_05 = 0, '** Sarcina fara ore', '')"}};
    const auto op = [](const char* nr, std::vector<std::string> oper, const char* filc = "", const char* filv = "",
                       const char* tipf = "-") {
      testing::TflRow r = testing::tfl_row("J_", kTflOperation, nr, "Operatia " + std::string(nr));
      r.oper = std::move(oper);
      r.filc = filc;
      r.filv = filv;
      r.tipf = tipf;
      return r;
    };
    c.tfl = {op("10", {"", "J_Z1 := '** e'"}, "", "", "-R"),
             op("11", {"", "J_Z1 := '** e'"}),
             op("02", {"", "ART_RECALCUL()"}),
             op("03", {"", "SAL_OPMODE := IIF(J_01 = 1, 'R', 'W')", "J_06 := 7"}),
             op("04", {"", "J_01 := J_01 + 10"}),
             op("05", {"", "J_06 := 1"}, "J_02", "'SA'"),
             op("06", {"", "J_06 := 5"}, "", "", "-R"),
             op("07", {"", "J_06 := 8"}, "", "", "D"),
             op("08", {"", "J_06 := 9"}, "", "", ""),
             op("09", {"", "J_06 := 8"}, "", "", "D")};
    c.tfl[c.tfl.size() - 2].oper.insert(c.tfl[c.tfl.size() - 2].oper.end(), {"", "", "", ""});
    c.tfl.push_back(op("12", {"", "NU_EXISTA_RUTINA()"}));
    std::vector<testing::FixtureRow> rows = {
        {{"SJ_01", Value(1)}, {"SJ_02", Value("SAR")}, {"SJ_05", Value(2)}},
        {{"SJ_01", Value(2)}, {"SJ_02", Value("UPG")}, {"SJ_05", Value(3)}, {"SJ_06", Value(9)}},
        {{"SJ_01", Value(3)}, {"SJ_02", Value("SAR")}, {"SJ_05", Value(0)}}};
    make_engine_files(dir.path + "/", c, {{"J_", "Notite", "Nota", {"SJ_01"}, rows, {}}},
                      {{"apl", "APL", "", "Aplicatii", "", {}, {}, false}});
    // The application's record without passwords: the access test lets all pass.
    xb::testing::build_table(dir.path + "/APL.DBF", {{"CODE", 'C', 4, 0, 0}}, "MKAPL",
                             [](xb::table::WorkArea& a) { a.append(); });
    host.declare(dir.path + "/", {"J_"});
    frame.declare("X_NROPER", Value("02"));
    frame.declare("X_OPER", Value("O"));
    xb::eval_text("X_SETFIS(1)");
    xb::eval_text("X_FISIERE[1][2] := 'Notite'");
    EXPECT_TRUE(services::H_USEALIAS(Value("j_"), nullptr, "E"));
    area = xb::table::work_areas().find("j_");
    xb::table::work_areas().select(area->number());
  }
  double column(std::uint32_t recno, const char* name) {
    area->go_to(recno);
    return area->get(area->field_index(name)).num();
  }
  int pass(const char* nr) {
    xb::rt().vars.assign("X_NROPER", Value(nr));
    return run_operation_pass();
  }
  xb::testing::TempDir dir;
  testing::EngineHost host;
  xb::PrivateFrame frame;
  xb::table::WorkArea* area = nullptr;
};

TEST(OperationPass, RecomputesEveryRecordAndCountsTheOnesWithMessages) {
  PassFixture f;
  xb::PrivateFrame batch;
  batch.declare("APELBAT", Value(true));
  batch.declare("APELBATERR", Value(xb::make_array()));
  EXPECT_EQ(f.pass("02"), 1);
  EXPECT_DOUBLE_EQ(f.column(1, "SJ_06"), 100);
  EXPECT_DOUBLE_EQ(f.column(2, "SJ_06"), 0);
  EXPECT_DOUBLE_EQ(f.column(3, "SJ_06"), 0);
  f.area->go_to(3);
  EXPECT_EQ(xb::trim(f.area->raw(f.area->field_index("SJ_Z1"))), "** Sarcina fara ore");
  EXPECT_EQ(f.column(1, "NB_UPD"), 1);
  const Value errors = xb::eval_text("APELBATERR");
  ASSERT_EQ(errors.arr().size(), 1u);
  EXPECT_EQ(xb::eval_text("APELBATERR[1][2]").str(), "Notite");
  EXPECT_EQ(xb::eval_text("APELBATERR[1][3]").num(), 1);

  // Outside a batch run the count is shown once.
  xb::rt().vars.assign("APELBAT", Value(false));
  std::string shown;
  try {
    f.pass("02");
  } catch (const xb::ScriptExhausted& e) {
    shown = e.dump;  // waiting for a key under the message
  }
  EXPECT_NE(shown.find("Nr. articole cu erori/avertismente in Notite:   1"), std::string::npos) << shown;
}

// A per-record formula that fails when run ends the program naming the
// operation's row.
TEST(OperationPass, AFormulaThatFailsEndsNamingTheOperation) {
  PassFixture f;
  services::install_error_handler();
  const services::testing::Ending e = services::testing::run_to_end(f.host.t, [&] { f.pass("12"); });
  EXPECT_EQ(e.code, 3);
  EXPECT_NE(e.console.find("NU_EXISTA_RUTINA (J_ OPERATIE 12 OPER2-OPER5)"), std::string::npos) << e.console;
}

// SAL_CALCN answers true when the pass ran to its end, false when it could
// not run: the operation's row is gone.
TEST(OperationPass, TheAnswerOfThePass) {
  PassFixture f;
  xb::PrivateFrame batch;
  batch.declare("APELBAT", Value(true));
  batch.declare("APELBATERR", Value(xb::make_array()));
  EXPECT_TRUE(xb::eval_text("SAL_CALCN({})").logical());
  EXPECT_DOUBLE_EQ(f.column(1, "SJ_06"), 100);
  xb::rt().vars.assign("X_NROPER", Value("42"));
  EXPECT_FALSE(xb::eval_text("SAL_CALCN({})").logical());
  EXPECT_EQ(run_operation_pass(), -1);
}

TEST(OperationPass, ModesKeysFiltersAndCounters) {
  PassFixture f;
  f.pass("03");  // record 1 set "R" in its first formula: the second does not write it either
  EXPECT_DOUBLE_EQ(f.column(1, "SJ_06"), 0);
  EXPECT_DOUBLE_EQ(f.column(2, "SJ_06"), 7);
  EXPECT_EQ(f.column(1, "NB_UPD"), 0);
  EXPECT_EQ(f.column(2, "NB_UPD"), 2);  // two formulas, two writes

  f.pass("04");  // the key moves in order 1: each record once
  EXPECT_DOUBLE_EQ(f.column(1, "SJ_01"), 11);
  EXPECT_DOUBLE_EQ(f.column(2, "SJ_01"), 12);
  EXPECT_DOUBLE_EQ(f.column(3, "SJ_01"), 13);

  f.pass("05");  // FILC J_02 begins with "SA"
  EXPECT_DOUBLE_EQ(f.column(1, "SJ_06"), 1);
  EXPECT_DOUBLE_EQ(f.column(2, "SJ_06"), 7);
  EXPECT_DOUBLE_EQ(f.column(3, "SJ_06"), 1);

  f.pass("06");  // a read-only operation writes nothing
  EXPECT_DOUBLE_EQ(f.column(1, "SJ_06"), 1);

  // The messages counted are the record's as stored.
  xb::PrivateFrame batch;
  batch.declare("APELBAT", Value(true));
  batch.declare("APELBATERR", Value(xb::make_array()));
  EXPECT_EQ(f.pass("10"), 0);
  EXPECT_EQ(f.pass("11"), 3);
}

TEST(OperationPass, OneRecordFromAScreenComparesTheCounter) {
  PassFixture f;
  ASSERT_TRUE(services::H_USEALIAS(Value("j_"), nullptr, "S"));
  xb::PrivateFrame screen;
  screen.declare("J_01", Value(1));
  screen.declare("J_02", Value("SAR"));
  screen.declare("J_05", Value(4));
  screen.declare("J_06", Value(0));
  screen.declare("J_Z1", Value(""));
  screen.declare("SAL_NB_UPD", Value(5));  // the screen read another counter
  f.area->go_to(1);
  std::string shown;
  try {
    run_operation_on_record("02", true);
  } catch (const xb::ScriptExhausted& e) {
    shown = e.dump;
  }
  EXPECT_NE(shown.find("Modificari de alt utilizator. MODIFICARE ABANDONATA !"), std::string::npos) << shown;
  EXPECT_DOUBLE_EQ(f.column(1, "SJ_06"), 0);  // abandoned
  EXPECT_TRUE(f.area->locked_records().empty());

  xb::rt().vars.assign("SAL_NB_UPD", Value(0));
  f.area->go_to(1);
  EXPECT_TRUE(run_operation_on_record("02", true));
  EXPECT_DOUBLE_EQ(f.column(1, "SJ_06"), 200);  // the screen's hours
  EXPECT_EQ(f.column(1, "NB_UPD"), 1);
  EXPECT_TRUE(f.area->locked_records().empty());
}

TEST(OperationPass, OneRecordAsksWithTheHighlightedButton) {
  PassFixture f;
  ASSERT_TRUE(services::H_USEALIAS(Value("j_"), nullptr, "S"));
  for (const auto& [nr, key, expected] : std::vector<std::tuple<const char*, const char*, double>>{
           {"07", "Enter", 8},  // " Da " highlighted: Enter runs it
           {"08", "Enter", 0},  // " Nu " highlighted: Enter leaves it
           {"08", "Left\nEnter", 9}}) {
    f.area->go_to(2);
    f.area->lock_record(2, false);
    f.area->put(f.area->field_index("SJ_06"), Value(0));
    f.area->unlock();
    f.host.t.terminal->script() = xb::parse_key_script(key);
    f.area->go_to(2);
    EXPECT_TRUE(run_operation_on_record(nr, false));
    EXPECT_DOUBLE_EQ(f.column(2, "SJ_06"), expected) << nr << " " << key;
  }
}

TEST(OperationPass, ProgressLines) {
  EXPECT_EQ(progress_line("Ore", "12.50"), "Ore                 : 12.50" + std::string(23, ' '));
  EXPECT_EQ(progress_line(std::string(25, 'x'), std::string(40, '9')).size(), 50u);
  PassFixture f;
  FieldDescriptor d = FieldDescriptor::create();
  d.set_id("J_02  ");
  d.set_type('C');
  d.set_width(3);
  d.set_screen_label("Tip");
  ProgressLines lines({d});
  for (std::uint32_t recno : {1u, 2u, 3u}) {
    f.area->go_to(recno);
    lines.show(*f.area);
  }
  EXPECT_EQ(lines.writes(), 3);  // SAR, UPG, SAR: each a change
  lines.show(*f.area);
  EXPECT_EQ(lines.writes(), 3);  // the same text is not written again
  const std::string screen = xb::screen_text(xb::screen());
  EXPECT_NE(screen.find("Tip                 : SAR"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Asteptati !"), std::string::npos) << screen;
}

// Started from the screen (OP_SAL), the pass shows the progress fields
// J_03 to J_08 that are open and have a label (here J_05 and J_06, not
// J_01, J_02 or J_Z1) in the operation's window, which stays open while it
// runs: the message window without a question, the question's window after
// " Da ".
TEST(OperationPass, StartedFromTheScreenShowsTheProgressLines) {
  PassFixture f;
  const auto screen_of = [&](const char* nr, const char* keys) {
    f.host.t.terminal->script() = xb::parse_key_script(keys);
    try {
      xb::eval_text(std::string("OP_SAL('O', '") + nr + "')");
    } catch (const xb::ScriptExhausted& e) {
      return e.dump;
    }
    return std::string();
  };
  // "02" asks nothing; the count of records with messages waits for a key.
  std::string screen = screen_of("02", "");
  EXPECT_NE(screen.find("Nr. articole cu erori/avertismente in Notite:   1"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Camp J_05           : "), std::string::npos) << screen;
  EXPECT_NE(screen.find("Camp J_06           : "), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Camp J_02           : "), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Camp J_Z1           : "), std::string::npos) << screen;
  EXPECT_NE(screen.find("Operatia 02"), std::string::npos) << screen;  // the window's own lines stay
  EXPECT_LT(screen.find("Operatia 02"), screen.find("Camp J_05           : ")) << screen;
  // "09" asks (Da highlighted); the question's window holds the lines.
  screen = screen_of("09", "Enter");
  EXPECT_NE(screen.find("Operatia 09"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Camp J_06           : "), std::string::npos) << screen;
  EXPECT_DOUBLE_EQ(f.column(3, "SJ_06"), 8);
}

}  // namespace
}  // namespace engine
