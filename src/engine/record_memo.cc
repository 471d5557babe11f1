#include "engine/record_memo.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/calculation.h"
#include "engine/record_fields.h"
#include "framework/ui/drivers.h"
#include "framework/ui/form/record_pages.h"
#include "framework/ui/keys.h"
#include "framework/ui/memo_window.h"
#include "framework/ui/window.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace engine {
namespace {

using xb::Value;

constexpr int kMemoResizeKey = xb::key::f_key(6);
constexpr int kMemoTitledRows = 8;

// Whether the memo window runs enlarged (kept between screens).
struct RecordMemoSize {
  bool enlarged = false;
};
bool& memo_enlarged() { return xb::rt().state<RecordMemoSize>().enlarged; }

const FieldDescriptor memo_field(const RecordForm& form) {
  return current_fields()[static_cast<std::size_t>(form.memo - 1)];
}

// An exit key of the memo window that notes itself as the window's last
// key (the set of windows and the callers tell by it how the memo ended).
void memo_exit_key(const Value& memo, int code, const std::string& help) {
  std::weak_ptr<xb::Array> weak = memo.array();
  ui::H_SETEXITKEY(memo, ui::H_NEWKEY(Value(code), help, ui::native([weak, code](std::span<const Value>) {
                                        if (const xb::ArrayPtr w = weak.lock()) {
                                          ui::Window(Value(w)).put(ui::Window::kLastKey, Value(code));
                                        }
                                        return Value(true);
                                      })));
}

// The memo window over `text` in `mode` ("V" or "E"), F6 ending it to be
// shown again in the other size.
Value memo_window(const RecordForm& form, const char* mode, const Value& text) {
  const FieldDescriptor m = memo_field(form);
  const xb::Screen& s = xb::screen();
  const bool big = memo_enlarged();
  const int top = big ? 1 : s.max_row() - form.memo_rows;
  const std::string title = big || form.memo_rows >= kMemoTitledRows ? form.memo_label : std::string();
  const Value settings(xb::make_array({Value(mode), Value(4), Value(true), Value(true), Value(m.width())}));
  const Value w = ui::H_NEWMEMO("", Value(top), Value(0), Value(s.max_row() - 1), Value(s.max_col()), Value(title),
                                Value(), text, settings);
  memo_exit_key(w, kMemoResizeKey, "F6         - Marire/micsorare fereastra");
  return w;
}

bool resized(const Value& memo) {
  if (ui::Window(memo).last_key() != kMemoResizeKey) return false;
  memo_enlarged() = !memo_enlarged();
  return true;
}

// The form shown (not entered) and the memo run in view mode with the
// extra exit keys; the key the memo ended with.
// `then` runs with the key while the form is still shown.
int memo_beside_form(const RecordForm& form, const std::vector<std::pair<int, std::string>>& keys,
                     const std::function<void(int key)>& then = {}) {
  const Value text = field_value(memo_field(form));
  for (;;) {
    const ui::BegunWindow shown(form.window);
    const Value memo = memo_window(form, "V", text);
    for (const auto& [code, help] : keys) memo_exit_key(memo, code, help);
    ui::H_POPUPWINDOW(memo);
    if (resized(memo)) continue;
    const int key = ui::Window(memo).last_key();
    if (then) then(key);
    return key;
  }
}

}  // namespace

int view_with_memo(const RecordForm& form, bool walking) {
  std::vector<std::pair<int, std::string>> keys;
  if (walking) {
    keys.emplace_back(xb::key::kPgDn, "PgDn       - pagina urmatoare");
    keys.emplace_back(xb::key::kPgUp, "PgUp       - pagina precedenta");
  }
  return memo_beside_form(form, keys);
}

bool confirm_delete_with_memo(const RecordForm& form) {
  bool confirmed = false;
  memo_beside_form(form, {{xb::key::kEnter, "Enter      - Terminare"}},
                   [&confirmed](int key) { confirmed = key == xb::key::kEnter && ui::form::confirm_delete(); });
  return confirmed;
}

bool read_form_with_memo(const RecordForm& form) {
  const FieldDescriptor m = memo_field(form);
  const std::string id = xb::trim(m.id());
  Value text = field_value(m);
  // A memo the screen only shows takes no part once the form is left with
  // Enter: the form's run marks it so, and the set ends there.
  const auto current_memo = std::make_shared<std::weak_ptr<xb::Array>>();
  if (form.memo_shown_only) {
    ui::Window f(form.window);
    const Value own = f.at(ui::Window::kRun);
    f.put(ui::Window::kRun, ui::native([own, current_memo](std::span<const Value> args) {
            const Value r = xb::eval(own, args);
            const xb::ArrayPtr w = current_memo->lock();
            if (w && !args.empty() && r.logical_or(false) && ui::Window(args[0]).last_key() == xb::key::kEnter) {
              ui::Window memo{Value(w)};
              memo.put(ui::Window::kType, Value(memo.type() + "I"));
            }
            return r;
          }));
  }
  int start = 1;
  for (;;) {
    reset_no_formula_marks(static_cast<int>(current_fields().size()));
    const Value memo = memo_window(form, form.memo_shown_only ? "V" : "E", text);
    // Shift Tab goes back to the form (Tab is a character of the text).
    memo_exit_key(memo, xb::key::kShiftTab, "Shift Tab  - Salt la fereastra precedenta");
    if (form.memo_shown_only) memo_exit_key(memo, xb::key::kCtrlW, "Ctrl W     - Terminare cu salvare");
    *current_memo = memo.array();
    const Value r = ui::H_MULTIWINDOW(Value(xb::make_array({form.window, memo})), Value(), Value(start));
    if (!r.logical_or(false)) return false;
    text = Value(ui::memo_text(memo));
    if (resized(memo)) {
      start = 2;
      continue;
    }
    if (!form.memo_shown_only) xb::rt().vars.assign(id, text);
    const RecordCheck c = check_accepted_record();
    if (c == RecordCheck::Abandoned) return false;
    if (c == RecordCheck::Passed) return true;
    start = 1;
  }
}

}  // namespace engine
