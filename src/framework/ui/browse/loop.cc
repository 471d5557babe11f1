#include "framework/ui/browse/loop.h"

#include "framework/ui/browse/paint.h"
#include "framework/ui/input.h"
#include "framework/ui/messages.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace ui::browse {

namespace {

namespace key = xb::key;

bool printable(int k) { return k >= 32 && k <= 255; }

// A printable key and those typed ahead after it: appended, then one
// rebuild of the lines.
bool type_ahead(BrowseModel& m, int first) {
  bool any = m.type(first, false);
  while (printable(xb::keyboard().next_key()) && m.type(xb::keyboard().next_key(), false)) {
    any = true;
    H_INKEY(0.0);
  }
  if (any) m.refresh(-1);
  return any;
}

}  // namespace

bool browse_key(BrowseModel& m, int k) {
  switch (k) {
    case key::kUp: return m.up();
    case key::kDown: return m.down();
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

xb::Value run_browse_keys(BrowseModel& m, const Layout& l, const LoopHooks& hooks) {
  bool changed = true;
  for (;;) {
    if (hooks.sync && hooks.sync()) changed = true;
    if (changed) {
      paint_lines(m, l);
      paint_filter_row(m, l);
      changed = false;
    }
    if (m.current_record() != 0 && m.area().recno() != m.current_record()) m.area().go_to(m.current_record());
    const int k = hooks.read ? hooks.read() : H_INKEY(0.0);
    if (k == 0) continue;
    changed = true;
    if (hooks.exit) {
      if (std::optional<xb::Value> result = hooks.exit(k)) return *result;
    }
    if (hooks.own && hooks.own(k)) continue;
    if (!browse_key(m, k)) H_BEEPKEY(false);
  }
}

xb::Value run_browse_keys(BrowseModel& m, const Layout& l,
                          const std::function<std::optional<xb::Value>(int key)>& exit) {
  LoopHooks hooks;
  hooks.exit = exit;
  return run_browse_keys(m, l, hooks);
}

}  // namespace ui::browse
