// The form loop and the rules for leaving a field, as a table of
// (fields, start, keys) -> (result, variables, statuses, what a probe key
// saw from inside the form).
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "framework/ui/form/form_support.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/numbers.h"

namespace ui::form {
namespace {

using namespace testing;

Value number(double v, int decimals, int width) { return Value::number(v, decimals, width); }

// Three kinds of field: a text of five characters, a number limited to 0 - 100 and a date. A
// starts as not filled, which keeps the form from ending normally; cases that end without visiting
// A pass kValid instead.
std::vector<Field> abc(int a_status = kNotFilled) {
  return {{"A", Value("     "), "", a_status, ""},
          {"B", number(0, 2, 6), "999.99", kValid, "H_VALRANGE(0,100)"},
          {"C", Value(xb::Date::from_ymd(2024, 1, 15)), "", kValid, "H_VALDATE()"}};
}

constexpr const char* kRange = "Eroare interval: 0 - 100,  ESC - abandon";

// What is left empty in result, vars or statuses is not checked, and a short statuses list covers
// only the first fields. The probes are different: their number has to match, so an empty list
// means that F10 was never handled.
struct Expect {
  std::optional<bool> result;
  std::vector<std::pair<std::string, Value>> vars;
  std::vector<int> statuses;
  std::vector<std::string> probes;  // "FIELD" or "FIELD|bottom row"
};

struct Case {
  const char* name;
  std::vector<Field> fields;
  // A field takes two items, its label and then its GET, so A, B and C are items 2, 4 and 6.
  int start;  // item index
  std::function<void(xb::KeyScript&)> keys;
  std::function<void()> settings;
  Expect expect;
};

// Runs one case on a console and form of its own, then compares the result, the variables, the
// statuses and the probe's notes in that order.
void check(const Case& k) {
  SCOPED_TRACE(k.name);
  Console c;
  if (k.settings) k.settings();
  Probe probe(c);
  Form f(k.fields);
  // Has to be set before run(), which hands the state over when it builds the window.
  f.state = make_record({Value(k.start)});
  k.keys(c.script());
  const Value result = f.run();
  if (k.expect.result) {
    // The fallback is the opposite of the wanted answer, so a result that is not a logical fails
    // too.
    EXPECT_EQ(result.logical_or(!*k.expect.result), *k.expect.result);
  }
  for (const auto& [name, want] : k.expect.vars) {
    const Value got = var(name);
    if (want.is_number()) {
      EXPECT_DOUBLE_EQ(got.num_or(-999), want.num()) << name;
    } else if (want.is_date()) {
      EXPECT_TRUE(got.is_date() && got.date() == want.date()) << name;
    } else {
      EXPECT_EQ(got.str_or("?"), want.str()) << name;
    }
  }
  for (std::size_t i = 0; i < k.expect.statuses.size(); ++i) EXPECT_EQ(f.cargo(i).status(), k.expect.statuses[i]) << i;
  // ASSERT, because the loop below pairs the two lists by index.
  ASSERT_EQ(probe.seen.size(), k.expect.probes.size());
  for (std::size_t i = 0; i < k.expect.probes.size(); ++i) {
    const std::string& want = k.expect.probes[i];
    const auto bar = want.find('|');
    // Without a "|" the position is npos and substr gives the whole text, so only the field name
    // is compared.
    EXPECT_EQ(probe.field(i), want.substr(0, bar));
    if (bar != std::string::npos) {
      EXPECT_EQ(probe.row(i), want.substr(bar + 1));
    }
  }
}

TEST(FormLoop, MovesValidatesAndEnds) {
  const auto readexit = [] { xb::rt().settings.exit_keys = true; };
  const auto confirm = [] { xb::rt().settings.confirm = true; };
  // Cases that should stay in the form press F10 to note the current field and then Esc, hence a
  // false result. Those that should end it by themselves press neither, expect true and leave no
  // probe. Dates are typed day first: "01022024" is 1 February 2024.
  const std::vector<Case> cases = {
      {"a value out of range keeps the cursor in the field", abc(), 2,
       [](auto& s) { s.keys("X").key("Enter").keys("150").key("Enter").key(kF10).key("Esc"); }, nullptr,
       {false, {{"A", Value("X    ")}, {"B", Value(0)}}, {kValid, kInvalid, kValid}, {std::string("B|") + kRange}}},
      {"Down leaves an invalid field; the end goes back to it", abc(), 2,
       [](auto& s) {
         // Down leaves B with 150 still in it, so the first F10 notes C. Ctrl+W then refuses to
         // end the form and returns to B, which the second F10 notes. B keeps 150 after Esc,
         // because Esc restores only the field being edited, and that one is unchanged since it
         // was entered again.
         s.keys("X").key("Enter").keys("150").key("Down").wait(2).key(kF10).key("Ctrl+W").wait(2).key(kF10).key("Esc");
       },
       nullptr, {false, {{"B", Value(150)}}, {kValid, kInvalid, kValid}, {"C", "B"}}},
      {"Enter moves on and ends on the last field", abc(), 2,
       [](auto& s) { s.keys("ab").key("Enter").key("Enter").key("Enter"); }, nullptr,
       {true, {{"A", Value("ab   ")}}, {kValid, kValid, kValid}, {}}},
      {"Ctrl W ends from any field", abc(kValid), 2, [](auto& s) { s.key("Ctrl+W"); }, nullptr,
       {true, {}, {kValid, kValid, kValid}, {}}},
      {"an empty required field stops the end", abc(), 4,
       [](auto& s) { s.key("Ctrl+W").wait(2).key(kF10).key("Esc"); }, nullptr,
       {false, {}, {kNotFilled, kValid, kValid}, {"A"}}},
      {"Down on the last field stays without READEXIT", abc(), 6, [](auto& s) { s.key("Down").key(kF10).key("Esc"); },
       nullptr, {false, {}, {}, {"C"}}},
      {"Down on the last field ends with READEXIT", abc(kValid), 6, [](auto& s) { s.key("Down"); }, readexit,
       {true, {}, {}, {}}},
      {"Up on the first field stays without READEXIT", abc(), 2, [](auto& s) { s.key("Up").key(kF10).key("Esc"); },
       nullptr, {false, {}, {}, {"A"}}},
      {"a full field moves on", abc(), 2, [](auto& s) { s.keys("abcde").key(kF10).key("Esc"); }, nullptr,
       {false, {{"A", Value("abcde")}}, {kValid}, {"B"}}},
      {"a full field stays with CONFIRM", abc(), 2, [](auto& s) { s.keys("abcde").key(kF10).key("Esc"); }, confirm,
       {false, {{"A", Value("     ")}}, {kNotFilled}, {"A"}}},
      {"a full last field is validated and entered again", abc(), 6,
       [](auto& s) { s.keys("01022024").key(kF10).key("Esc"); }, nullptr,
       {false, {{"C", Value(xb::Date::from_ymd(2024, 2, 1))}}, {}, {"C"}}},
      {"a date that is not one stays in the field", abc(), 6,
       [](auto& s) { s.keys("99999999").key(kF10).key("Esc"); }, nullptr,
       {false, {{"C", Value(xb::Date::from_ymd(2024, 1, 15))}}, {kNotFilled, kValid, kInvalid},
        {"C|Data eronata !  ESC - abandon"}}},
      {"Home and End go to the first and last field", abc(), 2,
       [](auto& s) { s.key("End").key(kF10).key("Home").key(kF10).key("Esc"); }, nullptr,
       {false, {}, {}, {"C", "A"}}},
  };
  // A failed ASSERT returns from check only, so the remaining cases still run.
  for (const Case& k : cases) check(k);
}

TEST(FormLoop, EscRestoresTheFieldAndSaysSo) {
  Console c;
  Form f({{"A", Value("abc  "), "", kValid, ""}, {"B", Value("xyz  "), "", kValid, ""}});
  c.script().keys("Q").key("Enter").keys("W").key("Esc");
  // The default of true makes a result that is not a logical fail.
  EXPECT_FALSE(f.run().logical_or(true));
  EXPECT_EQ(var("A").str(), "Qbc  ");  // left before: keeps its new value
  EXPECT_EQ(var("B").str(), "xyz  ");
  // In the first run the message went away by itself. With the limit at half a second its wait is
  // long enough to count as an exhausted script, and the dump catches it on the screen.
  c.term.set_idle_limit(0.5);
  c.script().keys("W").key("Esc");
  try {
    f.run();
    // Reached only if run() returns, meaning that nothing waited after the Esc.
    ADD_FAILURE() << "the message did not wait";
  } catch (const xb::ScriptExhausted& e) {
    EXPECT_NE(e.dump.find("ESC apasat => Abandon"), std::string::npos) << e.dump;
  }
}

TEST(FormLoop, ACommaGoesToTheDecimals) {
  Console c;
  Form f({{"N", number(0, 2, 8), "99999.99", kValid, ""}});
  // The comma jumps over the rest of the whole part, so 5 becomes the first decimal and the value
  // is 12.50.
  c.script().keys("12,5").key("Enter");
  EXPECT_TRUE(f.run().logical_or(false));
  EXPECT_DOUBLE_EQ(var("N").num(), 12.5);
  // The edited number keeps the two decimals of the initial value.
  EXPECT_EQ(trim(xb::str_number(var("N").number())), "12.50");
}

}  // namespace
}  // namespace ui::form
