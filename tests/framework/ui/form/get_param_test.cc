// The one-field prompt dialog, called from a compiled stored expression.
#include "framework/ui/get_param.h"

#include <gtest/gtest.h>

#include "framework/ui/form/form_support.h"
#include "framework/ui/text.h"
#include "xbase/compile.h"

namespace ui {
namespace {

using form::testing::var;
using ui::testing::Console;

// The @ passes x itself, so an accepted entry is written back to it. The empty fourth argument is
// the place of the help expression, and the condition reads the entry as sParam.
constexpr const char* kCall = "H_GETPARAM(@x, 'Titlu', 'Suma', , 'sParam > 0', '999.99')";

Value run(const std::string& text) { return xb::eval(Value(xb::compile(text)), {}); }

TEST(GetParam, ACentredWindowOfItsWidth) {
  Console c;
  xb::rt().vars.declare_public("x", Value::number(3, 2, 6));
  // One digit and no closing key: the script runs dry while the dialog still waits, which leaves
  // the window on the screen for the checks below.
  c.script().keys("1");
  EXPECT_THROW(run(kCall), xb::ScriptExhausted);
  // Width 6 + 5 + 4 + 1 = 16, height 7: rows 8-14, columns 31-46; the
  // title, its line, then the label and the field on the client's row 1.
  EXPECT_EQ(c.at(8, 31), 0xDA);
  EXPECT_EQ(c.at(14, 46), 0xD9);
  EXPECT_EQ(c.bytes(9, 32, 14), H_PADC(Value("Titlu"), 14));
  EXPECT_EQ(c.bytes(12, 33, 5), "Suma:");
  EXPECT_EQ(c.at(12, 39), '1');
}

TEST(GetParam, TheValidExpressionDecides) {
  struct Case {
    const char* keys;
    bool result;
    double x;
  };
  // A typed comma is the decimal sign, so the first case gives 12.5. Enter on -5 fails sParam > 0
  // and the dialog stays, so that script needs Esc to get out, and x keeps its 3.
  const std::vector<Case> cases = {{"12,5\r", true, 12.5}, {"-5\r\x1b", false, 3}, {"\x1b", false, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.keys);
    Console c;
    xb::rt().vars.declare_public("x", Value::number(3, 2, 6));
    for (const char* p = k.keys; *p; ++p) c.script().key(static_cast<unsigned char>(*p));
    // The fallback is the opposite of the wanted answer, so a result that is not logical fails
    // too.
    EXPECT_EQ(run(kCall).logical_or(!k.result), k.result);
    EXPECT_DOUBLE_EQ(var("x").num(), k.x);
    EXPECT_FALSE(xb::rt().vars.exists("sParam"));
  }
}

TEST(GetParam, TheHelpExpressionAnswersF1) {
  Console c;
  xb::rt().vars.declare_public("x", Value("   "));
  c.script().key("F1").key("Enter");
  EXPECT_TRUE(run("H_GETPARAM(@x, , 'Cod', \"__KEYBOARD('AB')\", , 'XXX')").logical_or(false));
  EXPECT_EQ(var("x").str(), "AB ");
}

TEST(GetParam, OtherTypesEditTwentyBlanks) {
  Console c;
  xb::rt().vars.declare_public("x", Value(xb::make_array()));
  c.script().keys("abc").key("Enter");
  EXPECT_TRUE(run("H_GETPARAM(@x)").logical_or(false));
  EXPECT_EQ(var("x").str(), "abc" + std::string(17, ' '));
}

}  // namespace
}  // namespace ui
