#include "framework/services/script/message_window.h"

#include <algorithm>
#include <utility>

#include "framework/services/script/abort.h"
#include "framework/services/script/run_state.h"
#include "framework/ui/message_window.h"
#include "framework/ui/messages.h"
#include "framework/ui/records.h"
#include "framework/ui/text.h"
#include "framework/ui/texts.h"
#include "framework/ui/window.h"
#include "xbase/runtime.h"
#include "xbase/term/term.h"

namespace services::script {

namespace {

constexpr int kMinimumWidth = 60;

struct MessageState {
  std::string title;
  std::vector<std::string> lines;  // the lines written, at most ten
  xb::Value window;                // NIL while closed
  xb::ScreenImage help_row;        // the bottom row as NEWMSG found it
  xb::ScreenImage waiting_row;     // the bottom row as NEWMSG left it ("Asteptati !")
  bool row_given_back = false;     // a wait for a key shows help_row now
  xb::Keyboard::WaitWatcher previous_watcher;
};

MessageState& state() { return xb::rt().state<MessageState>(); }

int content_width(const MessageState& s) { return std::max<int>(kMinimumWidth, static_cast<int>(s.title.size())); }

void show(MessageState& s) {
  const int width = content_width(s);
  const xb::Value title = s.title.empty() ? xb::Value() : xb::Value(ui::H_PADC(xb::Value(s.title), width));
  xb::ArrayPtr blank = xb::make_array();
  for (int i = 0; i < kMessageLines; ++i) blank->items.emplace_back(std::string(static_cast<std::size_t>(width), ' '));
  s.window = ui::H_NEWMESSAGE("", {}, {}, {}, {}, title, xb::Value("HELP"), xb::Value(blank));
  ui::H_CREATEWINDOW(s.window);
}

int inner_width(const MessageState& s) {
  const ui::Window w(s.window);
  return w.right() - w.left() - 2;
}

// Writes the lines into the window where its contents begin, in the colour
// the window painted them with.
void redraw(const MessageState& s) {
  ui::Window w(s.window);
  xb::ArrayPtr items = xb::make_array();
  for (const std::string& line : s.lines) items->items.emplace_back(line);
  w.put(ui::Window::kItems, xb::Value(items));
  xb::Screen& screen = xb::screen();
  const int row = w.num(ui::Window::kOriginRow), col = w.num(ui::Window::kOriginCol) + 1;
  if (!screen.contains(row, col)) return;
  const xb::Attr attr = screen.cell(row, col).attr;
  for (std::size_t i = 0; i < s.lines.size(); ++i) screen.put(row + static_cast<int>(i), col, s.lines[i], attr);
}

xb::ScreenImage bottom_row() {
  const xb::Screen& screen = xb::screen();
  return screen.save(screen.max_row(), 0, screen.max_row(), screen.max_col());
}

// While the script waits for a key, "Asteptati !" would tell the user to
// wait for the script: the row NEWMSG found comes back for the wait, and
// "Asteptati !" after it. Each swap happens only over the row it expects, so
// a question or a message shown on that row is never written over.
void on_key_wait(bool waiting) {
  MessageState& s = state();
  xb::Screen& screen = xb::screen();
  if (!s.window.is_array() || s.help_row.cols() != screen.cols()) return;
  if (waiting) {
    if (bottom_row() != s.waiting_row) return;
    screen.restore(screen.max_row(), 0, s.help_row);
    s.row_given_back = true;
  } else if (std::exchange(s.row_given_back, false) && bottom_row() == s.help_row) {
    screen.restore(screen.max_row(), 0, s.waiting_row);
  }
}

}  // namespace

void INITMSG(const std::string& title) { state().title = title; }

void NEWMSG() {
  MessageState& s = state();
  if (s.window.is_array()) {
    ui::H_MESERR("Fereastra de mesaje este creata !", 0);
    if (current_run()) abort_run("R");
    return;
  }
  s.lines.clear();
  show(s);
  s.help_row = bottom_row();
  ui::H_MESHLP(ui::text_of("H_MESWAIT"));
  s.waiting_row = bottom_row();
  s.row_given_back = false;
  s.previous_watcher = xb::keyboard().set_wait_watcher(on_key_wait);
}

void PUTMSG(const std::string& text) {
  MessageState& s = state();
  if (!s.window.is_array()) {
    ui::H_MESERR("Fereastra de mesaje NU ESTE creata !", 0);
    if (current_run()) abort_run("R");
    return;
  }
  if (static_cast<int>(s.lines.size()) == kMessageLines) s.lines.erase(s.lines.begin());
  s.lines.push_back(ui::H_PADR(xb::Value(text), inner_width(s)));
  redraw(s);
}

void ENDMSG() {
  MessageState& s = state();
  if (!s.window.is_array()) return;
  const xb::Value w = std::move(s.window);
  s.window = xb::Value();
  s.lines.clear();
  xb::keyboard().set_wait_watcher(std::move(s.previous_watcher));
  s.previous_watcher = nullptr;
  ui::H_DESTROYWINDOW(w);
  xb::Screen& screen = xb::screen();
  if (s.help_row.cols() == screen.cols()) screen.restore(screen.max_row(), 0, s.help_row);
}

std::vector<std::string> message_lines() {
  const MessageState& s = state();
  return s.window.is_array() ? s.lines : std::vector<std::string>();
}

}  // namespace services::script
