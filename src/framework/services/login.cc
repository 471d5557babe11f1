#include "framework/services/login.h"

#include "framework/ui/guards.h"
#include "framework/ui/drivers.h"
#include "framework/ui/input.h"
#include "framework/ui/messages.h"
#include "framework/ui/palette.h"
#include "framework/ui/state.h"
#include "framework/ui/texts.h"
#include "framework/ui/window.h"
#include "xbase/runtime.h"
#include "xbase/term/get.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace services {

namespace {

constexpr int kMaxTries = 3;
constexpr std::size_t kWidth = 10;

// The window's run: the field read until it is settled.
bool run_prompt(const ui::Window& w, const std::string& label, const std::string& expected, PasswordPrompt& prompt) {
  xb::Screen& s = xb::screen();
  ui::CursorKeeper cursor;
  s.put(w.top() + 1, w.left() + 1, label, s.attr());
  const std::string hidden = ui::slot_colors(ui::ui_state().palette, ui::kBlind);
  auto value = std::make_shared<xb::Value>(xb::Value(std::string(kWidth, ' ')));
  const xb::Value block(xb::make_block([value](std::span<const xb::Value> a) {
    if (!a.empty()) *value = a[0].deref();
    return *value;
  }));
  xb::Get field(w.top() + 1, w.left() + 21, block, "PAROLA", "@!", hidden + "," + hidden);
  ui::H_MESHLP(ui::text_of("H_MESESC"));
  s.set_cursor(xb::kCursorNormal);
  field.set_focus();
  field.display();
  for (;;) {
    const int key = ui::H_INKEY(0.0);
    if (key == xb::key::kEsc) return false;
    field.apply_key(key);
    if (field.exit_state == xb::GetExit::None) continue;
    field.assign();
    ++prompt.tries;
    prompt.typed = value->str_or();
    if (prompt.typed == expected) return true;
    *value = xb::Value(std::string(kWidth, ' '));
    prompt.typed = value->str();
    field.set_focus();
    field.display();
    ui::H_MESERR("Parola eronata !", 0.0);
    if (prompt.tries >= kMaxTries) return false;
    ui::H_MESHLP(ui::text_of("H_MESESC"));
    s.set_cursor(xb::kCursorNormal);
    field.display();
  }
}

}  // namespace

bool ask_password(const std::string& label, const std::string& expected, PasswordPrompt& prompt) {
  const xb::Screen& s = xb::screen();
  const int top = s.max_row() / 2 - 2;
  const int left = s.max_col() / 2 - 17;
  bool answer = false;
  const xb::Value run = ui::native([&](std::span<const xb::Value> a) {
    answer = run_prompt(ui::Window(a[0]), label, expected, prompt);
    return xb::Value(answer);
  });
  const xb::Value w = ui::H_NEWWINDOW("", xb::Value(top), xb::Value(left), xb::Value(top + 4), xb::Value(left + 34),
                                      xb::Value(""), xb::Value("WARNING"), xb::Value(), xb::Value(), run);
  ui::H_POPUPWINDOW(w);
  return answer;
}

}  // namespace services
