/*
 * Checks X_ACCESTEST, which decides whether an operation may go on, by running it against a
 * scripted terminal and a virtual clock. Most tests build a Started, which fills a temporary data
 * directory with the wanted passwords and calls H_BEGIN. They then load keys and look either at
 * the yes or no returned or at the screen held when the script runs dry. Keys must be loaded
 * before the call that reads them, because a wait on an empty script throws instead of blocking.
 * What the application remembers between calls, such as a password already accepted, lives as long
 * as the Started object.
 */
#include "framework/services/access.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>

#include "framework/services/begin.h"
#include "framework/services/catalog.h"
#include "framework/services/netuse.h"
#include "framework/services/service_fixture.h"
#include "framework/services/startup_fixture.h"
#include "framework/services/table_access.h"
#include "platform/workstation.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"
#include "xbase/term/key_script.h"
#include "xbase/term/term.h"
#include "xbase/term/virtual_clock.h"

namespace services {
namespace {

using testing::Application;
using testing::DataDir;
using testing::ServiceRuntime;

// The constructor body relies on its order: the clock is in place and the data files are written
// before H_BEGIN is given the directory.
struct Started {
  explicit Started(const DataDir& d = {}) {
    ::unsetenv("H_FIL0");
    t.runtime.set_clock(std::make_unique<xb::VirtualClock>());
    testing::make_data_dir(dir.path, d);
    H_BEGIN(dir.path);
  }
  // Replaces the whole script, so keys left over from an earlier call are dropped, not queued
  // before the new ones.
  void keys(const char* script) { t.terminal->script() = xb::parse_key_script(script); }
  // The screen while the script has run dry inside `body`.
  std::string screen_when_waiting(const std::function<void()>& body) {
    // The exception unwinds out of `body`, so the call under test does not return and its answer
    // is lost; only the screen can be checked this way.
    try {
      body();
    } catch (const xb::ScriptExhausted& e) {
      return e.dump;
    }
    // Reached when `body` returned by itself. The failure is not fatal, and the empty string makes
    // the caller's text searches fail as well.
    ADD_FAILURE() << "nothing waited for a key";
    return {};
  }
  // Members are destroyed in reverse order, so the runtime, declared first, outlives both the
  // directory and the application.
  ServiceRuntime t;
  xb::testing::TempDir dir;
  Application app;
};

// Padded with blanks to ten characters, while the tests type only the six letters; the padding
// must not count in the comparison.
const char* const kSecret = "SECRET    ";

// The script is empty, so any prompt would throw ScriptExhausted and fail the test; passing proves
// that no key was read.
TEST(Access, LoginWithoutAPasswordAsksNothing) {
  Started s;
  EXPECT_TRUE(X_ACCESTEST());
  EXPECT_TRUE(X_ACCESTEST("E"));
}

TEST(Access, ThePasswordWindowAsksInItsPlace) {
  Started s(testing::data_dir([&](DataDir& d) { d.pw1 = kSecret; }));
  const std::string screen = s.screen_when_waiting([] { X_ACCESTEST(); });
  EXPECT_NE(screen.find("Introduceti parola:"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Shift F1-ajutor, Esc-abandon"), std::string::npos) << screen;
}

// The script holds keys for one login only. The second and third calls find it empty, so they pass
// only if the first success is remembered, whatever the operation code.
TEST(Access, TheRightPasswordOnTheSecondTryLetsEveryLaterTestPass) {
  Started s(testing::data_dir([&](DataDir& d) { d.pw1 = kSecret; }));
  // Typed in lower case: the field takes upper case. The wrong try shows
  // its message until a key.
  s.keys("\"wrong\"\nEnter\nSpace\n\"secret\"\nEnter\n");
  EXPECT_TRUE(X_ACCESTEST());
  EXPECT_TRUE(X_ACCESTEST("E"));
  EXPECT_TRUE(X_ACCESTEST());
}

// No Enter follows the typed word, so the dump is taken while the field is still being edited.
TEST(Access, ThePasswordIsNeverShown) {
  Started s(testing::data_dir([&](DataDir& d) { d.pw1 = kSecret; }));
  s.keys("\"secret\"\n");
  const std::string screen = s.screen_when_waiting([] { X_ACCESTEST(); });
  EXPECT_EQ(screen.find("SECRET"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("secret"), std::string::npos) << screen;
  // The label at row 1, column 1 of the window's client area (the window
  // over rows 10-14, columns 22-56 on 25 x 80).
  const xb::Screen& sc = xb::screen();
  // The window's corner is at row 10, column 22; one cell of frame and one of offset give row 12,
  // column 24. Columns 24 to 42 are 19 cells, the length of the label.
  std::string label;
  for (int c = 24; c < 43; ++c) label += static_cast<char>(sc.cell(12, c).ch);
  EXPECT_EQ(label, "Introduceti parola:");
}

TEST(Access, AWrongPasswordSaysSo) {
  Started s(testing::data_dir([&](DataDir& d) { d.pw1 = kSecret; }));
  s.keys("\"wrong\"\nEnter\n");
  const std::string screen = s.screen_when_waiting([] { X_ACCESTEST(); });
  EXPECT_NE(screen.find("Parola eronata ! ..."), std::string::npos) << screen;
}

// Each of the three tries needs its own Space to answer the message, the last one included. The
// later calls have no keys left and must refuse without asking.
TEST(Access, ThreeWrongPasswordsCloseTheWindowAndRefuseTheRestOfTheRun) {
  Started s(testing::data_dir([&](DataDir& d) { d.pw1 = kSecret; }));
  s.keys("\"a\"\nEnter\nSpace\n\"b\"\nEnter\nSpace\n\"c\"\nEnter\nSpace\n");
  EXPECT_FALSE(X_ACCESTEST());
  EXPECT_FALSE(X_ACCESTEST());  // never asked again
  EXPECT_FALSE(X_ACCESTEST("V"));
}

// Giving up is not counted as a final refusal. The two-second wait outlasts the message, so the
// letters of the password go to the second call's window.
TEST(Access, EscClosesTheWindowAndAsksAgainNextTime) {
  Started s(testing::data_dir([&](DataDir& d) { d.pw1 = kSecret; }));
  // "ESC apasat => Abandon" stays a second (a key typed meanwhile ends it).
  s.keys("Esc\nwait 2\n\"secret\"\nEnter\n");
  EXPECT_FALSE(X_ACCESTEST());
  EXPECT_TRUE(X_ACCESTEST());
}

// Only pw2 is set, so a prompt seen here cannot be the general one.
TEST(Access, EditingTheParametersAsksTheSpecialPassword) {
  Started s(testing::data_dir([&](DataDir& d) { d.pw2 = "PARAM     "; }));
  TableUse stat;
  ASSERT_TRUE(stat.open(xb::Value("stat")));
  const std::string screen = s.screen_when_waiting([] { X_ACCESTEST("E", "S_PARAM"); });
  EXPECT_NE(screen.find(" Parola speciala : "), std::string::npos) << screen;
}

TEST(Access, TheSpecialPasswordGuardsOnlyParameterEdits) {
  Started s(testing::data_dir([&](DataDir& d) { d.pw2 = "PARAM     "; }));
  TableUse stat;
  ASSERT_TRUE(stat.open(xb::Value("stat")));
  s.keys("\"param\"\nEnter\n");
  EXPECT_TRUE(X_ACCESTEST("E", "S_PARAM"));
  EXPECT_TRUE(X_ACCESTEST("E", "S_PARAM"));  // asked once
  EXPECT_TRUE(X_ACCESTEST("E"));             // no general password
  stat.close();
}

// With no table open the window names the file as "Toate". The dump leaves the script empty, so
// the loop loads one Enter per refusal to close its window.
TEST(Access, ConsultationRefusesChangesWithTheWindow) {
  Started s;
  set_access_regime('R');
  for (const char* op : {"V", "P", "O"}) EXPECT_TRUE(X_ACCESTEST(op)) << op;
  const std::string screen = s.screen_when_waiting([] { X_ACCESTEST("E"); });
  EXPECT_NE(screen.find("ACCES INTERZIS"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" Fisierul: Toate "), std::string::npos) << screen;
  EXPECT_NE(screen.find(" Operatia: Modificare "), std::string::npos) << screen;
  for (const char* op : {"A", "D", "EXTRAG", "CALCUL", "GOLIRE", "INIT"}) {
    s.keys("Enter\n");
    EXPECT_FALSE(X_ACCESTEST(op)) << op;
  }
}

// Here the limit sits on the table's slot and not on the whole application. "O" is refused, though
// the 'R' regime of the test above lets it through, and the window names the open table.
TEST(Access, AReadOnlyTableRefusesChangesAndCommands) {
  Started s;
  TableUse comp;
  ASSERT_TRUE(comp.open(xb::Value("comp")));
  set_slot_mode(slot_of("comp"), "R");
  for (const char* op : {"V", "P"}) EXPECT_TRUE(X_ACCESTEST(op)) << op;
  const std::string screen = s.screen_when_waiting([] { X_ACCESTEST("O"); });
  EXPECT_NE(screen.find(" Fisierul: Societate "), std::string::npos) << screen;
  EXPECT_NE(screen.find(" Operatia: Comanda "), std::string::npos) << screen;
  for (const char* op : {"E", "A", "D"}) {
    s.keys("Esc\n");
    EXPECT_FALSE(X_ACCESTEST(op)) << op;
  }
  comp.close();
}

// "E" would be refused under 'R', but here it passes with an empty script, so no window opened.
// The special password is scripted for the second call.
TEST(Access, TheUtilityEditionRefusesNothingForConsultation) {
  Started s(testing::data_dir([&](DataDir& d) { d.pw2 = "PARAM     "; }));
  xb::rt().state<platform::Edition>().linux_utility = true;
  set_access_regime('R');
  EXPECT_TRUE(X_ACCESTEST("E"));
  s.keys("\"param\"\nEnter\n");
  EXPECT_TRUE(X_ACCESTEST("IEDESCR_I"));
}

// An unknown code comes back unchanged, as "XYZ" does, and an empty one reads as "Toate". No
// runtime is needed for the lookup.
TEST(Access, OperationWords) {
  const std::pair<const char*, const char*> words[] = {
      {"", "Toate"},         {"V", "Vizualizare"}, {"E", "Modificare"},     {"A", "Adaugare"},
      {"D", "Stergere"},     {"EXTRAG", "Extragere"}, {"CALCUL", "Calcul"}, {"GOLIRE", "Golire"},
      {"INIT", "Initializare"}, {"O", "Comanda"},   {"XYZ", "XYZ"}};
  for (const auto& [op, word] : words) EXPECT_EQ(operation_word(op), word) << op;
}

}  // namespace
}  // namespace services
