// The filtered positioning routines of a browse offered to stored
// expressions: HF_GOTOP(browse, flag), HF_GOBOTTOM(browse, flag),
// HF_SKIP(n, browse, flag), HF_EOF(browse, flag), HF_BOF(browse, flag),
// HF_HOME(browse, flag, no repaint), HF_END(browse, flag, no repaint) and
// HF_STABILIZE(browse, interruptible).
//
// They move the browse's work area over the records its columns' filter
// texts let through (bounded by the order column's text), as the browse
// shows them: HF_GOTOP and HF_GOBOTTOM to the first and last record of the
// set, HF_SKIP |n| records on or back, answering how many it moved
// (negative backwards; it stays on the last record that counted), HF_EOF
// and HF_BOF whether the area is past the set's end or before its start.
// The browse's work area is selected and its index order set for the
// call, and both put back afterwards; the flag changes nothing (the
// routines never poll the keyboard).
//
// HF_HOME and HF_END move the browse itself (its first record on line 1,
// its last on line visible - 1) and repaint it unless told not to;
// HF_STABILIZE rebuilds its lines at once, not interruptibly.
#pragma once

#include "xbase/registry.h"
#include "xbase/value.h"

namespace ui::browse {

void HF_GOTOP(const xb::Value& browse);
void HF_GOBOTTOM(const xb::Value& browse);
long HF_SKIP(long n, const xb::Value& browse);
bool HF_EOF(const xb::Value& browse);
bool HF_BOF(const xb::Value& browse);

void register_positioning_functions(xb::Registry& r);

}  // namespace ui::browse
