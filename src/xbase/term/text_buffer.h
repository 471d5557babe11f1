// The text of a memo while it is edited on the screen: its lines (without
// their ends), the cursor, and the part of the text the window shows.
//
// A text comes in with CR LF, LF or a lone CR ending its lines. With a
// positive `tab_size` each TAB becomes that many blanks; with 0 or less every
// TAB byte is kept (`keep_tabs`), shown as blanks up to the next multiple of
// 4 columns, and the Tab key types a TAB byte. Every other byte is held as
// it is: chr(0) is only shown as the chr(23) glyph. It goes out with CR LF
// between the lines (or the end the caller asks for), so an unchanged text
// comes back byte for byte apart from its line ends. `lf_only` says the text
// had line ends and all of them were a lone LF.
//
// With word wrap (`wrap`, text_wrap.h) a paragraph is kept in lines of at
// most `line_length` characters: a text coming in has its chr(141) LF soft
// breaks marked on its lines and its longer lines wrapped, each when the
// window first comes near it (text_unfold.h: `row`, `top` and the anchor
// count wrapped rows all the same); going out, each
// soft line end is chr(141) LF again. Without word wrap the lines are the
// text's own: a character typed past the line length is typed (the caller
// beeps, see beyond_line_length) and joining two lines that would not fit
// the line length is refused. The cursor column runs from 0 to the end of
// its line; Right at the end of a line goes to the start of the next one,
// Left at the start to the end of the previous.
//
// Keys (codes as the keyboard reads them):
//   moving  Up, Down, Left, Right, Ctrl Left / Ctrl Right (a word), Home,
//           End, Ctrl Home / Ctrl End (first / last row of the window), PgUp,
//           PgDn, Ctrl PgUp / Ctrl PgDn (start / end of the text), Shift Tab
//           (previous tab stop), and in view mode Enter (next line)
//   editing Enter (splits the line; in overwrite mode goes to the start of
//           the next one), Del, Backspace, Ctrl Backspace (the word to the
//           left), Ctrl T (the word to the right), Ctrl Y (the line), Ctrl B
//           (reformats the paragraph), Ctrl N (an empty line above the
//           cursor's), Tab (blanks up to the next tab stop), Ins (insert /
//           overwrite), and the characters 32-255
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xbase/term/screen.h"
#include "xbase/term/text_line.h"

namespace xb {

struct TextPos {
  int row = 0;
  int col = 0;
  friend auto operator<=>(const TextPos&, const TextPos&) = default;
};

struct TextBuffer {
  std::vector<TextLine> lines{TextLine()};
  int row = 0;   // cursor line, from 0
  int col = 0;   // cursor column in the line, from 0
  int top = 0;   // first line shown
  int left = 0;  // first column shown
  int rows = 1;  // the window's size
  int cols = 1;
  int line_length = 254;
  int tab_size = 4;
  bool keep_tabs = false;
  bool wrap = false;
  // A soft line end (word wrap) per line, bit 0; missing entries are hard ends.
  // Bits 1 and 2: a line not wrapped yet, one going on in the next (text_unfold.h).
  std::vector<char> soft;
  int unwrapped_from = 0;  // no line before it is unwrapped
  bool has_tabs = false;  // kept TABs are (or were) in the text: columns shift
  bool lf_only = false;
  bool insert = true;
  bool changed = false;
  // The selection: from the anchor to the cursor, when there is an anchor.
  bool selecting = false;
  TextPos anchor;
};

// The glyph a chr(0) of the text shows as.
inline constexpr char kHeldNul = 23;

TextBuffer make_text_buffer(std::string_view text, int tab_size, int line_length, bool wrap = false);
// The edited text: lines joined by `eol` (CR LF by default), a soft line
// end by chr(141) LF.
std::string buffer_text(const TextBuffer& b, std::string_view eol = "\r\n");
// The lines as they stand (without their ends).
std::vector<std::string> line_texts(const TextBuffer& b);

// The screen column (from 0, before the window's left edge is taken off) of
// a text column of a line: TABs kept count to the next multiple of 4.
int shown_column(const TextBuffer& b, int row, int col);

enum class KeyEffect { Done, Refused, NotMine };

// A key of view mode: the moving keys only.
KeyEffect view_key(TextBuffer& b, int key);
// A key of edit mode: moving and editing keys.
KeyEffect edit_key(TextBuffer& b, int key);

// Types one byte at the cursor whatever its code (the printed-text markup
// among them), as a character key types it.
KeyEffect type_character(TextBuffer& b, char c);

// The selection (a pair of positions, the first not after the second):
// Shift with Up, Down, Left, Right, Home or End extends it (in view mode
// too); select_all takes the whole text; selected_text gives it with CR LF between
// lines; erase_selection removes it (the cursor at its start); insert_text
// puts a text at the cursor in one operation (its CR LF, LF and lone CR
// ending lines, the cursor after it), replacing a selection. A moving key
// drops the selection; Del, Backspace and a typed character take it away
// first.
void select_all(TextBuffer& b);
std::string selected_text(const TextBuffer& b);
bool erase_selection(TextBuffer& b);
void insert_text(TextBuffer& b, std::string_view text);

// Switches word wrap: on, the cursor's paragraph is wrapped from its line.
void set_wrap(TextBuffer& b, bool wrap);

// Whether the cursor stands past the line length (word wrap off: the editor
// beeps after such a key).
bool beyond_line_length(const TextBuffer& b);

// Puts the cursor inside the text and the window over the cursor.
void keep_in_view(TextBuffer& b);

// Shows the window's part of the text at (top, left) and puts the screen
// cursor on the text cursor (`left` counts screen columns, see
// shown_column).
void paint_buffer(const TextBuffer& b, int top, int left, Attr attr);
// The same with the selection shown in `selected`.
void paint_buffer(const TextBuffer& b, int top, int left, Attr attr, Attr selected);

}  // namespace xb
