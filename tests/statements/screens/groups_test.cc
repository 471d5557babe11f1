// The groups window on the demo directory, driven by keys on the headless
// screen.
#include <gtest/gtest.h>

#include <iostream>

#include "screens_fixture.h"
#include "statements/screens/entries.h"
#include "statement_tables/lookups.h"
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

// Period names: a referenced one cannot be renamed, two equal ones are
// refused, an unreferenced empty one can be filled.
TEST(Groups, PeriodNameRules) {
  struct Case {
    const char* keys;
    const char* message;  // "" saved
  };
  const Case cases[] = {
      {"Down\nDown\nCtrl+Y\n\"ANUL 2023\"\nEnter\n", "Referit din descrierile de rinduri. Nu poate fi modificat !"},
      {"Down\nDown\nCtrl+Y\n\"AN PRECEDENT\"\nEnter\n", "Perioada existenta !"},
      {"Down\nDown\nDown\n\"AN VIITOR\"\nCtrl+W\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    testing::Demo d;
    d.keys(c.keys);
    const std::string screen = d.screen_when_waiting([&] {
      d.with_tables("grsd,grsi,drdb,sitb", [] {
        ASSERT_TRUE(VF_GRSD("A").found);
        GRSD_EDIT();
      });
    });
    if (*c.message) {
      EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    }
    d.with_tables("grsd", [&] {
      ASSERT_TRUE(VF_GRSD("A").found);
      xb::table::WorkArea& grsd = xb::table::aliased_table("grsd");
      EXPECT_EQ(std::string(grsd.raw(grsd.field_index("CP02"))).substr(0, 9), "AN CURENT");
      EXPECT_EQ(std::string(grsd.raw(grsd.field_index("CP03"))).substr(0, 9), *c.message ? "         " : "AN VIITOR");
    });
  }
}

// The demo has no general commands: "Operatii" only signals an invalid key.
TEST(Groups, OperationsWithoutCommandsOnlyBeep) {
  testing::Demo d;
  // The demo's only command offered to groups, "EXPSIT", closed.
  xb::table::UseSpec spec;
  spec.path = d.dir.path + "/GCMD.DBF";
  spec.alias = "CLOSEEXP";
  spec.new_area = true;
  ASSERT_TRUE(xb::table::work_areas().use(spec));
  xb::table::WorkArea& gcmd = *xb::table::work_areas().current();
  for (gcmd.go_top(); !gcmd.eof(); gcmd.skip(1)) {
    if (std::string(gcmd.raw(gcmd.field_index("COD"))).starts_with("E")) gcmd.put(gcmd.field_index("DESCH"), xb::Value(false));
  }
  gcmd.commit();
  xb::table::work_areas().close(gcmd.number());
  d.keys("Right\nRight\nEnter\nEsc\n");
  EXPECT_TRUE(OP_GRSD(xb::Value("OP-CRT"), xb::Value()));
  EXPECT_GE(d.tones(150), 1);
}

}  // namespace
}  // namespace statements::screens
