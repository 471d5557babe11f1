// The groups window on the demo directory, driven by keys on the headless
// screen.
#include <gtest/gtest.h>

#include <iostream>

#include "screens_fixture.h"
#include "statements/screens/entries.h"
#include "statements/tables/lookups.h"
#include "xbase/table/areas.h"

namespace statements::screens {
namespace {

TEST(Groups, CreatingAGroupShowsItInTheBrowse) {
  testing::Demo d;
  d.snapshots();
  // Adaugare / Creare: code, name, two periods, Ctrl W; then Esc leaves.
  d.keys(
      "Right\nRight\nEnter\nEnter\n"
      "\"B\"\nEnter\n\"Grupa B\"\nEnter\n\"AN PRECEDENT\"\nEnter\n\"AN CURENT\"\nCtrl+W\nEsc\nDown\nF10\nEsc\n");
  EXPECT_TRUE(OP_GRSD(xb::Value(""), xb::Value()));
  EXPECT_NE(d.shot(0).find("B   Grupa B"), std::string::npos) << d.shot(0);
  d.with_tables("grsd", [] {
    const Lookup b = VF_GRSD("B");
    ASSERT_TRUE(b.found);
    EXPECT_EQ(b.counter, 0);
    xb::table::WorkArea& grsd = xb::table::aliased_table("grsd");
    EXPECT_EQ(std::string(grsd.raw(grsd.field_index("CP01"))).substr(0, 12), "AN PRECEDENT");
    EXPECT_EQ(std::string(grsd.raw(grsd.field_index("CP02"))).substr(0, 9), "AN CURENT");
  });
}

}  // namespace
}  // namespace statements::screens
