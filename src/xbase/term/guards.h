// Guards that put the console's state back when a routine ends, by any way
// out (return, break, error, program end). Each saves what it guards when
// made and restores it when destroyed; destructors never throw. The running
// runtime when the guard is made is the one restored.
//
//   CursorGuard  the cursor position and shape
//   ColorGuard   the colour slots (SETCOLOR) and the selected slot
//   ScreenGuard  all the screen's cells, cursor and colours
//   DeviceGuard  SET DEVICE; given true, sends output to the screen meanwhile
#pragma once

#include <string>

#include "xbase/runtime.h"
#include "xbase/term/term.h"

namespace xb {

class CursorGuard {
 public:
  CursorGuard() : screen_(screen()), row_(screen_.row()), col_(screen_.col()), shape_(screen_.cursor()) {}
  ~CursorGuard() {
    screen_.set_pos(row_, col_);
    screen_.set_cursor(shape_);
  }
  CursorGuard(const CursorGuard&) = delete;
  CursorGuard& operator=(const CursorGuard&) = delete;

 private:
  Screen& screen_;
  int row_, col_, shape_;
};

class ColorGuard {
 public:
  ColorGuard() : screen_(screen()), colors_(screen_.colors()), slot_(screen_.color_slot()) {}
  ~ColorGuard() {
    screen_.set_colors(colors_);
    screen_.select_color(slot_);
  }
  ColorGuard(const ColorGuard&) = delete;
  ColorGuard& operator=(const ColorGuard&) = delete;

 private:
  Screen& screen_;
  ColorSet colors_;
  int slot_;
};

class ScreenGuard {
 public:
  ScreenGuard() : screen_(screen()), image_(screen_.save(0, 0, screen_.max_row(), screen_.max_col())) {}
  ~ScreenGuard() { screen_.restore(0, 0, image_); }
  ScreenGuard(const ScreenGuard&) = delete;
  ScreenGuard& operator=(const ScreenGuard&) = delete;

 private:
  Screen& screen_;
  ScreenImage image_;
  CursorGuard cursor_;
  ColorGuard colors_;
};

class DeviceGuard {
 public:
  explicit DeviceGuard(bool to_screen = false) : settings_(rt().settings), device_(settings_.device) {
    if (to_screen) settings_.device = "SCREEN";
  }
  ~DeviceGuard() { settings_.device.swap(device_); }
  DeviceGuard(const DeviceGuard&) = delete;
  DeviceGuard& operator=(const DeviceGuard&) = delete;

 private:
  Settings& settings_;
  std::string device_;
};

}  // namespace xb
