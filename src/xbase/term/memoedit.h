// MEMOEDIT: a text edited (or only shown) in a rectangle of the screen, by
// the editor of memo_editor.h (word wrap on).
//
//   MEMOEDIT(text, top, left, bottom, right, edit mode, user function,
//            line length, tab size, text row, text column, window row,
//            window column)
//
// Defaults: text "", top 0, left 0, bottom and right the screen's last row
// and column, edit mode true, line length 254 (the width of the widest
// line the parameter texts hold), tab size 3, text row 1, text column 0,
// window row 0, window column the text column; a line length below 1 takes
// the default, a tab size of 0 or less keeps every TAB byte (memo_editor.h),
// a rectangle past the screen is clipped. An argument of the wrong type
// raises BASE/1127 "<cString> Argument type error" (with the argument's own
// name), a rectangle upside down "<nTop,nLeft,nRight,nBottom> Argument
// error".
//
// Ctrl W gives the edited text back (in edit mode; in view mode the text it
// was given; soft line ends of the wrap as chr(141) LF), Esc the text it
// was given. A key with a SETKEY block runs the block with the routine's
// name, line and "" and is not edited. A user function given as a logical
// value means display only: the text is shown, the cursor goes to the
// window's bottom row, and the text comes back at once. A user function
// given by name is called as memo_editor.h says (an empty name, or one that
// names no routine, is none).
#pragma once

#include "xbase/registry.h"

namespace xb {

void register_memoedit(Registry& r);

}  // namespace xb
