// The text of a memo while it is edited on the screen: its lines (without
// their ends), the cursor, and the part of the text the window shows.
//
// A text comes in with CR LF, LF or a lone CR ending its lines; each TAB
// becomes `tab_size` blanks and each chr(0) is held as chr(23), which the
// editor can show. It goes out with CR LF between the lines and chr(23)
// turned back into chr(0), so a text holding chr(0) comes back unchanged.
//
// There is no word wrap: a line holds at most `line_length` characters, and
// a key that would make it longer is refused (the caller beeps). The cursor
// column runs from 0 to the end of its line; Right at the end of a line goes
// to the start of the next one, Left at the start to the end of the previous.
//
// Keys (codes as the keyboard reads them):
//   moving  Up, Down, Left, Right, Ctrl Left / Ctrl Right (a word), Home,
//           End, Ctrl Home / Ctrl End (first / last row of the window), PgUp,
//           PgDn, Ctrl PgUp / Ctrl PgDn (start / end of the text), Shift Tab
//           (previous tab stop), and in view mode Enter (next line)
//   editing Enter (splits the line; in overwrite mode goes to the start of
//           the next one), Del, Backspace, Ctrl Backspace (the word to the
//           left), Ctrl T (the word to the right), Ctrl Y (the line), Tab
//           (blanks up to the next tab stop), Ins (insert / overwrite), and
//           the characters 32-255
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xbase/term/screen.h"

namespace xb {

struct TextBuffer {
  std::vector<std::string> lines{std::string()};
  int row = 0;   // cursor line, from 0
  int col = 0;   // cursor column in the line, from 0
  int top = 0;   // first line shown
  int left = 0;  // first column shown
  int rows = 1;  // the window's size
  int cols = 1;
  int line_length = 254;
  int tab_size = 4;
  bool insert = true;
  bool changed = false;
};

inline constexpr char kHeldNul = 23;

TextBuffer make_text_buffer(std::string_view text, int tab_size, int line_length);
// The edited text: lines joined by CR LF, chr(23) back to chr(0).
std::string buffer_text(const TextBuffer& b);

enum class KeyEffect { Done, Refused, NotMine };

// A key of view mode: the moving keys only.
KeyEffect view_key(TextBuffer& b, int key);
// A key of edit mode: moving and editing keys.
KeyEffect edit_key(TextBuffer& b, int key);

// Types one byte at the cursor whatever its code (the printed-text markup
// among them), as a character key types it.
KeyEffect type_character(TextBuffer& b, char c);

// Puts the cursor inside the text and the window over the cursor.
void keep_in_view(TextBuffer& b);

// Shows the window's part of the text at (top, left) and puts the screen
// cursor on the text cursor.
void paint_buffer(const TextBuffer& b, int top, int left, Attr attr);

}  // namespace xb
