/*
 * Asks a letter-choice question on the bottom row and reports the letter and whether it was
 * accepted. H_MESQRY saves and blanks the row, upper-cases the choices and picks one of two loops:
 * buttons when a mouse is present and the text ends in the bracketed letters, otherwise a
 * one-character answer cell, which can also open a small pull-down of the choices. Both loops
 * write the answer even when Esc refuses, so callers must test the result. The row and the colour
 * slot are put back after either loop.
 */
#include "framework/ui/question.h"

#include <algorithm>
#include <cctype>

#include "framework/ui/drivers.h"
#include "framework/ui/guards.h"
#include "framework/ui/input.h"
#include "framework/ui/keys.h"
#include "framework/ui/kind_support.h"
#include "framework/ui/messages.h"
#include "framework/ui/mouse.h"
#include "framework/ui/palette.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/window.h"
#include "xbase/runtime.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace ui {

namespace {

// The wait that hold_choice passes to H_INKEY, so the chosen button stays on view before the row
// is restored.
constexpr double kChoiceHold = 0.3;

// The inner cast keeps bytes above 127 from reaching toupper as negative numbers, which it does
// not accept.
char upper_char(int c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Rounds down for negative n as well, where plain division rounds towards zero: -9 gives -5, not
// -4. A text wider than the screen makes n negative.
int floor_half(int n) { return n >= 0 ? n / 2 : (n - 1) / 2; }

// The suffix of the button form that the text ends with ("" when none).
std::string bracket_suffix(const std::string& text, const std::string& letters) {
  // With the letters DN this tries "[D/N] :", "[D/N]", "[D,N] :" and "[D,N]" in turn. The
  // comparison is exact, so lower-case letters in the text do not match the upper-cased choices.
  for (char sep : {'/', ','}) {
    std::string list = "[";
    for (std::size_t i = 0; i < letters.size(); ++i) {
      if (i > 0) list += sep;
      list += letters[i];
    }
    list += "]";
    for (const std::string& suffix : {list + " :", list}) {
      if (text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0) {
        return suffix;
      }
    }
  }
  return {};
}

// Waits a moment with the choice shown; a key typed meanwhile stays for the
// caller.
void hold_choice() {
  if (const int code = H_INKEY(kChoiceHold); code != 0) xb::keyboard().unget(code);
}

// Needs at least one letter; the caller ensures it by coming here only with a non-empty suffix.
// current stays within 1 to n, so letters[current - 1] is in range.
bool ask_with_buttons(const std::string& rest, const std::string& letters, char fallback, std::string& answer) {
  xb::Screen& s = xb::screen();
  const int row = s.max_row();
  const int n = static_cast<int>(letters.size());
  // Centres the text plus four columns per button. On 80 columns, 20 characters and two letters
  // give (80 - 28 - 1) / 2 = 25, so the buttons start at columns 46 and 50.
  const int col = floor_half(s.max_col() + 1 - (static_cast<int>(rest.size()) + 4 * n) - 1);
  s.put(row, col, rest, s.attr());
  const int first = col + static_cast<int>(rest.size()) + 1;
  s.set_cursor(xb::kCursorNone);
  // A default that is not among the letters yields npos, which becomes 0 here, and the first
  // button is taken instead.
  int current = static_cast<int>(letters.find(fallback)) + 1;
  if (current < 1) current = 1;
  auto paint = [&] {
    for (int i = 1; i <= n; ++i) {
      const char letter = letters[static_cast<std::size_t>(i - 1)];
      const int slot = H_SETCOLOR(i == current ? kSelected : kUnselected);
      s.put(row, first + 4 * (i - 1), i == current ? std::string{'<', letter, '>'} : std::string{' ', letter, ' '},
            s.attr());
      H_SETCOLOR(slot);
    }
  };
  // Gives the number of the button under the mouse, or 0 in the gap between buttons. Clicks pass
  // row - 1, so the row above counts too; mouse movement passes row and must be on the bottom row.
  auto button_at = [&](int min_row) {
    const xb::Keyboard& kb = xb::keyboard();
    if (kb.mouse_row() < min_row) return 0;
    for (int i = 1; i <= n; ++i) {
      const int c = first + 4 * (i - 1);
      if (kb.mouse_col() >= c && kb.mouse_col() <= c + 2) return i;
    }
    return 0;
  };
  paint();
  for (;;) {
    const int key = H_INKEY(0.0);
    int chosen = 0;
    if (is_click(key) && button_at(row - 1) != 0) {
      chosen = button_at(row - 1);
    } else if (key == xb::key::kMouseMove) {
      if (const int over = button_at(row)) current = over;
    } else if (key == xb::key::kEnter) {
      break;
    } else if (key == xb::key::kEsc) {
      answer = std::string(1, letters[static_cast<std::size_t>(current - 1)]);
      return false;
    } else if (key == xb::key::kLeft) {
      current = current <= 1 ? n : current - 1;
    } else if (key == xb::key::kRight) {
      current = current >= n ? 1 : current + 1;
    } else if (key == xb::key::kHome || key == xb::key::kEnd) {
      current = key == xb::key::kHome ? 1 : n;
    } else if (key > 0 && key < 256 && letters.find(upper_char(key)) != std::string::npos) {
      // The range check keeps larger key codes out of upper_char, which would cut them to one byte
      // that could match a letter.
      chosen = static_cast<int>(letters.find(upper_char(key))) + 1;
    } else {
      H_BEEPKEY(false);
    }
    if (chosen != 0) {
      // A click or a letter needs no Enter, so the new choice is painted and held briefly before
      // the loop ends.
      current = chosen;
      paint();
      hold_choice();
      break;
    }
    paint();
  }
  answer = std::string(1, letters[static_cast<std::size_t>(current - 1)]);
  return true;
}

// The choices in a small pull-down just above the answer cell; the letter
// chosen, or 0.
char choose_from_list(const std::string& letters, int cell) {
  const xb::Screen& s = xb::screen();
  BottomRowKeeper bottom_row;
  auto commands = xb::make_array();
  for (char c : letters) {
    commands->items.push_back(H_NEWPCMD(Value(std::string(" ") + c + "   "), Value(), Value(), Value(static_cast<int>(static_cast<unsigned char>(c)))));
  }
  // One row per letter plus two for the frame. With two letters and a last row of 24 the list
  // covers rows 20 to 23, leaving the question visible.
  const int height = static_cast<int>(letters.size()) + 2;
  // The pull-down shares this record and leaves the chosen number in it, which is read back after
  // the run.
  const Value state = make_record({Value(1)});
  Window list(H_NEWPULLDOWN("O", Value(s.max_row() - height), Value(std::max(cell - 1, 0)), Value(), Value(), Value(),
                            Value("HELP"), Value(commands), state));
  list.put(Window::kHelpRow, Value(""));
  // The commands have no action, so Enter and the left clicks must be exit keys, or choosing would
  // not close the list. A shortcut letter types Enter and so ends the run too.
  list.exit_keys().arr().items.push_back(Key::make(Value(xb::key::kEnter), "", returning(Value(true))).value());
  add_exit_key_if_missing(list, xb::key::kLeftDown, "", returning(Value(true)));
  add_exit_key_if_missing(list, xb::key::kLeftDouble, "", returning(Value(true)));
  if (!H_POPUPWINDOW(list.value()).logical_or(false)) return 0;
  const int chosen = static_cast<int>(element(state, 1).num_or(0));
  return chosen >= 1 && chosen <= static_cast<int>(letters.size()) ? letters[static_cast<std::size_t>(chosen - 1)] : 0;
}

bool ask_letter(const std::string& text, const std::string& letters, char fallback, std::string& answer) {
  xb::Screen& s = xb::screen();
  const int row = s.max_row();
  const std::string shown_text = text + " ";
  const int col = floor_half(s.max_col() + 1 - static_cast<int>(shown_text.size()) - 1);
  s.put(row, col, shown_text, s.attr());
  const int cell = col + static_cast<int>(shown_text.size());
  s.set_cursor(xb::kCursorNormal);
  s.set_pos(row, cell);
  char shown = fallback;
  // The blank that stands for a missing default is not accepted, so Enter is refused until a
  // choice is typed.
  bool valid = letters.find(shown) != std::string::npos && shown != ' ';
  auto show = [&](char c) {
    const int slot = H_SETCOLOR(kSelected);
    s.put(row, cell, static_cast<unsigned char>(c), s.attr());
    H_SETCOLOR(slot);
    s.set_pos(row, cell);
  };
  // Shows the letter even when it is not a choice; valid then stays false and blocks Enter, but
  // Esc still hands that letter back.
  auto take = [&](char c) {
    shown = c;
    show(c);
    valid = letters.find(c) != std::string::npos;
    if (!valid) H_BEEPKEY(false);
  };
  if (valid) {
    show(shown);
  } else {
    H_BEEPKEY(false);
  }
  for (;;) {
    // Keys typed ahead are dropped on each pass, so only a key pressed after the cell is shown can
    // answer.
    xb::keyboard().clear();
    const int key = H_INKEY(0.0);
    const xb::Keyboard& kb = xb::keyboard();
    const bool on_cell = kb.mouse_row() == row && kb.mouse_col() == cell;
    if (key == xb::key::kRightDown && on_cell && valid) {
      if (const char c = choose_from_list(letters, cell)) take(c);
    } else if (is_click(key) && on_cell && valid) {
      break;
    } else if (key == xb::key::kEsc) {
      answer = std::string(1, shown);
      return false;
    } else if (key == xb::key::kEnter) {
      if (valid) break;
      H_BEEPKEY(false);
    } else if (key >= 32 && key <= 127) {
      take(upper_char(key));
    } else if (key != xb::key::kMouseMove) {
      H_BEEPKEY(false);
    }
  }
  answer = std::string(1, shown);
  return true;
}

}  // namespace

bool H_MESQRY(const std::string& text, const std::string& choices, std::string& answer) {
  xb::CallFrame frame("H_MESQRY");
  ScreenDevice device;
  CursorKeeper cursor;
  // Set before the fill, which takes its attribute from the current colour.
  const int previous_slot = H_SETCOLOR(kNormal);
  xb::Screen& s = xb::screen();
  // The question leaves the bottom row as it found it: once answered it no
  // longer holds.
  const xb::ScreenImage bottom = s.save(s.max_row(), 0, s.max_row(), s.max_col());
  s.fill(s.max_row(), 0, s.max_row(), s.max_col(), ' ', s.attr());
  std::string letters;
  for (char c : choices) letters += upper_char(static_cast<unsigned char>(c));
  const char fallback = answer.empty() ? ' ' : upper_char(static_cast<unsigned char>(answer[0]));
  const std::string t = trim(text);
  const std::string suffix = letters.empty() ? std::string() : bracket_suffix(t, letters);
  bool result;
  if (H_MPRESENT() && !suffix.empty()) {
    result = ask_with_buttons(t.substr(0, t.size() - suffix.size()), letters, fallback, answer);
  } else {
    result = ask_letter(t, letters, fallback, answer);
  }
  s.restore(s.max_row(), 0, bottom);
  H_SETCOLOR(previous_slot);
  return result;
}

}  // namespace ui
