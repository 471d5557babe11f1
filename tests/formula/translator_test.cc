/*
 * Checks which semantic routines a formula triggers, with which words and in which order. A
 * recorder stands in for the evaluator and turns each routine call into one text, and a helper
 * compiles a formula into a fresh recorder and returns the list, so a case compares whole lists. A
 * refused formula leaves a marker text in that list. The remaining tests cover a routine that
 * throws, a workspace used again afterwards, formulas of up to 20000 terms, and the conversion of
 * number words.
 */
#include "formula/translator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace formula {
namespace {

// Records every call as text; the current statement starts as "S" and
// follows P_ST, as the evaluator's XB_SIT does.
class Recorder : public Semantics {
 public:
  std::vector<std::string> calls;
  std::string statement = "S";

  std::string current_statement() override { return statement; }
  void P_CNT(std::string_view w) override { add("P_CNT", {w}); }
  void P_CTOP(std::string_view op) override { add("P_CTOP", {op}); }
  void P_SCT(std::string_view code) override { add("P_SCT", {code}); }
  void P_RUL(std::string_view s, std::string_view d, std::string_view c) override { add("P_RUL", {s, d, c}); }
  void P_SCTR() override { add("P_SCTR", {}); }
  void P_DACA(std::string_view relation, double number) override {
    std::ostringstream n;
    // Default stream formatting keeps six significant digits, so 2.50 is recorded as 2.5 and
    // 1000000 as 1e+06; the expected lists rely on these forms.
    n << number;
    add("P_DACA", {relation, n.str()});
  }
  void P_NR(std::string_view n) override { add("P_NR", {n}); }
  void P_ST(std::string_view code) override {
    add("P_ST", {code});
    // A later "rd" without its own "st" gets its statement from here: in "st A002 rd 1 + rd 2" the
    // second P_ST reads A002, where it would otherwise read S. The text is copied because the
    // member outlasts the call.
    statement = std::string(code);
  }
  void P_RC(std::string_view code) override { add("P_RC", {code}); }
  void P_TP_EE() override { add("P_TP_EE", {}); }
  void P_TP_LR(std::string_view form, std::string_view code) override { add("P_TP_LR", {form, code}); }
  void P_TP_SI(std::string_view code) override { add("P_TP_SI", {code}); }
  void P_VSI(std::string_view code) override { add("P_VSI", {code}); }
  void P_VSI_EE() override { add("P_VSI_EE", {}); }
  void P_COLE_EE() override { add("P_COLE_EE", {}); }
  void P_COLE(std::string_view op) override { add("P_COLE", {op}); }
  void P_EP() override { add("P_EP", {}); }
  void P_RCV0() override { add("P_RCV0", {}); }
  void P_CEPP() override { add("P_CEPP", {}); }
  void P_STOP(std::string_view op, int mode) override { add("P_STOP", {op, std::to_string(mode)}); }
  void P_SST() override { add("P_SST", {}); }

 protected:
  // The routines above all record through this one method, so a subclass can make a chosen call
  // fail by overriding it alone.
  virtual void add(std::string name, std::initializer_list<std::string_view> args) {
    if (args.size() > 0) {
      name += "(";
      // Each argument is written with a comma after it and the last comma then becomes the
      // bracket: "P_TP_LR(la,5," ends as "P_TP_LR(la,5)". A call without arguments skips this, or
      // its name would lose its last letter.
      for (std::string_view a : args) name += std::string(a) + ",";
      name.back() = ')';
    }
    calls.push_back(std::move(name));
  }
};

using Calls = std::vector<std::string>;

Calls translated(std::string_view text, Dialect dialect = Dialect::cell_evaluation) {
  Recorder r;
  const ll1::CompileResult result = compile_formula(text, dialect, r);
  // The marker goes after whatever was recorded, so a list holding nothing but "syntax" proves
  // that no routine ran before the refusal.
  if (!result.accepted()) r.calls.push_back(result.lexical_error() ? "lexical" : "syntax");
  return r.calls;
}

TEST(Translator, CallsInSourceOrder) {
  struct Case {
    const char* text;
    Calls calls;
  };
  // An operator after a row reference not yet followed by "col" arrives as P_COLE, one after a
  // "col" part or an "nr" term as P_STOP. A bare number behind it adds P_EP in the first case and
  // P_CEPP in the second. In "rul" formulas the sign is the first argument of P_RUL, "+" when none
  // is written, and P_SCTR comes last, after P_DACA.
  const Case cases[] = {
      {"rd 10 + 20",
       {"P_ST(S)", "P_RC(10)", "P_TP_EE", "P_COLE(+)", "P_EP", "P_RC(20)", "P_TP_EE", "P_COLE_EE", "P_SST"}},
      {"rd 10 + 20 col 3 la 5 - st A002 rd 7 * nr 2",
       {"P_ST(S)", "P_RC(10)", "P_TP_EE", "P_COLE(+)", "P_EP", "P_RC(20)", "P_TP_EE", "P_RCV0", "P_RC(3)",
        "P_TP_LR(la,5)", "P_STOP(-,0)", "P_ST(A002)", "P_RC(7)", "P_TP_EE", "P_COLE(*)", "P_NR(2)", "P_SST"}},
      // "st" carries over to the next "rd".
      {"st A002 rd 1 + rd 2",
       {"P_ST(A002)", "P_RC(1)", "P_TP_EE", "P_COLE(+)", "P_ST(A002)", "P_RC(2)", "P_TP_EE", "P_COLE_EE",
        "P_SST"}},
      {"rd 10 si 12 , 14 daca > 0",
       {"P_ST(S)", "P_RC(10)", "P_TP_SI(12)", "P_VSI(14)", "P_VSI_EE", "P_COLE_EE", "P_DACA(>,0)", "P_SST"}},
      {"rd 10 rep 12 col 1 , 3 + 5 / nr 4",
       {"P_ST(S)", "P_RC(10)", "P_TP_LR(rep,12)", "P_RCV0", "P_RC(1)", "P_TP_SI(3)", "P_VSI_EE", "P_STOP(+,0)",
        "P_CEPP", "P_RC(5)", "P_TP_EE", "P_STOP(/,0)", "P_NR(4)", "P_SST"}},
      {"rd 5 col 3 + rd 6 daca # 2.50",
       {"P_ST(S)", "P_RC(5)", "P_TP_EE", "P_RCV0", "P_RC(3)", "P_TP_EE", "P_STOP(+,0)", "P_ST(S)", "P_RC(6)",
        "P_TP_EE", "P_COLE_EE", "P_DACA(#,2.5)", "P_SST"}},
      {"nr 5 + rd 10 / nr 2",
       {"P_NR(5)", "P_STOP(+,0)", "P_ST(S)", "P_RC(10)", "P_TP_EE", "P_COLE(/)", "P_NR(2)", "P_SST"}},
      {"nr 1 - nr 2 * nr 3", {"P_NR(1)", "P_STOP(-,0)", "P_NR(2)", "P_STOP(*,0)", "P_NR(3)", "P_SST"}},
      {"sid 411 + 412 - sic 401",
       {"P_CNT(sid)", "P_SCT(411)", "P_CTOP(+)", "P_SCT(412)", "P_CTOP(-)", "P_CNT(sic)", "P_SCT(401)"}},
      {"rdb 5121 + rfc 4111", {"P_CNT(rdb)", "P_SCT(5121)", "P_CTOP(+)", "P_CNT(rfc)", "P_SCT(4111)"}},
      {"rul 411 = 401 + 4111 = 5121 daca > 1000000",
       {"P_RUL(+,411,401)", "P_RUL(+,4111,5121)", "P_DACA(>,1e+06)", "P_SCTR"}},
      {"- rul 411 = 401 - 5 = 6", {"P_RUL(-,411,401)", "P_RUL(-,5,6)", "P_SCTR"}},
      {"+ rul A = B", {"P_RUL(+,A,B)", "P_SCTR"}},
  };
  for (const Case& c : cases) EXPECT_EQ(translated(c.text), c.calls) << c.text;
}

TEST(Translator, EveryAccountWordReachesItsRoutine) {
  // The words come from the language's own list, so a word added there is tested without a change
  // here.
  for (std::string_view word : account_words()) {
    EXPECT_EQ(translated(std::string(word) + " 1"), (Calls{"P_CNT(" + std::string(word) + ")", "P_SCT(1)"}));
  }
}

TEST(Translator, TokenTextsArePassedAsData) {
  // Word characters include brackets, quotes and apostrophes: such a code is
  // passed as it is written, never evaluated and never dropped.
  EXPECT_EQ(translated("sid FERASE('X.DBF')"), (Calls{"P_CNT(sid)", "P_SCT(FERASE('X.DBF'))"}));
  EXPECT_EQ(translated("rd a'b\"c"), (Calls{"P_ST(S)", "P_RC(a'b\"c)", "P_TP_EE", "P_COLE_EE", "P_SST"}));
  EXPECT_EQ(translated("st X')ERASE('Y rd 1"),
            (Calls{"P_ST(X')ERASE('Y)", "P_RC(1)", "P_TP_EE", "P_COLE_EE", "P_SST"}));
}

TEST(Translator, NothingIsCalledUnlessTheWholeFormulaParses) {
  // "rd 10" alone would translate, yet not even its P_ST appears: routines wait until the last
  // word has been accepted.
  EXPECT_EQ(translated("rd 10 +"), (Calls{"syntax"}));
  // The same words translate under cell evaluation, so here the dialect decides.
  EXPECT_EQ(translated("rd 10 rep 12", Dialect::cell_check), (Calls{"syntax"}));
  EXPECT_EQ(translated("rd 10 "), (Calls{"lexical"}));
  EXPECT_EQ(translated("sid 411 daca > 0"), (Calls{"syntax"}));
  EXPECT_EQ(translated("rd 1 rep 3 daca > 0", Dialect::correlation_evaluation), (Calls{"syntax"}));
}

TEST(Translator, ARoutineThatThrowsEndsTheTranslation) {
  class Failing : public Recorder {
    void add(std::string name, std::initializer_list<std::string_view> args) override {
      // Recording comes first because the next line reads the last entry, and so the failing call
      // itself stays in the list.
      Recorder::add(std::move(name), args);
      if (calls.back() == "P_RC(99)") throw std::runtime_error("row 99 missing");
    }
  };
  Failing f;
  ll1::Workspace w;
  EXPECT_THROW(compile_formula("rd 10 + 99 + 11", Dialect::cell_evaluation, f, &w), std::runtime_error);
  // Calls made before the exception are kept, and nothing of "+ 11" follows.
  EXPECT_EQ(f.calls, (Calls{"P_ST(S)", "P_RC(10)", "P_TP_EE", "P_COLE(+)", "P_EP", "P_RC(99)"}));
  // The workspace serves the next formula as usual.
  Recorder r;
  EXPECT_TRUE(compile_formula("nr 1", Dialect::cell_evaluation, r, &w).accepted());
  EXPECT_EQ(r.calls, (Calls{"P_NR(1)", "P_SST"}));
}

TEST(Translator, LongFormulas) {
  struct Case {
    std::string head;
    std::string term;  // repeated after the head
    std::size_t calls_per_term;
  };
  const Case cases[] = {
      {"nr 0", " + nr 1", 2},                 // P_STOP, P_NR
      {"rd 0", " + 1", 4},                    // P_COLE, P_EP, P_RC, P_TP_EE
      {"rd 0 col 1", " + 2", 4},              // P_STOP, P_CEPP, P_RC, P_TP_EE
      {"sid 0", " + 1", 2},                   // P_CTOP, P_SCT
      {"rul 0 = 0", " - 1 = 2", 1},           // P_RUL
      {"rd 0 si 1", " , 2", 1},               // P_VSI
  };
  for (const Case& c : cases) {
    // Work that nested one level deeper per term could exhaust the stack at the larger size.
    for (const std::size_t terms : {std::size_t{1000}, std::size_t{20000}}) {
      std::string text = c.head;
      // The head counts as the first term, so 1000 terms append 999 copies.
      for (std::size_t i = 1; i < terms; ++i) text += c.term;
      Recorder r;
      ASSERT_TRUE(compile_formula(text, Dialect::cell_evaluation, r).accepted()) << c.head << c.term;
      // A lower bound, since the head and closing calls come on top: "nr 0" with 999 times " + nr
      // 1" needs 1998 calls and gets two more, P_NR(0) and P_SST.
      EXPECT_GE(r.calls.size(), (terms - 1) * c.calls_per_term) << c.head << c.term;
    }
  }
  // Unbalanced brackets are word characters: one long code.
  const std::string brackets = std::string(100000, '(') + "1" + std::string(3, ')');
  // Entry 0 is P_ST(S), so the row code is entry 1.
  EXPECT_EQ(translated("rd " + brackets)[1], "P_RC(" + brackets + ")");
}

TEST(Translator, NumberValues) {
  struct Case {
    const char* literal;
    double value;
  };
  // The point may open or close a number, and a leading zero does not mean octal: "010" is ten.
  // Each value is exact in binary, which lets the test compare with plain equality.
  const Case cases[] = {
      {"5", 5}, {"2.50", 2.5}, {".5", 0.5}, {"5.", 5}, {"010", 10}, {"0", 0}, {"1000000", 1e6},
  };
  for (const Case& c : cases) EXPECT_EQ(number_value(c.literal), c.value) << c.literal;
  // 400 nines exceed the largest double, about 1.8e308, and give infinity instead of an error.
  EXPECT_TRUE(std::isinf(number_value(std::string(400, '9'))));
  // At 1e-401 the value lies below the smallest positive double and becomes zero.
  EXPECT_EQ(number_value("0." + std::string(400, '0') + "1"), 0.0);
}

}  // namespace
}  // namespace formula
