// The pick list of the current engine file's definitions of one kind
// (HLP_TFL(top, left, bottom, mark mode, kind)): a browse of "tfl" titled
// "Tipuri de ferestre fisier" (kind "2"), "... ferestre articol" ("3") or
// "... liste" (other kinds), restricted to the file and the kind (hidden
// preset columns), with "Nr" and the name. Opened with F1 from a form it
// starts on the definition numbered as the field's cursor position.
//
// Enter, in mark mode (the mark strings of the field form): a number past
// the mark string's width (15 for lists, 20 for windows and screens)
// signals an invalid key; else the cursor moves to that position of the
// field being typed and an "X" is put there when it is blank. Otherwise
// Ctrl Y and the number are typed into the active field. Esc: no choice.
#pragma once

#include "xbase/value.h"

namespace engine {

bool HLP_TFL(const xb::Value& top, const xb::Value& left, const xb::Value& bottom, const xb::Value& mark_mode,
             const xb::Value& kind);

}  // namespace engine
