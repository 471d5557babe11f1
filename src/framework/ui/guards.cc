/*
 * Saves parts of the shared runtime, screen, colour and work-area state on construction and puts
 * them back on destruction. Guards in one scope unwind in reverse order, so the state saved first
 * is restored last.
 */
#include "framework/ui/guards.h"

#include "framework/ui/palette.h"
#include "framework/ui/state.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/term.h"

namespace ui {

// The old device is copied in the initialiser, before the body overwrites it.
ScreenDevice::ScreenDevice() : previous_(xb::rt().settings.device) { xb::rt().settings.device = "SCREEN"; }
ScreenDevice::~ScreenDevice() { xb::rt().settings.device = previous_; }

CursorKeeper::CursorKeeper() {
  const xb::Screen& s = xb::screen();
  shape_ = s.cursor();
  row_ = s.row();
  col_ = s.col();
}

CursorKeeper::~CursorKeeper() {
  xb::Screen& s = xb::screen();
  s.set_cursor(shape_);
  s.set_pos(row_, col_);
}

BottomRowKeeper::BottomRowKeeper() {
  const xb::Screen& s = xb::screen();
  at_ = s.max_row();
  row_ = s.save(at_, 0, at_, s.max_col());
}

BottomRowKeeper::~BottomRowKeeper() { restore(); }

void BottomRowKeeper::restore() const { xb::screen().restore(at_, 0, row_); }

ColorKeeper::ColorKeeper() : palette_(ui_state().palette), slot_(ui_state().color_slot) {}
ColorKeeper::~ColorKeeper() { select_palette_and_slot(palette_, slot_); }

AreaKeeper::AreaKeeper() : area_(xb::table::work_areas().current_number()) {}
AreaKeeper::~AreaKeeper() { xb::table::work_areas().make_current(area_); }

// `keep_` is constructed before this body runs, so it has noted the caller's area by the time
// another is selected.
AreaSelection::AreaSelection(std::string_view alias) {
  xb::table::WorkAreas& areas = xb::table::work_areas();
  areas.select(areas.number_of(alias));
}

}  // namespace ui
