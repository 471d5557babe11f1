// Delimited exports: the default formulas, the formula chosen per type and
// the defaults made without the interpreter.
#include "engine/delimited_export.h"

#include <gtest/gtest.h>

#include "support/test_runtime.h"
#include "xbase/compile.h"
#include "xbase/table/dbf_format.h"

namespace engine {
namespace {

// Order matters here, since entries are checked by position: SEP_CIMP opens the eight keys and
// SF_FIS closes them.
TEST(DelimitedExport, TheKeysInOrderWithTheirLabels) {
  const std::vector<DelimitedKey>& keys = delimited_defaults();
  ASSERT_EQ(keys.size(), 8u);
  EXPECT_EQ(keys.front().key, "SEP_CIMP");
  // A formula is source text, so the separator is held as a quoted literal of three characters,
  // which evaluates to a single comma.
  EXPECT_EQ(keys.front().formula, "\",\"");
  EXPECT_EQ(keys[4].label, "Cimp data calend.:");
  EXPECT_EQ(keys[6].formula, "NIL");
  EXPECT_EQ(keys.back().key, "SF_FIS");
}

// A type takes the formula under its own key. F alone is shown with a second choice, TIP_T, used
// when TIP_F is absent. It does not go on to TIP_C, and N without TIP_N gives an empty key.
TEST(DelimitedExport, TheFormulaOfAType) {
  const std::map<std::string, std::string> with_t = {{"TIP_C", "x"}, {"TIP_T", "y"}};
  EXPECT_EQ(delimited_formula_key('C', with_t), "TIP_C");
  EXPECT_EQ(delimited_formula_key('F', with_t), "TIP_T");  // F is stored as text
  EXPECT_EQ(delimited_formula_key('F', {{"TIP_F", "z"}, {"TIP_T", "y"}}), "TIP_F");
  EXPECT_EQ(delimited_formula_key('N', with_t), "");
  EXPECT_EQ(delimited_formula_key('F', {{"TIP_C", "x"}}), "");
}

// The default formulas made without the interpreter give what the
// interpreter gives; values of another type are left to the formula.
TEST(DelimitedExport, DefaultFormulasMadeNativelyMatchTheInterpreter) {
  xb::testing::TestRuntime t;
  // Looks a default up by its key, so the cases below follow the formula texts in use instead of
  // repeating them.
  const auto formula = [](const char* key) {
    for (const DelimitedKey& k : delimited_defaults())
      if (k.key == key) return k.formula;
    return std::string();
  };
  struct Case {
    const char* key;
    xb::Value value;
    int width, decimals;
  };
  const Case cases[] = {
      {"TIP_C", xb::Value("AB  "), 4, 0},         {"TIP_C", xb::Value("  a\"b\" "), 8, 0},
      {"TIP_C", xb::Value(""), 3, 0},             {"TIP_T", xb::Value("\"\"  "), 5, 0},
      {"TIP_N", xb::Value(3.5), 12, 2},          {"TIP_N", xb::Value(-0.005), 8, 2},
      {"TIP_N", xb::Value(123456), 4, 0},        {"TIP_N", xb::Value(7), 0, 0},
      {"TIP_N", xb::Value(1.25), 6, 3},          {"TIP_D", xb::Value(xb::Date::from_ymd(2024, 3, 5)), 8, 0},
      {"TIP_D", xb::Value(xb::Date{}), 8, 0},    {"TIP_L", xb::Value(true), 1, 0},
      {"TIP_L", xb::Value(false), 1, 0},
  };
  for (const Case& c : cases) {
    const std::string text = formula(c.key);
    const DelimitedNative kind = delimited_native(text);
    // The default text must be recognised as a native kind, otherwise there would be nothing to
    // compare with the interpreter.
    ASSERT_NE(kind, DelimitedNative::none) << c.key;
    // The formula refers to the value, width and decimals by these parameter names, and args below
    // passes them in the same order.
    const xb::Value block = xb::eval_text("{|ValCimp,LgCimp,ZecCimp|" + text + "}");
    const xb::Value args[] = {c.value, xb::Value(c.width), xb::Value(c.decimals)};
    // Starting from "x" shows that the native text is appended and that what was already in the
    // string stays.
    std::string made = "x";
    ASSERT_EQ(delimited_native_append(kind, c.value, c.width, c.decimals, made), DelimitedOutcome::text) << c.key;
    EXPECT_EQ(made, "x" + block.block()->call(args).str()) << c.key << " " << text;
  }
  std::string out;
  // The default of TIP_M has an outcome of its own, nil, which is neither text nor a refusal.
  EXPECT_EQ(delimited_native_append(delimited_native(formula("TIP_M")), xb::Value(), 10, 0, out), DelimitedOutcome::nil);
  // A kind given a value of another type answers unhandled: text for number, a number for quoted,
  // text for date, nil for logical.
  EXPECT_EQ(delimited_native_append(DelimitedNative::number, xb::Value("1"), 5, 0, out), DelimitedOutcome::unhandled);
  EXPECT_EQ(delimited_native_append(DelimitedNative::quoted, xb::Value(1), 5, 0, out), DelimitedOutcome::unhandled);
  EXPECT_EQ(delimited_native_append(DelimitedNative::date, xb::Value(""), 8, 0, out), DelimitedOutcome::unhandled);
  EXPECT_EQ(delimited_native_append(DelimitedNative::logical, xb::Value(), 1, 0, out), DelimitedOutcome::unhandled);
  // The five calls above share this string, so it also proves that nil and unhandled outcomes
  // leave no partial text behind.
  EXPECT_EQ(out, "");
  EXPECT_EQ(delimited_native("LTRIM(STR(ValCimp))"), DelimitedNative::none);  // not a default: it runs as written
}

// Made from the stored bytes only where they already are the formula's
// text: then exactly what the value read from them gives.
TEST(DelimitedExport, StoredBytesTakenAsTheyStandOnlyWhenTheyAreTheText) {
  xb::testing::TestRuntime t;
  struct Case {
    char type;
    int length, decimals;
    const char* bytes;
    bool taken;
  };
  // The accepted numbers are right-aligned with the field's exact decimals: "3.50" is taken, while
  // "3.5", ".50", "-0.00" and "003.50" need remaking. Dates must exist in the calendar, so
  // 20240229 is taken and 20230229 is not; a wholly blank date is taken too.
  const Case cases[] = {
      {'N', 12, 2, "        3.50", true},   {'N', 12, 2, "       -0.05", true},
      {'N', 12, 2, "        0.00", true},   {'N', 8, 0, "   12345", true},
      {'N', 16, 2, " 123456789012.34", true},  // 14 digits
      {'N', 16, 2, "1234567890123.45", false},  // 15: read and made
      {'N', 12, 2, "         3.5", false},  {'N', 12, 2, "         .50", false},
      {'N', 12, 2, "       -0.00", false},  {'N', 12, 2, "      003.50", false},
      {'N', 12, 2, "            ", false},  {'N', 12, 2, "************", false},
      {'N', 12, 2, "    3.50    ", false},  {'N', 8, 0, "     1.5", false},
      {'C', 8, 0, "a\"b\"    ", true},     {'C', 4, 0, "    ", true},
      {'D', 8, 0, "20240305", true},       {'D', 8, 0, "        ", true},
      {'D', 8, 0, "00010101", true},       {'D', 8, 0, "20240229", true},
      {'D', 8, 0, "20230229", false},      {'D', 8, 0, "00000101", false},
      {'D', 8, 0, "20241301", false},      {'D', 8, 0, "2024030 ", false},
      {'D', 8, 0, "2024-3-5", false},
  };
  for (const Case& c : cases) {
    const DelimitedNative kind = c.type == 'C' ? DelimitedNative::quoted : c.type == 'N' ? DelimitedNative::number
                                                                                        : DelimitedNative::date;
    std::string stored = "x";
    const std::string bytes(c.bytes);
    // Guards the table itself: a literal with a miscounted blank would be tested against the wrong
    // field width.
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(c.length)) << c.bytes;
    // The first decimals argument describes the stored field, while the later width and decimals
    // are those asked of the formula. Here they agree; the calls after the loop make them differ.
    EXPECT_EQ(delimited_native_append_stored(kind, c.type, c.decimals, bytes, c.length, c.decimals, stored), c.taken)
        << c.bytes;
    if (!c.taken) {
      // A refusal must leave the target as it was, so that the text can still be made from the
      // decoded value.
      EXPECT_EQ(stored, "x") << c.bytes;
      continue;
    }
    // The field starts at offset 1 because the first byte of a dbf record is its deletion mark,
    // which the blank put before the bytes stands for.
    const xb::dbf::Field field{"F", c.type, c.length, c.decimals, 1};
    const std::string record = " " + bytes;
    std::string made = "x";
    ASSERT_EQ(delimited_native_append(kind, xb::dbf::decode(field, record.data()), c.length, c.decimals, made),
              DelimitedOutcome::text);
    EXPECT_EQ(stored, made) << c.bytes;
  }
  // Decimals other than the field's, or a width the text does not fit: read and made.
  std::string out;
  EXPECT_FALSE(delimited_native_append_stored(DelimitedNative::number, 'N', 2, "    3.50", 8, 1, out));
  EXPECT_FALSE(delimited_native_append_stored(DelimitedNative::number, 'N', 2, "    3.50", 3, 2, out));
  // The field type counts as well as the kind: the bytes of an M field are refused as quoted text
  // even though width and decimals match.
  EXPECT_FALSE(delimited_native_append_stored(DelimitedNative::quoted, 'M', 0, "        12", 10, 0, out));
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace engine
