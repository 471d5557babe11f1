// The list window (kind "l"): an array of elements shown as lines of
// columns, with a highlighted current line, line and page scrolling, mouse
// selection and dragging. The elements stay with the caller; each column
// reads them through its value block, evaluated with the element's index.
//
// Records (xb::Array values shared by reference, seen through typed views):
//  - LColumn {heading text or width, value block, picture, offset}: the
//    heading's length is the column's width; a number gives the width of a
//    list without headings (the first column decides for all).
//  - the state APARAM {current element, its row (1 = first data row), count}
//    kept by the caller between runs and changed in place; a file manager
//    adds {4 path and mask asked for, 5 chosen path, 6 extra sixth element}.
//  - the kind data {visible rows} (a file manager adds entries, path, mask).
//
// Geometry: top default 5, bottom default MAXROW()-5; the width is the sum of
// (column width + 1); left default centred; the right edge is computed. The
// window always has its frame. The state is normalised at creation: a count
// that is not a positive number is 0, a current element that is not
// positive is min(1, count), a row that is not positive 0, and the row is
// never above the current element.
//
// The run returns false on Esc or the close mark, true on Enter, a double
// click on a line or the Enter button (after a 0.3 s pause, through
// xb::Clock), or the action result of another exit key. A move that is not
// possible gives the invalid-key signal. A move repaints only what changes:
// two rows for a step within the page, the visible rows when the page
// scrolls; a value block is evaluated only for a cell on the screen.
#pragma once

#include <string>

#include "framework/ui/records.h"
#include "xbase/registry.h"

namespace ui {

class LColumn : public xb::RecordView {
 public:
  using RecordView::RecordView;
  static constexpr std::size_t kSlots = 4;
  bool has_heading() const { return slot(1).is_string(); }
  std::string heading() const { return text(1); }
  int width() const;
  const Value& block() const { return slot(2); }
  std::string picture() const { return text(3); }
  int offset() const { return static_cast<int>(number(4)); }
  void set_offset(int o) { set(4, Value(o)); }
};

// The state record of a list window (APARAM).
class ListState : public xb::RecordView {
 public:
  using RecordView::RecordView;
  int current() const { return static_cast<int>(number(1)); }
  int row() const { return static_cast<int>(number(2)); }
  int count() const { return static_cast<int>(number(3)); }
  void set_position(int current, int row) {
    set(1, Value(current));
    set(2, Value(row));
  }
  void set_count(int n) { set(3, Value(n)); }
};

Value H_NEWLCOLUMN(const Value& heading_or_width, const Value& block, const Value& picture = Value());
Value H_NEWLISTWINDOW(const std::string& type, const Value& top, const Value& left, const Value& bottom,
                      const Value& title, const Value& palette, const Value& columns, const Value& state);

// Repaints every data row.
void HL_REFRALL(const Value& w);
// The moves; each gives the invalid-key signal and answers false when it is
// not possible. A window only created (not active) is activated for the
// paint.
bool HL_UP(const Value& w);
bool HL_DOWN(const Value& w);
bool HL_HOME(const Value& w);
bool HL_END(const Value& w);
bool HL_PGUP(const Value& w);
bool HL_PGDN(const Value& w);

// H_LWINHELP: the list help index of a list window (NIL: the active one).
void H_LWINHELP(const Value& w = Value());

// For the file manager, which builds on the list window.
int visible_rows(Window w);
int first_data_row(Window w);
// The data row (from 1) under the mouse, 0 when it is not on the data area.
int data_row_at_mouse(Window w);
// Moves line by line to data row `row` (never past the last element).
void move_to_row(Window w, int row);
// The next key of a list loop: while the list is being dragged (the left
// button still held) a read that waits 0.03 seconds, else a waiting read.
int next_list_key(Window w, bool& dragging);
// The shared list loop's handling of a navigation key or button ("u", "d",
// "U", "D", "A", "Z"); false when the key is none of them.
bool navigate(Window w, int key, const std::string& button);
// The list window's help row and bottom bar built from its keys.
void set_list_help(Window w);

// Registers the list window's and the file manager's routines.
void register_list_window_functions(xb::Registry& r);

}  // namespace ui
