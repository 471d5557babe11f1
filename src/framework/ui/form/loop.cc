// The form loop (H_READ): from field to field until the form ends.
#include "framework/ui/form/form.h"
#include "framework/ui/form/items.h"
#include "framework/ui/form/run.h"
#include "framework/ui/form/state.h"
#include "framework/ui/keys.h"
#include "framework/ui/kind_support.h"
#include "framework/ui/messages.h"
#include "framework/ui/mouse.h"
#include "xbase/runtime.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace ui::form {

namespace {

constexpr const char* kUnfinished = "Cimpuri necompletate sau eronate !  ESC - abandon";

// The first GET with status 1 or 2; 0 when none.
int first_unfinished(const Value& items) {
  for (int i = 1; i <= item_count(items); ++i) {
    xb::Get* g = get_at(items, i);
    if (!g) continue;
    const int status = GetCargo::of(*g).status();
    if (status == kNotFilled || status == kInvalid) return i;
  }
  return 0;
}

bool refuses_entry(const Value& item, xb::Get& g) {
  // A skipped field is refused before its pre block can run. For the others, a block result that
  // is not logical counts as consent.
  if (GetCargo::of(g).status() == kSkipped) return true;
  return g.pre_block.is_block() && !xb::eval(g.pre_block, {item}).logical_or(true);
}

// Where a field that is passed over sends the loop: on in the direction of
// the last move, turning at the ends unless READEXIT ends the form.
int pass_over(FormRun& run, int index) {
  const FormState& st = form_state();
  // With last = 3 and field 3 refusing, the next index lies beyond 3, so the direction turns and 3
  // is returned; the following round then moves back to the field before it.
  if (run.forward) {
    const int next = next_field(run.items, index);
    if (next <= st.last) return next;
    if (run.read_exit) return 0;
    run.forward = false;
    return st.last;
  }
  const int prev = prev_field(run.items, index);
  if (prev >= st.first) return prev;
  if (run.read_exit) return 0;
  run.forward = true;
  return st.first;
}

Value result_of(const FormRun& run) {
  // The action runs once the loop is over; an ending without one gives NIL.
  if (run.ending.has_action()) return xb::eval(run.ending.action(), {});
  return Value();
}

}  // namespace

FormRun::FormRun(const Window& window) : w(window), items(window.items()), ending(Key::empty()) {}

void set_insert_cursor() { xb::screen().set_cursor(xb::rt().settings.insert ? xb::kCursorInsert : xb::kCursorNormal); }

void restore_help_row(FormRun& run, xb::Get& get) {
  // The flag spares a repaint on repeated calls; show_error clears it because its message has
  // taken the row.
  if (run.help_back) return;
  const std::string help = GetCargo::of(get).help();
  if (!H_MPRESENT() && !help.empty()) {
    H_MESHLP(help);
  } else {
    xb::Screen& s = xb::screen();
    s.restore(s.max_row(), 0, run.help_row);
  }
  run.help_back = true;
}

void show_error(FormRun& run, xb::Get& get, std::optional<double> wait) {
  const std::string text = GetCargo::of(get).error();
  if (text.empty()) {
    H_BEEPERR(false);
  } else {
    H_MESERR(text, wait);
  }
  run.help_back = false;
}

// Unlike pass_over this never turns the direction: past the last field it gives 0 to end the form
// under READEXIT, else the last field again.
int forward_target(const FormRun& run, int from) {
  const int next = next_field(run.items, from);
  if (next <= form_state().last) return next;
  return run.read_exit ? 0 : form_state().last;
}

int backward_target(const FormRun& run, int from) {
  const int prev = prev_field(run.items, from);
  // The test against 0 is needed because prev_field gives 0 for "no earlier GET", while the loop
  // takes 0 as a request to end.
  if (prev >= form_state().first && prev > 0) return prev;
  return run.read_exit ? 0 : form_state().first;
}

Value H_READ(const Value& window) {
  xb::CallFrame frame("H_READ");
  Window w(window);
  FormRun run(w);
  xb::Screen& s = xb::screen();
  // The bottom row is saved before any message can overwrite it.
  run.help_row = s.save(s.max_row(), 0, s.max_row(), s.max_col());
  DocContext doc(w, "wget");
  FormState& st = form_state();
  if (st.format_block.is_block()) xb::eval(st.format_block, {});
  if (item_count(run.items) == 0) {
    s.set_pos(s.max_row() - 1, 0);
    return Value(false);
  }
  run.read_exit = xb::rt().settings.exit_keys;
  ReadFrame outer;
  st.kill = false;
  st.updated = false;
  // Enter's exit key is the default ending, so its action supplies the result unless another exit
  // key replaces it.
  const Key enter = find_key(w.exit_keys(), xb::key::kEnter);
  if (enter.valid()) run.ending = enter;

  st.first = first_editable(run.items);
  st.last = last_editable(run.items);
  set_insert_cursor();
  int index = w.state_at(1).is_number() ? static_cast<int>(w.state_at(1).num()) : 1;
  // The stored position is held between the ends: with first 2 and last 6, 1 becomes 2 and 9
  // becomes 6. With no editable field last is 0, so the index becomes 0 and the loop ends in its
  // first round.
  index = std::min(std::max(index, st.first), st.last);
  // A form whose every editable field refuses entry has nowhere to stop:
  // after a full turn without entering a field it ends as abandoned.
  const int turn = 2 * item_count(run.items) + 2;
  int passed = 0;
  bool abandoned = false;
  for (;;) {
    // Index 0 asks to end, but a field not filled in or invalid sends the loop back to it. A
    // killed form skips this check.
    if (index == 0 && !st.kill) {
      if (const int open = first_unfinished(run.items)) {
        H_MESERR(kUnfinished, 1.0);
        run.help_back = false;
        run.forward = true;
        index = open;
      }
    }
    // The position is stored in the window each round, so a later H_READ on the same window starts
    // from it.
    w.set_state_at(1, Value(index));
    if (index == 0 || st.kill) break;
    const Value item = element(run.items, static_cast<std::size_t>(index));
    xb::Get* g = get_at(run.items, index);
    // On a say item the active GET is cleared, so blocks do not find the field visited before.
    st.active_get = g ? item.deref() : Value();
    st.read_var = g ? g->name : std::string();
    if (!g || refuses_entry(item.deref(), *g)) {
      if (++passed > turn) {
        abandoned = true;
        break;
      }
      const Key exit = find_key(w.exit_keys(), run.last_key);
      // If the last field refuses entry, the exit key that led here still ends the form instead of
      // turning back; index 0 then passes the unfinished check above.
      if (index == st.last && exit.valid()) {
        run.ending = exit;
        index = 0;
      } else {
        index = pass_over(run, index);
      }
      continue;
    }
    // Just consecutive refusals count towards the limit; with four items it is 10.
    passed = 0;
    index = edit_field(run, index);
  }
  // The flag is copied and lowered before the ending's action runs, so the action does not start
  // in a killed state.
  const bool killed = st.kill;
  st.kill = false;
  s.set_pos(s.max_row() - 1, 0);
  // A kill that came with an escape still yields the ending's result; any other kill gives false.
  if (abandoned || (killed && !run.escaped)) return Value(false);
  return result_of(run);
}

}  // namespace ui::form
