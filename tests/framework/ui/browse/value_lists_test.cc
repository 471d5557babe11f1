// Value lists as F1 help: H_HLIST typing the chosen value into a browse's
// filter (a number in its trimmed STR form), giving the index back, and
// nothing when refused; H_HLOGIC typing D or N; the text form of values.
#include "framework/ui/browse/value_lists.h"

#include <gtest/gtest.h>

#include "browse_support.h"
#include "framework/ui/browse/fcolumn.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/drivers.h"
#include "framework/ui/window.h"
#include "framework/ui/form/form_support.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/term/keys.h"

namespace ui::browse {
namespace {

using xb::Value;

TEST(ValueLists, TextForms) {
  ui::testing::Console c;
  EXPECT_EQ(typed_text(Value("AB ")), "AB ");
  EXPECT_EQ(typed_text(Value::number(12.5, 2)), "12.50");
  EXPECT_EQ(typed_text(Value(7)), "7");
  EXPECT_EQ(typed_text(xb::eval_text("CTOD('02/03/2024')")), "02/03/2024");
  EXPECT_EQ(typed_text(Value(true)), "T");
}

TEST(ValueLists, ListChosenIntoABrowseFilterOrRefused) {
  for (const bool refuse : {false, true}) {
    ui::testing::Console c;
    xb::testing::TempDir dir;
    testing::codes_table(dir);
    testing::load_colours(dir);
    xb::rt().vars.assign("N", Value(-1));
    const Value code = xb::eval_text(
        "H_NEWFCOLUMN('Cod ', {|| CODE}, '', '', {|v, t| H_FDOT(v, t)}, '', 1, "
        "{|c| H_HLIST(, , c, 'Coduri', {{'primul', '1001'}, {'al doilea', 2002}}, @N)})");
    const Value w =
        H_NEWFILEWINDOW("", Value(2), Value(), Value(), Value(), Value(), Value(), make_record({code}), Value());
    c.script().key("F1").wait(0.1).key("Down").wait(0.1).key(refuse ? "Esc" : "Enter").wait(0.1).key("Esc");
    H_POPUPWINDOW(w);
    EXPECT_EQ(xb::rt().vars.get("N").num_or(-1), refuse ? 0 : 2);
    EXPECT_EQ(FColumn(element(Window(w).items(), 1)).column().text, refuse ? "" : "2002");
  }
}

// From a form (here through a global key while field A is read): Ctrl Y,
// the value and Enter are typed, so the field takes the value and the
// form moves on to B (the field is wider than the value: Enter leaves it).
TEST(ValueLists, ListChosenIntoAFormFieldLeavesIt) {
  ui::testing::Console c;
  ui::form::testing::Form form({{"A", Value("      "), "XXXXXX", ui::form::kValid, ""}, {"B", Value("      "), "XXXXXX", ui::form::kValid, ""}});
  ui::form::testing::Probe probe(c);
  int index = -1;
  std::vector<int> typed;
  H_SETGLOBALKEY(H_NEWKEY(Value(xb::key::f_key(8)), "", native([&](std::span<const Value>) {
                            const Value items = xb::eval_text("{{'primul', '1001'}, {'al doilea', 2002}}");
                            H_HLIST(Value(), Value(), Value(), Value("Coduri"), items, index);
                            for (std::size_t i = 0; i < xb::keyboard().pending(); ++i) {
                              typed.push_back(xb::keyboard().pending_at(i));
                            }
                            return Value();
                          })));
  c.script().key("F8").wait(0.1).key("Down").wait(0.1).key("Enter").wait(0.1).key(ui::form::testing::kF10).key("Esc");
  form.run();
  EXPECT_EQ(index, 2);
  EXPECT_EQ(typed, (std::vector<int>{537, '2', '0', '0', '2', 13}));
  EXPECT_EQ(ui::form::testing::var("A").str(), "2002  ");
  EXPECT_EQ(probe.field(0), "B");
}

TEST(ValueLists, LogicTypesDOrN) {
  ui::testing::Console c;
  c.script().key("Down").key("Enter");
  EXPECT_TRUE(H_HLOGIC(Value(), Value(), Value(), Value()));
  ASSERT_EQ(xb::keyboard().pending(), 2u);
  EXPECT_EQ(xb::keyboard().pending_at(0), 537);
  EXPECT_EQ(xb::keyboard().pending_at(1), 'N');
}

}  // namespace
}  // namespace ui::browse
