// The initialisation of a group on the demo directory, driven by keys.
#include <gtest/gtest.h>

#include "framework/services/blanks.h"
#include "screens_fixture.h"
#include "statements/screens/entries.h"
#include "statements/screens/record_screen.h"
#include "statements/tables/lookups.h"
#include "xbase/table/areas.h"

namespace statements::screens {
namespace {

std::string field(const char* alias, const char* name) {
  xb::table::WorkArea& a = xb::table::aliased_table(alias);
  return std::string(a.raw(a.field_index(name)));
}

// Group B with the two periods of the demo, and a value row of A001 and of
// a B statement.
void add_group_b(testing::Demo& d) {
  d.with_tables("grsd,rndb", [] {
    testing::add_group("B", "Grupa B", {"AN PRECEDENT", "AN CURENT"});
    for (const char* s : {"A001", "B001"}) {
      RecordScreen v("rndb", "A");
      v.set("CODS", xb::Value(s));
      v.set("CODR", xb::Value("0010"));
      ASSERT_EQ(v.add(std::string(s) + "0010"), services::SaveResult::Saved);
    }
  });
}

TEST(GroupInit, InitialisingAGroupWritesItsPeriodsAndDeletesItsValues) {
  testing::Demo d;
  add_group_b(d);
  d.snapshots();
  // Current work: the bar starts on "Alegere grupa"; the browse on A, B.
  d.keys(
      "Left\nDown\nwait 0.3\nEnter\n"  // Init.grupa on B (Enter after the move is made)
      "Left\nEnter\n"        // " Da "
      "\"Anul 2023\"\nEnter\n"
      "\"15012022\"\nEnter\nF10\n"  // the 15th is refused
      "Ctrl+Y\n\"01012022\"\nEnter\n\"31122022\"\nEnter\n\"CONT2022\"\nEnter\n"
      "\"01012023\"\nEnter\n\"31122023\"\nEnter\n\"CONT2023\"\nF10\nCtrl+W\n"
      "\"D\"\nEnter\n"
      "Esc\n");
  EXPECT_TRUE(OP_GRSD(xb::Value("OP-CRT"), xb::Value()));
  EXPECT_NE(d.shot(0).find("Data de inceput nu este pima zi din luna !"), std::string::npos) << d.shot(0);
  EXPECT_NE(d.shot(1).find("AN CURENT             01/01/2023 31/12/2023 CONT2023"), std::string::npos) << d.shot(1);
  d.with_tables("grsi,rndb", [] {
    const Lookup b = VF_GRSI("B");
    ASSERT_TRUE(b.found);
    EXPECT_EQ(b.counter, 0);
    EXPECT_EQ(services::rtrim(field("grsi", "CP_S")), "Anul 2023");
    EXPECT_EQ(services::rtrim(field("grsi", "P01")), "CONT2022");
    EXPECT_EQ(services::rtrim(field("grsi", "P02")), "CONT2023");
    EXPECT_EQ(field("grsi", "DI02"), "20230101");
    EXPECT_EQ(field("grsi", "DS01"), "20221231");
    EXPECT_EQ(field("grsi", "DI03"), "        ");
    EXPECT_FALSE(VF_RNDB("B0010010").found);
    EXPECT_TRUE(VF_RNDB("A0010010").found);
  });
}

// On 25 rows a group whose 13th period is named cannot be initialised.
TEST(GroupInit, TheWindowMustHoldTheLastNamedPeriod) {
  testing::Demo d;
  d.with_tables("grsd,grsi", [] {
    std::vector<std::string> periods(13);
    periods[12] = "PERIOADA 13";
    testing::add_group("C", "Grupa C", periods);
  });
  const std::string screen = d.screen_when_waiting([&] {
    d.with_tables("grsd,grsi", [] {
      ASSERT_TRUE(VF_GRSD("C").found);
      GRSI_ADD();
    });
  });
  EXPECT_NE(screen.find("Marimea ferestrei nu este suficient de mare !"), std::string::npos) << screen;
}

}  // namespace
}  // namespace statements::screens
