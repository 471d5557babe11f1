/*
 * Shows a scrolling list whose cells are computed by calling each column's block with an element
 * number. Creation runs geometry first, which sets the offsets, the rectangle, the row count and a
 * valid state, and then paint, which relies on them; run reads keys until a choice or an exit. The
 * position is the pair of current element and screen row in the state record, from which the first
 * shown element follows. Moves work out a new pair and pass it to place, which stores it and
 * repaints as little as it can.
 */
#include "framework/ui/list_window.h"

#include <algorithm>
#include <vector>

#include "framework/ui/file_manager.h"
#include "framework/ui/heading_row.h"
#include "framework/ui/help_index.h"
#include "framework/ui/input.h"
#include "framework/ui/key_help.h"
#include "framework/ui/keys.h"
#include "framework/ui/kind_support.h"
#include "framework/ui/messages.h"
#include "framework/ui/mouse.h"
#include "framework/ui/palette.h"
#include "framework/ui/text.h"
#include "framework/ui/window.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/transform.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace ui {

namespace {

constexpr int kShiftF1 = -10;
constexpr int kF10 = -9;
constexpr double kChoicePause = 0.3;
// While the button is held the loop wakes this often, so the list goes on scrolling under a mouse
// that stands still.
constexpr double kDragPoll = 0.03;

// The first column alone decides for the whole window whether two rows are set aside for headings.
bool with_headings(Window w) { return LColumn(element(w.items(), 1)).has_heading(); }

ListState state_of(Window w) { return ListState(w.state()); }

std::string cell_text(const LColumn& c, int element_index) {
  // The block gets the element number, counted from 1. A picture formats the value if there is
  // one; without it text is taken as it is and other types go through transform. H_PADR then
  // brings the result to the column's width, so a cell does not run into the next column.
  const Value v = xb::eval(c.block(), {Value(element_index)});
  std::string text;
  if (!c.picture().empty()) {
    text = xb::transform(v, c.picture());
  } else {
    text = v.is_string() ? v.str() : xb::transform(v, "");
  }
  return H_PADR(Value(text), c.width());
}

// Paints data row `row` (from 1) with element `index` (0: a blank row).
void paint_row(Window w, int row, int index, bool current) {
  // Rows outside the window are ignored, which lets callers pass the row 0 that an empty list has.
  if (row < 1 || row > visible_rows(w)) return;
  xb::Screen& s = xb::screen();
  const int y = first_data_row(w) + row - 1;
  const int x = w.num(Window::kOriginCol);
  const int previous = H_SETCOLOR(current ? kSelected : kNormal);
  // The whole row is filled first, so the gaps between columns take the row's colour and the
  // selection is one unbroken bar. The fill also wipes what the row showed before.
  s.fill(y, x, y, w.right() - 1, ' ', s.attr());
  if (index >= 1) {
    const Value columns = w.items();
    for (std::size_t i = 1; i <= length(columns); ++i) {
      const LColumn c(element(columns, i));
      s.put(y, x + c.offset(), cell_text(c, index), s.attr());
    }
  }
  H_SETCOLOR(previous);
}

// Element 12 on row 3 means that the page starts at element 10. An empty list, with element 0 on
// row 0, gives 1.
int first_shown(int current, int row) { return std::max(1, current - row + 1); }

void paint_rows(Window w) {
  const ListState st = state_of(w);
  const int first = first_shown(st.current(), st.row());
  for (int i = 1; i <= visible_rows(w); ++i) {
    // Rows past the last element are painted with index 0, which blanks what an earlier page left
    // there.
    const int index = first + i - 1;
    paint_row(w, i, index <= st.count() ? index : 0, index == st.current() && st.count() > 0);
  }
}

// Puts element `e` on row `r`: two rows repainted when the page stays,
// every row when it moves.
bool place(Window w, int e, int r) {
  ListState st = state_of(w);
  // The old position is read before set_position, which writes to the same state record.
  const int old_e = st.current(), old_r = st.row();
  st.set_position(e, r);
  PaintScope colours(w.num(Window::kPaletteNumber));
  // Going from element 5 on row 5 to element 6 on row 6 keeps the first element at 1, so two rows
  // suffice. Going from element 10 on row 10 to element 11 on row 10 moves it from 1 to 2, and the
  // page is repainted.
  if (first_shown(old_e, old_r) == first_shown(e, r)) {
    // The old row comes first, so that when old and new row are the same it ends up in the
    // selected colour.
    paint_row(w, old_r, old_e, false);
    paint_row(w, r, e, true);
  } else {
    paint_rows(w);
  }
  return true;
}

// Gives the result of a move that cannot be made. Dragging and clicking pass false for `signal`
// and so stay silent at the ends of the list.
bool refuse(bool signal) {
  if (signal) H_BEEPKEY(false);
  return false;
}

bool up(Window w, bool signal) {
  const ListState st = state_of(w);
  const int e = st.current(), r = st.row();
  if (e <= 1) return refuse(signal);
  // On row 1 the row stays and the element drops by one, which scrolls the list.
  return place(w, e - 1, std::max(1, r - 1));
}

bool down(Window w, bool signal) {
  const ListState st = state_of(w);
  const int e = st.current(), r = st.row(), n = st.count(), v = visible_rows(w);
  // On the last row the row stays and the element rises, so the page moves by one.
  if (e < n) return place(w, e + 1, std::min(r + 1, v));
  // The last element on the last row: the list scrolls once, leaving a
  // blank row below it.
  if (n > 0 && r == v && v > 1) return place(w, n, v - 1);
  // With 20 elements and 10 rows, element 20 on row 10 first moves to row 9. The next press finds
  // the row below the last one and is refused, so the extra scroll happens once.
  return refuse(signal);
}

bool end_move(Window w) {
  const ListState st = state_of(w);
  const int e = st.current(), r = st.row(), n = st.count(), v = visible_rows(w);
  if (e >= n) return refuse(true);
  // e - r is the number of elements above the page. If the list ends before the last row, the page
  // stays: 8 elements from the top with 10 rows put the selection on row 8. With 10 or 50 elements
  // the last one goes on row 9, with a blank row below.
  if (e - r + v > n) return place(w, n, n - (e - r));
  return place(w, n, std::max(1, v - 1));
}

bool page_up(Window w) {
  const ListState st = state_of(w);
  const int e = st.current(), r = st.row(), v = visible_rows(w);
  if (e <= 1) return refuse(true);
  // Equal element and row mean that the page already starts at element 1, so just the selection
  // goes to the top.
  if (e == r) return place(w, 1, 1);
  // Pages overlap by one element: with 10 rows and a page starting at 21, the new page starts at
  // 12 and shows 21 on its last row. Near the start it stops at element 1.
  const int first = std::max(1, first_shown(e, r) - v + 1);
  return place(w, first, 1);
}

bool page_down(Window w) {
  const ListState st = state_of(w);
  const int e = st.current(), r = st.row(), n = st.count(), v = visible_rows(w);
  if (e >= n) return refuse(true);
  // This is the element number that falls on the last row. From a page starting at 1 with 10 rows
  // and 50 elements it is 10, which becomes the top of the next page. If the list ends higher up,
  // the selection goes to the last element; if it ends exactly there, the last element moves up a
  // row as in end_move.
  const int last = e - r + v;
  if (last > n) return place(w, n, n - (e - r));
  if (last == n) return place(w, n, std::max(1, v - 1));
  return place(w, last, 1);
}

// Normalises the state record in place (see the header).
void normalise_state(Window w, int rows) {
  // The record is extended in place and not replaced, so a caller who supplied the array can read
  // the final position from it.
  Value state = w.state();
  while (length(state) < 3) state.arr().items.push_back(Value());
  ListState st(state);
  const Value& count = element(state, 3);
  // A count that is missing, not a number or negative becomes 0, and the list is then empty.
  const int n = count.is_number() && count.num() > 0 ? static_cast<int>(count.num()) : 0;
  const Value& cur = element(state, 1);
  // A missing element means the first one, or 0 when the list is empty, and one beyond the end
  // becomes the last.
  int e = cur.is_number() && cur.num() > 0 ? static_cast<int>(cur.num()) : std::min(1, n);
  e = std::min(e, n);
  const Value& row = element(state, 2);
  int r = row.is_number() && row.num() > 0 ? static_cast<int>(row.num()) : 0;
  // The row may not exceed the element, or the page would start before element 1. With 10 rows,
  // element 3 on row 8 becomes row 3, element 50 on row 20 becomes row 10, and a missing row
  // becomes 1. An empty list ends with element 0 on row 0.
  r = std::min(r, e);
  if (e > 0) r = std::clamp(r, 1, std::max(1, rows));
  st.set_count(n);
  st.set_position(e, r);
}

Value geometry(std::span<const Value> args) {
  Window w(args[0]);
  const xb::Screen& s = xb::screen();
  const Value columns = w.items();
  int total = 0;
  for (std::size_t i = 1; i <= length(columns); ++i) {
    LColumn c(element(columns, i));
    c.set_offset(total);
    // The extra column is for the line between neighbours. Widths 10 and 5 give offsets 0 and 11
    // and a total of 17; the right border at left + 17 then leaves 16 columns inside, just enough
    // for 10 + 1 + 5.
    total += c.width() + 1;
  }
  const int top = w.at(Window::kTop).is_number() ? w.top() : 5;
  const int bottom = w.at(Window::kBottom).is_number() ? w.bottom() : s.max_row() - 5;
  // A window without a left side is centred by its total width, and one wider than the screen
  // starts at column 0.
  const int left = w.at(Window::kLeft).is_number() ? w.left() : std::max(0, (s.max_col() - total) / 2);
  w.set_rect(top, left, bottom, left + total);
  // The top border takes one row, a title with its underline two and the headings with their
  // separator two. With top 5, bottom 20, a title and headings, the data starts at row 10 and has
  // 10 rows, 10 to 19, above the bottom border.
  const int data_top = top + 1 + (w.title().empty() ? 0 : 2) + (with_headings(w) ? 2 : 0);
  const int rows = std::max(0, bottom - data_top);
  if (!w.at(Window::kKindData).is_array()) w.put(Window::kKindData, Value(xb::make_array(1)));
  // visible_rows reads this number, so it must be stored before anything is painted or moved. The
  // state is normalised last because its row is limited by the same number.
  w.set_data_at(1, Value(rows));
  normalise_state(w, rows);
  return Value();
}

std::vector<HeadingCell> heading_cells(const Window& w) {
  std::vector<HeadingCell> cells;
  const Value columns = w.items();
  for (std::size_t i = 1; i <= length(columns); ++i) {
    const LColumn c(element(columns, i));
    cells.push_back({c.offset(), c.heading()});
  }
  return cells;
}

// The plain frame, and again the joints of the heading row that it covers.
Value frame(std::span<const Value> args) {
  const Window w(args[0]);
  // The border and junction characters may be passed in; without them the plain sets apply. The
  // joints must use the same junctions as the frame they belong to.
  const std::string box = args.size() > 1 ? args[1].str() : std::string(kBox);
  const std::string junctions = args.size() > 2 ? args[2].str() : std::string(kPlainJunctions);
  FRAMEWINDOW(args[0], box, junctions);
  if (with_headings(w) && w.life() != kNew) {  // while created, the paint draws them
    paint_heading_joints(w, w.num(Window::kOriginRow), heading_cells(w), junctions);
  }
  return Value();
}

Value paint(std::span<const Value> args) {
  Window w(args[0]);
  if (with_headings(w)) paint_heading_row(w, w.num(Window::kOriginRow), heading_cells(w));
  paint_rows(w);
  // The zones start from a new array, so painting again does not pile up old ones. This must come
  // before the calls below, which add their own zones.
  w.put(Window::kZones, Value(xb::make_array()));
  const int top = first_data_row(w);
  // The zone "L" covers exactly the data rows; data_row_at_mouse relies on it to tell a click on
  // the list from one elsewhere.
  w.zones().arr().items.push_back(
      MouseZone::make("L", top, w.left() + 1, top + visible_rows(w) - 1, w.right() - 1, Value()).value());
  add_close_mark_zone(w);
  // The letters are the contract with the key loop: navigate handles A, U, u, d, D and Z, while
  // run handles ?, f, S and x.
  add_bar_buttons(w, {{"?", "Help"}, {"f", "Fx"}, {"A", "|<"}, {"U", "<<"}, {"u", "<"}, {"d", ">"}, {"D", ">>"},
                      {"Z", ">|"}, {"S", "Enter"}, {"x", "Esc"}});
  set_list_help(w);
  return Value();
}

// The key loop. It returns false when the window is closed with the mouse, true when an element is
// chosen, and otherwise the value of the exit key's action. The order of the tests decides which
// meaning of a key wins.
Value run(std::span<const Value> args) {
  Window w(args[0]);
  DocContext doc(w, "wlist");
  Hover hover;
  bool dragging = false;
  for (;;) {
    const int key = next_list_key(w, dragging);
    const std::string button = is_click(key) ? bar_button_at_mouse(w) : std::string();
    const int clicked_row = xb::key::is_mouse(key) ? data_row_at_mouse(w) : 0;
    if ((is_click(key) && on_close_mark(w)) || button == "x") return Value(false);
    // Each poll or mouse move takes the selection one row towards the mouse. With the pointer
    // above or below the list this repeats every 0.03 seconds and scrolls, silently at the ends.
    if (dragging && (key == xb::key::kNone || key == xb::key::kMouseMove)) {
      const int current_y = first_data_row(w) + state_of(w).row() - 1;
      const int mouse_y = xb::keyboard().mouse_row();
      if (mouse_y < current_y) {
        up(w, false);
      } else if (mouse_y > current_y) {
        down(w, false);
      }
      continue;
    }
    if (key == xb::key::kLeftDown && clicked_row != 0) {
      move_to_row(w, clicked_row);
      // The button is tested after the move, so a short click selects the row without starting a
      // drag.
      dragging = H_MLEFTDOWN();
      continue;
    }
    if (button == "f") {
      H_FX(w.value());
      continue;
    }
    if (button == "?") {
      H_LWINHELP(w.value());
      continue;
    }
    // Navigation is tried before the exit keys, so an exit key on a code that navigate handles
    // would not be reached here.
    if (navigate(w, key, button)) continue;
    // Exit keys come before the built-in Enter, so a window with its own Enter key returns that
    // action's value instead of true.
    if (const Key exit = find_key(w.exit_keys(), key); exit.valid()) return xb::eval(exit.action(), {});
    const bool double_click = key == xb::key::kLeftDouble && clicked_row != 0;
    if (key == xb::key::kEnter || double_click || button == "S") {
      // The key reader can deliver a double click without the press before it, so the row may not
      // be selected yet.
      if (double_click) move_to_row(w, clicked_row);
      xb::rt().clock().sleep(kChoicePause);
      return Value(true);
    }
    if (key == xb::key::kMouseMove) {
      hover.on_move(w);
    } else if (key != xb::key::kNone && key != xb::key::kLeftDown) {
      H_BEEPKEY(false);
    }
  }
}

}  // namespace

int LColumn::width() const {
  // A heading sets the width by its length, trailing blanks included, so a wider column needs a
  // padded heading. A number is the width itself, and a negative one counts as 0.
  if (slot(1).is_string()) return static_cast<int>(text(1).size());
  return std::max(0, static_cast<int>(number(1)));
}

int next_list_key(Window w, bool& dragging) {
  // The end of a drag is found by asking for the button's state, because the key reader drops the
  // release event.
  if (dragging && !H_MLEFTDOWN()) dragging = false;
  return dragging ? next_loop_key(w, kDragPoll) : next_loop_key(w);
}

// Before geometry has stored the number this gives 0, and paint_row then paints nothing.
int visible_rows(Window w) { return static_cast<int>(w.data_at(1).num_or(0)); }

int first_data_row(Window w) { return w.num(Window::kOriginRow) + (with_headings(w) ? 2 : 0); }

int data_row_at_mouse(Window w) {
  if (!H_MZONE(w.value(), "L").has_value()) return 0;
  // The first data row gives 1, which leaves 0 free to mean that the mouse is outside the list.
  return xb::keyboard().mouse_row() - first_data_row(w) + 1;
}

void move_to_row(Window w, int row) {
  // Walks one row at a time, from row 3 to row 6 in three moves. It gives up at the first refusal,
  // so a click on a blank row under a short list ends on the last element. The count bounds the
  // loop at one step more than the window has rows.
  for (int guard = visible_rows(w) + 1; guard > 0; --guard) {
    const int r = state_of(w).row();
    if (r == row) return;
    if (!(r < row ? down(w, false) : up(w, false))) return;
    if (state_of(w).row() == r) return;  // the list scrolled instead
  }
}

bool navigate(Window w, int key, const std::string& button) {
  using namespace xb::key;
  if (key == kUp || key == kWheelUp || button == "u") {
    HL_UP(w.value());
  } else if (key == kDown || key == kWheelDown || button == "d") {
    HL_DOWN(w.value());
  } else if (key == kPgUp || button == "U") {
    HL_PGUP(w.value());
  } else if (key == kPgDn || button == "D") {
    HL_PGDN(w.value());
  } else if (key == kHome || button == "A") {
    HL_HOME(w.value());
  } else if (key == kEnd || button == "Z") {
    HL_END(w.value());
  } else {
    return false;
  }
  // True means that the key was a navigation key, even if the move was refused; the HL_ functions
  // have then given the signal themselves.
  return true;
}

void set_list_help(Window w) {
  if (H_MPRESENT()) return;  // the bottom bar serves
  // The text names just the keys that the window has at this moment, so keys added after painting
  // do not appear in it.
  std::string help;
  if (find_key(w.func_keys(), kShiftF1).valid()) help += "Shift F1-ajutor, ";
  if (find_key(w.func_keys(), kF10).valid()) help += "F10-meniu, ";
  if (find_key(w.exit_keys(), xb::key::kEnter).valid()) help += "ENTER-acceptare, ";
  if (find_key(w.exit_keys(), xb::key::kEsc).valid()) help += "ESC-revenire";
  w.put(Window::kHelpRow, Value(help));
}

Value H_NEWLCOLUMN(const Value& heading_or_width, const Value& block, const Value& picture) {
  // The last slot is the column's offset, which geometry fills in.
  return make_record({heading_or_width, block, picture.is_string() ? picture : Value(""), Value(0)});
}

Value H_NEWLISTWINDOW(const std::string& type, const Value& top, const Value& left, const Value& bottom,
                      const Value& title, const Value& palette, const Value& columns, const Value& state) {
  const std::string kind_type = type.find('l') == std::string::npos ? type + "l" : type;
  // The caller's array is used as it is and follows the selection. Without one a new empty array
  // serves, which geometry extends to its three values.
  const Value st = state.deref().is_array() ? state.deref() : Value(xb::make_array());
  Window w(H_NEWWINDOW(kind_type, top, left, bottom, Value(), title, palette, columns, st, native(run)));
  w.put(Window::kKindData, Value(xb::make_array(1)));
  // These hooks take the place of a given right side and must be set before the window is created
  // on the screen, since the first computes the rectangle that the others paint in.
  w.put(Window::kCreate1, native(geometry));
  w.put(Window::kCreate2, native(paint));
  w.put(Window::kFrameBlock, native(frame));
  // This counts on the help key being the first function key of a new window. Its action is
  // replaced so that the index also has the list's navigation page.
  Key(element(w.func_keys(), 1)).set_action(native([](std::span<const Value>) {
    H_LWINHELP(active_window());
    return Value();
  }));
  return w.value();
}

void HL_REFRALL(const Value& value) {
  Window w(value);
  // The scope puts the window's own palette in force for the repaint, since another one may be
  // current when this is called. The state is painted as it stands and not normalised again.
  PaintScope colours(w.num(Window::kPaletteNumber));
  paint_rows(w);
}

bool HL_UP(const Value& w) { return up(Window(w), true); }
bool HL_DOWN(const Value& w) { return down(Window(w), true); }

bool HL_HOME(const Value& value) {
  Window w(value);
  // This also refuses an empty list, whose current element is 0.
  if (state_of(w).current() <= 1) return refuse(true);
  return place(w, 1, 1);
}

bool HL_END(const Value& w) { return end_move(Window(w)); }
bool HL_PGUP(const Value& w) { return page_up(Window(w)); }
bool HL_PGDN(const Value& w) { return page_down(Window(w)); }

void H_LWINHELP(const Value& value) {
  Window w(value.deref().is_array() ? value.deref() : active_window());
  std::vector<std::string> lines = {"\x18 , \x19      - linie  sus, jos", "Home, End  - prima, ultima linie",
                                    "PgUp, PgDn - pagina sus, jos"};
  // Windows of kind 'd' share this help and its remembered row, with one more line about catalogs.
  if (w.kind() == 'd') lines.push_back("Enter      - pe catalog: vizualizare catalog");
  show_help_index(make_record({H_HLPEXITKEYS(w.value()), key_lines_page("Taste de navigare", lines),
                               H_HLPFUNCKEYS(w.value())}),
                  "list");
}

}  // namespace ui

namespace ui {

void register_list_window_functions(xb::Registry& r) {
  using xb::Args;
  r.add("H_NEWLCOLUMN", [](Args& a) { return H_NEWLCOLUMN(a[0], a[1], a[2]); });
  // Argument 4, counted from 0, is skipped: it is the place of the right side, which geometry
  // works out from the column widths.
  r.add("H_NEWLISTWINDOW", [](Args& a) { return H_NEWLISTWINDOW(a.str(0), a[1], a[2], a[3], a[5], a[6], a[7], a[8]); });
  r.add("HL_REFRALL", [](Args& a) {
    HL_REFRALL(a[0]);
    return Value();
  });
  r.add("HL_UP", [](Args& a) { return Value(HL_UP(a[0])); });
  r.add("HL_DOWN", [](Args& a) { return Value(HL_DOWN(a[0])); });
  r.add("HL_HOME", [](Args& a) { return Value(HL_HOME(a[0])); });
  r.add("HL_END", [](Args& a) { return Value(HL_END(a[0])); });
  r.add("HL_PGUP", [](Args& a) { return Value(HL_PGUP(a[0])); });
  r.add("HL_PGDN", [](Args& a) { return Value(HL_PGDN(a[0])); });
  r.add("H_LWINHELP", [](Args& a) {
    H_LWINHELP(a[0]);
    return Value();
  });
  // Registering the list functions brings in those of the file manager too, so callers need one
  // call for both.
  register_file_manager_functions(r);
}

}  // namespace ui
