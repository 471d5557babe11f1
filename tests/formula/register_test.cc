/*
 * Evaluates xBase source text at run time to check the formula functions that stored expressions
 * call by name. Each test fills the variable store, and where needed the values table or the fake
 * accounts, before it runs the text. Results come back as the value of the expression, through
 * variables passed with @, or as a raised formula error that a protected block turns into text.
 * The context variables must be assigned first, since calls that omit arguments read them.
 */
#include "formula/register.h"

#include <gtest/gtest.h>

#include <string>

#include "formula/formula_error.h"
#include "formula/values_fixture.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"

namespace formula {
namespace {

using testing::ValuesFixture;

xb::Value run(const char* text) { return xb::eval_text(text); }

// What a stored expression's protected block receives when a formula error
// is raised inside it.
std::string raised_by(const char* text) {
  // Stays as it is when the text raises no error, so a call that wrongly succeeds shows up in the
  // comparison.
  std::string caught = "nothing";
  xb::protect([&] { run(text); },
              [&](const xb::Value& v) {
                const std::optional<FormulaError> e = formula_error_of(v);
                caught = e ? std::to_string(e->code) + " " + e->text : "not a formula error";
              });
  return caught;
}

TEST(StoredExpressions, ReadCellsWithCIT) {
  ValuesFixture f;
  f.row("A001", "10", {"12.50", "", "x"});
  f.row("A001", "20", {"1", "2", "3"});
  xb::VariableStore& v = xb::rt().vars;
  v.assign("XB_SIT", xb::Value("A001"));
  v.assign("XB_RIND", xb::Value("20"));
  v.assign("XB_COL", xb::Value("3"));
  EXPECT_EQ(run("CIT('A001', '10', '1')").num(), 12.5);
  EXPECT_EQ(run("CIT('A001', '10', 1) * 2").num(), 25);  // a numeric column
  EXPECT_EQ(run("CIT()").num(), 3);                       // all from the context
  // The skipped first argument comes from XB_SIT and the missing column from XB_COL, so this reads
  // the "x" in row 10.
  EXPECT_EQ(run("CIT(, '10')").num(), 0);                 // column 3 of row 10: a text

  // Each call appends its code to the array: 0 for 12.50, 1 for the blank cell, 2 for the text.
  // Blank and text count as 0 in the sum. The last call passes CODES without @ and still appends,
  // because arrays are shared by reference.
  v.assign("CODES", xb::Value(xb::make_array()));
  EXPECT_EQ(run("CIT('A001','10','1',@CODES) + CIT('A001','10','2',@CODES) + CIT('A001','10','3',CODES)").num(),
            12.5);
  const xb::Value codes = v.get("CODES");
  ASSERT_EQ(codes.arr().size(), 3u);
  EXPECT_EQ(codes.arr().at1(1).num(), 0);
  EXPECT_EQ(codes.arr().at1(2).num(), 1);
  EXPECT_EQ(codes.arr().at1(3).num(), 2);

  // A fresh array, so the size of 1 below proves that the code was appended before the error left
  // CIT.
  v.assign("CODES", xb::Value(xb::make_array()));
  EXPECT_EQ(raised_by("CIT('A001', '99', '1', @CODES)"), "11 st A001 rd 99");
  EXPECT_EQ(v.get("CODES").arr().size(), 1u);
  EXPECT_EQ(v.get("CODES").arr().at1(1).num(), 11);
  EXPECT_EQ(raised_by("CIT('A001', '10', '16')"), "12 st A001 rd 10 col 16");
  EXPECT_EQ(raised_by("CIT('A001', '10', 'x')"), "12 st A001 rd 10 col x");
  EXPECT_EQ(v.get("XB_ERROR").num(), 0);  // CIT itself marks nothing
}

TEST(StoredExpressions, EvaluateAndCheckFormulas) {
  ValuesFixture f;
  f.row("S", "10", {"4"});
  f.row("S", "11", {"6"});
  auto accounts = testing::bind_fake_accounts();
  accounts->balances = {{"sid 411", 100}, {"sfc 401", 7}};
  accounts->postings_of = {{"411=5121", 3}};
  xb::VariableStore& v = xb::rt().vars;
  v.assign("FLAG", xb::Value(0));
  v.assign("D", xb::Value(""));
  EXPECT_EQ(run("CALCEXPR('rd 10 + 11', 'st', @FLAG)").num(), 10);
  EXPECT_EQ(v.get("FLAG").num(), 1);
  EXPECT_EQ(run("LEN(CALCEXPR('rd 10 rep 11', 'cor'))").num(), 2);
  // Row 99 has no record; the second element of the result carries 11, the code CIT raises for a
  // missing row.
  EXPECT_EQ(run("VCOR_CALCEXPR('rd 99', 'cor')[2]").num(), 11);
  EXPECT_TRUE(run("VERSYNTSIT('rd 10', @D)").logical());
  EXPECT_EQ(v.get("D").str(), "1");
  EXPECT_EQ(run("VERSYNTSIT('rd 10 *', @D)").num(), 3);
  const xb::Value first_word = run("VERSYNTSIT('RD 10', @D)");  // a count of 0, not false
  ASSERT_TRUE(first_word.is_number());
  EXPECT_EQ(first_word.num(), 0);
  EXPECT_FALSE(run("VERSYNTCOR('rd\t1', @D)").logical());
  // 100 - 7 + 3 = 96, from the two balances and the one posting bound above.
  EXPECT_EQ(run("SID('411') - SFC('401') + RUL('411', '5121')").num(), 96);
  EXPECT_EQ(run("BILTGR_CONT('SID', '411')").num(), 100);
  EXPECT_TRUE(run("DACATEST(2, '#', 1)").logical());
}

TEST(StoredExpressions, ListErrorsAndPutTheHeaderInFront) {
  xb::testing::TestRuntime t;
  testing::register_formula_once();
  xb::VariableStore& v = xb::rt().vars;
  v.assign("XB_SIT", xb::Value("A001"));
  v.assign("XB_RIND", xb::Value("040"));
  v.assign("ICOL", xb::Value("1"));
  // Cleared first, so the 1 expected below can only come from listing the errors.
  v.assign("XB_ERROR", xb::Value(0));
  v.assign("T", xb::Value(""));
  v.assign("N", xb::Value(0));
  run("F1_CORERRLIST(@T, {{3, '999'}, {12, 'st A001 rd 1 col 16'}}, 'sfd 999', @N)");
  EXPECT_EQ(v.get("N").num(), 2);
  EXPECT_EQ(v.get("XB_ERROR").num(), 1);
  EXPECT_EQ(v.get("T").str().substr(0, 37), "\r\n A001 040  1   CONT INEXISTENT: 999");
  run("C1_ERRLHEAD(@T, 'A001 --> Bilant', 2)");
  // Position 0 shows that the header went in front of the error lines already in T.
  EXPECT_EQ(v.get("T").str().find("Societatea:   "), 0u);
  EXPECT_NE(v.get("T").str().find(" -Lista erorilor de calcul - "), std::string::npos);
}

}  // namespace
}  // namespace formula
