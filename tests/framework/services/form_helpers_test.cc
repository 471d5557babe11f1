// Re-validation and refresh of a form's fields, and the memo trigger of a
// yes/no field.
#include "framework/services/form_helpers.h"

#include <gtest/gtest.h>

#include <mutex>

#include "framework/ui/form/form_support.h"
#include "framework/ui/form/items.h"
#include "framework/ui/form/state.h"
#include "framework/ui/message_window.h"

namespace services {
namespace {

using namespace ui::form::testing;
using ui::form::GetCargo;
using xb::Value;
namespace form = ui::form;

Value n(double v) { return Value::number(v, 0, 4); }

// A console with the helpers known to stored expressions.
struct HelperConsole : Console {
  HelperConsole() {
    static std::once_flag once;
    // The registry belongs to the process and outlives each console, so the helpers are added once
    // however many tests build one.
    std::call_once(once, [] { register_form_helper_functions(*xb::process_registry()); });
  }
};

// A holds 5 in every case, so "A > 100" fails and "A > 0" passes. X_REVALID returns true even when
// a field ends up invalid; the outcome is in the field's status.
TEST(FormHelpers, RevalidSetsTheStatusOfFilledFieldsOnly) {
  HelperConsole c;
  const struct {
    int status;
    const char* valid;
    int after;
  } cases[] = {
      {form::kValid, "A > 100", form::kInvalid},    // a valid field that no longer passes
      {form::kInvalid, "A > 0", form::kValid},      // an invalid field that now passes
      {form::kInvalid, "", form::kValid},           // no validation: valid
      {form::kNotFilled, "A > 100", form::kNotFilled},  // not filled: left alone
      {form::kSkipped, "A > 100", form::kSkipped},      // skipped: left alone
  };
  for (const auto& k : cases) {
    Form f({{"A", n(5), "9999", k.status, k.valid}});
    EXPECT_TRUE(X_REVALID(f.items));
    EXPECT_EQ(f.cargo(0).status(), k.after) << k.valid << " from " << k.status;
  }
}

TEST(FormHelpers, RevalidRunsEachValidationWithItsFieldActiveAndPutsTheActiveBack) {
  HelperConsole c;
  Form f({{"A", n(1), "9999", form::kValid, ""}, {"B", n(2), "9999", form::kValid, ""}});
  std::vector<std::string> seen;
  int nested = 0;
  for (const xb::GetPtr& g : f.gets) {
    // Replaces each field's validation with one that notes the active field's name and the value
    // it was given, such as "A=1". Only the first character of the number is kept, so the test
    // values must be single digits.
    g->post_block = ui::native([&](std::span<const Value> args) {
      seen.push_back(xb::get_of(form::form_state().active_get)->name + "=" + std::to_string(args[0].num()).substr(0, 1));
      if (X_REVALID(f.items)) ++nested;  // a call from inside does nothing
      return Value(true);
    });
  }
  // B is active beforehand, so "A=1" in the record proves that the active field is switched for
  // each validation.
  form::form_state().active_get = Value(std::static_pointer_cast<xb::Object>(f.gets[1]));
  xb::rt().vars.declare_public("ITEMS", f.items);
  EXPECT_TRUE(xb::eval_text("X_REVALID(ITEMS)").logical());  // registered
  // Drops what the call through the evaluator recorded, so that the order below comes from one
  // pass; the nested count is not reset.
  seen.clear();
  EXPECT_TRUE(X_REVALID(f.items));
  EXPECT_EQ(seen, (std::vector<std::string>{"A=1", "B=2"}));
  // Two passes over two fields make four inner calls. Each returned true, yet SEEN holds two
  // entries for the last pass, so the inner calls ran no validation.
  EXPECT_EQ(nested, 4);
  EXPECT_EQ(xb::get_of(form::form_state().active_get), f.gets[1].get());
}

TEST(FormHelpers, RefreshShowsSayItemsAndTakesInitialValues) {
  HelperConsole c;
  Form f({{"A", n(3), "9999", form::kValid, ""}, {"B", n(0), "9999", form::kValid, ""}});
  // B takes its new value from A, which is set to 21 below, so the refresh must turn its 0 into
  // 42.
  GetCargo::of(*f.gets[1]).set_initial(compiled("A*2"));
  xb::rt().vars.assign("A", n(21));
  int again = 0;
  // Returns A's current value, so A stays 21. The counter would pass 1 if the inner refresh
  // evaluated the initial values again.
  GetCargo::of(*f.gets[0]).set_initial(ui::native([&](std::span<const Value>) {
    X_REFRESH(f.items);  // a call from inside does nothing
    ++again;
    return var("A");
  }));
  EXPECT_TRUE(X_REFRESH(f.items));
  EXPECT_EQ(again, 1);
  EXPECT_EQ(var("B").num(), 42);
  // No active window: the say items stand at the screen's origin.
  EXPECT_EQ(c.row_text(0).substr(0, 3), " A:");
  EXPECT_EQ(c.row_text(1).substr(0, 3), " B:");
  // The row shows 42 and not the old 0, so the new value was taken before the line was drawn.
  EXPECT_NE(c.row_text(1).find("42"), std::string::npos);
}

TEST(FormHelpers, MemoTriggerRunsTheWindowOnlyForYes) {
  HelperConsole c;
  // Only a capital "D" opens the window, and the answer is then turned back to "N"; a small "d" is
  // left as it is.
  const struct {
    const char* answer;
    const char* after;
    bool runs;
  } cases[] = {{"D", "N", true}, {"N", "N", false}, {"", "", false}, {"d", "d", false}};
  for (const auto& k : cases) {
    Form f({{"R", Value(k.answer), "", form::kInvalid, ""}});
    const Value w = ui::H_NEWMESSAGE("", Value(), Value(), Value(), Value(), Value("Memo"),
                                     Value(), Value(xb::make_array({Value("text")})));
    // Queued in every case: an opened window consumes it, and otherwise it stays in the script,
    // which is how the test tells whether the window ran.
    c.script().key("Esc");
    xb::rt().vars.declare_public("W", w);
    // The public may already hold a value from the previous pass; the assignment gives it this
    // pass's value in either case. The same holds for G and ANS.
    xb::rt().vars.assign("W", w);
    xb::rt().vars.declare_public("G", Value(std::static_pointer_cast<xb::Object>(f.gets[0])));
    xb::rt().vars.assign("G", Value(std::static_pointer_cast<xb::Object>(f.gets[0])));
    xb::rt().vars.declare_public("ANS", Value(k.answer));
    xb::rt().vars.assign("ANS", Value(k.answer));
    // ANS goes by reference so that the trigger can write the "N" back into it.
    EXPECT_TRUE(xb::eval_text("X_RUNMEMOINGET(W, @ANS, G)").logical());
    EXPECT_EQ(var("ANS").str(), k.after) << k.answer;
    // The field started as invalid, so the trigger marks it valid whether or not the window ran.
    EXPECT_EQ(f.cargo(0).status(), form::kValid) << k.answer;
    EXPECT_EQ(c.script().empty(), k.runs) << k.answer;  // the window took the Esc
    // Removes an Esc nobody took, which would otherwise be found by the next case.
    c.script().steps().clear();
  }
}

}  // namespace
}  // namespace services
