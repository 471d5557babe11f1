/*
 * Implements MEMOEDIT: checks the arguments, fills a MemoEditor with the text, window and starting
 * position, and runs it. A logical in place of the user function's name paints the text once and
 * returns without reading keys. The result is a string, either the saved buffer or the text as it
 * was passed in.
 */
#include "xbase/term/memoedit.h"

#include <algorithm>
#include <string>

#include "xbase/blanks.h"
#include "xbase/error.h"
#include "xbase/runtime.h"
#include "xbase/term/keys.h"
#include "xbase/term/memo_editor.h"
#include "xbase/term/term.h"
#include "xbase/term/text_buffer.h"

namespace xb {

namespace {

constexpr int kArgumentSubcode = 1127;

// Does not return, so callers may use the argument as checked right after it.
[[noreturn]] void argument_error(const std::string& what) {
  raise_fatal(Error::generic(ErrorCode::Arg, "BASE", kArgumentSubcode, what));
}

// The argument at `i` as a number, its default when NIL.
int number_arg(const Args& a, std::size_t i, int fallback, const char* name) {
  if (a[i].is_nil()) return fallback;
  if (!a[i].is_number()) argument_error(std::string(name) + " Argument type error");
  // The limits keep the cast defined and leave room for later sums: bottom - top + 1 is at most
  // 2000001.
  return static_cast<int>(std::clamp(a[i].num(), -1e6, 1e6));
}

Value memoedit(Args& a) {
  Screen& s = screen();
  if (!a[0].is_nil() && !a[0].is_string()) argument_error("<cString> Argument type error");
  // NIL becomes empty text, so an unsaved edit of NIL returns an empty string.
  const std::string text = a[0].is_string() ? a[0].str() : std::string();
  const int top = number_arg(a, 1, 0, "<nTop>");
  const int left = number_arg(a, 2, 0, "<nLeft>");
  const int bottom = number_arg(a, 3, s.max_row(), "<nBottom>");
  const int right = number_arg(a, 4, s.max_col(), "<nRight>");
  if (!a[5].is_nil() && !a[5].is_logical()) argument_error("<lEditMode> Argument type error");
  const bool editing = a[5].logical_or(true);
  const Value& user = a[6];
  if (!user.is_nil() && !user.is_string() && !user.is_logical()) {
    argument_error("<cUserFunction> Argument type error");
  }
  // A line length below 1 (a stored expression's slip) takes the default.
  constexpr int kDefaultLineLength = 254;
  const int given_length = number_arg(a, 7, kDefaultLineLength, "<nLineLength>");
  const int line_length = given_length < 1 ? kDefaultLineLength : given_length;
  const int tab_size = number_arg(a, 8, 3, "<nTabSize>");
  const int text_row = number_arg(a, 9, 1, "<nTextBuffRow>");
  const int text_col = number_arg(a, 10, 0, "<nTextBuffColumn>");
  const int window_row = number_arg(a, 11, 0, "<nWindowRow>");
  const int window_col = number_arg(a, 12, text_col, "<nWindowColumn>");
  if (top > bottom || left > right) argument_error("<nTop,nLeft,nRight,nBottom> Argument error");

  auto editor = std::make_shared<MemoEditor>();
  editor->top = top;
  editor->left = left;
  editor->editing = editing;
  if (user.is_string()) editor->user_function = std::string(trimmed(user.str()));
  TextBuffer& b = editor->buffer;
  b = make_text_buffer(text, tab_size, line_length, true);
  b.rows = bottom - top + 1;
  b.cols = right - left + 1;
  b.insert = rt().settings.insert;
  b.row = text_row - 1;
  b.col = text_col;
  // The window row is the cursor's distance from the top edge: text row 10 with window row 2 gives
  // row 9 and top 7. keep_in_view works on these values and the window size, so it comes after
  // them.
  b.top = b.row - window_row;
  b.left = b.col - window_col;
  keep_in_view(b);
  // Both true and false take this path; the value itself is not looked at.
  if (user.is_logical()) {
    paint_buffer(b, top, left, s.attr());
    s.set_pos(std::min(bottom, s.max_row()), 0);
    return Value(text);
  }
  const bool saved = run_memo_editor(editor);
  // After Esc the caller gets back the string it passed, not one rebuilt from the buffer.
  return Value(saved && editing ? buffer_text(b) : text);
}

}  // namespace

void register_memoedit(Registry& r) { r.add("MEMOEDIT", memoedit); }

}  // namespace xb
