// The keyboard: the type-ahead buffer above the terminal's input, INKEY,
// NEXTKEY, LASTKEY, KEYBOARD, CLEAR TYPEAHEAD, SETKEY and the mouse state.
//
// Keys come first from the buffer, in the order they were put there, then
// from the terminal. Events of the terminal are turned into codes as they
// are read: a mouse press becomes 1002 (left) or 1004 (right), a second press
// of the same button on the same cell within the double-click interval 1006
// or 1007 (the first press stays 1002), releases 1003/1005, moves 1001 and
// the wheel 1014 (up) / 1015 (down). Nothing is merged here: a loop that
// wants one event for a double click does that itself.
//
// The event mask (SET EVENTMASK, or INKEY's second argument) says which
// classes of events INKEY reports (keys.h); events of other classes are
// read and dropped. The mouse position and button state follow every event
// read, whatever the mask.
//
// Every wait sleeps on the runtime's clock through the terminal, and the
// screen is shown before any wait.
//
// A wait watcher, when one is set, is told when a wait for ever (INKEY(0))
// really blocks, nothing being typed ahead: with true before the wait (the
// screen is shown again after it), with false when the wait ends, by a key
// or by an exception. Timed waits and polls are not reported.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string_view>

#include "xbase/term/terminal.h"
#include "xbase/value.h"

namespace xb {

class Term;

class Keyboard {
 public:
  explicit Keyboard(Term& term) : term_(term) {}
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // INKEY: the next event's code that passes the mask, or 0 when none came.
  // `wait`: nullopt does not wait, 0 waits for ever, else up to that many
  // seconds. `mask` < 0 takes SET EVENTMASK.
  int inkey(std::optional<double> wait = std::nullopt, int mask = -1);
  // NEXTKEY: the code INKEY would return next (0 when none), left in place.
  int next_key(int mask = -1);
  int last_key() const { return last_; }
  void set_last_key(int code) { last_ = code; }

  // Puts a code (any, including codes above 255) or every byte of a text at
  // the end of the buffer. Codes beyond the buffer's capacity are dropped.
  void put(int code);
  void put_text(std::string_view bytes);
  // Puts a code back at the front, ahead of everything (an event a reader
  // took but did not use). Never dropped; it counts as input that has
  // arrived, so CLEAR TYPEAHEAD keeps it where it keeps a script's events.
  void unget(int code);
  // KEYBOARD: empties the buffer, then puts a text, a code, or an array of
  // texts and codes.
  void stuff(const Value& keys);
  // CLEAR TYPEAHEAD: empties the buffer. Input of a real terminal that has
  // arrived is dropped too; a script's events are not.
  void clear();
  // Codes waiting in the buffer (tests look at it).
  std::size_t pending() const { return queue_.size(); }
  int pending_at(std::size_t i) const { return queue_[i].code; }
  // The capacity of the buffer: SET TYPEAHEAD, at least 16.
  std::size_t capacity() const;

  // The mouse.
  int mouse_row() const { return mouse_row_; }
  int mouse_col() const { return mouse_col_; }
  bool left_down() const { return left_down_; }
  bool right_down() const { return right_down_; }
  bool mouse_visible() const { return mouse_visible_; }
  void set_mouse_visible(bool v) { mouse_visible_ = v; }
  void set_mouse_pos(int row, int col) {
    mouse_row_ = row;
    mouse_col_ = col;
  }
  double double_click_interval() const { return double_click_; }
  void set_double_click_interval(double seconds) { double_click_ = seconds; }

  // SETKEY: the block run for a key in the field editor's reads; NIL when
  // none. set_key returns the previous block; a NIL block removes it.
  Value key_block(int code) const;
  Value set_key(int code, const Value& block);

  // The wait watcher; returns the previous one. An empty function removes it.
  using WaitWatcher = std::function<void(bool waiting)>;
  WaitWatcher set_wait_watcher(WaitWatcher watcher) {
    std::swap(watcher, wait_watcher_);
    return watcher;
  }

 private:
  struct Entry {
    int code;
    bool from_terminal;
  };
  // Reads one terminal event into the buffer; false when none has arrived.
  bool read_terminal();
  // The code of a terminal event, or 0 when it has none (a middle button).
  int translate(const InputEvent& e, double now);
  int mask_or_default(int mask) const;

  Term& term_;
  std::deque<Entry> queue_;
  int last_ = 0;
  int mouse_row_ = 0;
  int mouse_col_ = 0;
  bool left_down_ = false;
  bool right_down_ = false;
  bool mouse_visible_ = true;
  double double_click_ = 0.5;
  struct LastPress {
    int button = -1;
    int row = 0, col = 0;
    double at = 0;
  } last_press_;
  std::map<int, Value> key_blocks_;
  WaitWatcher wait_watcher_;
};

}  // namespace xb
