#include "framework/ui/calculator.h"
#include "xbase/table/table_fixtures.h"
#include "xbase/table/areas.h"
#include "xbase/compile.h"
#include "framework/ui/drivers.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/browse/fcolumn.h"

#include <gtest/gtest.h>

#include "framework/ui/form/form_support.h"
#include "framework/ui/keys.h"
#include "framework/ui/ui_support.h"
#include "framework/ui/window.h"
#include "xbase/term/keys.h"

namespace ui {
namespace {

using testing::Console;

std::string shown(const std::optional<Decimal6>& d) { return d ? d->text() : std::string("(none)"); }

// Keys as a text: "\r" is Enter, "\b" Backspace.
CalculatorState after(const std::string& keys, std::vector<CalculatorStep>* steps = nullptr) {
  CalculatorState s;
  for (char k : keys) {
    const int key = k == '\r' ? xb::key::kEnter : k == '\b' ? xb::key::kBackspace : static_cast<unsigned char>(k);
    const CalculatorStep step = calculator_key(s, key);
    if (steps) steps->push_back(step);
  }
  return s;
}

TEST(Calculator, ExactDecimalArithmetic) {
  const struct {
    const char* keys;
    const char* accumulator;
    char op;
  } cases[] = {
      {"0.1+0.2\r", "0.300000", 0},
      {"9999999999.999999+0.000001\r", "10000000000.000000", 0},
      {"1234567890.123456*3\r", "3703703670.370368", 0},
      {"2/3\r", "0.666667", 0},
      {"1/2000000\r", "0.000001", 0},
      {"1/3\r", "0.333333", 0},
      {"0-2/3\r", "-0.666667", 0},  // half away from zero below 0 too
      {"7+5\r", "12.000000", 0},
      {"200%15\r", "30.000000", 0},
      {"200+15%", "215.000000", '%'},
      {"200*+", "0.000000", '+'},
      {"12,5+1\r", "13.500000", 0},  // "," counts as "."
      {"12.5\b\b+", "12.000000", '+'},
      {"7+5\rC", "(none)", 0},
      {"5/0\r", "5.000000", '/'},  // refused: the accumulator stays
      {"9999999999*9999999999\r", "9999999999.000000", '*'},  // 20 integer digits: refused
      {"9999999999*1000\r", "9999999999000.000000", 0},
      {"9999999999*10000\r", "9999999999.000000", '*'},
  };
  for (const auto& c : cases) {
    const CalculatorState s = after(c.keys);
    EXPECT_EQ(shown(s.accumulator), c.accumulator) << c.keys;
    EXPECT_EQ(s.op, c.op) << c.keys;
  }
}

TEST(Calculator, RefusedKeysChangeNothing) {
  const struct {
    const char* keys;
    CalculatorStep last;
    const char* typed;
  } cases[] = {
      {"12345678901", CalculatorStep::Refused, "1234567890"},  // an 11th integer digit
      {"1.1234567", CalculatorStep::Refused, "1.123456"},      // a 7th decimal
      {"1.2.", CalculatorStep::Refused, "1.2"},                // a second point
      {"7+5\r3", CalculatorStep::Refused, ""},                 // a result wants an operator or C first
      {"5/0\r", CalculatorStep::DivisionByZero, "0"},
      {"x", CalculatorStep::Refused, ""},
  };
  for (const auto& c : cases) {
    std::vector<CalculatorStep> steps;
    const CalculatorState s = after(c.keys, &steps);
    EXPECT_EQ(steps.back(), c.last) << c.keys;
    EXPECT_EQ(s.typed, c.typed) << c.keys;
  }
}

TEST(Calculator, PasteTextFollowsThePicture) {
  const struct {
    const char* accumulator;  // "" none
    const char* picture;
    const char* text;         // "" refused
  } cases[] = {
      {"1.005", "999.99", "1.01"},
      {"12.5", "999,999.99", "12.50"},
      {"1234.567", "999,999.99", "1,234.57"},
      {"123456.789", "999.99", ""},  // does not fit: nothing is typed
      {"", "99.99", "0.00"},
      {"-3.456", "@Z 9999.99", "-3.46"},
      {"2.5", "9999", "3"},
      {"12.5", "", "12.500000"},
  };
  for (const auto& c : cases) {
    const std::optional<Decimal6> acc = *c.accumulator ? Decimal6::parse(c.accumulator) : std::nullopt;
    EXPECT_EQ(paste_text(acc, c.picture), c.text) << c.accumulator << " " << c.picture;
  }
  EXPECT_EQ(picture_decimals("@Z 99999.999999"), 6);
  EXPECT_EQ(picture_decimals("999,999"), 0);
}

TEST(Calculator, ReadsANumberFromTheScreen) {
  Console c;
  const struct {
    const char* row;
    int col;
    const char* number;
  } cases[] = {
      {"Total: 1,234.56 lei", 10, "1234.560000"},
      {"Total: 1,234.56 lei", 14, "1234.560000"},
      {"Sold -12.23 RON", 8, "-12.230000"},  // the minus before the digits is the sign
      {"a-b 5", 4, "5.000000"},
      {"pi 3.14159265", 5, "3.141593"},      // more than 6 decimals round
      {"1.2.3", 2, "1.200000"},              // a second point stops
      {"Nimic aici", 3, ""},
      {"x . y", 2, ""},
  };
  for (const auto& k : cases) {
    xb::screen().put(5, 0, std::string(80, ' '), xb::screen().attr());
    xb::screen().put(5, 0, k.row, xb::screen().attr());
    EXPECT_EQ(number_at(5, k.col), k.number) << k.row << " @" << k.col;
  }
}

TEST(Calculator, TheGlobalCalculatorKeepsItsAccumulatorAndRefusesReentry) {
  Console c;
  // 7 + 5 Enter; meanwhile a second call is refused.
  Value second = Value("not called");
  c.clock->at(0.5, [&] { second = H_CALCULATOR(); });
  c.script().keys("7+5").key("Enter").at(1).key("Esc");
  const Value first = H_CALCULATOR();
  EXPECT_TRUE(second.is_nil());
  EXPECT_EQ(c.tones(150), 1);
  ASSERT_TRUE(first.is_number());
  EXPECT_EQ(first.num(), 12);
  // The window stood in the top-right corner and showed the accumulator.
  c.script().key("Esc");
  c.clock->after(0.5, [&] { EXPECT_NE(c.row_text(2).find("12.000000"), std::string::npos); });
  EXPECT_EQ(H_CALCULATOR().num(), 12);  // kept for the next call
  // An argument replaces it; the moves keep the calculator running.
  c.script().key("Left").key("Down").key("*").keys("2").key("Enter").key("Esc");
  EXPECT_EQ(H_CALCULATOR(Value(1.5)).num(), 3);
}

// Two calculators run together as a multi-window set, the second first: a
// click on the first one's " 7 " is handed over to it and typed there (7,
// then 2 + 1: 73). The accumulator is the tools' own, so H_CALCULATOR shows
// what the set computed.
TEST(Calculator, TakesTheClickAMultiWindowSetHandsOver) {
  Console c;
  c.mouse_on();
  const auto calculator = [](int left) {
    return H_NEWCALCULATOR("O", Value(2), Value(left), Value(), Value("CALCULATOR"),
                           make_record({Value(), Value(""), Value("")}));
  };
  c.script().click(10, 14).keys("2+1").key("Enter").key("Esc");
  H_MULTIWINDOW(Value(xb::make_array({calculator(10), calculator(40)})), Value(), Value(2));
  c.script().key("Esc");
  EXPECT_EQ(H_CALCULATOR().num_or(-1), 73);

  // A double click handed over (an exit key of the set, not a left press)
  // is dropped, even over " 7 ": the key read after it is typed (2 + 1).
  c.script().keys("C").key("Esc");
  H_CALCULATOR();  // cleared
  const Value w = calculator(10);
  Window cw(w);
  cw.exit_keys().arr().items.push_back(Key::make(Value(xb::key::kLeftDouble), "", returning(Value(true))).value());
  H_CREATEWINDOW(w);
  cw.set_hand_over("A");
  cw.put(Window::kLastKey, Value(xb::key::kLeftDouble));
  xb::keyboard().set_mouse_pos(10, 14);
  c.script().keys("2+1").key("Enter").key("Esc");
  EXPECT_FALSE(H_EXECWINDOW(w).logical_or(true));
  H_DESTROYWINDOW(w);
  c.script().key("Esc");
  EXPECT_EQ(H_CALCULATOR().num_or(-1), 3);
}

TEST(Calculator, F1InANumericFieldTypesTheResult) {
  Console c;
  xb::rt().settings.confirm = true;
  form::testing::Form f({{"F", Value::number(5, 2, 10), "999,999.99", form::kValid, ""}});
  // 10 + 2.5 Enter computes; Enter again pastes; Enter leaves the field.
  c.script().key("F1").keys("10+2.5").key("Enter").key("Enter").key("Enter");
  EXPECT_TRUE(f.run().logical_or(false));
  EXPECT_DOUBLE_EQ(form::testing::var("F").num(), 12.5);

  // Too wide for the picture: the signal, and the field keeps its value.
  form::testing::Form g({{"G", Value::number(5, 2, 6), "999.99", form::kValid, ""}});
  c.script().key("F1").keys("C").keys("1000*5").key("Enter").key("Enter").key("Enter");
  EXPECT_TRUE(g.run().logical_or(false));
  EXPECT_DOUBLE_EQ(form::testing::var("G").num(), 5);
  EXPECT_GE(c.tones(150), 1);
}

// Over a browse whose current column shows a number through a picture, the
// result goes into that column's filter (Ctrl Y first): rounded to the
// picture, left-trimmed.
TEST(Calculator, F9OverANumericBrowseColumnTypesItsFilter) {
  Console c;
  xb::testing::TempDir dir;
  const std::string path = dir.file("N.DBF");
  ASSERT_TRUE(xb::table::create_table(path, {{"SUMA", 'N', 8, 2, 0}}));
  ASSERT_TRUE(xb::testing::use(path));
  xb::table::WorkArea& a = xb::table::current_table();
  for (double v : {5.0, 12.5, 12.51, 7.25}) {
    a.append();
    a.put(0, Value::number(v, 2));
  }
  a.commit();
  a.go_top();
  const Value column = browse::H_NEWFCOLUMN(Value("    Suma"), xb::eval_text("{|| SUMA}"), Value("99999.99"),
                                            Value(""), xb::eval_text("{|v, t| H_FNUM(v, t)}"), Value(""), Value(),
                                            Value());
  const Value w = browse::H_NEWFILEWINDOW("", Value(2), Value(2), Value(12), Value(30), Value(""), Value(),
                                          Value(xb::make_array({column})), make_record({Value(), Value(1), Value(1)}));
  H_SETGLOBALKEY(H_NEWKEY(Value(xb::key::f_key(9)), "", xb::eval_text("{|| H_CALCULATOR()}")));
  c.script().key("F9").keys("C").keys("10+2.504").key("Enter").key("Enter").wait(0.1).key("Esc");
  H_POPUPWINDOW(w);
  EXPECT_EQ(browse::FColumn(element(Window(w).items(), 1)).filter_text(), "12.50");
}

}  // namespace
}  // namespace ui
