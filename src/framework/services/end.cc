#include "framework/services/end.h"

#include <algorithm>
#include <ostream>

#include "framework/ui/input.h"
#include "framework/ui/messages.h"
#include "xbase/runtime.h"
#include "xbase/term/alert.h"
#include "xbase/term/color.h"
#include "xbase/term/image_value.h"
#include "xbase/term/term.h"

namespace services {

namespace {

// The text of the message as the screen shows it.
std::string shown_message(int code, const std::string& message) {
  return code == 0 ? message + "..." : "EROARE: " + message + "...";
}

// The bottom row: cleared, the text centred from column 1 over the last
// column number minus 1, the error tone for an error, then a key.
void show_on_bottom_row(int code, const std::string& text) {
  xb::Screen& s = xb::screen();
  const int row = s.max_row();
  const int width = std::max(s.max_col() - 1, 0);
  std::string line = text.substr(0, static_cast<std::size_t>(width));
  const int pad = width - static_cast<int>(line.size());
  line = std::string(static_cast<std::size_t>(pad / 2), ' ') + line + std::string(static_cast<std::size_t>(pad - pad / 2), ' ');
  s.fill(row, 0, row, s.max_col(), ' ', s.attr());
  s.put(row, 1, line, s.attr());
  if (code != 0) ui::H_BEEPERR(false);
  ui::H_IDLE("<");
  xb::keyboard().inkey(0.0, ui::kMessageKeys);
  ui::H_IDLE(">");
}

// Before start-up has finished: the runtime's alert box.
void show_in_alert(const std::string& text) {
  ui::H_IDLE("<");
  xb::alert(text, {}, "W+/N");
  ui::H_IDLE(">");
}

void restore_start_screen(const StopState& stop) {
  xb::Screen& s = xb::screen();
  s.restore(0, 0, stop.screen);
  s.set_pos(stop.cursor_row, 0);
  s.set_cursor(stop.cursor_shape);
  xb::ColorSet colors = s.colors();
  colors.apply(stop.colors);
  s.set_colors(colors);
  s.select_color(xb::kStandard);
}

// Console lines are written as the classic "?" does: a line end first.
void console_line(const std::string& text) { xb::rt().out() << '\n' << text; }

void write_console(int code, const std::optional<std::string>& message) {
  if (message) {
    console_line("");
    console_line(code == 0 ? *message : "EROARE: " + *message);
    if (!end_state().detail.empty()) console_line(end_state().detail);
  }
  if (code == 2 || code == 3) {
    // Level 0 is H_END itself; code 2 starts at its caller, code 3 (raised
    // from the error handler) at the routine where the error arose.
    for (int level = code == 2 ? 1 : 3;; ++level) {
      const std::string name = xb::procname(level);
      if (name.empty()) break;
      console_line("Apelat din " + name + "(" + std::to_string(xb::procline(level)) + ")  ");
    }
  }
  if (code > 0) console_line("");
  xb::rt().out().flush();
}

// Step 7's hook, at most once in the run.
void application_end(EndState& state, int code) {
  if (state.application_ended || !state.hooks.application_end) return;
  state.application_ended = true;
  state.hooks.application_end(code);
}

}  // namespace

EndState& end_state() { return xb::rt().state<EndState>(); }

void save_stop_state(xb::Value error_block_before) {
  const xb::Screen& s = xb::screen();
  StopState stop;
  stop.screen = s.save(0, 0, s.max_row(), s.max_col());
  stop.cursor_row = s.row();
  stop.cursor_shape = s.cursor();
  stop.colors = s.colors().to_string();
  stop.error_block = std::move(error_block_before);
  end_state().stop = std::move(stop);
}

bool framework_started() { return end_state().started; }
void set_framework_started() { end_state().started = true; }

void H_END(int code, std::optional<std::string> message) {
  xb::CallFrame frame("H_END");
  EndState& state = end_state();
  if (state.ending) {
    write_console(code, message);
    application_end(state, code);
    throw xb::ProgramEnd{code};
  }
  state.ending = true;

  // 1. The routines called from here see the program as stopping.
  xb::PrivateFrame privates;
  privates.declare("X_OPER", xb::Value("!"));
  if (state.hooks.close_printer) state.hooks.close_printer();
  xb::Runtime& r = xb::rt();
  r.settings.printer = false;
  r.settings.device = "SCREEN";
  if (state.stop) r.error_block = state.stop->error_block;

  // 2. The message, unless the program runs as a batch call.
  const xb::Value batch = r.vars.get("APELBAT");
  if (message && !batch.logical_or(false)) {
    const std::string text = shown_message(code, *message);
    if (state.started) {
      show_on_bottom_row(code, text);
    } else {
      show_in_alert(text);
    }
  }

  // 3. The event-log entry.
  if (message && code > 0 && state.hooks.log) state.hooks.log(code, *message);

  // 4. The screen as it was at start.
  if (state.stop) restore_start_screen(*state.stop);
  xb::term().flush();

  // 5-7. Console lines, the application's end, the exit code.
  write_console(code, message);
  ui::H_WATCHKEY(">");
  application_end(state, code);
  throw xb::ProgramEnd{code};
}

void register_end_functions(xb::Registry& r) {
  r.add("H_END", [](xb::Args& a) -> xb::Value {
    std::optional<std::string> message;
    if (a[1].is_string()) message = a[1].str();
    H_END(static_cast<int>(a[0].int_or(0)), message);
  });
  r.add("H_ZOVASTARTED", [](xb::Args& a) {
    if (a[0].logical_or(false)) set_framework_started();
    return xb::Value(framework_started());
  });
  r.add("H_SCREENBUF", [](xb::Args&) {
    const EndState& state = end_state();
    return state.stop ? xb::image_value(state.stop->screen) : xb::Value();
  });
}

}  // namespace services
