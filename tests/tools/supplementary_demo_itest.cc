// The demo's "CSUPLD" command on a fresh demo: the form of the supplementary
// fields with their labels and the first record's values, then the browse
// with the columns that fit.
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
  for (const char* text : {"Cod ", "Alfa", "Beta", "Moneda", "Data", "P2"})
    EXPECT_NE(browse.find(text), std::string::npos) << text << "\n" << browse;
}

}  // namespace
}  // namespace mkdemo
