// The filter predicates, case by case, and the "~" test of H_FCAR over an
// indexed table, which must leave the area as it found it.
#include "framework/ui/browse/filters.h"

#include <gtest/gtest.h>

#include "browse_support.h"
#include "framework/ui/ui_support.h"
#include "support/test_runtime.h"
#include "xbase/compile.h"
#include "xbase/stdlib/dates.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"

namespace ui::browse {
namespace {

using xb::Value;
using xb::testing::TestRuntime;

// One question to a predicate and its answer. The routine is named without its "H_".
struct Case {
  const char* routine;
  Value value;
  const char* text;
  bool passes;
};

// Picks the predicate by name; a name not listed here goes to H_FNAME. H_FCAR gets no key block,
// so in this table "~" is compared as an ordinary character.
bool ask(const Case& c) {
  const std::string r = c.routine;
  if (r == "FDOT") return H_FDOT(c.value, c.text);
  if (r == "FCAR") return H_FCAR(c.value, c.text);
  if (r == "FDATE") return H_FDATE(c.value, c.text);
  if (r == "FNUM") return H_FNUM(c.value, c.text);
  if (r == "FEQNE") return H_FEQNE(c.value, c.text);
  return H_FNAME(c.value, c.text);
}

TEST(FilterPredicates, TableOfCases) {
  // Comes before the date below, which ctod reads in the format the runtime sets.
  TestRuntime t;
  const Value d = Value(xb::ctod("02/12/1990"));
  // "=" and "#" are not opposites for H_FEQNE: "=AB" wants the whole value apart from trailing
  // spaces, while "#AB" refuses whatever begins with AB, so "ABC" fails both. In patterns "."
  // takes any character, "#" wants a further character where "302 " has a blank, and "*" takes the
  // blank too. The date "...11" fails at its fifth position, where 02/12/1990 has a 2. For numbers
  // a lone "=" lets 3 through, but a lone "-" is a comparison with 0.
  const std::vector<Case> cases = {
      // numbers
      {"FNUM", Value(-7.0), "<", true},
      {"FNUM", Value(150.0), ">100", true},
      {"FNUM", Value(100.0), ">100", false},
      {"FNUM", Value(100.0), "100", true},
      {"FNUM", Value(101.0), "100", false},
      {"FNUM", Value(-5.0), "-5", true},
      {"FNUM", Value(5.0), "-5", false},
      {"FNUM", Value(150.0), ">x", false},
      {"FNUM", Value(99.0), "#100", true},
      {"FNUM", Value(100.0), "#100", false},
      {"FNUM", Value(3.0), "=", true},
      {"FNUM", Value(99.0), "<100", true},
      {"FNUM", Value(0.0), "-", true},  // "-" alone reads as "=" 0
      {"FNUM", Value(0.1), "=0.10", true},
      {"FNUM", Value(0.5), "=0,5", true},  // the comma is the decimal point
      {"FNUM", Value(1.0), "?1", false},
      {"FNUM", Value("100"), "100", false},  // not a number: false, no error
      // exact or different
      {"FEQNE", Value("AB"), "=AB", true},
      {"FEQNE", Value("AB   "), "=AB", true},
      {"FEQNE", Value("ABC"), "=AB", false},
      {"FEQNE", Value("A"), "#AB", true},
      {"FEQNE", Value("XY"), "#AB", true},
      {"FEQNE", Value("AB"), "#AB", false},
      {"FEQNE", Value("ABC"), "#AB", false},
      {"FEQNE", Value("ABC"), "AB", true},
      {"FEQNE", Value("XAB"), "AB", false},
      {"FEQNE", Value("Q"), "=", true},
      {"FEQNE", Value("XYZ"), "X", true},
      {"FEQNE", Value("YX"), "X", false},
      {"FEQNE", Value(1.0), "=1", false},
      // names
      {"FNAME", Value("ANY"), "=", true},
      {"FNAME", Value("ANY"), "#", true},
      {"FNAME", Value("BRESCIA"), "=RES", true},
      {"FNAME", Value("AXE"), "#X", false},
      {"FNAME", Value("ABC"), "#X", true},
      {"FNAME", Value("BRESCIA"), "RES", true},
      {"FNAME", Value("BRASOV"), "RES", false},
      {"FNAME", Value("ORAS"), "R", true},
      // patterns
      {"FDOT", Value("AX91C"), "A.9.", true},
      {"FDOT", Value("AB92X"), "A.9.", true},
      {"FDOT", Value("XX92C"), "A.9.", false},
      {"FDOT", Value("AB"), "AB..", true},  // positions past the value pass
      {"FCAR", Value("302 "), "302#", false},
      {"FCAR", Value("3021"), "302#", true},
      {"FCAR", Value("302 "), "302*", true},
      {"FCAR", Value("312 "), "302*", false},
      {"FCAR", Value("3~"), "3~", true},  // without a key block "~" is a character
      {"FCAR", Value("30"), "3~", false},
      // dates in the runtime's format
      {"FDATE", d, "02/12", true},
      {"FDATE", d, "../12/1990", true},
      {"FDATE", d, "...11", false},
      {"FDATE", Value(2.0), "02", false},
  };
  for (const Case& c : cases) {
    // Only a string value is printed, since str() is for strings; for numbers and dates the
    // routine and the text identify the case.
    EXPECT_EQ(ask(c), c.passes) << "H_" << c.routine << " value " << (c.value.is_string() ? c.value.str() : "?")
                                << " text \"" << c.text << "\"";
  }
}

// Calls the routines by name through the expression evaluator, which fails if they are not
// registered. The C++ calls elsewhere would not show that.
TEST(FilterPredicates, RegisteredForStoredExpressions) {
  ui::testing::Console console;
  EXPECT_TRUE(xb::eval_text("H_FNUM(150, \">100\")").logical());
  EXPECT_FALSE(xb::eval_text("H_FNAME(\"BRASOV\", \"RES\")").logical());
  EXPECT_EQ(xb::eval_text("H_NEXTSTR(\"AB\")").str(), "AC");
}

// The next text is the least one above all texts that begin with the given one: those beginning
// with "AB" lie from "AB" up to, but not including, "AC". A trailing byte 255 can't be raised, so
// it is dropped and the byte before it raised, "A\xff\xff" giving "B". With no byte left to raise
// there is no such text, and the result is empty.
TEST(FilterPredicates, NextStrCarriesPastByte255) {
  EXPECT_EQ(H_NEXTSTR("AB"), std::optional<std::string>("AC"));
  EXPECT_EQ(H_NEXTSTR("A\xff\xff"), std::optional<std::string>("B"));
  EXPECT_EQ(H_NEXTSTR("\xff"), std::nullopt);
  EXPECT_EQ(H_NEXTSTR(""), std::nullopt);
}

// With a key block and an order, "~" asks whether a longer code begins with this one. Answering it
// means looking at other records, so the test gives the area a position, an order and a filter of
// its own and checks that all three survive the call.
TEST(FilterPredicates, TildeKeepsTheLastLevelAndLeavesTheAreaAlone) {
  TestRuntime t;
  xb::testing::TempDir dir;
  ASSERT_TRUE(xb::table::create_table(dir.file("CODES.DBF"), {{"CODE", 'C', 6, 0}}));
  ASSERT_TRUE(xb::testing::use(dir.file("CODES.DBF")));
  xb::table::WorkArea& a = xb::table::current_table();
  // Appended out of code order, so natural order and order 1 differ and a wrongly restored order
  // would matter.
  for (const char* c : {"302", "3011", "301"}) {
    a.append();
    xb::testing::set_field("CODE", Value(c));
  }
  a.flush();
  testing::code_order(a, dir);
  a.set_order(0);  // the test sets order 1 for itself
  // Kept in a variable so that the block itself can be compared after each call. The condition
  // holds for all three codes, so it hides none of them.
  const xb::BlockPtr filter = xb::compile("CODE <> 'X'");
  a.set_filter(filter, "CODE <> 'X'");
  const Value key(xb::testing::field_key({"CODE"}));
  // natural order: 302, 3011, 301
  const std::vector<std::pair<std::uint32_t, bool>> expected = {{3, false}, {2, true}, {1, true}};
  // Record 3, "301", fails because 3011 extends it; "3011" and "302" have nothing below them and
  // pass.
  for (auto [recno, passes] : expected) {
    a.go_to(recno);
    // The field comes padded to six characters, "301   ", so the trailing spaces must not count as
    // part of the code when longer ones are looked for.
    const std::string code = xb::testing::field("CODE").str();
    // The last argument is the order to search in, while the area itself stands in order 0.
    EXPECT_EQ(H_FCAR(Value(code), "3~", key, 1), passes) << code;
    // Checked after each call, whether the answer was true or false, as both outcomes must put the
    // area back.
    EXPECT_EQ(a.recno(), recno);
    EXPECT_EQ(a.order(), 0);
    EXPECT_EQ(a.filter_text(), "CODE <> 'X'");
    EXPECT_EQ(a.filter_block(), filter);  // the block itself, not a recompiled copy
  }
}

}  // namespace
}  // namespace ui::browse
