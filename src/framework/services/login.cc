/*
 * Runs a one-field password form and tells whether the expected text was typed. The field's
 * variable block and its check share one heap value, so the check reads what the form stored and
 * can blank it for the next try. The caller's prompt carries the last text and the try count out
 * of the form.
 */
#include "framework/services/login.h"

#include <memory>

#include "framework/ui/drivers.h"
#include "framework/ui/form/cargo.h"
#include "framework/ui/form/form.h"
#include "framework/ui/messages.h"
#include "framework/ui/records.h"
#include "framework/ui/texts.h"
#include "xbase/term/get.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace services {

namespace {

constexpr int kMaxTries = 3;
constexpr std::size_t kWidth = 10;

xb::Value fixed_text(std::string text) {
  return xb::Value(xb::make_block([text = std::move(text)](std::span<const xb::Value>) { return xb::Value(text); }));
}

}  // namespace

bool ask_password(const std::string& label, const std::string& expected, PasswordPrompt& prompt) {
  const xb::Screen& s = xb::screen();
  // With a last row of 24 and a last column of 79 the window covers rows 10 to 14 and columns 22
  // to 56.
  const int top = s.max_row() / 2 - 2;
  const int left = s.max_col() / 2 - 17;
  auto typed = std::make_shared<xb::Value>(xb::Value(std::string(kWidth, ' ')));
  // Called with an argument the block stores it, without one it only reads; both give the current
  // value.
  const xb::Value variable(xb::make_block([typed](std::span<const xb::Value> a) {
    if (!a.empty()) *typed = a[0].deref();
    return *typed;
  }));
  auto field = xb::make_get(1, 21, variable, "PAROLA", "@!");
  field->cargo = ui::form::GetCargo::make(ui::text_of("H_MESESC"), xb::Value(), ui::form::kNotFilled, true).value();
  // `expected` and `prompt` are held by reference, so this block must not run after the function
  // returns.
  field->post_block = xb::Value(xb::make_block([typed, &expected, &prompt](std::span<const xb::Value>) {
    ++prompt.tries;
    prompt.typed = typed->str_or();
    // The comparison is exact, trailing blanks included, so a shorter password must come padded to
    // the field's width.
    if (prompt.typed == expected) return xb::Value(true);
    *typed = xb::Value(std::string(kWidth, ' '));
    prompt.typed = typed->str();
    ui::H_MESERR("Parola eronata !", 0.0);
    // Esc is queued after the message has had its key, otherwise the message would consume it.
    if (prompt.tries >= kMaxTries) xb::keyboard().put(xb::key::kEsc);
    return xb::Value(false);
  }));
  const xb::Value items(xb::make_array({ui::make_record({xb::Value(1), xb::Value(1), fixed_text(label), xb::Value("")}),
                                        xb::Value(std::static_pointer_cast<xb::Object>(field))}));
  const xb::Value w = ui::form::H_NEWGETWINDOW("", xb::Value(top), xb::Value(left), xb::Value(top + 4),
                                               xb::Value(left + 34), xb::Value(""), xb::Value("WARNING"), items,
                                               xb::Value());
  return ui::H_POPUPWINDOW(w).logical_or(false);
}

}  // namespace services
