#include "formula/extraction/run_window.h"

#include <algorithm>

#include "framework/ui/records.h"
#include "framework/ui/window.h"
#include "xbase/error.h"
#include "xbase/term/term.h"

namespace formula::extraction {
namespace {

constexpr int kTop = 6, kLeft = 9, kBottom = 16, kRight = 70;

}  // namespace

RunWindow::RunWindow(const std::string& title)
    : window_(ui::H_NEWWINDOW("", xb::Value(kTop), xb::Value(kLeft), xb::Value(kBottom), xb::Value(kRight),
                              xb::Value(title), xb::Value(), xb::Value(), xb::Value(), xb::Value())) {
  ui::H_CREATEWINDOW(window_);
  created_ = true;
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
  const int width = kRight - kLeft - 1;
  std::string t = text.substr(0, static_cast<std::size_t>(width));
  t.resize(static_cast<std::size_t>(width), ' ');
  s.put(kTop + 1 + row, kLeft + 1, t, s.attr());
}

void RunWindow::banner(const std::string& text) {
  xb::Screen& s = xb::screen();
  const int width = kRight - kLeft - 1;
  const int at = kLeft + 1 + std::max(0, (width - static_cast<int>(text.size())) / 2);
  s.put(kTop, at, text.substr(0, static_cast<std::size_t>(width)), s.attr());
}

}  // namespace formula::extraction
