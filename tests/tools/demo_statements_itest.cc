#include <gtest/gtest.h>

#include <string>

#include "demo_statements_support.h"

namespace mkdemo {
namespace {

// Every cell of the demo group on the small databases equals what the
// oracle computes from the trial balance and the archive.
TEST(DemoGroup, ExtractedValuesEqualTheOracleOnS) {
  const std::string result = extract_and_compare(LedgerSize::S);
  ASSERT_EQ(result.substr(0, 3), "ok ") << result;
  EXPECT_GT(std::stoi(result.substr(3)), 500) << result;
}

}  // namespace
}  // namespace mkdemo
