#include "xbase/term/virtual_clock.h"

#include <gtest/gtest.h>

#include "support/test_runtime.h"

namespace xb {
namespace {

TEST(VirtualClock, SleepingIsInstantAndRunsCallbacksInTimeOrder) {
  VirtualClock clock(Date::from_ymd(2025, 12, 31), 86399.5);
  std::vector<std::string> log;
  clock.at(3, [&] { log.push_back("3@" + std::to_string(clock.monotonic()).substr(0, 3)); });
  clock.at(1, [&] {
    log.push_back("1");
    clock.after(0.5, [&] { log.push_back("1.5"); });  // scheduled from a callback
    clock.sleep(0.25);                                 // a callback may wait too
  });
  clock.at(1, [&] { log.push_back("1 again"); });
  clock.sleep(2);
  EXPECT_EQ(log, (std::vector<std::string>{"1", "1 again", "1.5"}));
  EXPECT_DOUBLE_EQ(clock.monotonic(), 2);
  EXPECT_EQ(clock.today(), Date::from_ymd(2026, 1, 1));  // across midnight
  EXPECT_DOUBLE_EQ(clock.seconds(), 1.5);
  EXPECT_EQ(clock.next_due(), 3);
  clock.sleep(-1);
  EXPECT_DOUBLE_EQ(clock.monotonic(), 2);
  clock.advance(10);
  EXPECT_EQ(log.back(), "3@3.0");
  EXPECT_FALSE(clock.next_due().has_value());
}

// Two workstations in one process: B retries every half second while A
// holds something; A lets go at second 3 of B's clock.
TEST(VirtualClock, OneRuntimeReleasesWhileAnotherRetries) {
  struct Held {
    bool held = true;
  };
  testing::TestRuntime a;
  a.runtime.state<Held>();
  Runtime b;
  auto clock = std::make_unique<VirtualClock>();
  VirtualClock& bc = *clock;
  b.set_clock(std::move(clock));
  bc.at(3, [&] {
    RuntimeScope scope(a.runtime);
    rt().state<Held>().held = false;
  });
  RuntimeScope scope(b);
  int attempts = 0;
  bool got = false;
  for (double wait = 10; wait >= 0; wait -= 0.5) {
    ++attempts;
    if (!a.runtime.state<Held>().held) {
      got = true;
      break;
    }
    rt().clock().sleep(0.5);
  }
  EXPECT_TRUE(got);
  EXPECT_EQ(attempts, 7);
  EXPECT_DOUBLE_EQ(bc.monotonic(), 3);
}

}  // namespace
}  // namespace xb
