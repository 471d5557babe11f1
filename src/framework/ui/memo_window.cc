#include "framework/ui/memo_window.h"

#include <algorithm>

#include "framework/services/blanks.h"
#include "framework/ui/drivers.h"
#include "framework/ui/help_index.h"
#include "framework/ui/input.h"
#include "framework/ui/key_help.h"
#include "framework/ui/keys.h"
#include "framework/ui/kind_support.h"
#include "framework/ui/messages.h"
#include "framework/ui/mouse.h"
#include "framework/ui/palette.h"
#include "framework/ui/question.h"
#include "framework/ui/special_characters.h"
#include "framework/ui/window.h"
#include "platform/clipboard.h"
#include "xbase/runtime.h"
#include "xbase/term/keys.h"
#include "xbase/term/memo_editor.h"
#include "xbase/term/term.h"
#include "xbase/term/box_chars.h"
#include "xbase/term/text_buffer.h"
#include "xbase/term/text_wrap.h"

namespace ui {

namespace {

using ui::Window;
using xb::Value;
namespace key = xb::key;

constexpr int kF10 = -9;
constexpr int kShiftF1 = -10;

struct Settings {
  std::string mode = "E";
  int tab_width = 4;
  bool wrap = true;
  bool insert = true;
  int line_length = 0;  // 0: the text area's width
  int page_length = 66;
};

int positive_or(const Value& v, int fallback) {
  return v.is_number() && v.num() >= 1 ? static_cast<int>(std::min(v.num(), 1e6)) : fallback;
}

Settings read_settings(const Value& state) {
  const Value& a = state.deref();
  Settings s;
  const Value& mode = ui::element(a, 1);
  if (mode.is_string() && !mode.str().empty()) s.mode = ui::upper(mode.str().substr(0, 1));
  // A tab width of 0 keeps the text's TAB bytes (see text_buffer.h).
  const Value& tab = ui::element(a, 2);
  s.tab_width = tab.is_number() && tab.num() == 0 ? 0 : positive_or(tab, 4);
  if (ui::element(a, 3).is_logical()) s.wrap = ui::element(a, 3).logical();
  if (ui::element(a, 4).is_logical()) s.insert = ui::element(a, 4).logical();
  s.line_length = positive_or(ui::element(a, 5), 0);
  s.page_length = positive_or(ui::element(a, 6), 66);
  return s;
}

bool editing(const Settings& s) { return s.mode == "E" || s.mode == "A"; }

// Settings 3 (word wrap) and 4 (insert) follow the user's switches while
// the window lives.
void keep_setting(const Window& w, std::size_t entry, bool on) {
  const Value& state = w.at(Window::kState).deref();
  if (!state.is_array()) return;
  auto& items = state.arr().items;
  if (items.size() < entry) items.resize(entry);
  items[entry - 1] = Value(on);
}

// Kind data 5: the line-drawing mode, " ", "S" or "D".
char drawing_mode(const Window& w) {
  const Value& mode = w.data_at(5);
  return mode.is_string() && !mode.str().empty() ? mode.str()[0] : ' ';
}

int title_row(const Window& w) { return w.num(Window::kOriginRow) - (w.framed() ? 2 : 1); }
int text_rows(const Window& w) {
  return std::max(1, w.bottom() - w.top() - 1 + (w.framed() ? 0 : 2) - (w.title().empty() ? 0 : 2));
}
int text_cols(const Window& w) { return std::max(1, w.right() - w.left() - 1 + (w.framed() ? 0 : 2)); }

// The text buffer over the window's text, at the place editing stopped.
xb::TextBuffer buffer_of(const Window& w, const Settings& s) {
  xb::TextBuffer b = xb::make_text_buffer(memo_text(w.value()), s.tab_width,
                                          s.line_length > 0 ? s.line_length : text_cols(w), s.wrap);
  b.rows = text_rows(w);
  b.cols = text_cols(w);
  b.insert = s.insert;
  b.row = static_cast<int>(w.data_at(3).num_or(1)) - 1;
  b.col = static_cast<int>(w.data_at(4).num_or(0));
  b.top = b.row;
  xb::keep_in_view(b);
  return b;
}

void remember_place(const Window& w, const xb::TextBuffer& b) {
  auto& data = w.at(Window::kKindData).deref().arr().items;
  data[2] = Value(b.row + 1);
  data[3] = Value(b.col);
}

std::string number_text(int n, int width) {
  std::string s = std::to_string(n);
  return s.size() >= static_cast<std::size_t>(width) ? s : std::string(width - s.size(), ' ') + s;
}

// The indicator outside view mode: "Glis" with word wrap on, else blanks;
// four line characters while drawing.
std::string drawing_indicator(const xb::TextBuffer& b, char mode) {
  if (mode == 'S') return std::string(4, '\xc4');
  if (mode == 'D') return std::string(4, '\xcd');
  return b.wrap ? "Glis" : "    ";
}

// On the title row, from the right edge inwards: the drawing indicator
// (outside view mode), "Col:", "Lin:" and "Pag:", each only where it fits
// beside the title.
void paint_status(const Window& w, const xb::TextBuffer& b, const Settings& s) {
  if (w.title().empty()) return;
  const int line = b.row + 1;
  const int origin = w.num(Window::kOriginCol);
  const int title_end = origin + static_cast<int>(services::rtrim(w.title()).size());
  int right = origin + text_cols(w) - 5;
  xb::Screen& screen = xb::screen();
  const int previous = ui::H_SETCOLOR(ui::kTitleColor);
  if (s.mode != "V" && right + 4 <= origin + text_cols(w) + 1 && right > title_end) {
    screen.put(title_row(w), right, drawing_indicator(b, drawing_mode(w)), screen.attr());
    right -= 4;
  }
  for (const std::string& field : {"Col:" + number_text(b.col + 1, 3),
                                   "Lin:" + number_text((line - 1) % s.page_length + 1, 3),
                                   "Pag:" + number_text((line - 1) / s.page_length + 1, 3)}) {
    const int start = right - static_cast<int>(field.size());
    if (start <= title_end) break;
    screen.put(title_row(w), start, field, screen.attr());
    right = start - 1;
  }
  ui::H_SETCOLOR(previous);
}

void paint_text(const Window& w, const xb::TextBuffer& b, const Settings& s) {
  ui::PaintScope colours(w.num(Window::kPaletteNumber));
  // The selection in the palette's selected colour.
  xb::paint_buffer(b, w.num(Window::kOriginRow), w.num(Window::kOriginCol), xb::screen().attr(),
                   xb::screen().attr(1));
  paint_status(w, b, s);
  xb::screen().set_pos(w.num(Window::kOriginRow) + b.row - b.top,
                       w.num(Window::kOriginCol) + xb::shown_column(b, b.row, b.col) - b.left);
}

std::string key_line(std::string name, const std::string& text) {
  name.resize(11, ' ');
  return name + "- " + text;
}

void help(const Window& w) {
  const Settings s = read_settings(w.state());
  std::vector<Value> pages = {ui::H_HLPEXITKEYS(w.value())};
  pages.push_back(ui::key_lines_page(
      "Taste de navigare",
      {key_line("\x1b", "un caracter la stinga"), key_line("\x1a", "un caracter la dreapta"),
       key_line("Ctrl \x1b", "un cuvint la stinga"), key_line("Ctrl \x1a", "un cuvint la dreapta"),
       key_line("Home", "inceputul rindului"), key_line("End", "sfirsitul rindului"),
       key_line("\x18", "un rind in sus"), key_line("\x19", "un rind in jos")}));
  pages.push_back(ui::key_lines_page(
      "Taste de navigare rapida",
      {key_line("Ctrl Home", "inceputul ferestrei"), key_line("Ctrl End", "sfirsitul ferestrei"),
       key_line("PgUp", "fereastra precedenta"), key_line("PgDn", "fereastra urmatoare"),
       key_line("Ctrl PgUp", "inceputul textului"), key_line("Ctrl PgDn", "sfirsitul textului")}));
  if (editing(s)) {
    pages.push_back(ui::key_lines_page(
        "Taste de editare",
        {key_line("Del", "Sterge caracterul curent"), key_line("Backspace", "Sterge car. din stinga cursorului"),
         key_line("Ctrl T", "Sterge cuvintul urmator"), key_line("Ctrl Y", "Sterge rindul curent"),
         key_line("Tab", "Tabulator: " + number_text(s.tab_width > 0 ? s.tab_width : 4, 3) + " coloane"),
         key_line("Ctrl B", "Reformare paragraf"), key_line("Ins", "Inserare"), key_line("Ins", "Suprascrire"),
         key_line("Ctrl P", "Glisare cuvinte pe rindul urmator: DA/NU")}));
    pages.push_back(ui::key_lines_page(
        "Atribute de text",
        {key_line("Alt B", "aldine: DA/NU"), key_line("Alt S", "subliniat: DA/NU"), key_line("Alt I", "cursiv: DA/NU"),
         key_line("Alt F n", "selectare font n"), key_line("Alt F", "selectare font implicit"),
         key_line("Alt E", "inserare Escape"), key_line("Alt Z", "inserare Nul")}));
    pages.push_back(ui::key_lines_page(
        "Desenare tabele",
        {key_line("F2", "linie simpla \xda\xc4\xc2\xbf\xb3\xc3\xc5\xb4\xc0\xc1\xd9: DA/NU"),
         key_line("F3", "linie dubla \xc9\xcd\xcb\xbb\xba\xcc\xce\xb9\xc8\xca\xbc: DA/NU"),
         key_line("\x1a \x1b", "linie orizontala"), key_line("\x19 \x18", "linie verticala"),
         key_line("Spatiu", "stergere")}));
  }
  pages.push_back(ui::H_HLPFUNCKEYS(w.value()));
  auto list = xb::make_array();
  list->items = std::move(pages);
  ui::show_help_index(Value(list), "memo");
}

Value geometry(std::span<const Value> args) {
  Window w(args[0]);
  ui::complete_text_window_rect(w);
  return Value();
}

std::string help_row(const Window& w, const Settings& s) {
  std::string text = "Shift F1-ajutor, ";
  if (ui::find_key(w.func_keys(), kF10).valid()) text += "F10-meniu, ";
  if (editing(s)) text += "Ctrl W-terminare cu salvare, ";
  return text + "ESC-abandon";
}

// The mouse zones: the text area "T", the close mark and the bottom
// buttons; the horizontal ones and "Esc" only where the screen is wide
// enough.
void add_memo_zones(Window w, const Settings& s) {
  w.put(Window::kZones, Value(xb::make_array()));
  const int top = w.num(Window::kOriginRow);
  const int left = w.num(Window::kOriginCol);
  w.zones().arr().items.push_back(
      ui::MouseZone::make("T", top, left, top + text_rows(w) - 1, left + text_cols(w) - 1, Value()).value());
  ui::add_close_mark_zone(w);
  const int width = xb::screen().cols();
  const bool edit = editing(s);
  auto buttons = xb::make_array();
  auto add = [&](const char* id, const char* label, bool active = true) {
    buttons->items.push_back(ui::make_record({Value(id), Value(label), Value(active)}));
  };
  add("?", "Help");
  add("f", "Fx");
  add("", "Vert:", false);
  for (auto [id, label] : {std::pair{"A", "|<"}, {"U", "<<"}, {"u", "<-"}, {"d", "->"}, {"D", ">>"}, {"Z", ">|"}}) {
    add(id, label);
  }
  add("", "Oriz:", false);
  add("H", "|<");
  if (width >= (edit ? 96 : 89)) {
    add("L", "<-");
    add("R", "->");
  }
  add("E", ">|");
  add("", " ", false);
  if (edit) add("W", "Salv");
  if (!edit || width >= 86) add("x", "Esc");
  ui::H_BLD24MZONES(w.zones(), Value(buttons));
}

Value paint(std::span<const Value> args) {
  Window w(args[0]);
  const Settings s = read_settings(w.state());
  add_memo_zones(w, s);
  w.put(Window::kHelpRow, Value(help_row(w, s)));
  paint_text(w, buffer_of(w, s), s);
  return Value();
}

// The markup an attribute key types, or -1.
int markup_of(int k) {
  if (k == key::alt('B')) return 15;
  if (k == key::alt('I')) return 14;
  if (k == key::alt('S')) return 17;
  if (k == key::alt('F')) return 21;
  if (k == key::alt('E')) return 27;
  if (k == key::alt('Z')) return 0;
  return -1;
}

constexpr int kF2 = -1;
constexpr int kF3 = -2;
constexpr int kArrows[] = {key::kUp, key::kDown, key::kLeft, key::kRight};

// While a line-drawing mode is on the arrows go to the window's user
// function before the editor moves the cursor.
void take_arrows(xb::MemoEditor& e, char mode) {
  if (mode == ' ') {
    e.udf_keys.clear();
  } else {
    e.udf_keys.assign(std::begin(kArrows), std::end(kArrows));
  }
}

// F2 and F3 switch the line-drawing mode: ' ' off, 'S' single, 'D'
// double. Entering a mode turns insert and word wrap off (settings 4 and 3
// follow), so drawing overwrites without wrapping.
void switch_drawing(const Window& w, xb::MemoEditor& e, int k) {
  xb::TextBuffer& b = e.buffer;
  const char was = drawing_mode(w);
  const char mode = k == kF2 ? (was == 'S' ? ' ' : 'S') : (was == 'D' ? ' ' : 'D');
  w.at(Window::kKindData).deref().arr().items[4] = Value(std::string(1, mode));
  if (was == ' ' && mode != ' ') {
    b.insert = false;
    keep_setting(w, 4, false);
    if (b.wrap) {
      xb::set_wrap(b, false);
      keep_setting(w, 3, false);
    }
  }
  take_arrows(e, mode);
}

// The editors of the memo windows running now, the innermost last.
struct RunningMemo {
  const xb::Array* window;
  std::weak_ptr<xb::MemoEditor> editor;
  ui::Hover hover;
};

std::vector<RunningMemo>& running_memos() {
  static std::vector<RunningMemo> running;
  return running;
}

RunningMemo* running_memo(const Window& w) {
  for (auto it = running_memos().rbegin(); it != running_memos().rend(); ++it) {
    if (it->window == &w.value().arr()) return &*it;
  }
  return nullptr;
}

struct RunningMemoScope {
  RunningMemoScope(const Window& w, const std::shared_ptr<xb::MemoEditor>& e) {
    running_memos().push_back({&w.value().arr(), e, {}});
  }
  ~RunningMemoScope() { running_memos().pop_back(); }
  RunningMemoScope(const RunningMemoScope&) = delete;
  RunningMemoScope& operator=(const RunningMemoScope&) = delete;
};

// The window's user function: what the editor hands it. The text and the
// cursor are the editor's; the window keeps its settings, its drawing mode
// and its result in step.
struct MemoCall {
  Window w;
  std::shared_ptr<xb::MemoEditor> e;
  Settings s;
  bool edit;
};

// An exit key of the window: its block's result is the window's, and the
// editor ends (saving when the result is true in an edit mode).
bool exit_key(MemoCall& c, int k) {
  const ui::Key exit = ui::find_key(c.w.exit_keys(), k);
  if (!exit.valid()) return false;
  const Value result = xb::eval(exit.action(), {});
  c.w.at(Window::kKindData).deref().arr().items[1] = result;
  c.e->exit = true;
  c.e->saved = c.edit && result.logical_or(false);
  return true;
}

// The window's function keys and the program's global ones run their
// action; the key goes no further.
bool function_key(const MemoCall& c, int k) {
  const ui::Key own = ui::find_key(c.w.func_keys(), k);
  if (own.valid() && own.has_action()) {
    const Value& allowed = c.w.at(Window::kFuncKeysAllowed);
    if (allowed.is_logical() && !allowed.logical()) {
      ui::H_BEEPKEY(false);
    } else {
      ui::run_key_action(own);
    }
    return true;
  }
  const ui::Key global = ui::find_key(ui::global_keys(), k);
  if (!global.valid() || !global.has_action()) return false;
  ui::run_key_action(global);
  return true;
}

// The key a bottom button stands for (0 for none).
int button_key(const std::string& button) {
  static const std::pair<const char*, int> kButtonKeys[] = {
      {"u", key::kUp},       {"U", key::kPgUp},      {"d", key::kDown},     {"D", key::kPgDn},
      {"A", key::kCtrlPgUp}, {"Z", key::kCtrlPgDn},  {"L", key::kLeft},     {"R", key::kRight},
      {"H", key::kHome},     {"E", key::kEnd}};
  for (const auto& [id, k] : kButtonKeys) {
    if (button == id) return k;
  }
  return 0;
}

void move_by(MemoCall& c, int k) {
  xb::TextBuffer& b = c.e->buffer;
  if (c.e->editing) {
    xb::edit_key(b, k);
  } else {
    xb::view_key(b, k);
  }
}

// The window ends as its key would end it, or with false when it has no
// such exit key.
void end_as(MemoCall& c, int k) {
  if (exit_key(c, k)) return;
  c.w.at(Window::kKindData).deref().arr().items[1] = Value(false);
  c.e->exit = true;
  c.e->saved = false;
}

// A click in the text puts the cursor on the character clicked.
void place_cursor(MemoCall& c) {
  xb::TextBuffer& b = c.e->buffer;
  const xb::Keyboard& kb = xb::keyboard();
  b.selecting = false;
  b.row = b.top + kb.mouse_row() - c.w.num(Window::kOriginRow);
  xb::keep_in_view(b);
  const int wanted = b.left + kb.mouse_col() - c.w.num(Window::kOriginCol);
  const int length = static_cast<int>(b.lines[static_cast<std::size_t>(b.row)].size());
  int col = 0;
  while (col < length && xb::shown_column(b, b.row, col + 1) <= wanted) ++col;
  b.col = col;
  xb::keep_in_view(b);
}

// A step of dragging with the left button held: the cursor follows the
// mouse in the text; above or below it the text moves a line, beyond its
// left or right edge a column.
void drag_step(MemoCall& c) {
  const xb::Keyboard& kb = xb::keyboard();
  const int top = c.w.num(Window::kOriginRow);
  const int left = c.w.num(Window::kOriginCol);
  const int row = kb.mouse_row(), col = kb.mouse_col();
  if (row < top) {
    move_by(c, key::kUp);
  } else if (row >= top + text_rows(c.w)) {
    move_by(c, key::kDown);
  } else if (col < left) {
    move_by(c, key::kLeft);
  } else if (col >= left + text_cols(c.w)) {
    move_by(c, key::kRight);
  } else {
    place_cursor(c);
  }
}

// Mouse events: the close mark and "Esc" end as Esc, "Salv" as Ctrl W, "?"
// and "f" run the window's help key (Shift F1) and function-key menu, the
// moving buttons and the wheel move, a click in the text places the cursor
// and starts dragging (until the button is released); moves light the
// buttons. False for a key that is no mouse event.
bool mouse_key(MemoCall& c, int k, ui::Hover& hover) {
  if (c.e->dragging) {
    if (k == key::kLeftUp || !xb::keyboard().left_down()) {
      c.e->dragging = false;
    } else if (k == key::kNone || k == key::kMouseMove) {
      drag_step(c);
      return true;
    }
  }
  if (!key::is_mouse(k)) return false;
  if (k == key::kMouseMove) {
    hover.on_move(c.w);
    return true;
  }
  if (k == key::kWheelUp || k == key::kWheelDown) {
    move_by(c, k == key::kWheelUp ? key::kUp : key::kDown);
    return true;
  }
  if (!ui::is_click(k)) return true;
  const std::string button = ui::bar_button_at_mouse(c.w);
  if (ui::on_close_mark(c.w) || button == "x") {
    end_as(c, key::kEsc);
  } else if (button == "W" && c.edit) {
    end_as(c, key::kCtrlW);
  } else if (button == "?") {
    if (!function_key(c, kShiftF1)) help(c.w);
  } else if (button == "f") {
    ui::H_FX(c.w.value());
  } else if (const int moving = button_key(button); moving != 0) {
    move_by(c, moving);
  } else if (ui::H_MZONE(c.w.value(), "T").has_value()) {
    place_cursor(c);
    c.e->dragging = k == key::kLeftDown;
  }
  return true;
}

// Keys of the edit modes only; the result for the editor, or -1 when the
// key is none of them.
int edit_mode_key(MemoCall& c, int k) {
  xb::TextBuffer& b = c.e->buffer;
  if (k == key::ctrl('p')) {
    keep_setting(c.w, 3, !b.wrap);
    return xb::kUdfWrap;
  }
  if (k == key::kIns) {
    keep_setting(c.w, 4, !b.insert);
    return xb::kUdfDefault;
  }
  if (const int markup = markup_of(k); markup >= 0) {
    xb::type_character(b, static_cast<char>(markup));
    return xb::kUdfNothing;
  }
  if (k == kF2 || k == kF3) {
    switch_drawing(c.w, *c.e, k);
    return xb::kUdfNothing;
  }
  if (drawing_mode(c.w) != ' ' && std::find(std::begin(kArrows), std::end(kArrows), k) != std::end(kArrows)) {
    if (!xb::draw_move(b, k, drawing_mode(c.w))) ui::H_BEEPKEY(false);
    return xb::kUdfNothing;
  }
  return -1;
}

bool is_memo_window(const Value& w) {
  return w.is_array() && w.arr().items.size() >= Window::kSlots && Window(w).type().find('e') != std::string::npos &&
         Window(w).at(Window::kKindData).deref().is_array() &&
         Window(w).at(Window::kKindData).deref().arr().items.size() >= 6;
}

// H_MEMOF_V and H_MEMOF_E: (mode, text row, text column, editor).
Value memo_user_function(std::span<const Value> args, bool edit_modes) {
  const Value active = ui::active_window();
  std::shared_ptr<xb::MemoEditor> e = args.size() > 3 ? xb::memo_editor_of(args[3]) : nullptr;
  if (!e || !is_memo_window(active)) return Value(0);
  MemoCall c{Window(active), e, read_settings(Window(active).state()), edit_modes && e->editing};
  paint_status(c.w, e->buffer, c.s);
  const int mode = args.empty() ? 0 : static_cast<int>(args[0].num_or(0));
  if (mode == 3) return Value(0);
  const int k = xb::keyboard().last_key();
  // The window remembers its last key, as every window does (the callers of
  // a set of windows read it to know where to go next).
  if (k != 0) c.w.put(Window::kLastKey, Value(k));
  if (RunningMemo* running = running_memo(c.w); running != nullptr && mouse_key(c, k, running->hover)) {
    return Value(xb::kUdfNothing);
  }
  if (exit_key(c, k)) return Value(xb::kUdfNothing);
  if (function_key(c, k)) return Value(xb::kUdfNothing);
  if (c.edit) {
    if (const int r = edit_mode_key(c, k); r >= 0) {
      // A line drawn or a mark typed here moved the cursor: the status says so now.
      if (r == xb::kUdfNothing) paint_status(c.w, e->buffer, c.s);
      return Value(r);
    }
  }
  // A key no set of the editor holds, that nothing here took: refused.
  if (xb::memo_key_set(k) == xb::MemoKeySet::kNone && k != key::kF1 && k != key::kNone) {
    if (!c.edit || k < 0 || k > 256) ui::H_BEEPKEY(false);
    return Value(xb::kUdfIgnore);
  }
  return Value(xb::kUdfDefault);
}

bool ask_delete() {
  std::string answer = "D";
  return ui::H_MESQRY("Stergeti ? [D/N] : ", "DN", answer) && answer == "D";
}

// RUNMEMO: the window's run, on the runtime's MEMOEDIT editor with the
// window's user function.
Value run(std::span<const Value> args) {
  Window w(args[0]);
  const Settings s = read_settings(w.state());
  auto& data = w.at(Window::kKindData).deref().arr().items;
  data[1] = Value();
  if (s.mode == "D") {
    if (ask_delete()) {
      w.put(Window::kItems, Value(std::string()));
      data[1] = Value(true);
    } else {
      data[1] = Value(false);
    }
    return data[1];
  }
  if (s.mode == "P") return data[1];
  ui::DocContext doc(w, "wmemo");
  xb::keyboard().clear();
  if (s.mode == "A") w.put(Window::kItems, Value(std::string()));
  const bool edit = editing(s);
  auto e = std::make_shared<xb::MemoEditor>();
  e->buffer = buffer_of(w, s);
  e->top = w.num(Window::kOriginRow);
  e->left = w.num(Window::kOriginCol);
  e->editing = edit;
  e->user_function = edit ? "H_MEMOF_E" : "H_MEMOF_V";
  if (edit) take_arrows(*e, drawing_mode(w));
  bool saved = false;
  {
    ui::PaintScope colours(w.num(Window::kPaletteNumber));
    RunningMemoScope running(w, e);
    saved = xb::run_memo_editor(e);
    remember_place(w, e->buffer);
    if (data[1].is_nil()) data[1] = Value(saved);
    if (saved) w.put(Window::kItems, Value(xb::buffer_text(e->buffer)));
  }
  // CREATE2MEMO: the text as it now stands, read-only: painted from the
  // editor's buffer when that holds the window's text in the rows it would
  // be read into (a large text is not read again), else read again.
  xb::TextBuffer& b = e->buffer;
  if ((saved || !b.changed) && b.wrap == s.wrap && b.line_length == (s.line_length > 0 ? s.line_length : text_cols(w))) {
    b.insert = s.insert;
    b.selecting = false;
    b.top = b.row;
    xb::keep_in_view(b);
    paint_text(w, b, s);
  } else {
    paint_text(w, buffer_of(w, s), s);
  }
  return data[1];
}

}  // namespace

std::string memo_text(const Value& window) {
  // The items slot held by value: deref() gives a reference into it.
  const Value held = Window(window).items();
  const Value& items = held.deref();
  return items.is_string() ? items.str() : std::string();
}

std::string memo_edited_text(const Value& window) {
  if (window.is_array()) {
    for (auto it = running_memos().rbegin(); it != running_memos().rend(); ++it) {
      if (it->window != &window.arr()) continue;
      if (const std::shared_ptr<xb::MemoEditor> e = it->editor.lock()) return xb::buffer_text(e->buffer);
    }
  }
  return memo_text(window);
}

Value H_NEWMEMO(const std::string& type, const Value& top, const Value& left, const Value& bottom,
                const Value& right, const Value& title, const Value& palette, const Value& items,
                const Value& settings) {
  const std::string kind_type = type.find('e') == std::string::npos ? type + "e" : type;
  auto state = xb::make_array(6);
  if (settings.deref().is_array()) {
    const auto& given = settings.deref().arr().items;
    for (std::size_t i = 0; i < given.size() && i < 6; ++i) state->items[i] = given[i];
  }
  const Value& item = items.deref();
  const Value text = item.is_string() ? item : Value(std::string());
  Window w(ui::H_NEWWINDOW(kind_type, top, left, bottom, right, title, palette, text, Value(state),
                           ui::native(run)));
  w.put(Window::kKindData, Value(xb::make_array({Value(0), Value(), Value(1), Value(0), Value(" "), Value(0)})));
  w.put(Window::kCreate1, ui::native(geometry));
  w.put(Window::kCreate2, ui::native(paint));
  const Settings s = read_settings(Value(state));
  ui::H_SETEXITKEY(w.value(), ui::H_NEWKEY(Value(key::kEsc), "Esc        - Abandonare", ui::returning(Value(false))));
  if (editing(s)) {
    ui::H_SETEXITKEY(w.value(),
                     ui::H_NEWKEY(Value(key::kCtrlW), "Ctrl W     - Terminare cu salvare", ui::returning(Value(true))));
  } else if (s.mode == "V") {
    ui::H_SETEXITKEY(w.value(), ui::H_NEWKEY(Value(key::kCtrlW), "Ctrl W     - Revenire", ui::returning(Value(false))));
  }
  ui::H_SETFUNCKEY(w.value(), ui::H_NEWKEY(Value(key::kF1), "F1         - Ajutor: caractere speciale",
                                           ui::native([](std::span<const Value>) {
                                             ui::show_special_characters();
                                             return Value();
                                           })));
  ui::Key(ui::element(w.func_keys(), 1)).set_action(ui::native([](std::span<const Value>) {
    help(Window(ui::active_window()));
    return Value();
  }));
  return w.value();
}

void register_memo_window_functions(xb::Registry& r) {
  using xb::Args;
  r.add("H_NEWMEMO", [](Args& a) { return H_NEWMEMO(a.str(0), a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]); });
  // Both take a memo window; anything else does nothing.
  r.add("RUNMEMO", [](Args& a) {
    const Value window = a[0];
    if (!is_memo_window(window)) return Value();
    return run(std::span<const Value>(&window, 1));
  });
  r.add("CREATE2MEMO", [](Args& a) {
    const Value window = a[0];
    if (!is_memo_window(window)) return Value();
    return paint(std::span<const Value>(&window, 1));
  });
  r.add("H_MEMOF_V", [](Args& a) { return memo_user_function(a.values(), false); });
  r.add("H_MEMOF_E", [](Args& a) { return memo_user_function(a.values(), true); });
  // MEMOEDIT's copy and paste share the program's clipboard with the forms.
  xb::set_memo_clipboard(platform::clipboard_text, [](const std::string& text) { platform::set_clipboard_text(text); });
}

}  // namespace ui
