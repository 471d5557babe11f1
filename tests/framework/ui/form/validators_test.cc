// The validators from stored expressions, inside a form and outside one.
#include <gtest/gtest.h>

#include "framework/ui/form/form_support.h"
#include "framework/ui/form/state.h"
#include "xbase/compile.h"

namespace ui::form {
namespace {

using testing::Form;
using ui::testing::Console;

// Compiles the text to a code block and evaluates it without arguments, so an expression reaches
// test data only through runtime variables such as the publics declared below.
Value run(const std::string& text) { return xb::eval(Value(xb::compile(text)), {}); }

TEST(Validators, WithoutAFormTheyAnswerWithoutFailing) {
  Console c;
  xb::rt().vars.declare_public("D", Value(xb::Date::from_ymd(2024, 3, 1)));
  const std::vector<std::pair<const char*, bool>> cases = {
      {"H_VALDATE()", false},          {"H_VALDATE(D)", true},          {"H_VALDATE(CTOD(''))", false},
      {"H_VALNAME()", false},          {"H_VALNAME('x')", true},        {"H_VALNAME('  ')", false},
      {"H_VALRANGE(0, 100)", false},   {"H_VALID(.T., 'nu')", true},    {"H_VALID(.F., 'nu')", false},
      {"H__(.T.)", true},
  };
  // The default is the opposite of the wanted answer, so a result that is not logical fails too:
  // with false wanted, a nil would count as true.
  for (const auto& [text, want] : cases) EXPECT_EQ(run(text).logical_or(!want), want) << text;
}

TEST(Validators, TheyWriteTheErrorTextOfTheActiveField) {
  Console c;
  Form f({{"N", Value::number(150, 0, 3), "999", kValid, ""}});
  // Gets lie at the odd zero-based positions of the items, field k at 2k + 1: 1 here, 3 and 5 for
  // B and C in the last test.
  form_state().active_get = f.items.arr().items[1];
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"H_VALRANGE(0, 100)", "Eroare interval: 0 - 100,  ESC - abandon"},
      {"H_VALRANGE(0.5, 99.99)", "Eroare interval: 0.5 - 99.99,  ESC - abandon"},
      {"H_VALDATE()", "Data eronata !  ESC - abandon"},
      {"H_VALNAME('')", "Lipseste denumirea !  ESC - abandon"},
      {"H_VALID(N < 10, 'Prea mare')", "Prea mare"},
  };
  // The error text is not cleared between cases; as neighbouring texts differ, each call must
  // overwrite the one before.
  for (const auto& [text, error] : cases) {
    EXPECT_FALSE(run(text).logical_or(true)) << text;
    EXPECT_EQ(f.cargo(0).error(), error) << text;
  }
  EXPECT_TRUE(run("H_VALRANGE(100, 200)").logical_or(false));
  form_state().active_get = Value();
}

TEST(Validators, FormControlFunctions) {
  Console c;
  Form f({{"A", Value("abc  "), "", kValid, "READVAR() == 'A' .AND. UPDATED()"},
          {"B", Value("xyz  "), "", kValid, "__KILLREAD()"}});
  // Q alters A, so UPDATED() holds when the first Enter validates it; the second Enter validates
  // B, whose expression kills the read.
  c.script().keys("Q").key("Enter").key("Enter");
  EXPECT_FALSE(f.run().logical_or(true));  // killed: abandoned
  EXPECT_EQ(f.cargo(0).status(), kValid);
  EXPECT_TRUE(run("UPDATED()").logical_or(false));
  EXPECT_TRUE(run("GETACTIVE()").is_nil());
}

TEST(Validators, ScreensSetStatusesAndValidationsChooseTheNextField) {
  Console c;
  testing::Probe probe(c);
  Form f({{"A", Value("abc  "), "", kValid, "VALTYPE(H_SETNEXTGET(oC)) == 'O'"},
          {"B", Value("xyz  "), "", kValid, ""},
          {"C", Value("123  "), "", kValid, ""}});
  xb::Runtime& r = xb::rt();
  // Compiled text finds the gets by these names, and A's validation needs oC while the form runs.
  r.vars.declare_public("oB", f.items.arr().items[3]);
  r.vars.declare_public("oC", f.items.arr().items[5]);
  // Before the form is shown: the status changes, nothing is drawn.
  EXPECT_EQ(run("H_SETGETSTATUS(oB, 1)").num(), kValid);
  EXPECT_EQ(c.bytes(0, 12, 5), "     ");
  // The call returned the status it replaced, kValid; the 1 passed in now reads back as
  // kNotFilled.
  EXPECT_EQ(f.cargo(1).status(), kNotFilled);
  c.script().key("Enter").key(xb::key::f_key(10)).key("Esc");
  EXPECT_FALSE(f.run().logical_or(true));
  ASSERT_EQ(probe.seen.size(), 1u);
  // Without H_SETNEXTGET in A's validation, Enter would have led to B, the next field in order.
  EXPECT_EQ(probe.field(0), "C");
}

}  // namespace
}  // namespace ui::form
