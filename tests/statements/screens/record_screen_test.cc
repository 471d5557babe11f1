#include "statements/screens/record_screen.h"

#include <gtest/gtest.h>

#include "screens_fixture.h"
#include "statement_tables/lookups.h"

namespace statements::screens {
namespace {

using services::SaveResult;

// The buffer: one PRIVATE per field, numbered families as arrays, gone
// with the screen; after a save its counter is the one written, so a second
// save in the same screen goes through.
TEST(RecordScreen, TheBufferReadsSavesTwiceAndGoes) {
  testing::Demo d;
  d.with_tables("grsd", [] {
    {
      RecordScreen screen("grsd", "E");
      ASSERT_TRUE(screen.allowed());
      EXPECT_EQ(xb::rt().vars.get("X_OPER").str(), "E");
      ASSERT_TRUE(VF_GRSD("A").found);
      screen.read();
      EXPECT_EQ(screen.get("COD").str(), "A");
      const xb::Value periods = screen.get("CP");
      ASSERT_TRUE(periods.is_array());
      EXPECT_EQ(periods.arr().size(), 15u);
      EXPECT_EQ(periods.arr().at1(2).str().substr(0, 9), "AN CURENT");
      const int read_with = screen.counter();
      screen.set("DENUMIRE", xb::Value("Prima"));
      EXPECT_EQ(screen.save(), SaveResult::Saved);
      EXPECT_EQ(screen.counter(), services::next_counter(read_with));
      screen.set("DENUMIRE", xb::Value("A doua"));
      EXPECT_EQ(screen.save(), SaveResult::Saved);
      EXPECT_EQ(VF_GRSD("A").counter, services::next_counter(services::next_counter(read_with)));
      EXPECT_EQ(VF_GRSD("A").name.substr(0, 6), "A doua");

      screen.blank();
      screen.set_operation("A");
      screen.set("COD", xb::Value("Q"));
      screen.set("DENUMIRE", xb::Value("Noua"));
      EXPECT_EQ(screen.add("Q"), SaveResult::Saved);
      EXPECT_EQ(screen.counter(), 0);
      EXPECT_TRUE(VF_GRSD("Q").found);
    }
    EXPECT_FALSE(xb::rt().vars.exists("GRSD_DENUMIRE"));
  });
}

}  // namespace
}  // namespace statements::screens
