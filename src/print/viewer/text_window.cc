/*
 * Shows a text file in a window and runs its keyboard and mouse loop. H_NEWTEXTWINDOW parses the
 * settings and the path into a ViewObject, stores it in the window's kind data and installs the
 * callbacks, which share that object. geometry() has to come before the first paint(), because
 * paint() opens the file with the sizes geometry() left there. run() then repaints, waits for a
 * key, compares the file's stamp and hands the key to a TextView move, a search or the operations
 * menu. A false answer from these becomes a beep, so failures need no other handling in the loop.
 */
#include "print/viewer/text_window.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "framework/services/blanks.h"
#include "framework/ui/drivers.h"
#include "framework/ui/guards.h"
#include "framework/ui/help_index.h"
#include "framework/ui/key_help.h"
#include "framework/ui/keys.h"
#include "framework/ui/kind_support.h"
#include "framework/ui/messages.h"
#include "framework/ui/mouse.h"
#include "framework/ui/palette.h"
#include "framework/ui/text.h"
#include "framework/ui/window.h"
#include "print/viewer/line_reader.h"
#include "print/viewer/operations_menu.h"
#include "print/viewer/text_view.h"
#include "print/viewer/view_search.h"
#include "xbase/io/handles.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace print::viewer {

namespace {

using ui::Window;
namespace key = xb::key;

constexpr int kMaxLength = 1024;
constexpr int kF10 = -9;

// Equality compares all three fields, so a rewrite that keeps the size still shows through the
// time, and one that keeps the time still shows through the size.
struct Stamp {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
  std::int64_t size = 0;
  bool operator==(const Stamp&) const = default;
};

// The stamp of a readable regular file, by path; none for anything else.
std::optional<Stamp> stamp_of(const std::string& path) {
  struct stat st {};
  // stat() follows symbolic links, so a link counts as its target. A directory or a device gives
  // none although stat() succeeds.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return Stamp{st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_size};
}

// The starting position (line, cursor, text column) is used only by the load after the first open
// in paint(); later loads begin at the top of the file.
struct Settings {
  int tab_width = 4;
  bool fit = true;
  int page_length = 66;
  int max_length = 0;  // 0: the default
  int cursor_row = 1;
  int cursor_column = 1;
  std::int64_t line = 1;
  int text_column = 1;
};

// Anything that is not a number of at least 1 gives the fallback: 0.5 does, while 2.7 is cut to 2.
// The cap at 1e9 keeps the cast inside the range of int.
int positive_or(const Value& v, int fallback) {
  return v.is_number() && v.num() >= 1 ? static_cast<int>(std::min(v.num(), 1e9)) : fallback;
}

Settings read_settings(const Value& state) {
  Settings s;
  const Value& a = state.deref();
  s.tab_width = positive_or(ui::element(a, 2), 4);
  if (ui::element(a, 3).is_logical()) s.fit = ui::element(a, 3).logical();
  s.page_length = positive_or(ui::element(a, 5), 66);
  // 0 serves both for a missing entry and for one above the limit: 80 stays 80, 2000 becomes 0,
  // and geometry() later replaces the 0 by a real length.
  const int max = positive_or(ui::element(a, 6), 0);
  s.max_length = max <= kMaxLength ? max : 0;
  s.cursor_row = positive_or(ui::element(a, 7), 1);
  s.cursor_column = positive_or(ui::element(a, 8), 1);
  s.line = positive_or(ui::element(a, 9), 1);
  s.text_column = positive_or(ui::element(a, 10), 1);
  return s;
}

// The open view, in the window's kind-data slot.
class ViewObject : public xb::Object {
 public:
  std::string class_name() const override { return "TEXTVIEW"; }
  // Not closed on destruction: the window's destroy block closes the file,
  // and a window dropped without it leaves the handle to the runtime, which
  // closes what is still open when it ends.

  void close() {
    // The order matters: the view refers to the reader and the reader uses the handle, so each
    // goes before what it depends on. Setting the handle to -1 makes a second call harmless.
    view.reset();
    reader.reset();
    if (handle >= 0) xb::io::file_close(handle);
    handle = -1;
  }
  // Opens the file by its path; false (and an empty view) when it cannot be.
  bool open() {
    close();
    // Taken before the file is opened and read, so a write in between leaves a different stamp for
    // check_file() to notice at the next key. Taken afterwards, it would hide that write.
    stamp = stamp_of(path);
    if (stamp) handle = xb::io::file_open(path, xb::io::kOpenRead | xb::io::kShareDenyNone);
    // close() left the handle at -1, so this one test covers both a missing stamp and a failed
    // open.
    if (handle < 0) {
      stamp.reset();
      return false;
    }
    reader = std::make_unique<LineReader>(handle, max_length, settings.fit);
    view = std::make_unique<TextView>(*reader, rows, columns);
    return true;
  }
  // A view without a stamp is a file that vanished after it was opened. check_file() keeps the
  // view object in that state, so that a file that comes back can be opened again.
  bool available() const { return view != nullptr && stamp.has_value(); }

  std::string path;
  bool has_file = false;
  Settings settings;
  int rows = 1;
  int columns = 1;
  int max_length = kMaxLength;
  int handle = -1;
  std::optional<Stamp> stamp;
  std::unique_ptr<LineReader> reader;
  std::unique_ptr<TextView> view;
  // Kept here rather than in run(), so that Ctrl Q and the operations menu work with the same
  // text.
  std::string search_text = std::string(kSearchWidth, ' ');
};

// The cast is unchecked: it holds only for windows built by H_NEWTEXTWINDOW, which puts a
// ViewObject in the first kind-data entry.
ViewObject& view_of(const Window& w) {
  return static_cast<ViewObject&>(*w.data_at(1).object());
}

int title_row(const Window& w) { return w.num(Window::kOriginRow) - (w.framed() ? 2 : 1); }


// Pads on the left: 42 in width 5 becomes three blanks and "42". A longer number keeps all its
// digits and widens the field; testing the size first also keeps the unsigned subtraction from
// wrapping.
std::string number_text(std::int64_t n, int width) {
  std::string s = std::to_string(n);
  return s.size() >= static_cast<std::size_t>(width) ? s : std::string(width - s.size(), ' ') + s;
}

// "Pag:", "Lin:" and "Col:" on the title row, from the right edge inwards,
// each only where it fits beside the title.
void paint_status(const Window& w, const ViewObject& v) {
  if (v.settings.fit || w.title().empty() || !v.view) return;
  const std::int64_t line = v.view->cursor_line();
  const std::int64_t page_length = v.settings.page_length;
  const std::int64_t page = line > 0 ? (line - 1) / page_length + 1 : 0;
  const std::int64_t in_page = line > 0 ? (line - 1) % page_length + 1 : 0;
  const int origin = w.num(Window::kOriginCol);
  const int title_end = origin + static_cast<int>(services::rtrim(w.title()).size());
  int right = origin + v.columns;
  xb::Screen& s = xb::screen();
  const int previous = ui::H_SETCOLOR(ui::kTitleColor);
  for (const std::string& field : {"Col:" + number_text(v.view->text_column(), 4),
                                   "Lin:" + number_text(in_page, 5), "Pag:" + number_text(page, 5)}) {
    // `right` is the column just after the field. With origin 1 and 78 columns, "Col:" takes 71 to
    // 78, "Lin:" 61 to 69 and "Pag:" 51 to 59, one blank between them. The test below also keeps a
    // blank after the title, and the first field that does not fit ends the loop.
    const int start = right - static_cast<int>(field.size());
    if (start <= title_end) break;
    s.put(title_row(w), start, field, s.attr());
    right = start - 1;
  }
  ui::H_SETCOLOR(previous);
}

// The result has exactly `count` characters, blanks included, so painting it also wipes what stood
// there before. From "abc", first 2 and count 4 give "bc" and two blanks; a `first` beyond the
// text gives only blanks.
std::string columns_of(const std::string& line, int first, int count) {
  std::string out;
  if (first >= 1 && static_cast<std::size_t>(first - 1) < line.size()) out = line.substr(first - 1, count);
  out.resize(static_cast<std::size_t>(std::max(0, count)), ' ');
  return out;
}

// Each row: the frozen columns, then the scrolling ones; frozen rows and
// columns in the locked colour, the search hit in the selected one.
void paint_lines(const Window& w, const ViewObject& v) {
  xb::Screen& s = xb::screen();
  const int top = w.num(Window::kOriginRow);
  const int left = w.num(Window::kOriginCol);
  ui::PaintScope colours(w.num(Window::kPaletteNumber));
  auto colour = [&](int slot) {
    ui::H_SETCOLOR(slot);
    return s.attr();
  };
  const xb::Attr locked = colour(ui::kLocked);
  const xb::Attr selected = colour(ui::kSelected);
  const xb::Attr normal = colour(ui::kNormal);
  // Blanks every row, so the text of a vanished file does not stay on the screen, and returns
  // before the view, which may be null, is used.
  if (!v.available()) {
    for (int r = 0; r < v.rows; ++r) s.put(top + r, left, std::string(static_cast<std::size_t>(v.columns), ' '), normal);
    paint_status(w, v);
    return;
  }
  const TextView& view = *v.view;
  const int fc = view.frozen_columns();
  const int scrolling = v.columns - fc;
  for (int r = 1; r <= v.rows; ++r) {
    const LineRecord* line = view.line_at(r);
    const std::string text = line ? line->text : std::string();
    const int y = top + r - 1;
    const bool frozen_row = r <= view.frozen_rows();
    if (fc > 0) s.put(y, left, columns_of(text, view.frozen_first_column(), fc), locked);
    const std::string moving = columns_of(text, view.first_column(), scrolling);
    s.put(y, left + fc, moving, frozen_row ? locked : normal);
    const SearchHit& hit = view.hit();
    if (frozen_row || hit.line == 0 || hit.line != view.first_line() + (r - view.frozen_rows() - 1)) continue;
    // Clips the hit to the visible scrolling columns. A hit in columns 70 to 80 with first column
    // 75 and 20 columns showing is painted from 75 to 80, six characters; one wholly outside gives
    // from > to and is not painted.
    const int from = std::max(hit.first_column, view.first_column());
    const int to = std::min(hit.last_column, view.first_column() + scrolling - 1);
    if (from <= to) {
      s.put(y, left + fc + from - view.first_column(),
            moving.substr(static_cast<std::size_t>(from - view.first_column()), static_cast<std::size_t>(to - from + 1)),
            selected);
    }
  }
  paint_status(w, v);
  s.set_pos(top + view.cursor_row() - 1, left + view.cursor_column() - 1);
}

// Reached from the window's first function key and from the "?" button. The navigation page stands
// between the exit keys and the function keys.
void help(const Window& w) {
  const bool fit = view_of(w).settings.fit;
  auto line = [](std::string name, const char* text) {
    name.resize(11, ' ');
    return name + "- " + text;
  };
  std::vector<std::string> lines = {
      line("\x1b", "glisare text cu un caracter la stinga"),
      line("\x1a", "glisare text cu un caracter la dreapta"),
      line("\x18", "glisare text cu un rind in sus"),
      line("\x19", "glisare text cu un rind in jos"),
      line("Ctrl \x1b", "muta cursorul cu un caracter la stinga"),
      line("Ctrl \x1a", "muta cursorul cu un caracter la dreapta"),
      line("Home", "muta cursorul la inceputul rindului"),
      line("End", "muta cursorul la sfirsitul rindului"),
      line("Ctrl \x18", "muta cursorul cu un rind in sus"),
      line("Ctrl \x19", "muta cursorul cu un rind in jos"),
      line("PgUp", "o pagina in sus"),
      line("PgDwn", "o pagina in jos"),
      line("Ctrl PgUp", "inceputul textului"),
      line("Ctrl PgDwn", "sfirsitul textului"),
  };
  if (!fit) lines.push_back(line("Ctrl Home", "blocare/deblocare linie si coloana curenta"));
  lines.push_back(line("Ctrl L", "revenire la starea initiala"));
  lines.push_back(line("Ctrl Q", "cautare text"));
  ui::show_help_index(ui::make_record({ui::H_HLPEXITKEYS(w.value()), ui::key_lines_page("Taste de navigare", lines),
                                       ui::H_HLPFUNCKEYS(w.value())}),
                      "view");
}

// Reads the first screen (or the line the settings ask for) with
// "Asteptati !" on the help row.
void load(ViewObject& v, bool from_settings) {
  ui::BottomRowKeeper bottom_row;
  ui::H_MESHLP("Asteptati !");
  if (!v.view) return;
  if (from_settings) {
    const Settings& s = v.settings;
    v.view->show_line(s.line, s.cursor_row, s.cursor_column, s.text_column);
  } else {
    v.view->reload();
  }
  // show_line() and reload() return nothing, so a read error is seen only by asking the reader
  // afterwards. Clearing the view keeps a partly read screen from being painted.
  if (v.reader->failed()) {
    v.view->clear();
    // The help row is put back before the error is shown, so the waiting notice does not stay
    // beneath it.
    bottom_row.restore();
    ui::H_MESERR("Eroare fisier: " + v.path, 0.0);
  }
}

Value geometry(std::span<const Value> args) {
  Window w(args[0]);
  ui::complete_text_window_rect(w);
  const int top = w.top();
  const int left = w.left();
  const int bottom = w.bottom();
  const int right = w.right();
  ViewObject& v = view_of(w);
  // A framed window with a title from row 0 to 24 has 24 - 0 - 1 - 2 = 21 text rows; without frame
  // and title it has 24 - 0 - 1 + 2 = 25, the full height. The minimum of 1 keeps the view usable
  // in a tiny rectangle.
  v.rows = std::max(1, bottom - top - 1 + (w.framed() ? 0 : 2) - (w.title().empty() ? 0 : 2));
  v.columns = std::max(1, right - left - 1 + (w.framed() ? 0 : 2));
  const int max = v.settings.max_length;
  // Needs v.columns from the line above, because fit mode breaks lines at the visible width. The
  // reader gets this value when the file is opened, so a later change takes effect only after
  // another open().
  v.max_length = max > 0 ? max : (v.settings.fit ? v.columns : kMaxLength);
  return Value();
}

void add_zones(Window w, const ViewObject& v) {
  // A fresh array at every paint, so zones do not pile up when the window is painted again.
  w.put(Window::kZones, Value(xb::make_array()));
  const int top = w.num(Window::kOriginRow);
  const int left = w.num(Window::kOriginCol);
  w.zones().arr().items.push_back(
      ui::MouseZone::make("T", top, left, top + v.rows - 1, left + v.columns - 1, Value()).value());
  ui::add_close_mark_zone(w);
  const int width = xb::screen().cols();
  auto buttons = xb::make_array();
  // The id is what run() and move() compare with, and its case matters: "u" goes up a line, "U" a
  // page. Entries with an empty id are inactive captions.
  auto add = [&](const char* id, const char* label, bool active = true) {
    buttons->items.push_back(ui::make_record({Value(id), Value(label), Value(active)}));
  };
  add("?", "Help");
  add("m", "Op");
  add("f", "Fx");
  add("", "Vert:", false);
  for (auto [id, label] : {std::pair{"A", "|<"}, {"U", "<<"}, {"u", "<-"}, {"d", "->"}, {"D", ">>"}, {"Z", ">|"}})
    add(id, label);
  add("", "Oriz:", false);
  add("H", "|<");
  // Narrow screens drop buttons, not functions, as the keys still work: 80 columns show neither
  // the arrows nor "Esc", 90 only "Esc", 100 both.
  if (width >= 94) {
    add("L", "<-");
    add("R", "->");
  }
  add("E", ">|");
  if (width >= 84) {
    add("", " ", false);
    add("x", "Esc");
  }
  ui::H_BLD24MZONES(w.zones(), Value(buttons));
}

Value paint(std::span<const Value> args) {
  Window w(args[0]);
  ViewObject& v = view_of(w);
  // Opens on the first paint, when the sizes are known. A failed open leaves no view, so the next
  // paint tries again.
  if (!v.view && v.has_file) {
    if (v.open()) {
      load(v, true);
    } else {
      ui::H_MESERR("Eroare fisier: " + v.path, 0.0);
    }
  }
  add_zones(w, v);
  std::string help = "Shift F1-ajutor, ";
  // Looked up at paint time, because callers such as H_VIEWFILE add F10 after the window has been
  // made.
  if (ui::find_key(w.func_keys(), kF10).valid()) help += "F10-meniu, ";
  w.put(Window::kHelpRow, Value(help + "Enter-terminare, ESC-abandon"));
  paint_lines(w, v);
  return Value();
}

Value destroy(std::span<const Value> args) {
  view_of(Window(args[0])).close();
  return Value();
}

// The stamp read again before a key: false when the view has no file.
bool check_file(ViewObject& v) {
  if (!v.view) return false;
  const std::optional<Stamp> now = stamp_of(v.path);
  if (!now) {
    // The stamp doubles as a mark that the loss was not yet reported: the message comes once, and
    // later keys only beep.
    if (v.stamp) {
      v.stamp.reset();
      v.view->clear();
      ui::H_MESERR("Eroare fisier: " + v.path, 0.0);
    }
    return false;
  }
  // A file that reappears after a loss has no old stamp to match, so it takes the same path as a
  // changed one and is reopened.
  if (v.stamp && *now == *v.stamp) return true;
  ui::H_MESWAR("Modificari de alt utilizator !", 0.0);
  if (!v.open()) return false;
  load(v, false);
  return v.available();
}

// A click matches only through its button id and a key press only through its code, as run()
// leaves the button empty for keys. Whatever matches nothing answers false and beeps.
bool move(TextView& view, int k, const std::string& button) {
  if (k == key::kUp || k == key::kWheelUp || button == "u") return view.up();
  if (k == key::kDown || k == key::kWheelDown || button == "d") return view.down();
  if (k == key::kLeft || button == "L") return view.left();
  if (k == key::kRight || button == "R") return view.right();
  if (k == key::kCtrlLeft) return view.cursor_left();
  if (k == key::kCtrlRight) return view.cursor_right();
  if (k == key::kHome || button == "H") return view.home();
  if (k == key::kEnd || button == "E") return view.end();
  if (k == key::kCtrlUp) return view.cursor_up();
  // Enter gets here only when it is not an exit key, since run() looks those up first; under
  // H_VIEWFILE it ends the viewer instead.
  if (k == key::kCtrlDown || k == key::kEnter) return view.cursor_down();
  if (k == key::kPgUp || button == "U") return view.page_up();
  if (k == key::kPgDn || button == "D") return view.page_down();
  if (k == key::kCtrlPgUp || button == "A") return view.top();
  if (k == key::kCtrlHome) return view.toggle_freeze();
  if (k == key::kCtrlPgDn || button == "Z") {
    // Declared before the notice and alive until the return, so the row is kept for as long as
    // bottom() walks the file.
    ui::BottomRowKeeper bottom_row;
    ui::H_MESHLP("Asteptati !");
    return view.bottom();
  }
  return false;
}

// F10, the right button or "m": "Cautare text", the freeze without fit
// mode, and the window's Alt V command under its own help text.
bool operations(const Window& w, ViewObject& v) {
  std::vector<std::string> commands = {"Cautare text"};
  if (!v.settings.fit) commands.push_back("Blocare/deblocare linie si coloana curenta");
  const ui::Key view_key = ui::find_key(w.func_keys(), key::alt('V'));
  if (view_key.valid()) commands.push_back(view_key.help());
  const int chosen = choose_operation(commands);
  // Leaving the menu without a choice is not an error, so it answers true and does not beep.
  if (chosen == 0) return true;
  // The commands are told apart by text, because their positions shift with fit mode and with the
  // presence of Alt V. What is left after the two tests below is the freeze command.
  const std::string& c = commands[static_cast<std::size_t>(chosen - 1)];
  if (c == "Cautare text") return ask_and_search(w.value(), *v.view, v.rows, v.columns, v.search_text);
  if (view_key.valid() && c == view_key.help()) {
    xb::eval(view_key.action(), {});
    return true;
  }
  return v.view->toggle_freeze();
}

Value run(std::span<const Value> args) {
  Window w(args[0]);
  ViewObject& v = view_of(w);
  ui::DocContext doc(w, "wtext");
  ui::Hover hover;
  for (;;) {
    paint_lines(w, v);
    const int k = ui::next_loop_key(w);
    if (k == key::kNone) continue;
    const std::string button = ui::is_click(k) ? ui::bar_button_at_mouse(w) : std::string();
    if ((ui::is_click(k) && ui::on_close_mark(w)) || button == "x") return Value(false);
    // Exit keys are handled before check_file(), so the window can still be left when the file is
    // gone.
    if (const ui::Key exit = ui::find_key(w.exit_keys(), k); exit.valid()) return xb::eval(exit.action(), {});
    if (k == key::kMouseMove) {
      hover.on_move(w);
      continue;
    }
    if (button == "?") {
      help(w);
      continue;
    }
    if (button == "f") {
      ui::H_FX(w.value());
      continue;
    }
    // Button releases, and left presses outside the bar, stop here: further down they would clear
    // the search hit and beep as unknown keys.
    if ((k == key::kLeftDown && button.empty()) || k == key::kLeftUp || k == key::kRightUp) continue;
    // The highlight lasts until the next real command. It is cleared before the dispatch, so that
    // a search can set a new one.
    if (v.view) v.view->clear_hit();
    // May replace or drop v.view, so no reference to the view may be held across this call.
    if (!check_file(v)) {
      ui::H_BEEPKEY(false);
      continue;
    }
    bool ok = true;
    if (k == key::ctrl('l')) {
      load(v, false);
    } else if (k == kF10 || k == key::kRightDown || button == "m") {
      ok = operations(w, v);
    } else if (k == key::ctrl('q')) {
      ok = ask_and_search(w.value(), *v.view, v.rows, v.columns, v.search_text);
    } else {
      ok = move(*v.view, k, button);
    }
    if (!ok) ui::H_BEEPKEY(false);
  }
}

}  // namespace

Value H_NEWTEXTWINDOW(const std::string& type, const Value& top, const Value& left, const Value& bottom,
                      const Value& right, const Value& title, const Value& palette, const Value& items,
                      const Value& settings) {
  const std::string kind_type = type.find('v') == std::string::npos ? type + "v" : type;
  // Copies into ten entries of its own: a short array, like the six entries of H_VIEWFILE, leaves
  // the rest to the defaults, and surplus entries are ignored.
  auto state = xb::make_array(10);
  if (settings.deref().is_array()) {
    const auto& given = settings.deref().arr().items;
    for (std::size_t i = 0; i < given.size() && i < 10; ++i) state->items[i] = given[i];
  }
  Window w(ui::H_NEWWINDOW(kind_type, top, left, bottom, right, title, palette, items, Value(state),
                           ui::native(run)));
  auto view = std::make_shared<ViewObject>();
  view->settings = read_settings(Value(state));
  // The items are either the text itself or an array whose first element is the text.
  const Value& item = items.deref().is_array() ? ui::element(items.deref(), 1) : items.deref();
  const std::string text = item.is_string() ? item.str() : std::string();
  // The prefix is accepted in any case, but the path keeps its own: "File:/tmp/A.txt" gives
  // "/tmp/A.txt". Without the prefix the window is still built, and has_file keeps paint() from
  // opening anything.
  view->has_file = text.size() >= 5 && ui::upper(text.substr(0, 5)) == "FILE:";
  if (view->has_file) {
    view->path = text.substr(5);
  } else {
    ui::H_MESERR("Eroare obiect TextView: nu s-a transmis un nume de fisier !", 0.0);
  }
  // Has to be in place before the callbacks run, since they all reach the view through view_of().
  auto data = xb::make_array(1);
  data->items[0] = Value(std::static_pointer_cast<xb::Object>(view));
  w.put(Window::kKindData, Value(data));
  w.put(Window::kCreate1, ui::native(geometry));
  w.put(Window::kCreate2, ui::native(paint));
  w.put(Window::kDestroy, ui::native(destroy));
  // Looks up the active window when pressed instead of holding this one, so it may run only while
  // a text view is active; help() would cast another kind's data wrongly.
  ui::Key(ui::element(w.func_keys(), 1)).set_action(ui::native([](std::span<const Value>) {
    help(Window(ui::active_window()));
    return Value();
  }));
  return w.value();
}

}  // namespace print::viewer
