// Running windows: the modal pop-up, the begin/end pair of a window shown
// while code works, a window kept on the screen between runs, several
// windows run together (the multi-window set), dragging a window with the
// mouse, and the full-screen background window.
//
// A driver suspends the active window (deactivates it), runs its own, and
// activates the suspended one again, so the caller finds the screen and the
// active window as it left them.
#pragma once

#include "framework/ui/records.h"

namespace ui {

// H_POPUPWINDOW: create the background (when given) and w, run w, destroy
// both, reactivate the caller. Returns w's result.
Value H_POPUPWINDOW(const Value& w, const Value& background = Value());
// The same sequence; `wait_message` false keeps "Asteptati !" off the help
// row while the caller is suspended (the pull-downs of a menu bar).
Value popup(const Value& w, const Value& background, bool wait_message);

// H_BEGWINDOW / H_ENDWINDOW: the two halves of a pop-up; the pairs must nest
// ("Secventa h_BegWindow, h_EndWindow eronata !" otherwise, code 2).
void H_BEGWINDOW(const Value& w, const Value& background = Value());
void H_ENDWINDOW(const Value& w, const Value& background = Value());

// H_BEGWINDOW now and H_ENDWINDOW on every way out, the end quietly when
// the program is already leaving through an error.
class BegunWindow {
 public:
  explicit BegunWindow(Value w, Value background = Value());
  ~BegunWindow();
  BegunWindow(const BegunWindow&) = delete;
  BegunWindow& operator=(const BegunWindow&) = delete;
  const Value& window() const { return w_; }

 private:
  Value w_;
  Value background_;
};

// H_EXECWINDOW: runs a window that is already created; it stays on screen.
Value H_EXECWINDOW(const Value& w);

// H_MULTIWINDOW: runs the windows of a list shown together, from member
// `start`; Tab and Shift Tab move between the members without flag "I",
// Enter goes to the next one and past the last ends, a click takes another
// member. Returns the last run's result, or the end block's result evaluated
// with (last index, result).
Value H_MULTIWINDOW(const Value& windows, const Value& background = Value(), const Value& start = Value(),
                    const Value& end_block = Value());
// H_INMULTIWINDOWL: w belongs to a running multi-window set.
bool H_INMULTIWINDOWL(const Value& w);

// H_MOVEWINDOW: drags w while the left button is held, keeping it within
// rows 0..MAXROW()-1 and columns 0..MAXCOL(); the bottom-bar zones stay.
// `moved` (a block) is called with (w, row delta, column delta) at each
// step. Returns true when the button is up.
bool H_MOVEWINDOW(const Value& w, const Value& moved = Value());

// H_NEWSCREEN: a background window (kind "s") over rows `top` (default 1)
// to `bottom` (default MAXROW()-1) and the full width, filled with the
// first element of `items` (default blank), with an optional title centred
// in row 0. It cannot be activated.
Value H_NEWSCREEN(const std::string& type, const Value& top, const Value& bottom, const Value& title,
                  const Value& palette, const Value& items);

}  // namespace ui
