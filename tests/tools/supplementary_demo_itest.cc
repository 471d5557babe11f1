// The demo's "CSUPLD" command on a fresh demo: the form of the supplementary
// fields with their labels and the first record's values, then the browse
// with the columns that fit; the dictionary's check and pick list, and the
// columns' F1 helps.
#include <gtest/gtest.h>

#include "framework/services/gcmd.h"
#include "statements/screens/screens_fixture.h"

namespace mkdemo {
namespace {

std::string supl_demo_screen(statements::screens::testing::Demo& d, const char* keys) {
  d.keys(keys);
  return d.screen_when_waiting([] {
    std::string status;
    services::GCMD_EXEC("CSUPLD", "", status);
  });
}

TEST(SupplementaryDemo, ShowsTheForm) {
  statements::screens::testing::Demo d;
  const std::string form = supl_demo_screen(d, "");
  for (const char* text : {"Campuri suplimentare", "Opt     :A: alfa unu", "         B:    12.50", "Moneda    : EUR",
                           "Data      : 09/03/2017"})
    EXPECT_NE(form.find(text), std::string::npos) << text << "\n" << form;
}

TEST(SupplementaryDemo, ThenTheBrowse) {
  statements::screens::testing::Demo d;
  const std::string browse = supl_demo_screen(d, "Esc\n");
  for (const char* text : {"Cod ", "Alfa", "Beta", "Moneda", "Data", "P2", "   12.50 EUR"})
    EXPECT_NE(browse.find(text), std::string::npos) << text << "\n" << browse;
}

// The currency field is bound to the dictionary's rubric "Moneda": a term
// the dictionary lacks is refused, F1 picks one from the rubric's terms.
// In the browse each column's F1 helps with its kind.
TEST(SupplementaryDemo, TheDictionaryChecksAndPicksTheCurrencyAndColumnsHelp) {
  struct Case {
    const char* keys;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"Down\nDown\n\"XYZ\"\nEnter\n", {"Termen INEXISTENT in DICTIONAR !"}},
      {"Down\nDown\nF1\nwait 0.2\nDown\nwait 0.2\nEnter\nwait 0.2\n", {"Moneda    : HUF"}},
      // The browse starts before its first column: "Cod" is one Ctrl Right away.
      {"Esc\nCtrl+Right\nCtrl+Right\nF1\n", {"SELECTARE NUME"}},
      {"Esc\nCtrl+Right\nCtrl+Right\nCtrl+Right\nF1\n", {"SELECTARE NUMAR"}},
      {"Esc\nCtrl+Right\nCtrl+Right\nCtrl+Right\nCtrl+Right\nF1\n", {"Forint maghiar"}},
      {"Esc\nCtrl+Right\nCtrl+Right\nCtrl+Right\nCtrl+Right\nCtrl+Right\nF1\n", {"martie 2017"}},
  };
  for (const Case& c : cases) {
    statements::screens::testing::Demo d;
    const std::string screen = supl_demo_screen(d, c.keys);
    for (const std::string& text : c.shown)
      EXPECT_NE(screen.find(text), std::string::npos) << c.keys << ": " << text << "\n" << screen;
  }
}

}  // namespace
}  // namespace mkdemo
