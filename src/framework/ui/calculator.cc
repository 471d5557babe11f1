/*
 * Runs a desk calculator in a window: calc_run turns keys and keypad clicks into steps on a
 * CalculatorState, where type_digit grows the typed text and apply_operator folds it into the
 * accumulator. That state lives in the runtime's CalculatorModule, not in the window, so the popup
 * can close and reopen elsewhere without losing the sum. H_CALCULATOR picks the paste target
 * before the popup opens, reopens it after a move key, and on acceptance queues the accumulator as
 * keystrokes for that target. Two flags in the window's kind data, 1 for a paste target and 2 for
 * the global calculator, steer painting, keys and help.
 */
#include "framework/ui/calculator.h"

#include <algorithm>

#include "framework/ui/drivers.h"
#include "framework/ui/browse/fcolumn.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/form/paste.h"
#include "framework/ui/form/state.h"
#include "framework/ui/guards.h"
#include "framework/ui/help_index.h"
#include "framework/ui/input.h"
#include "framework/ui/key_help.h"
#include "framework/ui/keys.h"
#include "framework/ui/kind_support.h"
#include "framework/ui/messages.h"
#include "framework/ui/mouse.h"
#include "framework/ui/palette.h"
#include "framework/ui/tool_run.h"
#include "framework/ui/window.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/stdlib/transform.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace ui {
namespace {

constexpr int kCalcRows = 19;
constexpr int kCalcCols = 27;
constexpr int kCalcMaxTypedIntegers = 10;
// Limit on the absolute value of a number taken by R; the test is inclusive, so 10000000000 itself
// passes although it has one digit more than can be typed.
constexpr double kCalcMaxRead = 10000000000.0;
constexpr double kCalcDivisionMessageSeconds = 2;
constexpr const char* kCalcHelpRow = "Shift F1-ajutor, Esc-revenire";
// Twenty characters: 13 integer digits, the point and 6 decimals. paint_display writes 20 blanks
// in its place when there is no accumulator, so both widths must change together.
constexpr const char* kCalcDisplayPicture = "9999999999999.999999";
constexpr const char* kCalcDivisionByZero = "  Impartire cu 0 !!! ";
constexpr const char* kCalcReadHelp = "Click pe numarul care se citeste, Esc abandon ...";
constexpr const char* kCalcEnterHelp = "Enter      - Revenire cu numarul din acumulator";

// The keypad: row, column, face and key character (window coordinates).
struct CalcButton {
  int row, col;
  const char* face;
  // Becomes the cargo of the button's mouse zone; calc_run turns it back into a key code, except
  // '=', which it maps to Enter.
  char key;
};
// Tall keys are made of several entries with the same key: '+' fills rows 8 to 10 and '=' rows 12
// to 14, with blank faces around the labelled one.
constexpr CalcButton kCalcButtons[] = {
    {6, 3, " C ", 'C'},  {6, 9, " / ", '/'},  {6, 15, " * ", '*'},  {6, 21, " - ", '-'},
    {8, 3, " 7 ", '7'},  {8, 9, " 8 ", '8'},  {8, 15, " 9 ", '9'},  {8, 21, "   ", '+'},
    {9, 21, " + ", '+'}, {10, 3, " 4 ", '4'}, {10, 9, " 5 ", '5'}, {10, 15, " 6 ", '6'},
    {10, 21, "   ", '+'}, {12, 3, " 1 ", '1'}, {12, 9, " 2 ", '2'}, {12, 15, " 3 ", '3'},
    {12, 21, "   ", '='}, {13, 21, " = ", '='}, {14, 3, "    0    ", '0'}, {14, 15, " . ", '.'},
    {14, 21, "   ", '='}, {16, 3, "R-Citire de pe ecran ", 'R'},
};

struct CalculatorModule {
  // Not an array until the first H_CALCULATOR call builds the window; later calls reuse it at its
  // last position.
  Value window;
  CalculatorState state;
  // Held by ToolRun during H_CALCULATOR, so that a nested call is refused.
  bool running = false;
};

CalculatorModule& calculator_module() { return xb::rt().state<CalculatorModule>(); }

// Enter is not among them; callers test it apart, because it calculates only while an operation is
// pending.
bool is_operator(int key) { return key == '+' || key == '-' || key == '*' || key == '/' || key == '%'; }

// Text that does not parse counts as zero instead of failing.
Decimal6 typed_value(const std::string& typed) { return Decimal6::parse(typed).value_or(Decimal6()); }

CalculatorStep type_digit(CalculatorState& s, char c) {
  // A finished result waits for an operator: after 5 + 3 Enter the accumulator is 8 and op is 0,
  // so a digit is refused until an operator or C is pressed.
  if (s.accumulator && s.op == 0) return CalculatorStep::Refused;
  const std::size_t point = s.typed.find('.');
  if (c == '.') {
    if (point != std::string::npos) return CalculatorStep::Refused;
  } else if (point == std::string::npos) {
    if (static_cast<int>(s.typed.size()) >= kCalcMaxTypedIntegers) return CalculatorStep::Refused;
  } else if (static_cast<int>(s.typed.size() - point - 1) >= Decimal6::kDecimals) {
    // With "12.345678" typed, size 9 less point 2 less 1 gives 6 decimals, so a seventh is
    // refused.
    return CalculatorStep::Refused;
  }
  s.typed += c;
  return CalculatorStep::Done;
}

// Works out the pending operation with the typed number, then stores key as the next one. For 5 +
// 3 * the 5 becomes the accumulator with '+' pending, then 5 + 3 = 8 replaces it with '*' pending.
// Operators act in the order typed, with no precedence.
CalculatorStep apply_operator(CalculatorState& s, int key) {
  const Decimal6 x = typed_value(s.typed);
  // With no accumulator yet, the typed number becomes the first operand.
  Decimal6 result = x;
  if (s.accumulator) {
    const Decimal6 acc = *s.accumulator;
    switch (s.op) {
      case '+': result = acc + x; break;
      case '-': result = acc - x; break;
      case '*': result = acc * x; break;
      case '%': result = Decimal6::percent(acc, x); break;
      case '/': {
        const std::optional<Decimal6> q = Decimal6::divide(acc, x);
        // Returns before a member is written, so the accumulator, the operator and the typed
        // divisor are still there after the message.
        if (!q) return CalculatorStep::DivisionByZero;
        result = *q;
        break;
      }
      // After Enter no operation is pending, so the old result carries over as the left operand of
      // the new operator.
      default: result = acc; break;
    }
  }
  // Checked before the assignments below, so that a result out of range leaves the state
  // unchanged.
  if (!result.fits()) return CalculatorStep::Refused;
  s.accumulator = result;
  // Enter ends the chain: op 0 marks the accumulator as a finished result.
  s.op = key == xb::key::kEnter ? 0 : static_cast<char>(key);
  s.typed.clear();
  return CalculatorStep::Done;
}

// Painting ---------------------------------------------------------------

xb::Attr slot_attr(int slot) {
  // H_SETCOLOR gives back the former slot. The colour is switched just long enough to read its
  // attribute, so the caller's current colour survives.
  const int previous = H_SETCOLOR(slot);
  const xb::Attr a = xb::screen().attr();
  H_SETCOLOR(previous);
  return a;
}

// Draws the accumulator with the pending operator at its right, and below it the typed number,
// right-aligned, with the cursor after its last digit. calc_run calls it on each pass of its loop,
// so the key branches need only change the state.
void paint_display(const Window& w, const CalculatorState& s) {
  xb::Screen& screen = xb::screen();
  const xb::Attr inside = slot_attr(kSelected);
  const int top = w.top(), left = w.left();
  const std::string acc =
      s.accumulator ? xb::transform(accumulator_value(s.accumulator), kCalcDisplayPicture) : std::string(20, ' ');
  screen.put(top + 2, left + 3, acc, inside);
  screen.put(top + 2, left + 23, std::string(1, s.op ? s.op : ' '), inside);
  // The last 19 characters are shown, since the text has columns 3 to 21 and the cursor stands in
  // column 22; the full text stays in the state. The cut also keeps the unsigned padding count
  // below from wrapping.
  std::string typed = s.typed.substr(s.typed.size() > 19 ? s.typed.size() - 19 : 0);
  screen.put(top + 3, left + 3, std::string(19 - typed.size(), ' ') + typed, inside);
  screen.put(top + 3, left + 22, " ", inside);
  screen.set_pos(top + 3, left + 22);
}

// Fixes the window's rectangle, which calc_paint needs. A position that is not a number means
// centred: with a last row of 24 and a last column of 79, top is (24 - 16) / 2 = 4 and left (79 -
// 26) / 2 = 26.
Value calc_geometry(std::span<const Value> args) {
  Window w(args[0]);
  const xb::Screen& s = xb::screen();
  // The max with 0 keeps the clamp bounds in order on a screen smaller than the window.
  const int max_top = std::max(0, s.max_row() - (kCalcRows - 1));
  const int max_left = std::max(0, s.max_col() - (kCalcCols - 1));
  int top = w.at(Window::kTop).is_number() ? w.top() : (s.max_row() - 16) / 2;
  int left = w.at(Window::kLeft).is_number() ? w.left() : (s.max_col() - 26) / 2;
  top = std::clamp(top, 0, max_top);
  left = std::clamp(left, 0, max_left);
  w.set_rect(top, left, top + kCalcRows - 1, left + kCalcCols - 1);
  return Value();
}

Value calc_paint(std::span<const Value> args) {
  Window w(args[0]);
  xb::Screen& screen = xb::screen();
  const int top = w.top(), left = w.left();
  // Starts a fresh zone list; the kept window is painted again on each opening and would otherwise
  // collect its buttons twice.
  w.put(Window::kZones, Value(xb::make_array()));
  screen.box(top + 1, left + 2, top + 4, left + 24, kBox, slot_attr(kUnselected));
  const xb::Attr keys = slot_attr(kUnselected);
  const Value zones = w.zones();
  for (const CalcButton& b : kCalcButtons) {
    const std::string face = b.face;
    screen.put(top + b.row, left + b.col, face, keys);
    // The zone covers the cells of the face; its right edge is inclusive, hence the - 1, so a face
    // of 3 at column 3 ends at column 5.
    zones.arr().items.push_back(MouseZone::make("M", top + b.row, left + b.col, top + b.row,
                                                left + b.col + static_cast<int>(face.size()) - 1,
                                                Value(std::string(1, b.key)))
                                    .value());
  }
  w.put(Window::kHelpRow, Value(kCalcHelpRow));
  // The Enter button appears only when there is a target to type into; calc_run checks the same
  // flag before it accepts "S".
  const bool pasting = w.data_at(1).logical_or(false);
  if (pasting) {
    add_bar_buttons(w, {{"?", "Help"}, {"f", "Fx"}, {"S", "Enter"}, {"x", "Esc"}});
  } else {
    add_bar_buttons(w, {{"?", "Help"}, {"f", "Fx"}, {"x", "Esc"}});
  }
  add_close_mark_zone(w);
  // Comes last because it leaves the cursor in the typed line.
  paint_display(w, calculator_module().state);
  return Value();
}

// Pages for exit keys and function keys are taken from the active window and left out when there
// is none; the page of move keys belongs to the global calculator.
void calculator_help(bool global) {
  auto pages = xb::make_array();
  const Value w = active_window();
  if (w.deref().is_array()) pages->items.push_back(H_HLPEXITKEYS(w));
  pages->items.push_back(key_lines_page(
      "Taste de operare ale calculatorului",
      {"INTRODUCERE NUMAR:", "  0..9       - cifre", "  .          - punctul zecimal", "OPERATII:",
       "  +          - adunare", "  -          - scadere", "  *          - inmultire", "  /          - impartire",
       "  %          - procent", "EFECTUARE OPERATIE:", "  Enter      - efectueaza operatia dintre acumulator si",
       "               numarul introdus; rezultatul in acumulator", "STERGERE:",
       "  BackSpace  - ultimul caracter introdus", "  C          - acumulatorul, operatia si numarul introdus"}));
  if (global) {
    pages->items.push_back(key_lines_page(
        "Taste pentru mutarea calculatorului",
        {"\x18          - cu un rind mai sus", "\x19          - cu un rind mai jos", "\x1b          - cu o coloana la stinga",
         "\x1a          - cu o coloana la dreapta", "Home       - in coltul stinga-sus", "End        - in coltul dreapta-jos",
         "PgUp       - la marginea de sus", "PgDn       - la marginea de jos"}));
  }
  if (w.deref().is_array()) pages->items.push_back(H_HLPFUNCKEYS(w));
  show_help_index(Value(pages), "calculator");
}

// "R": waits for a click (or Esc) and reads the number under it.
std::string read_number_from_screen() {
  const BottomRowKeeper keep;
  H_MESHLP(kCalcReadHelp);
  for (;;) {
    const int key = H_INKEY(0.0, "*");
    if (key == xb::key::kEsc) return {};
    if (key == xb::key::kLeftDown || key == xb::key::kLeftDouble) {
      // The help text covers the bottom row, so the row must be back before number_at reads the
      // cells: the number clicked may stand there.
      keep.restore();
      return number_at(xb::keyboard().mouse_row(), xb::keyboard().mouse_col());
    }
  }
}

// The next key: an event handed over by a running multi-window set first,
// except an exit key other than a left press, which is dropped for a key
// read; keys are read without the double-click synthesis.
int next_calculator_key(Window& w) {
  if (w.hand_over() == "A") {
    // Cleared at once, so that the event is taken a single time.
    w.set_hand_over("");
    const int handed = w.last_key();
    if (handed == xb::key::kLeftDown || !find_key(w.exit_keys(), handed).valid()) return handed;
  }
  return H_INKEY(0.0, "*");
}

// The window's run function. It returns true to accept, false from the close mark or the Esc
// button, or the value of an exit key's action. The order of the tests matters: bar buttons come
// first, keypad clicks are rewritten as keys, then come the calculator's own keys, and exit keys
// after those.
Value calc_run(std::span<const Value> args) {
  Window w(args[0]);
  CalculatorModule& m = calculator_module();
  DocContext doc(w, "wcalc");
  xb::keyboard().clear();
  Hover hover;
  const bool pasting = w.data_at(1).logical_or(false);
  for (;;) {
    paint_display(w, m.state);
    int key = next_calculator_key(w);
    const std::string button = is_click(key) ? bar_button_at_mouse(w) : std::string();
    if ((is_click(key) && on_close_mark(w)) || button == "x") return Value(false);
    if (button == "f") {
      H_FX(w.value());
      continue;
    }
    if (button == "?") {
      calculator_help(w.data_at(2).logical_or(false));
      continue;
    }
    if (button == "S" && pasting) return Value(true);
    if (is_click(key)) {
      if (const auto hit = H_MZONE(w.value(), "M")) {
        const std::string cargo = hit->zone.cargo().str_or();
        if (cargo == "=") {
          // With an operation pending '=' calculates; with none pending and a target it accepts.
          // Two clicks after 5 + 3 therefore show 8 and then paste it.
          if (pasting && m.state.op == 0) return Value(true);
          key = xb::key::kEnter;
        } else if (!cargo.empty()) {
          key = static_cast<unsigned char>(cargo[0]);
        }
      }
    }
    if (key == ',') key = '.';
    CalculatorStep step = CalculatorStep::Done;
    if ((key >= '0' && key <= '9') || key == '.') {
      step = type_digit(m.state, static_cast<char>(key));
    } else if (key == xb::key::kBackspace) {
      if (!m.state.typed.empty()) m.state.typed.pop_back();
    } else if (key == 'C' || key == 'c') {
      m.state = CalculatorState{};
    } else if (is_operator(key) || (key == xb::key::kEnter && m.state.op != 0)) {
      // Enter arrives here only while an operator is pending; otherwise it goes on to the exit
      // keys, where H_CALCULATOR has put it if there is a target.
      step = apply_operator(m.state, key);
    } else if (key == 'R' || key == 'r') {
      const std::string read = read_number_from_screen();
      const std::optional<Decimal6> value = Decimal6::parse(read);
      if (value && std::abs(value->to_double()) <= kCalcMaxRead) {
        m.state.typed = value->text();
        while (m.state.typed.back() == '0') m.state.typed.pop_back();
        // Trailing zeros go first and then a bare point, so 12.500000 becomes 12.5 and can be
        // edited with Backspace like typed digits.
        if (m.state.typed.back() == '.') m.state.typed.pop_back();
      } else {
        step = CalculatorStep::Refused;
      }
    } else if (const Key exit = find_key(w.exit_keys(), key); exit.valid()) {
      // The move keys of the global calculator end the popup here; H_CALCULATOR shifts the window
      // and opens it again. An exit key without an action gives NIL.
      return exit.has_action() ? xb::eval(exit.action(), {}) : Value();
    } else if (key == xb::key::kLeftDown && xb::keyboard().left_down() && H_MOVERW(w.value())) {
      // Reached only by a press that hit no keypad button, since those were rewritten as other
      // keys above.
      H_MOVEWINDOW(w.value());
    } else if (key == xb::key::kMouseMove) {
      hover.on_move(w);
    } else {
      step = CalculatorStep::Refused;
    }
    if (step == CalculatorStep::Refused) H_BEEPKEY(false);
    if (step == CalculatorStep::DivisionByZero) {
      H_BEEPKEY(false);
      xb::screen().put(w.top() + 3, w.left() + 3, kCalcDivisionByZero, slot_attr(kErrorColor));
      // Waits up to 2 seconds, or less if a key comes; the next pass paints the typed number back
      // over the message.
      H_INKEY(kCalcDivisionMessageSeconds);
    }
  }
}

// What the calculator may type into: the active form's numeric field, or
// the filter of the active browse's current column when that column has a
// picture and shows a number.
struct PasteTarget {
  // Borrowed from the form, not owned. paste_into looks at browse alone and treats any other
  // target as a form field.
  const xb::Get* get = nullptr;
  std::string picture;
  bool browse = false;
  explicit operator bool() const { return get != nullptr || browse; }
};

// Must run before the popup opens, because it looks at the active form field and the active
// window. The form wins: a browse is considered only when no numeric field is active.
PasteTarget paste_target() {
  PasteTarget t;
  if (const xb::Get* g = form::active_get(); g && g->type_letter() == 'N') {
    t.get = g;
    t.picture = g->picture;
    return t;
  }
  const Value w = active_window();
  if (!browse::is_browse(w) || browse::browse_is_empty(w)) return t;
  const Window bw(w);
  const Value column = element(bw.items(), static_cast<std::size_t>(bw.state_at(2).num_or(0)));
  if (!column.is_array()) return t;
  const std::string picture = browse::FColumn(column).picture();
  if (!picture.empty() && browse::current_value(w).is_number()) {
    t.picture = picture;
    t.browse = true;
  }
  return t;
}

// Queues keystrokes and returns; the field or filter reads them after the calculator has closed.
// Ctrl Y goes ahead of the text because it deletes in a field and would otherwise take the new
// digits.
void paste_into(const PasteTarget& target, const std::optional<Decimal6>& accumulator) {
  const std::string text = paste_text(accumulator, target.picture);
  // Tested before a key is queued, so a value the picture cannot hold leaves the field as it was.
  if (text.empty()) {
    H_BEEPKEY(false);
    return;
  }
  xb::keyboard().put(xb::key::kCtrlY);
  if (target.browse) {
    xb::keyboard().put_text(text);
    return;
  }
  xb::keyboard().put_text(form::paste_keys(text, 'N', text.size()));
  xb::keyboard().put_text(".");
}

// The moves of the global calculator; false for any other key.
bool move_calculator(Window& w, int key) {
  const xb::Screen& s = xb::screen();
  // Same limits as in calc_geometry, so a position stored here is not clamped again when the popup
  // opens.
  const int max_top = std::max(0, s.max_row() - (kCalcRows - 1));
  const int max_left = std::max(0, s.max_col() - (kCalcCols - 1));
  int top = w.top(), left = w.left();
  // One step towards an edge; at the edge the invalid-key signal.
  auto step = [](int& at, int by, int limit) {
    if (at == limit) {
      H_BEEPKEY(false);
    } else {
      at += by;
    }
  };
  switch (key) {
    case xb::key::kUp: step(top, -1, 0); break;
    case xb::key::kDown: step(top, 1, max_top); break;
    case xb::key::kLeft: step(left, -1, 0); break;
    case xb::key::kRight: step(left, 1, max_left); break;
    case xb::key::kHome:
      top = 0;
      left = 0;
      break;
    case xb::key::kEnd:
      top = max_top;
      left = max_left;
      break;
    case xb::key::kPgUp: top = 0; break;
    case xb::key::kPgDn: top = max_top; break;
    default: return false;
  }
  // The position is only stored; calc_geometry makes the rectangle from it when the popup opens
  // again.
  w.put(Window::kTop, Value(top));
  w.put(Window::kLeft, Value(left));
  // Also true when an edge stopped the move, so the caller reopens the calculator instead of
  // ending it.
  return true;
}

}  // namespace

// The key rules without window, mouse, exit keys or R. calc_run has its own branches for the same
// keys on top of the same two helpers, so a change to what a key does has to be made in both.
CalculatorStep calculator_key(CalculatorState& s, int key) {
  if (key == ',') key = '.';
  if ((key >= '0' && key <= '9') || key == '.') return type_digit(s, static_cast<char>(key));
  if (key == xb::key::kBackspace) {
    if (!s.typed.empty()) s.typed.pop_back();
    return CalculatorStep::Done;
  }
  if (key == 'C' || key == 'c') {
    s = CalculatorState{};
    return CalculatorStep::Done;
  }
  // Enter with nothing pending is refused here; in the window it belongs to the exit keys.
  if (is_operator(key) || (key == xb::key::kEnter && s.op != 0)) return apply_operator(s, key);
  return CalculatorStep::Refused;
}

int picture_decimals(const std::string& picture) {
  std::string_view p = picture;
  if (!p.empty() && p.front() == '@') {
    const std::size_t blank = p.find(' ');
    // A picture such as "@Z" with no blank has functions but no template, and so gives 0.
    p = blank == std::string_view::npos ? std::string_view() : p.substr(blank + 1);
  }
  const std::size_t point = p.find('.');
  if (point == std::string_view::npos) return 0;
  int n = 0;
  for (std::size_t i = point + 1; i < p.size() && (p[i] == '9' || p[i] == '#'); ++i) ++n;
  return std::min(n, Decimal6::kDecimals);
}

// Rounds in Decimal6 before formatting, so the runtime number already has the picture's decimals:
// 12.345 for "999.99" becomes 12.35, then " 12.35" and at last "12.35". An empty accumulator
// counts as 0.
std::string paste_text(const std::optional<Decimal6>& accumulator, const std::string& picture) {
  const Decimal6 value = accumulator.value_or(Decimal6());
  // Without a picture the number keeps its 6 decimals.
  const int decimals = picture.empty() ? Decimal6::kDecimals : picture_decimals(picture);
  const xb::Value number = xb::val(value.text(decimals));
  const std::string formatted = picture.empty() ? xb::str_number(number.number()) : xb::transform(number, picture);
  // A number too wide for its picture is formatted as asterisks, so 1234.5 in "999.99" gives an
  // empty text.
  if (formatted.find('*') != std::string::npos) return {};
  return std::string(xb::trimmed(formatted));
}

// Walks left from the clicked cell, then right from the next one, and joins the two parts. A click
// on the 3 of 1,234.50 gives "123" and "4.50", hence 1234.50.
std::string number_at(int row, int col) {
  const xb::Screen& s = xb::screen();
  auto ch = [&](int c) { return static_cast<char>(s.cell(row, c).ch); };
  auto numeric = [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == ','; };
  // The bounds are tested ahead of ch(col), so a cell off the screen is not read.
  if (row < 0 || row > s.max_row() || col < 0 || col > s.max_col() || !numeric(ch(col))) return {};
  std::string left_part;
  bool point = false;
  int c = col;
  for (; c >= 0 && numeric(ch(c)); --c) {
    const char x = ch(c);
    if (x == ',') continue;
    if (x == '.') {
      // Both walks share point, so the text has one point at most: a click on the second 0 of
      // 10.05.2024 gives 10.05.
      if (point) break;
      point = true;
    }
    left_part.insert(left_part.begin(), x);
  }
  // c has stopped on the cell just left of the number; if that is a second point or lies off the
  // screen, there is no sign.
  const bool minus = c >= 0 && ch(c) == '-';
  std::string right_part;
  for (int r = col + 1; r <= s.max_col() && numeric(ch(r)); ++r) {
    const char x = ch(r);
    if (x == ',') continue;
    if (x == '.') {
      if (point) break;
      point = true;
    }
    right_part += x;
  }
  std::string text = left_part + right_part;
  if (text.find_first_of("0123456789") == std::string::npos) return {};
  // Brings ".5" to "0.5" and "12." to "12" before parsing; a lone point was turned away above.
  if (text.front() == '.') text.insert(text.begin(), '0');
  if (text.back() == '.') text.pop_back();
  const std::optional<Decimal6> value = Decimal6::parse(minus ? "-" + text : text);
  if (!value) return {};
  return value->text();
}

// An empty accumulator gives NIL, so callers can tell it from a result of zero.
Value accumulator_value(const std::optional<Decimal6>& accumulator) {
  if (!accumulator) return Value();
  return Value::number(accumulator->to_double(), Decimal6::kDecimals);
}

Value H_NEWCALCULATOR(const std::string& type, const Value& top, const Value& left, const Value& title,
                      const Value& palette, const Value& state) {
  const std::string kind_type = type.find('c') == std::string::npos ? type + "c" : type;
  Window w(H_NEWWINDOW(kind_type, top, left, Value(), Value(), title, palette, Value(), state, native(calc_run)));
  // Relies on the first exit key of a new window being Esc.
  Key(element(w.exit_keys(), 1)).set_help("Esc        - Revenire");
  // Both flags start false and H_CALCULATOR sets them; a window from another caller has no Enter
  // button unless it sets the first itself.
  w.put(Window::kKindData, make_record({Value(false), Value(false)}));
  w.put(Window::kCursorShape, Value(1));
  w.put(Window::kCreate1, native(calc_geometry));
  w.put(Window::kCreate2, native(calc_paint));
  return w.value();
}

Value H_CALCULATOR(const Value& accumulator) {
  CalculatorModule& m = calculator_module();
  const ToolRun run(m.running);
  if (run.refused()) return Value();
  if (!m.window.is_array()) {
    m.window = H_NEWCALCULATOR("O", Value(0), Value(xb::screen().max_col() - (kCalcCols - 1)), Value(),
                               Value("CALCULATOR"), make_record({Value(), Value(""), Value("")}));
    Window w(m.window);
    w.set_data_at(2, Value(true));
    for (int key : {xb::key::kLeft, xb::key::kRight, xb::key::kUp, xb::key::kDown, xb::key::kHome, xb::key::kEnd,
                    xb::key::kPgUp, xb::key::kPgDn}) {
      // Each move key ends the popup with true; the loop below tells it from acceptance by the
      // window's last key.
      w.exit_keys().arr().items.push_back(Key::make(Value(key), "", returning(Value(true))).value());
    }
  }
  Window w(m.window);
  // A value that is not a number leaves the kept accumulator in place. Operator and typed text are
  // dropped on each call, so with an accumulator kept, digits are refused until an operator or C
  // is pressed.
  if (accumulator.is_number()) m.state.accumulator = Decimal6::from_double(accumulator.num());
  m.state.op = 0;
  m.state.typed.clear();
  const PasteTarget target = paste_target();
  w.set_data_at(1, Value(static_cast<bool>(target)));
  // Enter accepts only for this call's target, but the window outlives the call, hence the removal
  // after the loop.
  if (target) add_exit_key_if_missing(w, xb::key::kEnter, kCalcEnterHelp, returning(Value(true)));
  for (;;) {
    const Value result = H_POPUPWINDOW(m.window);
    const int key = w.last_key();
    // Moves are tried first: a move key reopens the popup at the new place, while another true
    // result means acceptance and goes on to the paste.
    if (result.logical_or(false) && move_calculator(w, key)) continue;
    if (result.logical_or(false) && target) paste_into(target, m.state.accumulator);
    break;
  }
  remove_key(w.exit_keys(), xb::key::kEnter);
  w.set_data_at(1, Value(false));
  // Given back however the popup ended, not just on acceptance.
  return accumulator_value(m.state.accumulator);
}

}  // namespace ui
