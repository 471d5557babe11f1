/*
 * Shows a run's progress in a framed window that lives as long as its object. The constructor
 * draws the window and keeps a copy of its top frame row; line() writes inside the frame, and
 * banner() writes over that row.
 */
#include "formula/extraction/run_window.h"

#include <algorithm>

#include "framework/ui/records.h"
#include "framework/ui/text.h"
#include "framework/ui/window.h"
#include "xbase/error.h"
#include "xbase/term/term.h"

namespace formula::extraction {

RunWindow::RunWindow(const std::string& title, RunRect rect)
    : rect_(rect),
      window_(ui::H_NEWWINDOW("", xb::Value(rect.top), xb::Value(rect.left), xb::Value(rect.bottom),
                              xb::Value(rect.right), xb::Value(title), xb::Value(), xb::Value(), xb::Value(),
                              xb::Value())) {
  ui::H_CREATEWINDOW(window_);
  created_ = true;
  const ui::Window view(window_);
  client_top_ = view.num(ui::Window::kOriginRow);
  client_left_ = view.num(ui::Window::kOriginCol);
  // Saved after the window is drawn, so the copy includes the frame and title.
  frame_top_ = xb::screen().save(rect.top, rect.left, rect.top, rect.right);
}

RunWindow::~RunWindow() {
  if (!created_) return;
  try {
    ui::H_DESTROYWINDOW(window_);
  } catch (const xb::ErrorException&) {
    // The screen stays as it is: nothing else to put back.
  }
}

void RunWindow::line(int row, const std::string& text) {
  xb::Screen& s = xb::screen();
  // The columns between the borders: left 0 and right 79 give 78. Padding to that width wipes a
  // longer earlier text.
  const int width = rect_.right - rect_.left - 1;
  s.put(client_top_ + row, client_left_, ui::H_PADR(xb::Value(text), width), s.attr());
}

void RunWindow::banner(const std::string& text) {
  xb::Screen& s = xb::screen();
  const int width = rect_.right - rect_.left - 1;
  // 20 characters in 78 start 29 columns after the left corner; a text too long starts right
  // beside it and is cut before the right one.
  const int at = rect_.left + 1 + std::max(0, (width - static_cast<int>(text.size())) / 2);
  // Without this, a shorter banner would leave the ends of the one before.
  s.restore(rect_.top, rect_.left, frame_top_);
  s.put(rect_.top, at, text.substr(0, static_cast<std::size_t>(width)), s.attr());
}

}  // namespace formula::extraction
