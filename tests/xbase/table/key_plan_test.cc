// Keys read straight from the record: which key expressions have a plan,
// and the bytes a plan gives (those the expression's value gives).
#include "xbase/table/key_plan.h"

#include <gtest/gtest.h>

#include "support/test_runtime.h"
#include "xbase/table/ntx_format.h"

namespace xb::table {
namespace {

using ::xb::testing::TestRuntime;

std::vector<dbf::Field> ledger_fields() {
  std::vector<dbf::Field> f = {{"CONT", 'C', 6, 0},  {"UM", 'C', 3, 0},  {"NAME", 'C', 5, 0},  {"DAY", 'D', 8, 0},
                               {"AMT", 'N', 8, 2},   {"OK", 'L', 1, 0},  {"NOTE", 'M', 10, 0}};
  int offset = 1;
  for (dbf::Field& x : f) {
    x.offset = offset;
    offset += x.length;
  }
  return f;
}

// CONT "4111  ", UM "USD", NAME "ab\x82z " (lower case, an accented e),
// DAY 2024-01-31, AMT 12.50, OK true, NOTE block 7.
const std::string kRecord = std::string(" 4111  USDab\x82z 20240131   12.50T") + "         7";

ntx::Header header(int size, int decimals = 0) {
  ntx::Header h;
  h.key_size = size;
  h.decimals = decimals;
  return h;
}

TEST(KeyPlan, SimpleExpressionsGiveTheExpressionsKeyFromTheRecord) {
  TestRuntime t;
  const std::vector<dbf::Field> fields = ledger_fields();
  const struct {
    const char* expression;
    char type;
    int size, decimals;
    std::string key;
  } cases[] = {
      {"CONT+UM", 'C', 9, 0, "4111  USD"},
      {" cont + Field->um ", 'C', 9, 0, "4111  USD"},
      {"CONT+UM", 'C', 12, 0, "4111  USD   "},  // a wider key is padded
      {"CONT+UM", 'C', 4, 0, "4111"},          // a narrower one cut
      {"UPPER(NAME)+DTOS(DAY)", 'C', 13, 0, "AB\x90Z 20240131"},
      {"_FIELD->CONT+DTOS( DAY )", 'C', 14, 0, "4111  20240131"},
      {"DAY", 'D', 8, 0, "20240131"},
      {"AMT", 'N', 8, 2, ntx::numeric_key(12.5, 8, 2)},
      {"OK", 'L', 1, 0, "T"},
      {"STR(AMT,8,2)", 'C', 8, 0, "   12.50"},
      {"STR( AMT , 7 , 3 )", 'C', 7, 0, " 12.500"},
      {"CONT+STR(AMT,10)", 'C', 16, 0, "4111          13"},  // rounded half away from zero
      {"STR(AMT,4,2)+UM", 'C', 7, 0, "****USD"},           // too wide: as STR() shows it
      {"CONT+STR( amt , 10 , 1 )+UM", 'C', 19, 0, "4111        12.5USD"},
      {"STR(AMT,3,2)", 'C', 3, 0, "***"},  // too narrow: what STR shows
      // Character fields joined as a catalogue's order joins them: the
      // stored bytes, case and accents kept, cut or padded to the key.
      {"CONT+UM+NAME", 'C', 14, 0, "4111  USDab\x82z "},
      {"CONT+UM+NAME", 'C', 8, 0, "4111  US"},
      {"CONT+UM+NAME", 'C', 17, 0, "4111  USDab\x82z    "},
      {"NAME+FIELD->CONT+UPPER(NAME)+UM", 'C', 19, 0, "ab\x82z 4111  AB\x90Z USD"},
      {"UM+STR(AMT,6,1)+CONT+DTOS(DAY)", 'C', 23, 0, "USD  12.54111  20240131"},
  };
  for (const auto& c : cases) {
    KeyPlan plan(c.expression, fields, c.type);
    ASSERT_TRUE(plan.usable()) << c.expression;
    EXPECT_EQ(plan.key(kRecord.data(), header(c.size, c.decimals), c.type, "X.NTX"), c.key) << c.expression;
  }
}

TEST(KeyPlan, AnythingElseIsLeftToTheExpression) {
  TestRuntime t;
  const std::vector<dbf::Field> fields = ledger_fields();
  const struct {
    const char* expression;
    char type;
  } cases[] = {
      {"STR(AMT,8,2)", 'N'}, {"CONT+STR(AMT)", 'C'}, {"CONT+AMT", 'C'},  {"STR(CONT,6)", 'C'}, {"STR(CONT,8)", 'C'}, {"STR(AMT,8,)", 'C'},
      {"STR(AMT,-8)", 'C'},  {"STR(AMT,8,2,1)", 'C'}, {"STR(AMT,0)", 'C'}, {"STR(AMT,LEN)", 'C'},  {"AMT+AMT", 'N'},     {"LEDGER->CONT", 'C'},
      {"M->CONT", 'C'},      {"NOTE", 'C'},          {"CONT+NOTE", 'C'}, {"UPPER(AMT)", 'C'},  {"DTOS(CONT)", 'C'},
      {"CONT-UM", 'C'},      {"CONT UM", 'C'},       {"CONT+", 'C'},     {"SUBSTR(CONT,1,2)", 'C'}, {"NOSUCH", 'C'},
      {"CONT", 'N'},         {"DAY", 'C'},           {"UPPE(NAME)", 'C'}, {"", 'C'},         {"(CONT)", 'C'},
      {"STR(AMT,0)", 'C'},   {"STR(AMT,W)", 'C'},    {"STR(AMT,8,)", 'C'}, {"STR(AMT,8.5)", 'C'}, {"STR(AMT,-8)", 'C'},
      {"STR(AMT,8", 'C'},    {"STR(AMT,8)", 'N'},    {"STR(AMT,999)", 'C'},
      // Joined text the expression makes otherwise: a memo, another
      // table's field, a date or logical added raw, grouping, a number key.
      {"CONT+UM+NOTE", 'C'}, {"CONT+LEDGER->UM", 'C'}, {"CONT+UM+DAY", 'C'}, {"CONT+UM+OK", 'C'},
      {"CONT+(UM+NAME)", 'C'}, {"CONT++UM", 'C'},    {"CONT+UM+NAME", 'N'}, {"CONT+UM+", 'C'},
  };
  for (const auto& c : cases) EXPECT_FALSE(KeyPlan(c.expression, fields, c.type).usable()) << c.expression;
}

}  // namespace
}  // namespace xb::table
