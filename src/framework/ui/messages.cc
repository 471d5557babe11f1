/*
 * Writes messages on the bottom screen row, gives the three signals, and keeps the collection of
 * batch messages. The three message calls differ only in the level they pass to message_line,
 * which picks the colour and signal and decides between showing and collecting. Whether batch mode
 * is on lives in the program variable APELBAT, while the stop flag, the block and the collected
 * texts live in the shared UI state. H_SETBAT changes these, and H_ERRBAT sums the collection up
 * as a number.
 */
#include "framework/ui/messages.h"
#include "xbase/blanks.h"

#include <algorithm>
#include <cstdlib>

#include "framework/services/end.h"
#include "framework/ui/guards.h"
#include "framework/ui/input.h"
#include "framework/ui/palette.h"
#include "framework/ui/state.h"
#include "xbase/runtime.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace ui {

using xb::Value;

namespace {

struct Tone {
  double frequency;
  double ticks;
};

using xb::trim;

// Read again at each signal, so a change of the variable takes effect at once. Blanks around the
// word and its case do not matter: " off " counts as OFF, and an unset variable leaves the sound
// on.
bool beep_off() {
  const char* v = std::getenv("BEEP");
  if (!v) return false;
  std::string s = trim(v);
  for (char& c : s) c = xb::ascii_upper(c);
  return s == "OFF";
}

// A short pause in the key reader; a key that is not a function or global
// key goes back to the queue.
void pause_instead_of_sound() {
  if (const int code = H_INKEY(0.1); code != 0) xb::keyboard().unget(code);
}

// The flash lasts as long as the tones or the 0.1 s pause, because the row is put back only after
// them; a silent signal therefore still shows.
void signal(bool flash, std::initializer_list<Tone> tones, bool silent) {
  xb::Screen& s = xb::screen();
  const int row = s.max_row();
  const xb::ScreenImage saved = s.save(row, 0, row, s.max_col());
  if (flash) {
    const xb::Attr warning =
        xb::color_item(slot_colors(ui_state().palette, kWarningColor), 0).value_or(xb::kDefaultAttr);
    const xb::Attr first = saved.at(0, 0).attr;
    for (int c = 0; c <= s.max_col(); ++c) {
      // Only cells with the same colour as the first one change, so buttons painted in other
      // colours keep theirs.
      if (saved.at(0, c).attr == first) s.set_attr(row, c, warning);
    }
  }
  if (silent || beep_off()) {
    pause_instead_of_sound();
  } else {
    for (const Tone& t : tones) xb::term().tone(t.frequency, t.ticks);
  }
  if (flash) s.restore(row, 0, saved);
}

bool batch_visible() { return xb::rt().vars.get("APELBAT").is_logical(); }
// A variable that is missing or not logical counts as off.
bool batch_on() { return xb::rt().vars.get("APELBAT").logical_or(false); }

std::string key_character(int code) {
  // Codes from 1 to 255 become one byte, so 65 gives "A"; 0 after a timeout, negative function-key
  // codes and mouse codes give "".
  return code > 0 && code < 256 ? std::string(1, static_cast<char>(code)) : std::string();
}

std::string message_line(int level, const std::string& text, std::optional<double> wait) {
  UiState& st = ui_state();
  const int previous_slot = st.color_slot;
  // Relies on the help, warning and error colour slots following one another, so that the level
  // serves as the offset.
  H_SETCOLOR(kHelpColor + level);
  CursorKeeper cursor;

  // With batch on and no stop flag, a warning or error is collected and handed to the block; the
  // row is not touched and no key is awaited, even when a wait was given. Help texts, level 0, are
  // shown regardless.
  if (level >= 1 && batch_on() && !st.batch_stop) {
    st.batch_messages.arr().items.emplace_back((level > 2 ? "*** " : "*   ") + text);
    xb::eval(st.batch_block, {Value(text)});
    H_SETCOLOR(previous_slot);
    return " ";
  }

  ScreenDevice device;
  xb::Screen& s = xb::screen();
  const int row = s.max_row();
  // Saved before the row is cleared, but put back only when there was a wait.
  const xb::ScreenImage saved = s.save(row, 0, row, s.max_col());
  const std::string shown = wait && *wait == 0 ? trim(text) + " ..." : text;
  const int n = std::min(static_cast<int>(shown.size()), s.max_col());
  // A text of 20 on 80 columns starts at (80 - 20) / 2 = 30.
  const int col = (s.max_col() + 1 - n) / 2;
  s.fill(row, 0, row, s.max_col(), ' ', s.attr());
  s.put(row, col, shown, s.attr());
  if (level >= 2) {
    H_BEEPERR(false);
  } else if (level == 1) {
    H_BEEPWAR(false);
  }
  // Reached in batch mode only with the stop flag set, since the branch above has returned
  // otherwise: the message is shown, the block runs, and the program ends with code 1.
  if (level >= 1 && batch_on()) {
    xb::eval(st.batch_block, {Value(text)});
    services::H_END(1, text);
  }
  std::string result = " ";
  if (wait) {
    xb::Keyboard& kb = xb::keyboard();
    // Drops keys typed ahead, which would otherwise answer the message before it is read.
    kb.clear();
    s.set_cursor(xb::kCursorNormal);
    s.set_pos(row, col + static_cast<int>(shown.size()));
    result = key_character(kb.inkey(*wait, kMessageKeys));
    s.restore(row, 0, saved);
  }
  H_SETCOLOR(previous_slot);
  return result;
}

}  // namespace

std::string H_MESHLP(const std::string& text, std::optional<double> wait) { return message_line(0, text, wait); }
std::string H_MESWAR(const std::string& text, std::optional<double> wait) { return message_line(1, text, wait); }
std::string H_MESERR(const std::string& text, std::optional<double> wait) { return message_line(2, text, wait); }

bool H_BEEPKEY(bool silent) {
  signal(true, {{150, 1}}, silent);
  return silent;
}

bool H_BEEPWAR(bool silent) {
  signal(true, {{300, 5}}, silent);
  return silent;
}

bool H_BEEPERR(bool silent) {
  signal(false, {{349, 3}, {300, 5}}, silent);
  return silent;
}

bool H_SETBAT(const Value& batch, const Value& stop, const Value& block) {
  UiState& st = ui_state();
  if (!batch_visible()) return false;
  const bool previous = batch_on();
  bool changed = false;
  if (batch.is_logical()) {
    changed = changed || batch.logical() != previous;
    xb::rt().vars.assign("APELBAT", batch);
    // Cleared before the stop argument is looked at, so a stop flag given in the same call still
    // takes effect.
    if (!batch.logical()) st.batch_stop = false;
  }
  if (stop.is_logical()) {
    changed = changed || stop.logical() != st.batch_stop;
    st.batch_stop = stop.logical();
  }
  // Any real change of either flag starts a new collection, and so does switching off when already
  // off; repeating the current settings keeps what was collected.
  if (changed || (batch.is_logical() && !batch.logical())) {
    st.batch_messages = Value(xb::make_array());
    st.batch_block = Value();
  }
  // Stored after the reset above, so a block given together with a flag change is not wiped by it.
  if (block.is_block()) st.batch_block = block;
  return previous;
}

bool H_GETBAT(Value* batch, Value* stop, Value* block) {
  const UiState& st = ui_state();
  // Only the batch flag depends on APELBAT; the stop flag and block are reported as stored, and a
  // null pointer skips that answer.
  const bool on = batch_visible() && batch_on();
  if (batch) *batch = Value(on);
  if (stop) *stop = Value(st.batch_stop);
  if (block) *block = st.batch_block;
  return on;
}

Value H_MESBAT(const std::string& text) {
  // The marker is required because H_ERRBAT grades the collection by it.
  if (text.rfind("*** ", 0) != 0 && text.rfind("*   ", 0) != 0) {
    services::H_END(1, "h_MesBat() -mesaj fara \"*\" in fata !");
  }
  UiState& st = ui_state();
  st.batch_messages.arr().items.emplace_back(text);
  return st.batch_messages;
}

int H_ERRBAT() {
  const UiState& st = ui_state();
  int result = 0;
  // The collection {"*   a", "*** b"} gives 2 after the first text, then 1, and the search stops
  // there.
  for (const Value& m : st.batch_messages.arr().items) {
    if (m.str_or().rfind("***", 0) == 0) {
      result = 1;
      break;
    }
    result = 2;
  }
  xb::Runtime& r = xb::rt();
  // Declared public only when no X_RET exists, so a caller's own variable receives the result.
  if (r.vars.exists("X_RET")) {
    r.vars.assign("X_RET", Value(result));
  } else {
    r.vars.declare_public("X_RET", Value(result));
  }
  return result;
}

bool windows_only_operation() {
  // In batch mode the message follows the batch rules, so without the stop flag it is collected
  // and no key is awaited.
  H_MESERR("Pentru aceasta operatie utilizati versiunea Windows a programului !", 0.0);
  return false;
}

}  // namespace ui
