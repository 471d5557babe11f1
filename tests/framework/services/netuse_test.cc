/*
 * Runs retry() and H_NETUSE() on a scripted clock and keyboard and checks the times of the tries,
 * the messages on screen and the way the table is opened. Attempts stands in for an operation that
 * fails a set number of times, while TwoStations makes a real conflict by holding a table in a
 * second runtime. Keys and clock callbacks are scheduled before the call under test, because that
 * call blocks until it succeeds or gives up.
 */
#include "framework/services/netuse.h"

#include <gtest/gtest.h>

#include "framework/services/end.h"
#include "framework/ui/ui_support.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/dbf.h"

namespace services {
namespace {

using ui::testing::Console;
using ui::testing::ScratchDir;

// Counts the tries of an attempt that fails `failures` times, noting the
// clock and the help row at each.
struct Attempts {
  int failures = 1000;
  int tries = 0;
  std::vector<double> at;
  std::vector<std::string> help_rows;
  Console* console = nullptr;
  // The closure keeps `this`, so the Attempts object must outlive the retry() call, and console
  // must be set before the first try.
  std::function<bool()> fn() {
    return [this] {
      ++tries;
      at.push_back(xb::rt().clock().monotonic());
      help_rows.push_back(console->row_text(24));
      return tries > failures;
    };
  }
};

TEST(Retry, TheWaitDecidesHowOftenAndWhetherToAsk) {
  struct Case {
    const char* name;
    xb::Value wait;
    RetryPace pace;
    int tries;
    double seconds;
    bool asks;
  };
  // Tries fall at both ends of the wait: 10 s in one-second steps gives 0, 1, ... 10, so 11 tries,
  // and in half-second steps 21. A wait of zero or less leaves one try and no question.
  const Case cases[] = {
      {"default open", xb::Value(), kOpenPace, 11, 10, true},
      {"two seconds", xb::Value(2), kOpenPace, 3, 2, true},
      {"zero", xb::Value(0), kOpenPace, 1, 0, false},
      {"negative", xb::Value(-1), kOpenPace, 1, 0, false},
      {"default lock", xb::Value(), kLockPace, 21, 10, true},
      {"one second lock", xb::Value(1), kLockPace, 3, 1, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Console c;
    set_framework_started();
    Attempts a;
    a.console = &c;
    // Abandon, once the question is up (a key during a wait only ends the wait).
    if (k.asks) c.script().at(k.seconds + 0.01).key("Esc");
    EXPECT_FALSE(retry(a.fn(), "Incerc", k.wait, k.pace));
    EXPECT_EQ(a.tries, k.tries);
    EXPECT_DOUBLE_EQ(a.at.back(), k.seconds);  // the last try
    EXPECT_TRUE(c.script().empty());
  }
}

TEST(Retry, ReluareStartsAFullCountAndTheBottomRowComesBack) {
  Console c;
  set_framework_started();
  c.screen().put(24, 0, "randul de jos", 0x07);
  Attempts a;
  a.console = &c;
  a.failures = 4;
  c.script().at(2.5).key("Enter");  // Reluare is the current button
  EXPECT_TRUE(retry(a.fn(), "Incerc sa blochez fisierul X", xb::Value(2), kOpenPace));
  EXPECT_EQ(a.tries, 5);
  // Tries at 0, 1 and 2 use up the wait. Enter at 2.5 starts a new round at once, so try 4 comes
  // at 2.5 and try 5, the first to succeed, at 3.5.
  EXPECT_EQ(a.at, (std::vector<double>{0, 1, 2, 2.5, 3.5}));
  EXPECT_NE(a.help_rows[1].find("Incerc sa blochez fisierul X"), std::string::npos);
  EXPECT_EQ(c.bytes(24, 0, 13), "randul de jos");
}

TEST(Retry, TheQuestionIsAnOptionsWindowWithReluareAndAbandon) {
  Console c;
  set_framework_started();
  c.script().at(0.6).key("Right").key("Enter");  // Abandon
  EXPECT_FALSE(retry([] { return false; }, "Fisierul este ocupat", xb::Value(0.5), kLockPace));
  // The screen as it was last shown: the question, Abandon highlighted.
  const std::string dump = c.term.dump();
  EXPECT_NE(dump.find("Fisierul este ocupat"), std::string::npos) << dump;
  EXPECT_NE(dump.find(" Reluare    Abandon "), std::string::npos) << dump;
  EXPECT_TRUE(c.script().empty());
}

TEST(Retry, BeforeStartUpTheQuestionIsTheAlertBox) {
  Console c;
  std::string shown;
  // Copies the screen while the question still waits for the Enter at 1.5. This test leaves out
  // set_framework_started(), which is what selects the alert box.
  c.clock->at(1.2, [&] { shown = c.term.dump(); });
  c.script().at(1.5).key("Enter");  // the first button: Reluare
  int tries = 0;
  EXPECT_TRUE(retry([&] { return ++tries > 2; }, "Fisierul este ocupat", xb::Value(0.5), kOpenPace));
  EXPECT_EQ(tries, 3);
  EXPECT_NE(shown.find("Fisierul este ocupat"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Reluare"), std::string::npos) << shown;
}

TEST(Retry, AKeyEndsAWaitEarly) {
  Console c;
  Attempts a;
  a.console = &c;
  a.failures = 2;
  c.script().wait(0.25).key("Enter");
  EXPECT_TRUE(retry(a.fn(), "Incerc", xb::Value(), kOpenPace));
  // The key at 0.25 cuts the first one-second wait short; the next wait runs in full, from 0.25 to
  // 1.25.
  EXPECT_EQ(a.at, (std::vector<double>{0, 0.25, 1.25}));
}

// Two stations in one process: the second runtime opens a table the first
// holds exclusively.
struct TwoStations {
  // Declared before table, whose initializer calls dir.file(), and before holder, which is
  // therefore destroyed first.
  ScratchDir dir;
  xb::Runtime holder;
  std::string table = dir.file("TABELA");
  int held_area = 0;

  TwoStations() {
    // Makes holder current for this block only, so the table is opened in holder's work areas and
    // not in those of the test's own runtime.
    xb::RuntimeScope scope(holder);
    xb::table::create_table(table + ".DBF", {{"COD", 'C', 4, 0}});
    xb::table::UseSpec spec;
    spec.path = table;
    spec.mode.shared = false;
    spec.new_area = true;
    xb::table::work_areas().use(spec);
    held_area = xb::table::work_areas().current_number();
  }
  void release() {
    xb::RuntimeScope scope(holder);
    xb::table::work_areas().close(held_area);
  }
};

TEST(NetUse, RetriesAnOpenUntilTheOtherStationLetsGo) {
  TwoStations stations;
  Console c;
  ui::testing::give_up_quietly();
  set_framework_started();
  // Reluare at 10.5 leads to tries at 10.5, 11.5 and 12.5. The release at 12.5 comes before the
  // try of the same instant, which therefore succeeds.
  c.clock->at(12.5, [&] { stations.release(); });
  c.script().at(10.5).key("Enter");  // Reluare after the first eleven tries
  EXPECT_TRUE(H_NETUSE(stations.table, "S", xb::Value(), "Tabela", "TAB"));
  EXPECT_DOUBLE_EQ(c.clock->monotonic(), 12.5);
  ASSERT_NE(xb::table::work_areas().find("TAB"), nullptr);
  EXPECT_TRUE(xb::table::work_areas().find("TAB")->shared());
}

TEST(NetUse, WaitZeroGivesUpAtOnceAndShowsWhatItTried) {
  TwoStations stations;
  Console c;
  ui::testing::give_up_quietly();
  EXPECT_FALSE(H_NETUSE(stations.table, "S", xb::Value(0), "Tabela"));
  EXPECT_DOUBLE_EQ(c.clock->monotonic(), 0.0);

  std::string help_row;
  c.clock->at(0.5, [&] { help_row = c.row_text(24); });
  c.script().at(1.1).key("Esc");
  EXPECT_FALSE(H_NETUSE(stations.table, "E", xb::Value(1), "Tabela"));
  EXPECT_NE(help_row.find("Incerc sa deschid EXCLUSIV fisierul Tabela"), std::string::npos) << help_row;
  // The clock runs on from the Esc at 1.1, so this call tries at 1.1, 2.1 and 3.1: 2.5 falls
  // within a wait, and 3.2 after the question appears.
  c.clock->at(2.5, [&] { help_row = c.row_text(24); });
  c.script().at(3.2).key("Esc");
  EXPECT_FALSE(H_NETUSE(stations.table, "", xb::Value(2), "Tabela"));
  EXPECT_NE(help_row.find("Incerc sa deschid PARTAJAT fisierul Tabela"), std::string::npos) << help_row;
}

TEST(NetUse, ModesDecideSharingAndWriting) {
  ScratchDir dir;
  Console c;
  xb::table::create_table(dir.file("T.DBF"), {{"COD", 'C', 4, 0}});
  struct Case {
    const char* modes;
    char regime;
    bool exclusive_setting;
    bool shared;
    bool readonly;
  };
  // E or S in modes decides sharing and, with neither, exclusive_setting does: "R" with true opens
  // unshared. R opens read-only, W for writing; an empty modes under regime 'R' is read-only too.
  const Case cases[] = {
      {"RS", 'W', false, true, true},  {"RE", 'W', false, false, true}, {"R", 'W', true, false, true},
      {"E", 'W', false, false, false}, {"S", 'W', false, true, false},  {"", 'W', false, true, false},
      {"", 'R', false, true, true},    {"W", 'R', false, true, false},  {"", 'W', true, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.modes) + " " + k.regime);
    set_access_regime(k.regime);
    xb::rt().settings.exclusive = k.exclusive_setting;
    xb::table::work_areas().select(5);
    ASSERT_TRUE(H_NETUSE(dir.file("T"), k.modes, xb::Value(0), "T"));
    xb::table::WorkArea* area = xb::table::work_areas().find(5);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->shared(), k.shared);
    EXPECT_EQ(area->readonly(), k.readonly);
    xb::table::work_areas().close(5);
  }
}

}  // namespace
}  // namespace services
