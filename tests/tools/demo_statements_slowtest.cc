#include <gtest/gtest.h>

#include <string>

#include "demo_statements_support.h"

namespace mkdemo {
namespace {

// The same comparison on the medium databases (10,000 accounts and 300,000
// postings each).
TEST(DemoGroup, ExtractedValuesEqualTheOracleOnM) {
  const std::string result = extract_and_compare(LedgerSize::M);
  ASSERT_EQ(result.substr(0, 3), "ok ") << result;
  EXPECT_GT(std::stoi(result.substr(3)), 500) << result;
}

}  // namespace
}  // namespace mkdemo
