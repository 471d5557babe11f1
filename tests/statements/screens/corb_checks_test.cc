#include "statements/screens/corb_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "statement_tables/encodings.h"
#include "support/test_runtime.h"
#include "xbase/blanks.h"
#include "xbase/registry.h"
#include "xbase/runtime.h"

namespace statements::screens {
namespace {

// "rd 1 + rd 1 + ..." of about `width` characters.
std::string long_term(std::size_t width) {
  std::string t = "rd 1";
  while (t.size() + 7 <= width) t += " + rd 1";
  return t;
}

TEST(CorrelationChecks, TermMessages) {
  xb::testing::TestRuntime t;
  struct Case {
    std::string term;
    const char* message;
  } cases[] = {
      {"", "Expresie vida !"},
      {"    ", "Expresie vida !"},
      {"rd 10", ""},
      {"  rd 10 + rd 20  ", ""},
      {"(1+", "Eroare de sintaxa la cuvintul 1 !"},  // not bracketed at both ends: the language's check
      {"(1+)", "Eroare de sintaxa !"},
      {"(1+2)", ""},
      {"rd 10 rd", "Eroare de sintaxa la cuvintul 3 !"},
      {"sid 411", "Eroare de sintaxa la cuvintul 1 !"},  // account words are no correlation words
      {std::string("rd") + '\t' + "10", "Caracter necunoscut in expresie !"},
      {long_term(100), ""},
      {long_term(200), ""},
      {long_term(200) + " +", "Eroare de sintaxa la cuvintul 88 !"},
  };
  for (const Case& c : cases) EXPECT_EQ(VALEXPRC(c.term), c.message) << '"' << c.term << '"';
}

// A bracketed term is compiled, never run: a routine with a side effect is
// not called by the check.
TEST(CorrelationChecks, BracketedTermsAreNeverRun) {
  xb::testing::TestRuntime t;
  int calls = 0;
  t.runtime.registry->add("CORB_TEST_EFFECT", [&calls](xb::Args&) {
    ++calls;
    return xb::Value(1);
  });
  EXPECT_EQ(VALEXPRC("(CORB_TEST_EFFECT() + 1)"), "");
  EXPECT_EQ(VALEXPRC("  (CORB_TEST_EFFECT(  )  "), "Eroare de sintaxa !");
  EXPECT_EQ(calls, 0);
}

TEST(CorrelationChecks, ConditionMessages) {
  xb::testing::TestRuntime t;
  struct Case {
    const char* condition;
    const char* message;
  } cases[] = {
      {"", ""},
      {"     ", ""},
      {"rd 1 <= nr 0", ""},
      {"rd 1 # rd 2", ""},
      {"rd 1 rd 2", "Termen stinga: expresie vida !"},  // no operator: three empty parts
      {"rd 1 = rd", "Termen dreapta: eroare de sintaxa la cuvintul 2 !"},
      {"rd 1 rd = rd 2", "Termen stinga: eroare de sintaxa la cuvintul 3 !"},
      {"= rd 2", "Termen stinga: expresie vida !"},
      {"rd 1 =", "Termen dreapta: expresie vida !"},
      {"rd 1 => rd 2", "Termen stinga: eroare de sintaxa la cuvintul 3 !"},  // split at ">": left "rd 1 ="
      // A bracketed term holding "<" is split at it, not at the "=" of the
      // relation, and the broken term is refused.
      {"(1 < 2) = rd 1", "Termen stinga: eroare de sintaxa la cuvintul 1 !"},
  };
  for (const Case& c : cases) EXPECT_EQ(condition_check(c.condition), c.message) << '"' << c.condition << '"';
}

TEST(CorrelationChecks, Operators) {
  for (const char* op : {"=", "= ", "#", "<", ">", "<=", ">=", " <"}) EXPECT_EQ(operator_check(op), "") << op;
  for (const char* op : {"", "  ", "=>", "=<", "<>", "!=", "=="}) EXPECT_EQ(operator_check(op), "Relatie nepermisa !") << op;
  ASSERT_EQ(relational_operators().size(), 6u);
  EXPECT_STREQ(relational_operators()[4].text, "<= - mai mic sau egal");
}

std::string padded(std::string s) {
  s.resize(kConditionWidth, ' ');
  return s;
}

// Stored parts -> edited text -> saved parts, for the six operators (the
// operator stored in two characters).
TEST(CorrelationChecks, ConditionRoundTrip) {
  struct Case {
    const char* left;
    const char* op;
    const char* right;
    const char* text;
  } cases[] = {
      {"rd 1", "<=", "nr 0", "rd 1 <=nr 0"},
      {"rd 1", ">=", "rd 2", "rd 1 >=rd 2"},
      {"rd 1 ", "= ", "nr 0", "rd 1 =nr 0"},
      {"rd 1", "# ", "rd 2 + rd 3", "rd 1 #rd 2 + rd 3"},
      {"rd 1", "< ", "rd 2", "rd 1 <rd 2"},
      {"rd 10", "> ", "nr 5", "rd 10 >nr 5"},
  };
  for (const Case& c : cases) {
    const ConditionText shown = condition_edit_text(c.left, c.op, c.right);
    EXPECT_EQ(shown.text, padded(c.text)) << c.text;
    EXPECT_TRUE(shown.editable);
    const ConditionParts back = split_condition(shown.text);
    EXPECT_EQ(xb::rtrim(back.left), xb::rtrim(c.left)) << c.text;
    EXPECT_EQ(statements::key_part(back.op, 2), c.op) << c.text;
    EXPECT_EQ(xb::rtrim(back.right), c.right) << c.text;
  }
}

TEST(CorrelationChecks, ConditionEdges) {
  // Nothing stored: an empty text, and an empty text saves no condition.
  EXPECT_EQ(condition_edit_text("", "  ", "").text, padded(""));
  EXPECT_EQ(split_condition(padded("")), ConditionParts{});
  EXPECT_EQ(split_condition("rd 1 rd 2"), ConditionParts{});
  // "=" before ">": split at ">".
  EXPECT_EQ(split_condition("rd 1 = rd 2 > rd 3"), (ConditionParts{"rd 1 = rd 2 ", ">", " rd 3"}));
  // Every occurrence of the stored operator is replaced, also one inside a
  // bracketed term.
  EXPECT_EQ(condition_edit_text("(a< b)", "< ", "rd 1").text, padded("(a <b) <rd 1"));
  // Full parts: 202 characters joined, shown as they stand.
  const std::string left(100, 'a'), right(100, 'b');
  ConditionText full = condition_edit_text(left, ">=", right);
  EXPECT_EQ(full.text, left + ">=" + right);
  EXPECT_TRUE(full.editable);
  // Replacing the operator makes the text longer than its field: shown cut,
  // not editable.
  const std::string many = "rd 1+rd 1+rd 1+rd 1+rd 1+rd 1+rd 1+rd 1+rd 1+rd 1+rd 1+rd 1+rd 1+rd 1+rd 1+rd 1+rd 1+rd 1";
  const std::string with_ops = many + "<" + many + "< " + many;  // longer than 201: no replacement
  ConditionText cut = condition_edit_text(many + "<" + many, "< ", many);
  EXPECT_FALSE(cut.editable);
  EXPECT_EQ(cut.text, with_ops.substr(0, kConditionWidth));
  std::string near;
  while (near.size() < 190) near += "x<=";
  ConditionText grown = condition_edit_text(near, "<=", "rd 1");  // 198 characters, each "<=" one longer
  EXPECT_FALSE(grown.editable);
}

}  // namespace
}  // namespace statements::screens
