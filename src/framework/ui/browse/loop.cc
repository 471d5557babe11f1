/*
 * Runs the keyboard loop of a browse: settle pending moves, paint if something changed, read a
 * key, act on it. While the model scans records, a poll reads the keyboard too; it counts line
 * moves for later or throws the key that makes the rebuild pointless. The loop catches that key
 * and handles it as if it had just been read. The poll and the loop share the pending count, which
 * therefore outlives a broken-off rebuild.
 */
#include "framework/ui/browse/loop.h"

#include "framework/ui/browse/paint.h"
#include "framework/ui/input.h"
#include "framework/ui/keys.h"
#include "xbase/table/area_guard.h"
#include "framework/ui/messages.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace ui::browse {

namespace {

namespace key = xb::key;

bool printable(int k) { return k >= 32 && k <= 255; }

// A printable key and those typed ahead after it: what fits the filter is
// appended, what does not is dropped with one signal, then one rebuild of
// the lines from the first record of the set.
bool type_ahead(BrowseModel& m, int first) {
  bool any = m.type(first, false);
  bool refused = !any;
  while (printable(xb::keyboard().next_key())) {
    if (m.type(xb::keyboard().next_key(), false)) {
      any = true;
    } else {
      refused = true;
    }
    // Takes out the key that was only looked at above; without this the loop would meet the same
    // key again.
    H_INKEY(0.0);
  }
  // Nothing was accepted, so the signal is left to the caller, which gives it on false; signalling
  // here too would double it.
  if (!any) return false;
  if (refused) H_BEEPKEY(false);
  m.refresh(-1);
  return true;
}

// A rebuild broken off by a key.
struct Broken {
  // Carried along because the poll has already taken it from the keyboard.
  int key;
};

bool breaks_off(BrowseModel& m, const LoopHooks& hooks, int k) {
  switch (k) {
    case key::kHome:
    case key::kEnd:
    case key::kPgUp:
    case key::kPgDn:
    case key::ctrl('l'):
      return true;
    default:
      break;
  }
  if (hooks.ends && hooks.ends(k)) return true;
  // Columns count from 1 and 0 means none, hence the test before the index below.
  if (!m.filter_row() || m.current_column() == 0) return false;
  const bool has_text = !m.columns()[static_cast<std::size_t>(m.current_column() - 1)].text.empty();
  if (k == key::kCtrlLeft || k == key::kCtrlRight) return true;
  // With no text there is nothing to delete, so the rebuild goes on and the poll signals instead.
  if (k == key::kCtrlY || k == key::kBackspace) return has_text;
  return printable(k) && !m.filter_full();
}

// The poll of a rebuild (see loop.h). Pending line moves go to `pending`.
void poll(BrowseModel& m, const LoopHooks& hooks, int& pending) {
  const int k = X_INKEY(std::nullopt);
  if (k == 0 || k == key::kMouseMove || k == key::kLeftDown || k == key::kLeftUp || k == key::kRightUp) return;
  if (const Key global = find_key(global_keys(), k); global.valid() && global.has_action()) {
    // The scan under way depends on the area's position, which the key's action may move.
    xb::AreaGuard keep(m.area());
    run_key_action(global);
    return;
  }
  if (k == key::ctrl('n')) {
    *hooks.uninterruptible = !*hooks.uninterruptible;
    return;
  }
  // In this mode Esc alone breaks off; line moves are refused with the signal as well, not
  // counted.
  if (*hooks.uninterruptible) {
    if (k == key::kEsc) throw Broken{k};
    H_BEEPKEY(false);
    return;
  }
  // Moves are netted, not queued: two downs and one up leave a single down.
  if (k == key::kUp || k == key::kWheelUp) {
    --pending;
  } else if (k == key::kDown || k == key::kWheelDown) {
    ++pending;
  } else if (breaks_off(m, hooks, k)) {
    throw Broken{k};
  } else {
    H_BEEPKEY(false);
  }
}

// The pending line moves, one at a time; a move that cannot be made gives
// the signal and drops the rest.
void apply_pending(BrowseModel& m, int& pending) {
  while (pending != 0) {
    const bool down = pending > 0;
    // Counted off before the move, since the move may poll the keyboard, change the count again or
    // leave by Broken.
    pending += down ? -1 : 1;
    if (!(down ? m.down() : m.up())) {
      H_BEEPKEY(false);
      pending = 0;
    }
  }
}

}  // namespace

// False means the key was refused or could not act, and the loop answers it with the signal.
// Filter keys are refused when there is no filter row.
bool browse_key(BrowseModel& m, int k) {
  switch (k) {
    case key::kUp:
    case key::kWheelUp: return m.up();
    case key::kDown:
    case key::kWheelDown: return m.down();
    case key::kPgUp: return m.page_up();
    case key::kPgDn: return m.page_down();
    case key::kHome: m.home(); return true;
    case key::kEnd: m.end(); return true;
    case key::ctrl('l'): m.refresh(); return true;
    case key::kCtrlLeft: return m.filter_row() && m.next_column(-1);
    case key::kCtrlRight: return m.filter_row() && m.next_column(1);
    case key::kCtrlY: return m.filter_row() && m.clear_filter();
    case key::kBackspace: return m.filter_row() && m.backspace();
    default: return m.filter_row() && printable(k) && type_ahead(m, k);
  }
}

bool to_line(BrowseModel& m, int line) {
  // The guard ends the walk after one step more than there are visible lines, even if the target
  // line is never reached.
  for (int guard = m.visible_lines() + 1; guard > 0 && m.current_line() != line; --guard) {
    const int was = m.current_line();
    if (!(was < line ? m.down() : m.up())) return false;
    if (m.current_line() == was) return true;  // the lines scrolled instead
  }
  return true;
}

xb::Value run_browse_keys(BrowseModel& m, const Layout& l, const LoopHooks& hooks) {
  int pending = 0;
  // The poll holds references to this call's locals, so NoPoll must remove it on every way out,
  // exceptions included.
  if (hooks.uninterruptible) m.set_poll([&m, &hooks, &pending] { poll(m, hooks, pending); });
  struct NoPoll {
    BrowseModel& m;
    ~NoPoll() { m.set_poll({}); }
  } no_poll{m};
  bool changed = true;
  std::optional<int> next;  // the key that broke a rebuild off
  for (;;) {
    try {
      if (hooks.sync && hooks.sync()) changed = true;
      // Done before painting, so several moves collected during a rebuild cost one repaint.
      apply_pending(m, pending);
    } catch (const Broken& b) {
      next = b.key;
      changed = true;
    }
    if (changed) {
      paint_lines(m, l);
      paint_filter_row(m, l);
      changed = false;
    }
    // Painting or a broken-off scan may leave the area elsewhere; the hooks and key actions below
    // expect the current line's record. Record 0 means there is none.
    if (m.current_record() != 0 && m.area().recno() != m.current_record()) m.area().go_to(m.current_record());
    int k;
    if (next) {
      k = *next;
      next.reset();
    } else {
      k = hooks.read ? hooks.read() : H_INKEY(0.0);
    }
    if (k == 0) {
      // No key came: repaint only if the idle hook reports a change.
      changed = hooks.idle && hooks.idle();
      continue;
    }
    // A button let go is no key.
    if (k == key::kLeftUp || k == key::kRightUp) continue;
    // Set before the key is handled, so the repaint also follows when the handling throws Broken.
    changed = true;
    try {
      // The exit hook is asked first, then the caller's own keys, so either can take a key away
      // from the browse.
      if (hooks.exit) {
        if (std::optional<xb::Value> result = hooks.exit(k)) return *result;
      }
      if (hooks.own && hooks.own(k)) continue;
      if (!browse_key(m, k)) H_BEEPKEY(false);
    } catch (const Broken& b) {
      // The rebuild this key started was broken off; the next round paints what stands and then
      // handles the new key without reading.
      next = b.key;
    }
  }
}

xb::Value run_browse_keys(BrowseModel& m, const Layout& l,
                          const std::function<std::optional<xb::Value>(int key)>& exit) {
  // No interruption flag is set, so no poll is installed here and the loop reads with H_INKEY.
  LoopHooks hooks;
  hooks.exit = exit;
  return run_browse_keys(m, l, hooks);
}

}  // namespace ui::browse
