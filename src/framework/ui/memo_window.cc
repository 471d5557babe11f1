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
#include "framework/ui/palette.h"
#include "framework/ui/question.h"
#include "framework/ui/window.h"
#include "platform/clipboard.h"
#include "xbase/runtime.h"
#include "xbase/term/keys.h"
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

// F1: the special characters, a page of "Car  Cod" lines each.
void special_characters() {
  static const std::vector<std::vector<int>> kPages = {
      {143, 137, 149, 134, 136, 147, 142, 139, 154, 132, 161, 129, 160, 141, 163, 133, 140, 151, 131, 153, 150,
       144, 148, 152, 130, 162},
      {160, 143, 130, 144, 161, 162, 148, 153, 147, 163, 129, 154, 150},
      {224, 225, 226, 235, 238, 228, 233, 145, 230, 227, 229, 231, 237, 234},
      {176, 243, 171, 177, 242, 172, 178, 174, 253, 219, 175, 244, 220, 240, 245, 221, 241, 251, 222, 247, 166,
       223, 246, 167}};
  auto pages = xb::make_array();
  for (std::size_t p = 0; p < kPages.size(); ++p) {
    std::vector<std::string> lines = {"Car  Cod"};
    for (int code : kPages[p]) lines.push_back(std::string(1, static_cast<char>(code)) + "    " + number_text(code, 3));
    pages->items.push_back(ui::key_lines_page("Caractere speciale " + std::to_string(p + 1), lines));
  }
  ui::show_help_index(Value(pages), "memochars");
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

Value paint(std::span<const Value> args) {
  Window w(args[0]);
  const Settings s = read_settings(w.state());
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

// Ctrl P switches word wrap (setting 3 keeps it).
void switch_wrap(const Window& w, xb::TextBuffer& b) {
  xb::set_wrap(b, !b.wrap);
  keep_setting(w, 3, b.wrap);
}

// The line-drawing mode: ' ' off, 'S' single, 'D' double. F2 and F3
// switch it; entering a mode turns insert and word wrap off, so drawing
// overwrites without wrapping.
bool drawing_key(const Window& w, xb::TextBuffer& b, int k, char& mode) {
  if (k == kF2 || k == kF3) {
    const char was = mode;
    mode = k == kF2 ? (mode == 'S' ? ' ' : 'S') : (mode == 'D' ? ' ' : 'D');
    w.at(Window::kKindData).deref().arr().items[4] = Value(std::string(1, mode));
    if (was == ' ' && mode != ' ' && b.insert) {
      b.insert = false;
      keep_setting(w, 4, false);
      xb::screen().set_cursor(xb::kCursorNormal);
    }
    if (was == ' ' && mode != ' ' && b.wrap) switch_wrap(w, b);
    return true;
  }
  if (mode == ' ' || (k != key::kUp && k != key::kDown && k != key::kLeft && k != key::kRight)) return false;
  if (!xb::draw_move(b, k, mode)) ui::H_BEEPKEY(false);
  return true;
}

// Selection and the clipboard the forms share: Ctrl A selects the whole
// text, Ctrl C copies the selection; in the edit modes Ctrl X and Shift Del
// cut it and Ctrl V and Shift Ins paste (replacing a selection).
bool clipboard_key(xb::TextBuffer& b, int k, bool edit) {
  if (k == key::ctrl('a')) {
    xb::select_all(b);
    xb::keep_in_view(b);
    return true;
  }
  if (k == key::ctrl('c')) {
    if (b.selecting) platform::set_clipboard_text(xb::selected_text(b));
    return true;
  }
  if (!edit) return false;
  if (k == key::ctrl('x') || k == key::kShiftDel) {
    if (b.selecting) {
      platform::set_clipboard_text(xb::selected_text(b));
      xb::erase_selection(b);
    }
    return true;
  }
  if (k == key::ctrl('v') || k == key::kShiftIns) {
    xb::insert_text(b, platform::clipboard_text());
    return true;
  }
  return false;
}

// One key of the run loop that is neither an exit key nor the window's own.
// Without word wrap a key that leaves the cursor past the line length beeps.
void apply(const Window& w, xb::TextBuffer& b, int k, bool edit) {
  if (edit && k == key::ctrl('p')) {
    switch_wrap(w, b);
    return;
  }
  const xb::KeyEffect e = edit && markup_of(k) >= 0 ? xb::type_character(b, static_cast<char>(markup_of(k)))
                         : edit                     ? xb::edit_key(b, k)
                                                    : xb::view_key(b, k);
  if (e != xb::KeyEffect::Done || (edit && xb::beyond_line_length(b))) ui::H_BEEPKEY(false);
  if (edit && k == key::kIns) {
    xb::screen().set_cursor(b.insert ? xb::kCursorInsert : xb::kCursorNormal);
    keep_setting(w, 4, b.insert);
  }
}

bool ask_delete() {
  std::string answer = "D";
  return ui::H_MESQRY("Stergeti ? [D/N] : ", "DN", answer) && answer == "D";
}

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
  xb::TextBuffer b = buffer_of(w, s);
  xb::Screen& screen = xb::screen();
  const int shape = screen.cursor();
  char draw_mode = drawing_mode(w);
  screen.set_cursor(edit && b.insert ? xb::kCursorInsert : xb::kCursorNormal);
  for (;;) {
    paint_text(w, b, s);
    const int k = ui::next_loop_key(w);
    if (k == key::kNone) continue;
    if (const ui::Key exit = ui::find_key(w.exit_keys(), k); exit.valid()) {
      const Value result = xb::eval(exit.action(), {});
      remember_place(w, b);
      if (edit && k == key::kCtrlW && result.logical_or(false)) w.put(Window::kItems, Value(xb::buffer_text(b)));
      data[1] = result;
      break;
    }
    if (edit && drawing_key(w, b, k, draw_mode)) continue;
    if (clipboard_key(b, k, edit)) continue;
    apply(w, b, k, edit);
  }
  screen.set_cursor(shape);
  paint_text(w, buffer_of(w, s), s);
  return data[1];
}

}  // namespace

std::string memo_text(const Value& window) {
  // The items slot held by value: deref() gives a reference into it.
  const Value held = Window(window).items();
  const Value& items = held.deref();
  return items.is_string() ? items.str() : std::string();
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
                                             special_characters();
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
}

}  // namespace ui
