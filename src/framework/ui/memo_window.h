// The memo window (kind "e"): one text shown, and in the edit modes edited,
// in a window, on the text buffer of the runtime's MEMOEDIT.
//
// H_NEWMEMO(kind letters, top, left, bottom, right, title, palette, items,
// settings). The items slot holds the text. The settings {1 mode, 2 tab
// width 4, 3 word wrap true, 4 insert true, 5 line length (the text area's
// width), 6 page length 66}: a short array is extended, a wrong entry takes
// its default (a page length of 0 or less too, a tab width below 0; a tab
// width of 0 keeps the text's TAB bytes). Modes:
//   "V" view: the moving keys only; Ctrl W "Revenire" ends with false;
//   "E" edit, "A" a new text (starts empty): Ctrl W "Terminare cu salvare"
//       ends with true and the edited text in the items slot (CR LF line
//       ends); Esc ends with false and leaves the text as it was;
//   "D" asks "Stergeti ? [D/N] : " and empties the text on D (true);
//   "P" nothing.
// In the edit modes Alt B, Alt I, Alt S, Alt F, Alt E and Alt Z type the
// printed-text markup chr(15), chr(14), chr(17), chr(21), Escape and NUL
// (shown as chr(23)). Shift F1 shows the help pages, F1 the
// special characters.
//
// The window's kind data {1 -, 2 result, 3 text row, 4 text column, 5 " ",
// 6 -} keeps where editing stopped; the next run of the same window resumes
// there. A rectangle not given is rows 1 to the last but one, full width;
// the title is cut or padded to the width - 1. The status on the title row
// shows "Col:", "Lin:" (in its page) and "Pag:" where they fit.
//
// The run (RUNMEMO) is MEMOEDIT's editor with the window's user functions
// H_MEMOF_V (view mode) and H_MEMOF_E (edit modes): they end the edit on
// the window's exit keys (the key's block gives the result; in the edit
// modes a true result saves), run its function keys and the global ones,
// and in the edit modes type the markup, switch and do the line drawing.
// The window acts on the editor directly: it puts no keys in the keyboard
// buffer, so keys typed ahead are read in their order. CREATE2MEMO draws
// the window (the text read-only, the status and the help row).
//
// In the edit modes F2 and F3 switch single and double line drawing (insert
// goes off): the arrows then draw box characters (xbase/term/box_chars.h).
// Shift with the cursor keys selects (shown in the palette's selected
// colour), Ctrl A selects the whole text and Ctrl C copies the selection
// into the program's clipboard (the one forms paste from); in the edit modes
// Ctrl X and Shift Del cut it and Ctrl V and Shift Ins paste.
//
// With word wrap (setting 3) the text's paragraphs are kept within the line
// length and the text comes back with chr(141) LF at each soft line end;
// Ctrl P switches it (setting 3 follows; the title row shows "Glis" while
// it is on), and entering line drawing switches it off. Ctrl B reformats
// the paragraph. Without word wrap a key that leaves the cursor past the
// line length is typed and beeps. Ins switches insert (setting 4 follows).
#pragma once

#include <string>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace ui {

xb::Value H_NEWMEMO(const std::string& type, const xb::Value& top, const xb::Value& left, const xb::Value& bottom,
                    const xb::Value& right, const xb::Value& title, const xb::Value& palette, const xb::Value& items,
                    const xb::Value& settings);

// The text a memo window holds (its items slot).
std::string memo_text(const xb::Value& window);
// The text as it stands in the editor while the window runs (what its keys'
// actions print, say); its items slot otherwise.
std::string memo_edited_text(const xb::Value& window);

void register_memo_window_functions(xb::Registry& r);

}  // namespace ui
