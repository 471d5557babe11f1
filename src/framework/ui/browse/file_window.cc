#include "framework/ui/browse/file_window.h"

#include <optional>

#include "framework/services/catalog.h"
#include "framework/ui/browse/browse_help.h"
#include "framework/ui/browse/column_sums.h"
#include "framework/ui/browse/fcolumn.h"
#include "framework/ui/browse/layout.h"
#include "framework/ui/browse/loop.h"
#include "framework/ui/browse/paint.h"
#include "framework/ui/browse/zones.h"
#include "framework/ui/drivers.h"
#include "framework/ui/guards.h"
#include "framework/ui/keys.h"
#include "framework/ui/input.h"
#include "framework/ui/key_help.h"
#include "framework/ui/messages.h"
#include "framework/ui/mouse.h"
#include "framework/ui/palette.h"
#include "framework/ui/kind_support.h"
#include "framework/ui/records.h"
#include "framework/ui/window.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/keyboard.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace ui::browse {

namespace {

using xb::Value;

constexpr int kF1 = 28;
constexpr int kShiftF1 = -10;
constexpr int kAltT = 276;
constexpr int kCtrlN = xb::key::ctrl('n');
constexpr double kPoll = 0.03;  // between polls a repositioning asked meanwhile is painted

enum StateSlot : std::size_t { kArea = 1, kCurrentColumn, kCurrentLine, kIndexOrder };
enum DataSlot : std::size_t {
  kFilterRow = 1,
  kUnderMenu,
  kJump,
  kPageMoves,
  kLineMoves,
  kUninterruptible,
  kVisibleLines,
  kOrderColumn,
  kHiddenFilters,
  kTableFilter,
  kRecord,
  kLine,
  kRepainted,  // rebuilt from outside its loop (HF_REFRPOS at once): the loop takes it up
};

std::vector<Column> columns_of(const Window& w) {
  std::vector<Column> out;
  for (std::size_t i = 1; i <= length(w.items()); ++i) out.push_back(FColumn(element(w.items(), i)).column());
  return out;
}

bool shows_filter_row(const std::vector<Column>& columns) {
  for (const Column& c : columns) {
    if (!c.hidden() && c.has_filter()) return true;
  }
  return false;
}

std::optional<int> given(const Value& v) {
  return v.is_number() ? std::optional<int>(static_cast<int>(v.num())) : std::nullopt;
}

Layout layout_of(const Window& w, const std::vector<Column>& columns) {
  const xb::Screen& s = xb::screen();
  return browse_layout(columns, shows_filter_row(columns), !w.title().empty(), given(w.at(Window::kTop)),
                       given(w.at(Window::kLeft)), given(w.at(Window::kBottom)), given(w.at(Window::kRight)),
                       s.max_row(), s.max_col());
}

xb::table::WorkArea& area_of(const Window& w) {
  const Value area = w.state_at(kArea);
  xb::table::WorkAreas& areas = xb::table::work_areas();
  xb::table::WorkArea* found = area.is_number()   ? areas.find(static_cast<int>(area.num()))
                               : area.is_string() ? areas.find(std::string_view(area.str()))
                                                  : nullptr;
  return found ? *found : xb::table::current_table();
}

Value geometry(std::span<const Value> args) {
  Window w(args[0]);
  const std::vector<Column> columns = columns_of(w);
  const Layout l = layout_of(w, columns);
  w.set_rect(l.top, l.left, l.bottom, l.right);
  w.set_data_at(kFilterRow, Value(shows_filter_row(columns)));
  w.set_data_at(kVisibleLines, Value(l.data_lines));
  for (std::size_t i = 1; i <= length(w.items()); ++i) {
    FColumn(element(w.items(), i)).set_offset(l.offsets[i - 1]);
    if (!columns[i - 1].hidden() && !columns[i - 1].has_filter()) FColumn(element(w.items(), i)).set_filter_text("");
  }
  return Value();
}

// Writes back what the next run takes up.
void keep_state(Window& w, BrowseModel& m) {
  for (std::size_t i = 1; i <= length(w.items()); ++i) {
    FColumn(element(w.items(), i)).set_filter_text(m.columns()[i - 1].text);
  }
  w.set_state_at(kCurrentColumn, Value(m.current_column()));
  w.set_state_at(kCurrentLine, Value(m.current_line()));  // 0 for an empty set
  w.set_state_at(kIndexOrder, Value(m.area().order()));
  w.set_data_at(kOrderColumn, Value(m.order_column()));
  w.set_data_at(kRecord, Value(static_cast<double>(m.current_record())));
  w.set_data_at(kLine, Value(m.current_line()));
}

Column current_column(const Window& w) {
  const std::size_t count = length(w.items());
  const int i = clamp_index(w.state_at(kCurrentColumn), count);
  return i == 0 ? Column{} : FColumn(element(w.items(), static_cast<std::size_t>(i))).column();
}

// F1: the current column's F1 block, given the column.
bool column_help(Window& w, const BrowseModel& m) {
  if (m.current_column() == 0) return false;
  const Value column = element(w.items(), static_cast<std::size_t>(m.current_column()));
  const Value block = FColumn(column).column().f1;
  if (!block.is_block()) return false;
  w.set_state_at(kCurrentColumn, Value(m.current_column()));
  xb::eval(block, {column});
  return true;
}

BrowseRect rect_of(const Window& w) { return {w.top(), w.left(), w.bottom(), w.right()}; }

// Alt T on a column that is no number: the general command "X_CONT", when
// the catalog knows the general-command table and the command exists.
bool content_command() {
  xb::Registry& r = *xb::rt().registry;
  if (services::slot_of("gcmd") == 0 || !r.find("VF_GCMD") || !r.find("GCMD_EXEC")) return false;
  if (!xb::call("VF_GCMD", {Value("X_CONT")}).logical_or(false)) return false;
  xb::call("GCMD_EXEC", {Value("X_CONT")});
  return true;
}

// Ctrl T and Alt T on the current column: its sum (a number on the current
// record) or its count; Alt T on other values the content command.
bool column_totals(Window& w, BrowseModel& m, int key, bool uninterruptible) {
  if (!m.filter_row() || m.current_column() == 0) return false;
  const Column& c = m.columns()[static_cast<std::size_t>(m.current_column() - 1)];
  const bool numeric = xb::eval(c.value, {}).is_number();
  if (!numeric && key != xb::key::kCtrlT) return content_command();
  FilteredSet set = m.filtered_set();
  if (numeric) {
    sum_window(set, c.value, c.heading, c.picture, rect_of(w), uninterruptible);
  } else {
    count_window(set, rect_of(w), uninterruptible);
  }
  return true;
}

// The mouse over the browse: whether the lines are being dragged, and the
// bottom bar's hover.
struct MouseState {
  bool dragging = false;
  Hover hover;
};

// Clicks that end the run: the close mark and the Esc button run the Esc
// exit key's action, as the key does; "S" ends with true; a double click on
// a data line, when Enter is an exit key, makes that line current, shows it
// a moment and runs Enter's action.
std::optional<Value> mouse_exit(Window& w, BrowseModel& m, const Layout& l, int key) {
  if (!is_click(key)) return std::nullopt;
  const std::string button = bar_button_at_mouse(w);
  if (on_close_mark(w) || button == "x") {
    const Key esc = find_key(w.exit_keys(), xb::key::kEsc);
    return esc.valid() ? xb::eval(esc.action(), {}) : Value(false);
  }
  if (button == "S") return Value(true);
  const Key enter = find_key(w.exit_keys(), xb::key::kEnter);
  const int line = data_line_at_mouse(w, l);
  if (key != xb::key::kLeftDouble || line <= 0 || !enter.valid()) return std::nullopt;
  if (!to_line(m, line)) {
    H_BEEPKEY(false);
    return std::nullopt;
  }
  paint_lines(m, l);
  xb::rt().clock().sleep(0.1);
  if (m.current_record() != 0 && m.area().recno() != m.current_record()) m.area().go_to(m.current_record());
  return xb::eval(enter.action(), {});
}

// While the lines are dragged: to the line under the mouse, or one line on
// when it is above or below them.
bool drag_step(BrowseModel& m, const Layout& l) {
  const int row = xb::keyboard().mouse_row();
  if (row < l.first_data_row) return m.up();
  if (row >= l.first_data_row + l.data_lines) return m.down();
  return to_line(m, row - l.first_data_row + 1);
}

// The bottom-bar buttons that do not end the run.
bool bar_button(Window& w, BrowseModel& m, const std::string& button) {
  if (button == "f") {
    H_FX(w.value());
    return true;
  }
  if (button == "h") {
    if (!column_help(w, m)) H_BEEPKEY(false);
    return true;
  }
  if (button == "?") {
    if (const Key help = find_key(w.func_keys(), kShiftF1); help.valid() && help.has_action()) {
      run_key_action(help);
    } else {
      H_BEEPKEY(false);
    }
    return true;
  }
  static const std::pair<const char*, int> kMoves[] = {{"A", xb::key::kHome}, {"Z", xb::key::kEnd},
                                                       {"U", xb::key::kPgUp}, {"D", xb::key::kPgDn},
                                                       {"u", xb::key::kUp},   {"d", xb::key::kDown}};
  for (const auto& [id, k] : kMoves) {
    if (button != id) continue;
    if (!browse_key(m, k)) H_BEEPKEY(false);
    return true;
  }
  return false;
}

// A press on a filter cell: another column becomes the current one; a
// right press then runs the current column's F1 block.
void filter_cell(Window& w, BrowseModel& m, const Layout& l, int key, int column) {
  if (column != m.current_column()) {
    m.select_column(column);
    paint_filter_row(m, l);
    if (key != xb::key::kRightDown) return;
    paint_lines(m, l);
  }
  if (key == xb::key::kRightDown && !column_help(w, m)) H_BEEPKEY(false);
}

// The mouse events that do not end the run: true when taken (the wheel is
// left to the moves).
bool mouse_key(Window& w, BrowseModel& m, const Layout& l, int key, MouseState& mouse) {
  if (!xb::key::is_mouse(key) || key == xb::key::kWheelUp || key == xb::key::kWheelDown) return false;
  if (mouse.dragging && !H_MLEFTDOWN()) mouse.dragging = false;
  if (key == xb::key::kMouseMove) {
    if (mouse.dragging) {
      drag_step(m, l);
    } else {
      mouse.hover.on_move(w);
    }
    return true;
  }
  const bool press = is_click(key) || key == xb::key::kRightDown;
  if (is_click(key)) {
    if (const std::string button = bar_button_at_mouse(w); !button.empty()) return bar_button(w, m, button);
  }
  if (const int column = filter_column_at_mouse(w); press && column != 0 && m.filter_row()) {
    filter_cell(w, m, l, key, column);
    return true;
  }
  const int line = data_line_at_mouse(w, l);
  if (line > 0 && is_click(key)) {
    if (!to_line(m, line)) H_BEEPKEY(false);
    mouse.dragging = H_MLEFTDOWN();
    return true;
  }
  if (line > 0 && key == xb::key::kRightDown) {
    const Key f10 = find_key(w.func_keys(), xb::key::f_key(10));
    if (!f10.valid() || !f10.has_action()) return false;
    run_key_action(f10);
    return true;
  }
  return false;
}

// A left press held inside the window and taken by nothing else (the
// frame, the title, the headings): the window follows the mouse until the
// button is let go, unless its type has "*" (under the menu bar). The
// layout is taken again from the moved rectangle, so the lines and the
// filter row are painted at the new place and later runs start there.
bool drag_window(Window& w, Layout& l, const std::vector<Column>& columns, int key) {
  if (key != xb::key::kLeftDown || w.has('*') || !H_MLEFTDOWN() || !H_MOVERW(w.value())) return false;
  H_MOVEWINDOW(w.value());
  l = layout_of(w, columns);
  return true;
}

// The window's own keys: F1, Ctrl T, Alt T, Ctrl N. False: not its key.
bool own_key(Window& w, BrowseModel& m, int key, bool& uninterruptible) {
  switch (key) {
    case kF1:
      if (!column_help(w, m)) H_BEEPKEY(false);
      return true;
    case xb::key::kCtrlT:
    case kAltT:
      if (!column_totals(w, m, key, uninterruptible)) H_BEEPKEY(false);
      return true;
    case kCtrlN:
      uninterruptible = !uninterruptible;
      return true;
    default:
      return false;
  }
}

// Under the menu bar: the keys that end the browse so that the bar takes
// them (Left, Right, Enter, the mouse on a bar command).
std::optional<Value> menu_key(Window& w, int key) {
  const Window bar(w.data_at(kUnderMenu));
  if (!bar.valid()) return std::nullopt;
  if (key == xb::key::kLeft || key == xb::key::kRight) return Value();
  if (key == xb::key::kEnter) return Value(true);
  if ((key == xb::key::kMouseMove || is_click(key)) && H_MZONE(bar.value(), "M").has_value()) {
    w.set_hand_over("E");
    return Value();
  }
  return std::nullopt;
}

// A repositioning asked meanwhile (HF_REFRPOS): the lines rebuilt around
// the record.
bool take_request(Window& w, BrowseModel& m) {
  const Value& stable = w.at(Window::kFuncKeysAllowed);
  const bool repainted = w.data_at(kRepainted).logical_or(false);
  if (!repainted && (!stable.is_logical() || stable.logical())) return false;
  w.put(Window::kFuncKeysAllowed, Value(true));
  w.set_data_at(kRepainted, Value(false));
  if (w.data_at(kRecord).is_number()) {
    const int line = static_cast<int>(w.data_at(kLine).int_or(m.current_line()));
    m.place(static_cast<std::uint32_t>(w.data_at(kRecord).num()), std::max(1, line));
  }
  m.refresh();
  return true;
}

// One run (or the first paint) of the browse: its work area selected and
// its order set, the model taken up where the last run left it; the area
// and the table's order put back on every way out.
struct Session {
  explicit Session(Window& win)
      : w(win),
        area(area_of(w)),
        selected((xb::table::work_areas().make_current(area.number()), true)),
        table_order(area.order()),
        columns(columns_of(w)),
        l(layout_of(w, columns)),
        m(area, columns, l.data_lines, static_cast<int>(w.state_at(kCurrentColumn).int_or(1))) {
    const bool filter_changed = w.data_at(kTableFilter).str_or() != area.filter_text();
    w.set_data_at(kTableFilter, Value(area.filter_text()));
    if (w.data_at(kRecord).is_number() && !filter_changed) {
      // Before its first run the browse stands on the line its state gives.
      const Value line = w.data_at(kLine).is_number() ? w.data_at(kLine) : w.state_at(kCurrentLine);
      m.place(static_cast<std::uint32_t>(w.data_at(kRecord).num()), static_cast<int>(line.int_or(1)));
      m.refresh();
    } else {
      m.refresh(-1);
    }
    w.put(Window::kFuncKeysAllowed, Value(true));
  }
  ~Session() {
    keep_state(w, m);
    w.set_data_at(kUninterruptible, Value(uninterruptible));
    area.set_order(table_order);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Window& w;
  AreaKeeper keep_area;
  xb::table::WorkArea& area;
  bool selected;
  int table_order;
  std::vector<Column> columns;
  Layout l;
  BrowseModel m;
  bool uninterruptible = w.data_at(kUninterruptible).logical_or(false);
};

// The help row without a mouse (the bottom bar serves with one), by the
// filter row, an F10 function key and Enter as an exit key.
void set_help_row(Window& w, bool filter_row) {
  if (H_MPRESENT()) return;
  std::string help = "Shift F1-ajutor, ";
  if (filter_row) help += "F1-ajutor filtru, ";
  if (find_key(w.func_keys(), xb::key::f_key(10)).valid()) help += "F10-meniu, ";
  if (find_key(w.exit_keys(), xb::key::kEnter).valid()) help += "ENTER-acceptare, ";
  help += "ESC-revenire";
  w.put(Window::kHelpRow, Value(help));
}

// The lines rebuilt around the remembered record, polling nothing, and
// painted (in the browse's colours) when `shown`; the table left on the
// current record, the browse stable (its function keys work at once).
void rebuild(Window& w, bool shown) {
  std::uint32_t current = 0;
  xb::table::WorkArea* area = nullptr;
  {
    PaintScope colours(static_cast<int>(w.num(Window::kPaletteNumber)));
    Session s(w);
    if (shown) {
      paint_lines(s.m, s.l);
      paint_filter_row(s.m, s.l);
    }
    current = s.m.current_record();
    area = &s.area;
  }
  if (current != 0 && area->recno() != current) area->go_to(current);
}

Value paint(std::span<const Value> args) {
  Window w(args[0]);
  if (!Window(w.data_at(kUnderMenu)).valid()) set_help_row(w, shows_filter_row(columns_of(w)));
  paint_headings(columns_of(w), layout_of(w, columns_of(w)));
  Session s(w);
  add_browse_zones(w, s.columns, s.l, Window(w.data_at(kUnderMenu)).valid());
  paint_lines(s.m, s.l);
  paint_filter_row(s.m, s.l);
  return Value();
}

// The browse's frame: the plain frame, then what it covered of the column
// lines, and the close mark over them.
Value browse_frame(std::span<const Value> args) {
  Window w(args[0]);
  FRAMEWINDOW(args[0], args.size() > 1 ? args[1].str_or() : std::string(),
              args.size() > 2 ? args[2].str_or() : std::string());
  paint_frame_junctions(columns_of(w), layout_of(w, columns_of(w)));
  if (H_MEXIT(args[0])) xb::screen().put(w.top(), w.right() - 3, " X ", xb::screen().attr());
  return Value();
}

Value run(std::span<const Value> args) {
  Window w(args[0]);
  DocContext doc(w, Window(w.data_at(kUnderMenu)).valid() ? "filemenu" : "fscroll");
  Session s(w);
  // The run has taken up the remembered record: a rebuild made while it did
  // not run is not done again (its polls would take the keys typed ahead).
  w.set_data_at(kRepainted, Value(false));
  BrowseModel& m = s.m;
  add_browse_zones(w, s.columns, s.l, Window(w.data_at(kUnderMenu)).valid());
  MouseState mouse;
  LoopHooks hooks;
  hooks.read = [&w, &m] {
    // The window's state as the model has it, typed filters included: a
    // function key's action that steps or repositions the browse
    // (step_browse, HF_REFRPOS) works on the set the user sees.
    keep_state(w, m);
    const int key = next_loop_key(w, kPoll);
    // A repositioning asked by a function key's action while the key reader
    // waited comes before the key read after it (rebuilt without polling:
    // the key is already here).
    if (key != 0) {
      struct PollAside {
        BrowseModel& m;
        std::function<void()> kept = m.poll();
        ~PollAside() { m.set_poll(std::move(kept)); }
      } aside{m};
      m.set_poll({});
      take_request(w, m);
    }
    return key;
  };
  hooks.sync = [&w, &m] { return take_request(w, m); };
  hooks.exit = [&w, &m, &s](int key) -> std::optional<Value> {
    // The window's last key is the key taken, also one a rebuild's poll read
    // (H_FILEMENU hands it to the bar).
    w.put(Window::kLastKey, Value(key));
    // A rebuild this key broke off (Right typed ahead of a Home's lines) is
    // ended now, without polling: the move counts for the bar's command and
    // the next run, and the lines are shown whole.
    if (m.lines().empty()) {
      m.settle();
      paint_lines(m, s.l);
      paint_filter_row(m, s.l);
    }
    if (std::optional<Value> clicked = mouse_exit(w, m, s.l, key)) return clicked;
    const Key exit = find_key(w.exit_keys(), key);
    if (exit.valid()) {
      m.settle();
      if (m.current_record() != 0 && m.area().recno() != m.current_record()) m.area().go_to(m.current_record());
      // An empty set has no record to accept: Enter goes on to the browse's
      // own keys, which refuse it with the signal. The other exit keys (Esc,
      // the moves between windows) act with the table past its end.
      if (m.current_line() == 0 && key == xb::key::kEnter) return std::nullopt;
      return xb::eval(exit.action(), {});
    }
    return menu_key(w, key);
  };
  hooks.own = [&w, &m, &s, &mouse](int key) {
    return mouse_key(w, m, s.l, key, mouse) || drag_window(w, s.l, s.columns, key) ||
           own_key(w, m, key, s.uninterruptible);
  };
  hooks.idle = [&m, &s, &mouse] {
    if (mouse.dragging && !H_MLEFTDOWN()) mouse.dragging = false;
    return mouse.dragging && drag_step(m, s.l);
  };
  hooks.ends = [&w](int key) {
    if (find_key(w.exit_keys(), key).valid()) return true;
    return Window(w.data_at(kUnderMenu)).valid() && (key == xb::key::kLeft || key == xb::key::kRight);
  };
  hooks.uninterruptible = &s.uninterruptible;
  return run_browse_keys(m, s.l, hooks);
}

}  // namespace

void HF_REFRPOS(const Value& browse, std::uint32_t recno, bool now) {
  Window w(browse);
  w.set_data_at(kRecord, Value(static_cast<double>(recno)));
  w.set_data_at(kJump, Value(0));
  w.set_data_at(kPageMoves, Value(0));
  w.set_data_at(kLineMoves, Value(0));
  w.put(Window::kFuncKeysAllowed, Value(false));
  if (!now) return;
  // Painted only while the browse is the active window: a window over it
  // (the bar's pull-down, say) would be painted over; otherwise its loop
  // paints the new lines when it runs again, or the idle bar before that.
  rebuild(w, w.life() == kActive);
  w.set_data_at(kRepainted, Value(true));
}

bool complete_repaint(const Value& browse) {
  Window w(browse);
  const bool stable = w.at(Window::kFuncKeysAllowed).logical_or(true);
  if (stable && !w.data_at(kRepainted).logical_or(false)) return true;
  if (w.life() != kCreated && w.life() != kActive) return false;
  rebuild(w, true);
  w.set_data_at(kRepainted, Value(false));
  return true;
}

std::optional<std::uint32_t> step_browse(const Value& browse, int n) {
  Window w(browse);
  std::optional<std::uint32_t> moved;
  {
    Session s(w);
    const std::uint32_t was = s.m.current_record();
    if (s.m.current_line() == 0 || !(n > 0 ? s.m.down() : s.m.up()) || s.m.current_record() == was) return std::nullopt;
    moved = s.m.current_record();
  }
  HF_REFRPOS(browse, *moved);
  return moved;
}

void run_under_menu(const Value& browse, const Value& bar) { Window(browse).set_data_at(kUnderMenu, bar); }

Value menu_of(const Value& browse) { return Window(browse).data_at(kUnderMenu); }

bool has_filter_row(const Value& browse) { return Window(browse).data_at(kFilterRow).logical_or(false); }

std::uint32_t settle_browse(const Value& browse) {
  Window w(browse);
  {
    Session s(w);
  }
  w.put(Window::kFuncKeysAllowed, Value(false));  // the screen still shows the lines of before
  return browse_is_empty(browse) ? 0 : static_cast<std::uint32_t>(w.data_at(kRecord).num_or(0));
}

void with_browse_set(const Value& browse, const std::function<void(FilteredSet&)>& fn) {
  Window w(browse);
  AreaKeeper keep_area;
  xb::table::WorkArea& area = area_of(w);
  xb::table::work_areas().make_current(area.number());
  struct OrderBack {
    xb::table::WorkArea& area;
    int order;
    ~OrderBack() { area.set_order(order); }
  } order_back{area, area.order()};
  const std::uint32_t at = area.recno();
  BrowseModel m(area, columns_of(w), 1, static_cast<int>(w.state_at(kCurrentColumn).int_or(1)));
  if (area.recno() != at) area.go_to(at);
  FilteredSet set = m.filtered_set();
  fn(set);
}

void jump_browse(const Value& browse, int jump, bool repaint) {
  Window w(browse);
  {
    Session s(w);
    if (jump < 0) {
      s.m.home();
    } else {
      s.m.end();
    }
  }
  w.put(Window::kFuncKeysAllowed, Value(false));
  if (repaint) rebuild(w, w.life() == kActive);
}

void stabilize_browse(const Value& browse) {
  Window w(browse);
  rebuild(w, w.life() == kActive);
}

void highlight_current_line(const Value& browse, bool on) {
  Window w(browse);
  if (w.life() != kCreated && w.life() != kActive) return;
  PaintScope colours(static_cast<int>(w.num(Window::kPaletteNumber)));
  Session s(w);
  paint_line(s.m, s.l, s.m.current_line(), on);
}

xb::table::WorkArea& browse_area(const Value& browse) { return area_of(Window(browse)); }

bool browse_is_empty(const Value& browse) { return Window(browse).data_at(kLine).int_or(0) == 0; }

bool is_browse(const Value& w) { return Window(w).valid() && Window(w).kind() == 'f'; }

std::optional<int> current_line_row(const Value& browse) {
  const Window w(browse);
  const int line = static_cast<int>(w.data_at(kLine).int_or(0));
  if (line <= 0) return std::nullopt;
  return layout_of(w, columns_of(w)).first_data_row + line - 1;
}

Value current_value(const Value& browse) {
  const Column c = current_column(Window(browse));
  return c.value.is_block() ? xb::eval(c.value, {}) : Value();
}

Value H_NEWFILEWINDOW(const std::string& type, const Value& top, const Value& left, const Value& bottom,
                      const Value& right, const Value& title, const Value& palette, const Value& columns,
                      const Value& state) {
  const std::string kind_type = type.find('f') == std::string::npos ? type + "f" : type;
  const Value st = state.is_array() ? state : make_record({Value(), Value(1), Value(1), Value()});
  Window w(H_NEWWINDOW(kind_type, top, left, bottom, right, title, palette, columns, st, native(run)));
  w.put(Window::kKindData, Value(xb::make_array(13)));
  w.set_data_at(kRepainted, Value(false));
  w.set_data_at(kJump, Value(0));
  w.set_data_at(kPageMoves, Value(0));
  w.set_data_at(kLineMoves, Value(0));
  w.set_data_at(kUninterruptible, Value(false));
  w.set_data_at(kUnderMenu, Value(false));
  Key(element(w.exit_keys(), 1)).set_help("Esc        - Revenire fara selectie");
  if (Key help = find_key(w.func_keys(), kShiftF1); help.valid()) help.set_action(browse_help_action());
  w.put(Window::kFrameBlock, native(browse_frame));
  w.put(Window::kCreate1, native(geometry));
  w.put(Window::kCreate2, native(paint));
  return w.value();
}

}  // namespace ui::browse
