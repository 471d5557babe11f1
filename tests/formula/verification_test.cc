#include "formula/verification.h"

#include <gtest/gtest.h>

#include "formula/calcexpr.h"
#include "framework/services/error_handler.h"
#include "verification_fixture.h"
#include "xbase/runtime.h"

namespace formula {
namespace {

using testing::CheckFixture;

struct Verification : CheckFixture {
  Verification() {
    statement("A001", "Bilant");
    statement("B001", "Anexa");
    values("A001", "1", {"10.40", "9.60", "3"});
    values("A001", "2", {"9.60", "2", "3"});
    values("A001", "3", {"10.60", "5", "7"});
    values("A001", "10", {"", "1"});
    values("A001", "11", {"", "2"});
    values("A001", "12", {"", "3"});
    values("A001", "20", {"", "1"});
    values("A001", "21", {"", "9"});
    values("A001", "22", {"", "3"});
    values("B001", "1", {"40"});
    values("B001", "2", {"77"});
    xb::rt().vars.assign("XB_SIT", xb::Value("A001"));
  }
};

std::string failures_of(const CorrelationResult& r) {
  std::string out;
  for (const CorrelationFailure& f : r.failures) {
    out += "[" + f.text.left + " | " + f.text.relation + " | " + f.text.right + " : " + std::to_string(int(f.left)) +
           " " + std::to_string(int(f.right)) + "]";
  }
  return out;
}

// Elements are compared rounded to whole numbers, one failure per element
// that does not hold, each naming its own row and column on both sides.
TEST(Verifcorel, ComparesRoundedElementsAndNamesEachFailure) {
  Verification f;
  struct Case {
    const char* left;
    const char* relation;
    const char* right;
    bool held;
    std::string failures;
  };
  const Case cases[] = {
      {"rd 1", "=", "rd 2", true, ""},  // 10.40 and 9.60 both round to 10
      {"rd 1", "= ", " rd 3 ", false, "[rd 1 col 1 | = | rd 3 col 1 : 10 11]"},
      {"rd 1", "#", "rd 3", true, ""},
      {"rd 1", "<", "rd 3", true, ""},
      {"rd 3", "<=", "rd 1", false, "[rd 3 col 1 | <= | rd 1 col 1 : 11 10]"},
      {"rd 3", ">", "rd 1", true, ""},
      {"rd 1", ">=", "rd 3", false, "[rd 1 col 1 | >= | rd 3 col 1 : 10 11]"},
      {"rd 10 rep 12 col 2", "=", "rd 20 rep 22 col 2", false, "[rd 11 col 2 | = | rd 21 col 2 : 2 9]"},
      {"rd 1 col 3 rep 1", "=", "rd 2 col 1 rep 3", false,
       "[rd 1 col 3 | = | rd 2 col 1 : 3 10][rd 1 col 2 | = | rd 2 col 2 : 10 2][rd 1 col 1 | = | rd 2 col 3 : 10 3]"},
      {"rd 1 si 3 col 2", "=", "rd 2, 2 col 2", false,
       "[rd 1 col 2 | = | rd 2 col 2 : 10 2][rd 3 col 2 | = | rd 2 col 2 : 5 2]"},
      {"rd 1 + 2 col 3", "=", "rd 3 col 2 + 3", false, "[rd 1+2 col 3 | = | rd 3 col 2+3 : 6 12]"},
      {"st B001 rd 1", "=", "rd 2", false, "[st B001 rd 1 col 1 | = | st B001 rd 2 col 1 : 40 77]"},
      {"rd 1 col 1 la 3", "=", "rd 3 col 3 * nr 3", false, "[rd 1 col 1 la 3 | = | rd 3 col 3*nr 3 : 23 21]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.left) + c.relation + c.right);
    xb::rt().vars.assign("XB_SIT", xb::Value("A001"));
    const CorrelationResult r = VERIFCOREL("A001", c.left, c.right, c.relation);
    EXPECT_EQ(r.code, 13);
    EXPECT_EQ(r.held, c.held);
    EXPECT_EQ(failures_of(r), c.failures);
  }
}

// Errors of a side come first (the left before the right), then the shape
// of the matrices, then the relation.
TEST(Verifcorel, ErrorsOfTheSidesAndOfTheRelation) {
  Verification f;
  struct Case {
    const char* left;
    const char* relation;
    const char* right;
    int code;
    std::string text;
  };
  const Case cases[] = {
      {"rd 10 rep 12", "=", "rd 1", 9, ""},
      {"rd 1 col 1 rep 2", "=", "rd 1", 10, ""},
      {"rd 1", "=>", "rd 2", 8, ""},
      {"rd 1", "", "rd 2", 8, ""},
      {"rd 1 +", "=", "rd 99", 7, ""},  // the left side's error first
      {"rd 1", "=", "rd 99", 11, "st A001 rd 99"},
      {"%%%", "=", "rd 1", 7, ""},
      {"(1 +)", "=", "rd 1", 7, ""},
      {"rd 1", "=", "(NO_SUCH_ROUTINE())", 20, ""},
      {"rd 1", "=", "(\"abc\")", 20, "rezultat nenumeric"},
      {"rd 1", "=", "(CIT(\"A001\", \"98\", \"1\"))", 11, "st A001 rd 98"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.left) + c.relation + c.right);
    const CorrelationResult r = VERIFCOREL("A001", c.left, c.right, c.relation);
    EXPECT_FALSE(r.held);
    EXPECT_EQ(r.code, c.code);
    if (c.code == 20 && c.text.empty()) {
      EXPECT_FALSE(r.text.empty());  // the run-time error's description
    } else if (c.code != 8) {
      EXPECT_EQ(r.text, c.text);
    }
  }
  // An unknown relation names the whole sides as written.
  const CorrelationResult r = VERIFCOREL("A001", "rd 10 rep 12 col 2", "rd 20 rep 22 col 2", "=>");
  EXPECT_EQ(failures_of(r), "[rd 10 rep 12 col 2 | => | rd 20 rep 22 col 2 : 1 1]");
  EXPECT_EQ(failures_of(VERIFCOREL("A001", "rd 1, 3", "rd 2 si 1", "=>")), "[rd 1,3 col 1 | => | rd 2,1 col 1 : 10 10]");
}

// A bracketed side is one number; its text stays as written in the
// failure. Under the program's error handler a run-time error inside it is
// the side's error, not the end of the program.
TEST(Verifcorel, BracketedSides) {
  Verification f;
  services::install_error_handler();
  const CorrelationResult failed = VERIFCOREL("A001", "(NO_SUCH_ROUTINE())", "rd 1", "=");
  EXPECT_EQ(failed.code, 20);
  EXPECT_FALSE(failed.text.empty());
  xb::rt().error_block = xb::Value();
  const CorrelationResult r = VERIFCOREL("A001", " (2 * 5.2) ", "rd 3", "=");
  EXPECT_EQ(r.code, 13);
  EXPECT_EQ(failures_of(r), "[(2 * 5.2) | = | rd 3 col 1 : 10 11]");
  EXPECT_TRUE(VERIFCOREL("A001", "(CIT(\"A001\", \"3\", \"1\"))", "rd 3", "=").held);
}

// The element's own row of a "rep" range is the index-th row in key order
// (rows missing from the range are skipped); a downward column range counts
// down; past the end of a range a row has no code.
TEST(Verifcorel, ElementCodesOfRangesAndLists) {
  Verification f;
  f.values("A001", "13", {});
  f.values("A001", "16", {});
  const Spec rows{Spec::Form::rep, {"12", "16"}};
  EXPECT_EQ(GETRIND("A001", rows, 0), "12 rep 16");
  EXPECT_EQ(GETRIND("A001", rows, 2), "13");
  EXPECT_EQ(GETRIND("A001", rows, 3), "16");
  EXPECT_EQ(GETRIND("A001", rows, 4), "");
  const Spec down{Spec::Form::rep, {"5", "2"}};
  EXPECT_EQ(GETCOLOANA(down, 0), "5 rep 2");
  EXPECT_EQ(GETCOLOANA(down, 1), "5");
  EXPECT_EQ(GETCOLOANA(down, 3), "3");
  const Spec list{Spec::Form::si, {"4", "9", "1"}};
  EXPECT_EQ(GETCOLOANA(list, 0), "4,9,1");
  EXPECT_EQ(GETCOLOANA(list, 2), "9");
  EXPECT_EQ(GETRIND("A001", Spec{Spec::Form::la, {"1", "3"}}, 2), "1 la 3");
}

// Stored expressions rebuild the text of an element from the term list
// VCOR_CALCEXPR gives them.
TEST(Verifcorel, ByNameFromATermList) {
  Verification f;
  xb::Value flag, terms;
  VCOR_CALCEXPR("rd 10 rep 12 col 2 - nr 3", ResultMode::matrix, &flag, &terms);
  const xb::Value t = xb::call("REMAKECOR", {terms, xb::Value("(1)"), xb::Value("#"), xb::Value(2), xb::Value(1),
                                             xb::Value("A001")});
  ASSERT_TRUE(t.is_array());
  EXPECT_EQ(t.arr().at1(1).str_or(), "rd 11 col 2-nr 3");
  EXPECT_EQ(t.arr().at1(2).str_or(), "(1)");
  EXPECT_EQ(t.arr().at1(3).str_or(), "#");
  const xb::Value range(xb::make_array({xb::Value("rep"), xb::Value("10"), xb::Value("12")}));
  EXPECT_EQ(xb::call("GETRIND", {xb::Value("A001"), range, xb::Value(3)}).str_or(), "12");
  EXPECT_EQ(xb::call("GETCOLOANA", {range, xb::Value(3)}).str_or(), "12");
  const xb::Value r = xb::call("VERIFCOREL", {xb::Value("A001"), xb::Value("rd 1"), xb::Value("rd 3"), xb::Value("=")});
  ASSERT_TRUE(r.is_array());
  EXPECT_FALSE(r.arr().at1(1).logical_or(true));
  EXPECT_EQ(r.arr().at1(2).num_or(0), 13);
  ASSERT_EQ(r.arr().at1(3).arr().items.size(), 1u);
  EXPECT_EQ(r.arr().at1(3).arr().at1(1).arr().at1(2).arr().at1(2).num_or(0), 11);
}

}  // namespace
}  // namespace formula
