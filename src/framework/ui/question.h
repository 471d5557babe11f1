// Questions on the bottom row (H_MESQRY) and the one-field prompt dialog
// (H_GETPARAM).
//
// H_MESQRY(text, choices, answer): a letter-choice question. With a usable
// mouse and a text ending in the choice letters in brackets ("[D/N] :",
// "[D,N] :", "[D/N]", "[D,N]"), the bracketed part is dropped and the
// letters become buttons four columns apart ("<D>" current, " N " other):
// a click or a letter chooses, Left/Right/Home/End move, Enter accepts the
// current one. Otherwise the whole text is shown with an answer cell after
// it: a typed letter is shown upper-cased, Enter accepts a valid one and is
// refused (a signal) while the letter is not a choice. Esc refuses in both
// forms. The first letter of `answer` is the default, and `answer` receives
// the letter shown last. Returns true when answered.
#pragma once

#include <string>

#include "xbase/value.h"

namespace ui {

bool H_MESQRY(const std::string& text, const std::string& choices, std::string& answer);

// H_GETPARAM: checks its arguments (a wrong one ends the program, code 1)
// and shows the value in a one-field form.
bool H_GETPARAM(xb::Value& value, const xb::Value& title, const xb::Value& label, const xb::Value& help,
                const xb::Value& valid, const xb::Value& picture, const xb::Value& top, const xb::Value& left);

}  // namespace ui
