// Guards that switch a piece of console state for a scope and put it back
// on every way out (return, break, error, program end). Their destructors
// only restore in-memory state and never throw.
#pragma once

#include <string>
#include <string_view>

#include "xbase/term/screen.h"

namespace ui {

// Output goes to the screen (SET DEVICE TO SCREEN) while the guard lives.
class ScreenDevice {
 public:
  ScreenDevice();
  ~ScreenDevice();
  ScreenDevice(const ScreenDevice&) = delete;
  ScreenDevice& operator=(const ScreenDevice&) = delete;
  const std::string& previous() const { return previous_; }

 private:
  std::string previous_;
};

// Keeps the cursor shape and position.
class CursorKeeper {
 public:
  CursorKeeper();
  ~CursorKeeper();
  CursorKeeper(const CursorKeeper&) = delete;
  CursorKeeper& operator=(const CursorKeeper&) = delete;

 private:
  int shape_, row_, col_;
};

// Keeps the bottom screen row (the help row).
class BottomRowKeeper {
 public:
  BottomRowKeeper();
  ~BottomRowKeeper();
  BottomRowKeeper(const BottomRowKeeper&) = delete;
  BottomRowKeeper& operator=(const BottomRowKeeper&) = delete;
  // Puts the row back now (it is put back again at the end).
  void restore() const;

 private:
  xb::ScreenImage row_;
  int at_;
};

// Keeps the current palette and colour slot, and applies them again.
class ColorKeeper {
 public:
  ColorKeeper();
  ~ColorKeeper();
  ColorKeeper(const ColorKeeper&) = delete;
  ColorKeeper& operator=(const ColorKeeper&) = delete;

 private:
  int palette_, slot_;
};

// Keeps the current work area.
class AreaKeeper {
 public:
  AreaKeeper();
  ~AreaKeeper();
  AreaKeeper(const AreaKeeper&) = delete;
  AreaKeeper& operator=(const AreaKeeper&) = delete;

 private:
  int area_;
};

// Makes the work area of an open table current for its life; the caller's
// area is current again afterwards.
class AreaSelection {
 public:
  explicit AreaSelection(std::string_view alias);
  AreaSelection(const AreaSelection&) = delete;
  AreaSelection& operator=(const AreaSelection&) = delete;

 private:
  AreaKeeper keep_;
};

}  // namespace ui
