/*
 * Runs X_CITESTE on data directories built for each case and checks what it leaves for the rest of
 * the program: the owner and company data, the access regime, shared opening and the event log.
 * RecordsStarted brings the framework to the point where X_CITESTE can be called, in the order
 * runtime, data directory, H_BEGIN. Messages are read by leaving the key script empty, so the wait
 * for a key throws ScriptExhausted with the screen in its dump.
 */
#include "framework/services/app_records.h"

#include <gtest/gtest.h>

#include "xbase/term/headless_terminal.h"
#include <stdlib.h>

#include <cerrno>

#include "framework/services/begin.h"
#include "framework/services/catalog.h"
#include "framework/services/company.h"
#include "framework/services/event_log.h"
#include "framework/services/netuse.h"
#include "framework/services/service_fixture.h"
#include "framework/services/startup_fixture.h"
#include "framework/services/table_access.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"
#include "xbase/term/term.h"
#include "xbase/term/virtual_clock.h"

namespace services {
namespace {

using testing::Application;
using testing::DataDir;
using testing::run_to_end;
using testing::ServiceRuntime;

// A started framework on a data directory, as the program has it before
// X_CITESTE (tables opened exclusively until X_CITESTE says otherwise).
struct RecordsStarted {
  explicit RecordsStarted(const DataDir& d = {}, xb::FaultyFileSystem** faults = nullptr) {
    ::unsetenv("H_FIL0");
    t.runtime.set_clock(std::make_unique<xb::VirtualClock>());
    if (faults) {
      // The raw pointer is kept for the test while the runtime takes ownership. It goes in before
      // H_BEGIN, but a test sets its fault after the constructor, so the start itself runs without
      // one.
      auto fs = std::make_unique<xb::FaultyFileSystem>();
      *faults = fs.get();
      t.runtime.set_fs(std::move(fs));
    }
    testing::make_data_dir(dir.path, d);
    H_BEGIN(dir.path);
    // Set here so that a test can see X_CITESTE turn it off.
    xb::rt().settings.exclusive = true;
  }
  // Declared first, so the runtime exists before the directory and the application and outlives
  // both.
  ServiceRuntime t;
  xb::testing::TempDir dir;
  Application app;
};

TEST(AppRecords, ReadsTheRecordsAndMakesTheRunShared) {
  RecordsStarted s;
  StateRecord st;
  ASSERT_TRUE(X_CITESTE(&st));
  EXPECT_EQ(st.data.date(), xb::Date::from_ymd(2017, 3, 9));
  EXPECT_EQ(st.state.str_or().substr(0, 5), "LUCRU");
  EXPECT_EQ(X_SOCPROG(), "PROPRIETAR SRL");
  EXPECT_EQ(X_SOCDATA("SH_NAME").str_or(), "DEMO CONSTRUCT SA");
  EXPECT_EQ(X_SOCDATA("localitate").str_or(), "Iasi");
  EXPECT_FALSE(xb::rt().settings.exclusive);
  EXPECT_EQ(access_regime(), 'W');
  EXPECT_EQ(X_VERDB().str_or().substr(0, 6), "V 3.30");
  // What it opened is closed again, and the event log is on.
  for (const char* alias : {"comp", "apl", "stat"}) EXPECT_EQ(xb::table::work_areas().find(slot_of(alias)), nullptr);
  EXPECT_TRUE(H_LOGSTATE());
  EXPECT_FALSE(H_LOGVPSTATE());
}

TEST(AppRecords, WithOneCompanyTheOwnerIsTheCompanyOfTheData) {
  RecordsStarted s(testing::data_dir([&](DataDir& d) { d.second_company = false; }));
  ASSERT_TRUE(X_CITESTE());
  EXPECT_EQ(X_SOCDATA("").str_or(), "PROPRIETAR SRL");
}

TEST(AppRecords, TheDatabaseVersionMustBeginLikeTheProgramVersion) {
  struct Case {
    const char* stored;
    bool starts;
  };
  // V 3.31 passes although its last character differs from the program's V 3.30, while V 3.20
  // differs one place earlier and is refused.
  const Case cases[] = {{"V 3.30", true}, {"V 3.30b", true}, {"V 3.31", true}, {"V 3.20", false}, {"V 2.30", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.stored);
    {
      RecordsStarted s(testing::data_dir([&](DataDir& d) { d.version = k.stored; }));
      // The message of a refused version waits for a key, which this Enter supplies so that
      // X_CITESTE can return false.
      s.t.terminal->script().key("Enter");
      EXPECT_EQ(X_CITESTE(), k.starts);
    }
    if (k.starts) continue;
    // The refused start is repeated without a key, to read the message from the dump.
    RecordsStarted s(testing::data_dir([&](DataDir& d) { d.version = k.stored; }));
    try {
      X_CITESTE();
      ADD_FAILURE() << "no message";
    } catch (const xb::ScriptExhausted& e) {
      EXPECT_NE(e.dump.find(std::string("Programul: V 3.30, iar baza de date: ") + k.stored + " ..."), std::string::npos)
          << e.dump;
    }
  }
}

TEST(AppRecords, AStateTableTheRunCannotWritePutsItInConsultation) {
  xb::FaultyFileSystem* faults = nullptr;
  RecordsStarted s({}, &faults);
  // Refusing the state table does not stop the start: X_CITESTE still returns true, and the regime
  // becomes R instead of W.
  faults->fail("STAT.DBF", EACCES, true);
  ASSERT_TRUE(X_CITESTE());
  EXPECT_EQ(access_regime(), 'R');
}

TEST(AppRecords, WithoutAStateTableTheStartEnds) {
  RecordsStarted s(testing::data_dir([&](DataDir& d) { d.omit = {"stat"}; }));
  // H_BEGIN has already succeeded without stat; it is X_CITESTE that ends the program.
  const testing::Ending e = run_to_end(s.t, [] { X_CITESTE(); });
  EXPECT_EQ(e.code, 1);
  EXPECT_EQ(e.console, "\n\nEROARE: Fisierul Stare absent !\n");
}

TEST(AppRecords, ViewsAndPrintsAreLoggedWhenTheParametersSaySo) {
  RecordsStarted s(testing::data_dir([&](DataDir& d) { d.parameters = "[JURNAL_OPERATII]\r\nJRN_VIEWPRINT = \"DA\"\r\n"; }));
  ASSERT_TRUE(X_CITESTE());
  EXPECT_TRUE(H_LOGVPSTATE());
}

// A bad parameter never stops a start: the message names it, waits for a
// key, and the parameter keeps its default.
TEST(AppRecords, AParameterNamingAnUndefinedRoutineIsShownAndTheStartGoesOn) {
  RecordsStarted s(testing::data_dir([&](DataDir& d) { d.parameters = "[JURNAL_OPERATII]\r\nJRN_VIEWPRINT = X_NECUNOSCUT()\r\n"; }));
  xb::HeadlessTerminal& screen = xb::use_headless();
  try {
    X_CITESTE();
    ADD_FAILURE() << "the message should wait for a key";
  } catch (const xb::ScriptExhausted& e) {
    EXPECT_NE(e.dump.find("Parametru eronat: JURNAL_OPERATII/JRN_VIEWPRINT"), std::string::npos) << e.dump;
  }
  // The first call was left by exception while its message waited; with Enter queued the second
  // call gets past the message and returns true.
  screen.script().key("Enter");
  EXPECT_TRUE(X_CITESTE());
}

TEST(AppRecords, OnceTheLogIsOnAnEndWithAnErrorIsLogged) {
  RecordsStarted s;
  ASSERT_TRUE(X_CITESTE());
  const testing::Ending e = run_to_end(s.t, [] { H_END(1, "Oprire de proba"); });
  EXPECT_EQ(e.code, 1);
  xb::table::UseSpec spec;
  spec.path = s.dir.path + "/HLOG.DBF";
  spec.alias = "LOGREAD";
  spec.new_area = true;
  ASSERT_TRUE(xb::table::work_areas().use(spec));
  xb::table::WorkArea& log = *xb::table::work_areas().current();
  // One record in all: the start logged nothing, and H_END wrote its own entry.
  ASSERT_EQ(log.lastrec(), 1u);
  log.go_top();
  auto text = [&](const char* field) { return log.get(log.field_index(field)).str_or(); };
  EXPECT_EQ(text("SD01").substr(0, 1), "!");
  EXPECT_EQ(text("SD03").substr(0, 15), "Oprire de proba");
}

TEST(AppRecords, VersionAndApplicationLookups) {
  RecordsStarted s(testing::data_dir([&](DataDir& d) { d.options = "M"; }));
  std::optional<std::string> failure;
  EXPECT_EQ(X_VERDB(true, &failure).str_or().substr(0, 6), "V 3.30");
  EXPECT_FALSE(failure);
  EXPECT_EQ(company_cache().options.str_or().substr(0, 1), "M");

  TableUse apl;
  ASSERT_TRUE(apl.open(xb::Value("apl"), "R"));
  xb::Value exe, counter;
  EXPECT_TRUE(VF_APL("B", &exe, &counter));
  EXPECT_EQ(exe.str_or().substr(0, 7), "VARMOLT");
  EXPECT_EQ(counter.num_or(-1), 0);
  EXPECT_FALSE(VF_APL("Z", &exe, &counter));
  // A code that is not in the table blanks the output to 12 spaces, so the VARMOLT of the earlier
  // call does not linger.
  EXPECT_EQ(exe.str_or(), std::string(12, ' '));
  apl.close();

  // With a failure pointer given, an application code missing from the table is reported as text
  // and the program goes on.
  xb::rt().vars.assign("H_APPLCODE", xb::Value("Z"));
  X_VERDB(true, &failure);
  EXPECT_EQ(failure.value_or(""), "Z -aplicatie nedefinita in Aplicatii!");
}

}  // namespace
}  // namespace services
