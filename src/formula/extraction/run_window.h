// The window a run of extraction or recalculation shows while it works:
// the statement, the row and column being computed, the error count, and
// above the window's client area the pass ("CALCUL / n"). It is taken off
// the screen when the object ends.
#pragma once

#include <string>

#include "xbase/term/screen.h"
#include "xbase/value.h"

namespace formula::extraction {

// The frame of a run window: its top, left, bottom and right screen
// positions, the frame included.
struct RunRect {
  int top = 6, left = 9, bottom = 16, right = 70;
};

class RunWindow {
 public:
  // `title`: "EXTRAGERE" or "CALCUL / 1"; by default rows 6 to 16, columns
  // 9 to 70.
  explicit RunWindow(const std::string& title, RunRect rect = {});
  ~RunWindow();
  RunWindow(const RunWindow&) = delete;
  RunWindow& operator=(const RunWindow&) = delete;

  // A line of the client area (0-based, below the title), cleared to the
  // window's width.
  void line(int row, const std::string& text);
  // A text centred over the client width on the top frame row, in place of
  // the one shown before (the frame is put back first).
  void banner(const std::string& text);

 private:
  RunRect rect_;
  int client_top_ = 0;
  int client_left_ = 0;
  xb::Value window_;
  xb::ScreenImage frame_top_;  // the top frame row as the window drew it
  bool created_ = false;
};

}  // namespace formula::extraction
