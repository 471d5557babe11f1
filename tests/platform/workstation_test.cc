#include "platform/workstation.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace platform {
namespace {

TEST(Workstation, NamesFromTheEnvironmentOrTheSystem) {
  ::setenv("USERNAME", "ana", 1);
  ::setenv("COMPUTERNAME", "PC-7", 1);
  EXPECT_EQ(user_name(), "ana");
  EXPECT_EQ(computer_name(), "PC-7");
  // Unset, the login and host names stand in: never empty on a real system.
  ::unsetenv("USERNAME");
  ::unsetenv("COMPUTERNAME");
  EXPECT_FALSE(user_name().empty());
  EXPECT_FALSE(computer_name().empty());
  EXPECT_FALSE(env("VARMOLT_SURELY_UNSET").has_value());
  EXPECT_EQ(env_or_empty("VARMOLT_SURELY_UNSET"), "");
}

}  // namespace
}  // namespace platform
