// The month pick list as a field's F1 help, end to end: F1 in a form opens
// "Alegere luna" on the field's month, the month chosen with the keys is
// typed into the field (cleared first), and with the Enter flag the form
// moves on. A probe key notes the field being read and its buffer from
// inside the form; the variables are checked after the form ends.
#include <gtest/gtest.h>

#include <functional>

#include "framework/services/service_fixture.h"
#include "framework/ui/form/form_support.h"
#include "framework/ui/form/state.h"
#include "xbase/runtime.h"

namespace ui::form {
namespace {

using namespace testing;

struct Case {
  const char* name;
  Value initial;          // M's value
  std::string picture;    // M's picture
  bool enter_flag;        // X_HLUNA's type-Enter flag
  bool confirm;           // SET CONFIRM
  bool last;              // M is the form's only field
  std::function<void(xb::KeyScript&)> keys;
  bool result;            // what the form returns
  Value month;            // M after the form
  std::string probed;     // "<field>|<buffer>" seen by F10 inside the form ("" none)
  bool list_shown = true;
};

void check(const Case& k) {
  SCOPED_TRACE(k.name);
  services::testing::register_services_once();
  Console c;
  xb::rt().settings.confirm = k.confirm;
  std::vector<Field> fields = {{"M", k.initial, k.picture, kValid, ""}};
  if (!k.last) fields.push_back({"B", Value("xyz  "), "", kValid, ""});
  Form f(fields);
  // The field's value help as a screen stores it: the list below the cursor
  // starting on the month in the field.
  std::string help = "X_HLUNA(ROW() + 1, COL(), M, ";
  help.append(k.enter_flag ? ".T." : ".F.").append(")");
  GetCargo::of(*f.gets[0]).set_f1_block(compiled(help));
  std::string probed, screen_in_list;
  H_SETGLOBALKEY(H_NEWKEY(Value(kF10), "", native([&](std::span<const Value>) {
                            const xb::Get* g = active_get();
                            probed = form_state().read_var + "|" + (g ? g->buffer() : std::string("?"));
                            return Value();
                          })));
  // F9 inside the list notes the screen as the list shows it.
  H_SETGLOBALKEY(H_NEWKEY(Value(xb::key::f_key(9)), "", native([&](std::span<const Value>) {
                            screen_in_list = c.term.dump();
                            return Value();
                          })));
  k.keys(c.script());
  EXPECT_EQ(f.run().logical_or(!k.result), k.result);
  const Value m = var("M");
  if (k.month.is_number()) {
    EXPECT_TRUE(m.is_number());
    EXPECT_DOUBLE_EQ(m.num_or(-1), k.month.num());
  } else {
    EXPECT_EQ(m.str_or("?"), k.month.str());
  }
  EXPECT_EQ(probed, k.probed);
  if (k.list_shown) {
    EXPECT_NE(screen_in_list.find("Alegere luna"), std::string::npos) << screen_in_list;
  }
}

constexpr int kF9 = xb::key::f_key(9);

TEST(MonthPickInAForm, F1TypesTheChosenMonthIntoTheField) {
  const std::vector<Case> cases = {
      {"a full two-place field moves on by itself; no Enter asked", Value("03"), "99", false, false, false,
       [](auto& s) { s.key("F1").key(kF9).key("Down").key("Enter").key(kF10).key("Ctrl+W"); }, true, Value("04"),
       "B|xyz  "},
      {"with CONFIRM the flag's Enter moves on", Value("03"), "99", true, true, false,
       [](auto& s) { s.key("F1").key(kF9).key("Down").key("Down").key("Enter").key(kF10).key("Ctrl+W"); }, true,
       Value("05"), "B|xyz  "},
      {"with CONFIRM and no Enter the cursor stays in the field", Value("03"), "99", false, true, false,
       [](auto& s) { s.key("F1").key(kF9).key("Up").key("Enter").key(kF10).key("Ctrl+W"); }, true, Value("02"),
       "M|02"},
      {"on the only field the flag's Enter ends the form", Value("11"), "99", true, true, true,
       [](auto& s) { s.key("F1").key(kF9).key("Down").key("Enter"); }, true, Value("12"), ""},
      {"what was typed before F1 is the start and is cleared whatever the cursor", Value("03"), "99", false, true,
       false,
       [](auto& s) { s.key("Right").keys("1").key("F1").key(kF9).key("Down").key("Enter").key(kF10).key("Ctrl+W"); },
       true, Value("02"), "M|02"},
      {"a wider field is cleared to its end", Value("7 iulie   "), "", true, false, false,
       [](auto& s) { s.key("F1").key(kF9).key("Down").key("Enter").key(kF10).key("Ctrl+W"); }, true,
       Value("08        "),
       "B|xyz  "},
      {"a month kept as a number", Value::number(3, 0, 2), "99", false, false, false,
       [](auto& s) { s.key("F1").key(kF9).key("Down").key("Enter").key(kF10).key("Ctrl+W"); }, true, Value(4),
       "B|xyz  "},
      {"Esc in the list leaves the field as it was", Value("03"), "99", true, false, false,
       [](auto& s) { s.keys("1").key("F1").key(kF9).key("Esc").key(kF10).key("Ctrl+W"); }, true, Value("13"),
       "M|13"},
  };
  for (const Case& k : cases) check(k);
}

}  // namespace
}  // namespace ui::form
