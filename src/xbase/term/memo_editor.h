// The editor MEMOEDIT runs (TMemoEditor): the text buffer of text_buffer.h
// driven by keys, with a user function called by name.
//
// Key sets (memo_key_set): edit keys (the moving keys, Enter, Del,
// Backspace, Ctrl Backspace, Tab, Shift Tab), ASCII keys 32-255,
// configurable keys (Ctrl N, Ctrl Y, Ctrl T, Ctrl B, Ctrl W, code 10),
// extended keys (Alt W, Ctrl A, Ctrl C, Ctrl V, Shift Ins, Ctrl X, Shift
// with Down, Up, Del, Right, Left, End, Home) and mouse keys (left button
// up, the wheel both ways).
//
// The user function is called as name(mode, text row from 1, text column
// from 0, editor) with mode 0 idle, 1 a key it may act on with the text
// unchanged, 2 the same with the text changed, 3 initialisation (called
// again until it gives 0 or NIL). Its result: 0 (or NIL) the default
// action, 32 ignore the key, 33 take the key as data, 34 switch word wrap,
// 35 switch vertical scrolling (Up and Down then move the text under a
// cursor that keeps its screen row), 100 a word right, 101 the last line's
// end, 110 nothing, 1-31 type that character, any other value: handled as
// that key. A name that names no routine counts as none.
//
// The editor object (class "TMEMOEDITOR") answers XUSERFUNCTION,
// AEDITKEYS, AASCIIKEYS, ACONFIGURABLEKEYS, AMOUSEKEYS, AEXTKEYS, EXISTUDF,
// ROW, COL (from 1), CHANGED and GETTEXT; any other message raises the
// runtime's "Message not found".
//
// Ctrl W ends the edit saved (in edit mode), Esc unsaved; Ctrl A selects
// the whole text; Ctrl C copies the selection, in edit mode Ctrl X and
// Shift Del cut it and Ctrl V and Shift Ins paste, through the clipboard
// set_memo_clipboard installs (the editor's own text when none is); Alt W
// does nothing.
//
// A caller's keys (`udf_keys`) go to the user function before the base
// editor sees them, as keys no set holds do: a window that draws lines with
// the arrows takes them so.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "xbase/term/text_buffer.h"
#include "xbase/value.h"

namespace xb {

enum class MemoKeySet { kNone, kEdit, kAscii, kConfigurable, kExtended, kMouse };
MemoKeySet memo_key_set(int key);

// User-function results.
inline constexpr int kUdfDefault = 0;
inline constexpr int kUdfIgnore = 32;
inline constexpr int kUdfData = 33;
inline constexpr int kUdfWrap = 34;
inline constexpr int kUdfScroll = 35;
inline constexpr int kUdfWordRight = 100;
inline constexpr int kUdfBottomEnd = 101;
inline constexpr int kUdfNothing = 110;

struct MemoEditor {
  TextBuffer buffer;
  int top = 0, left = 0;  // the rectangle's corner on the screen
  bool editing = true;
  std::string user_function;  // empty: none
  bool vertical_scroll = false;
  bool exit = false;
  bool saved = false;
  std::vector<int> udf_keys;
  // Mouse dragging (the caller's): while set, the editor waits at most
  // 0.05 seconds for a key and, when none comes, calls the user function
  // with mode 1 and no key, so that the text moves while the button is held
  // outside it.
  bool dragging = false;
};

// The editor behind an object memo_editor_object made (null for any other
// value, or when the editor has ended).
std::shared_ptr<MemoEditor> memo_editor_of(const Value& object);

// The clipboard Ctrl C, Ctrl X and Ctrl V use (the program's own, shared
// with its forms); empty functions give back the editor's own.
void set_memo_clipboard(std::function<std::string()> get, std::function<void(const std::string&)> set);

// The editor as the user function receives it.
Value memo_editor_object(const std::shared_ptr<MemoEditor>& e);

// Runs the editor (the user function's initialisation first); whether it
// ended saved.
bool run_memo_editor(const std::shared_ptr<MemoEditor>& e);

}  // namespace xb
