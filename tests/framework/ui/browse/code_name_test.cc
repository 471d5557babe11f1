// H_CODENAME from a stored expression: the lists set up on the first call,
// names looked up once per code kept, the slots overwritten in turn once the
// capacity is reached, a capacity below 3 counted as 3.
#include "framework/ui/browse/code_name.h"

#include <gtest/gtest.h>

#include "framework/ui/ui_support.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"

namespace ui::browse {
namespace {

using xb::Value;

std::string run(const std::string& capacity, const std::vector<const char*>& lookups) {
  xb::rt().vars.assign("CODES", xb::eval_text("{" + capacity + "}"));
  xb::rt().vars.assign("NAMES", xb::eval_text("{'x'}"));
  xb::rt().vars.assign("CALLED", Value(""));
  std::string out;
  for (const char* code : lookups) {
    out += xb::eval_text(std::string("H_CODENAME(CODES, NAMES, '") + code +
                         "', {|c| CALLED := CALLED + c, UPPER(c)})")
               .str();
  }
  return out + "|" + xb::rt().vars.get("CALLED").str();
}

TEST(CodeName, CachesAndOverwritesInTurn) {
  ui::testing::Console c;
  EXPECT_EQ(run("4", {"a", "b", "a", "c"}), "ABAC|abc");
  // c took slot 3 (a): a is looked up again, into slot 4 (b).
  EXPECT_EQ(xb::eval_text("CODES[3] + CODES[4] + STR(CODES[2], 1)").str(), "cb4");
  EXPECT_EQ(run("4", {"a", "b", "c", "a", "b"}), "ABCAB|abcab");
  EXPECT_EQ(xb::eval_text("CODES[3] + CODES[4] + NAMES[3] + NAMES[4] + NAMES[2]").str(), "baBA");  // c, a, b took slots 3, 4, 3
  // A capacity of 1 counts as 3: one code kept.
  EXPECT_EQ(run("1", {"a", "a", "b", "a"}), "AABA|aba");
}

}  // namespace
}  // namespace ui::browse
