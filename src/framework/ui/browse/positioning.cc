/*
 * Offers filtered record movement to stored expressions. The first five routines pass a small
 * block to with_browse_set, which supplies the FilteredSet to work on; answers come back through
 * captured locals. The remaining registered names act on the browse window itself through
 * jump_browse, stabilize_browse and highlight_current_line.
 */
#include "framework/ui/browse/positioning.h"

#include "framework/ui/browse/file_window.h"
#include "framework/ui/browse/filtered_set.h"

namespace ui::browse {

using xb::Value;

void HF_GOTOP(const Value& browse) {
  with_browse_set(browse, [](FilteredSet& set) { set.go_top(); });
}

void HF_GOBOTTOM(const Value& browse) {
  with_browse_set(browse, [](FilteredSet& set) { set.go_bottom(); });
}

long HF_SKIP(long n, const Value& browse) {
  // Starts at 0 so that the answer is "not moved" if the block is not run.
  long moved = 0;
  with_browse_set(browse, [n, &moved](FilteredSet& set) { moved = set.skip(n); });
  return moved;
}

bool HF_EOF(const Value& browse) {
  bool at = false;
  with_browse_set(browse, [&at](FilteredSet& set) { at = set.at_end(); });
  return at;
}

bool HF_BOF(const Value& browse) {
  bool at = false;
  with_browse_set(browse, [&at](FilteredSet& set) { at = set.at_begin(); });
  return at;
}

void register_positioning_functions(xb::Registry& r) {
  using xb::Args;
  r.add("HF_GOTOP", [](Args& a) {
    HF_GOTOP(a[0]);
    return Value();
  });
  r.add("HF_GOBOTTOM", [](Args& a) {
    HF_GOBOTTOM(a[0]);
    return Value();
  });
  // Here the count comes first and the browse second, unlike the other routines, which take the
  // browse as their first argument.
  r.add("HF_SKIP", [](Args& a) { return Value(static_cast<double>(HF_SKIP(a.integer(0, 1), a[1]))); });
  r.add("HF_EOF", [](Args& a) { return Value(HF_EOF(a[0])); });
  r.add("HF_BOF", [](Args& a) { return Value(HF_BOF(a[0])); });
  r.add("HF_HOME", [](Args& a) {
    // The third argument means "no repaint" and is passed on negated; -1 asks for the first record
    // and 1 for the last.
    jump_browse(a[0], -1, !a.logical(2));
    return Value();
  });
  r.add("HF_END", [](Args& a) {
    jump_browse(a[0], 1, !a.logical(2));
    return Value();
  });
  r.add("HF_STABILIZE", [](Args& a) {
    stabilize_browse(a[0]);
    return Value();
  });
  r.add("HF_HILITE", [](Args& a) {
    highlight_current_line(a[0], true);
    return Value();
  });
  r.add("HF_DEHILITE", [](Args& a) {
    highlight_current_line(a[0], false);
    return Value();
  });
}

}  // namespace ui::browse
