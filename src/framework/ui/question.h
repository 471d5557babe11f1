// Questions on the bottom row (H_MESQRY).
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

}  // namespace ui
