/*
 * Shows the pick lists of the row-description form and sends the chosen code back as if the user
 * had typed it. A help builds its texts, passes them to choose or choose_in_list, gets a 1-based
 * line or 0, finds the code at that position and queues it with type_code. Where texts and codes
 * are separate lists they must stay in step, because only the position links them. A help returns
 * true only when a code was queued.
 */
#include "statements/screens/row_helps.h"

#include <algorithm>
#include <array>
#include <memory>

#include "framework/ui/drivers.h"
#include "framework/ui/form/state.h"
#include "framework/ui/keys.h"
#include "framework/ui/list_window.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/window.h"
#include "xbase/runtime.h"
#include "xbase/term/get.h"
#include "xbase/term/term.h"

namespace statements::rows {

namespace {

using xb::Value;

constexpr int kRowHelpCtrlY = 537;
constexpr int kEnter = 13;

struct Line {
  // Null marks a separator line; operators_help puts separator() in its place before a std::string
  // is built from it.
  const char* text;
  // Empty where the line is only to be looked at, and not null, since operator_code builds a
  // std::string from it.
  const char* code;
};

// One blank and 49 dashes make 50 characters, as many as the longest heading in operator_lines, so
// the separator does not widen the list.
const std::string& separator() {
  static const std::string line = " " + std::string(49, '-');
  return line;
}

const std::vector<Line>& operator_lines() {
  static const std::vector<Line> lines = {
      {"     - SOLD INCEPUT AN", ""},
      {" sid - sold inceput an debitor", "sid"},
      {" sia - sold inceput an in activ", "sia"},
      {" sic - sold inceput an creditor", "sic"},
      {" sip - sold inceput an in pasiv", "sip"},
      {nullptr, ""},
      {"     - RULAJ INCEPUT AN - INCEPUT PERIOADA CURENTA", ""},
      {" rpd - rulaj precedent debitor", "rpd"},
      {" rpc - rulaj precedent creditor", "rpc"},
      {nullptr, ""},
      {"     - SOLD LA INCEPUTUL PERIOADEI", ""},
      {" spd - sold precedent debitor", "spd"},
      {" spa - sold precedent in activ", "spa"},
      {" spc - sold precedent creditor", "spc"},
      {" spp - sold precedent in pasiv", "spp"},
      {nullptr, ""},
      {"     - RULAJ IN PERIOADA CURENTA", ""},
      {" rdb - rulaj curent debitor", "rdb"},
      {" rcr - rulaj curent creditor", "rcr"},
      {" rul - rulaj curent (x = y)", "rul"},
      {nullptr, ""},
      {"     - RULAJ INCEPUT AN - SFIRSIT PERIOADA CURENTA", ""},
      {" rfd - rulaj final debitor", "rfd"},
      {" rfc - rulaj final creditor", "rfc"},
      {nullptr, ""},
      {"     - SOLD LA SFIRSITUL PERIOADEI CURENTE", ""},
      {" sfd - sold final debitor", "sfd"},
      {" sfa - sold final in activ", "sfa"},
      {" sfc - sold final creditor", "sfc"},
      {" sfp - sold final in pasiv", "sfp"},
  };
  return lines;
}

// A pull-down of `texts` titled `title` at (top, left) (NIL: centred),
// starting on line `start`; the chosen line (1-based) or 0 after Esc.
int choose(const std::string& title, const std::vector<std::string>& texts, int start, const Value& top = {},
           const Value& left = {}, const Value& bottom = {}, const std::vector<int>& shortcuts = {},
           const std::string& enter_help = "Enter      - Selectare") {
  xb::ArrayPtr commands = xb::make_array();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // `shortcuts` may be shorter than `texts`; the commands beyond its end get a NIL shortcut.
    const Value shortcut = i < shortcuts.size() ? Value(shortcuts[i]) : Value();
    commands->items.push_back(ui::H_NEWPCMD(Value(texts[i]), Value(), Value(), shortcut));
  }
  // The array is shared with the window: it carries the start line in, and its first element is
  // read back as the chosen line once the window has closed.
  const Value state(xb::make_array({Value(start)}));
  const Value w = ui::H_NEWPULLDOWN("", top, left, bottom, Value(), Value(title), Value("HELP"), Value(commands), state);
  // Enter closes the window with true, which the test below takes as a choice; without this key
  // there would be no result to tell a selection from Esc.
  ui::H_SETEXITKEY(w, ui::H_NEWKEY(Value(kEnter), enter_help,
                                   ui::native([](std::span<const Value>) { return Value(true); })));
  if (!ui::H_POPUPWINDOW(w).logical_or(false)) return 0;
  return static_cast<int>(state.arr().at1(1).num_or(0));
}

// A list window of `texts` (one column as wide as the widest), starting on
// line `start`; the chosen line or 0 after Esc.
int choose_in_list(const std::string& title, const std::vector<std::string>& texts, int start, const Value& top,
                   const Value& left, const Value& bottom) {
  // The column's function holds its own share of a copy of the texts, so it does not depend on how
  // long the caller's vector lives.
  auto lines = std::make_shared<std::vector<std::string>>(texts);
  std::size_t width = 0;
  for (const std::string& t : texts) width = std::max(width, t.size());
  const Value column = ui::H_NEWLCOLUMN(Value(static_cast<int>(width)), ui::native([lines](std::span<const Value> a) {
                                          // Line numbers are 1-based; a missing argument, 0 or a
                                          // number past the end gives an empty text instead of an
                                          // index outside the list.
                                          const std::size_t i = a.empty() ? 0 : static_cast<std::size_t>(a[0].num_or(0));
                                          return Value(i >= 1 && i <= lines->size() ? (*lines)[i - 1] : std::string());
                                        }));
  const Value state(xb::make_array({Value(start), Value(1), Value(static_cast<int>(texts.size()))}));
  const Value w = ui::H_NEWLISTWINDOW("", top, left, bottom, Value(title), Value("HELP"), Value(xb::make_array({column})),
                                      state);
  if (!ui::H_POPUPWINDOW(w).logical_or(false)) return 0;
  return static_cast<int>(state.arr().at1(1).num_or(0));
}

// An empty code returns before the keyboard is touched, so choosing a heading leaves the field as
// it was. With `clear`, the emptying key is queued ahead of the text; in the other order it would
// wipe what was just typed.
bool type_code(const std::string& code, bool clear) {
  if (code.empty()) return false;
  xb::Keyboard& k = xb::keyboard();
  if (clear) k.put(kRowHelpCtrlY);
  k.put_text(code);
  return true;
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::string operator_code(int line) {
  const auto& lines = operator_lines();
  return line >= 1 && line <= static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(line - 1)].code : "";
}

int operator_line_at(std::string_view text, int pos) {
  if (pos < 0 || text.empty()) return 1;
  // A cursor beyond the text is pulled back to its end, so a word that ends there is still found.
  std::size_t begin = std::min(static_cast<std::size_t>(pos), text.size());
  std::size_t end = begin;
  while (begin > 0 && is_letter(text[begin - 1])) --begin;
  while (end < text.size() && is_letter(text[end])) ++end;
  std::string word(text.substr(begin, end - begin));
  for (char& c : word) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  const auto& lines = operator_lines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!word.empty() && word == lines[i].code) return static_cast<int>(i + 1);
  }
  return 1;
}

bool operators_help() {
  int start = 1;
  // The field counts positions from 1 and operator_line_at from 0, hence the minus one.
  if (const xb::Get* g = ui::form::active_get()) start = operator_line_at(g->buffer(), g->pos() - 1);
  std::vector<std::string> texts;
  for (const Line& l : operator_lines()) texts.push_back(l.text ? l.text : separator());
  const int chosen = choose_in_list("Operatori", texts, start, Value(3), Value(13), Value(21));
  return type_code(operator_code(chosen), true);
}

bool result_type_help(bool derived) {
  std::vector<std::string> texts = {"' ' - corect", " !  - incert"};
  if (derived) texts.push_back(" M  - modificabil manual");
  static const std::array<const char*, 3> codes = {" ", "!", "M"};
  const int chosen = choose("Tip rezultat", texts, 1);
  // The test for 0 must come first, since it guards the index chosen - 1. Without `derived` the
  // list has two lines, so the third code cannot be reached.
  return chosen > 0 && type_code(codes[static_cast<std::size_t>(chosen - 1)], true);
}

bool value_result_type_help() {
  static const std::array<const char*, 4> codes = {" ", "!", "?", "M"};
  const int chosen = choose("Tip rezultat", {"' ' - corect", " !  - incert", " ?  - eroare la evaluarea formulei",
                                            " M  - rind derivat, modificabil manual"},
                            1);
  return chosen > 0 && type_code(codes[static_cast<std::size_t>(chosen - 1)], true);
}

bool attributes_help() {
  static const std::array<const char*, 7> texts = {" B - aldine", " I - cursiv", " U - subliniat", " 1 - font 1",
                                                    " 2 - font 2", " 3 - font 3", " 4 - font 4"};
  static const std::string codes = "BIU1234";
  std::vector<int> shortcuts;
  // Letters become lower-case key codes, 'B' (66) giving 98, while digits keep their own code. The
  // conversion expects the letters in `codes` to be capitals.
  for (char c : codes) shortcuts.push_back(is_letter(c) ? c - 'A' + 'a' : c);
  const int chosen = choose("Atribute text", {texts.begin(), texts.end()}, 1, {}, {}, {}, shortcuts,
                            "Enter      - Selectare optiune");
  // The field is not emptied first: an attribute field holds a pair, and clearing it would lose
  // the other character.
  return chosen > 0 && type_code(std::string(1, codes[static_cast<std::size_t>(chosen - 1)]), false);
}

bool column_type_help() {
  static const std::string codes = "CNTD";
  const int chosen = choose("Tip coloana", {"C - Cod", "N - Numar", "T - Text", "D - Data calendaristica"}, 1);
  return chosen > 0 && type_code(std::string(1, codes[static_cast<std::size_t>(chosen - 1)]), true);
}

bool periods_help(const std::vector<std::string>& periods) {
  std::vector<std::string> texts = periods;
  // A group without periods still opens a window with one blank line; choosing it types nothing,
  // because the return below tests `periods` and not `texts`.
  if (texts.empty()) texts.push_back(" ");
  const int chosen = choose("Perioadele coloanelor", texts, 1);
  return chosen > 0 && !periods.empty() && type_code(periods[static_cast<std::size_t>(chosen - 1)], true);
}

}  // namespace statements::rows
