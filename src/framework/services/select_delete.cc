/*
 * Runs a bulk delete in a fixed order: access test, question, whole-table lock, then the
 * deletions. No list of records is built beforehand; after each deletion the loop asks the browse
 * again and takes whichever record it settles on. A refused access test, a "no" or a failed lock
 * ends the call in the ordinary way.
 */
#include "framework/services/select_delete.h"

#include "framework/services/access.h"
#include "framework/services/locking.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/input.h"
#include "framework/ui/question.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace services {

using xb::Value;

namespace {

// The answer to the question, the bottom row put back afterwards.
bool confirmed() {
  xb::Screen& s = xb::screen();
  const int row = s.max_row();
  const xb::ScreenImage saved = s.save(row, 0, row, s.max_col());
  std::string answer = "N";
  const bool answered = ui::H_MESQRY(kSelDeleteQuestion, "DN", answer);
  s.restore(row, 0, saved);
  return answered && answer == "D";
}

void delete_shown(const Value& browse, xb::table::WorkArea& area) {
  for (std::uint32_t recno = ui::browse::settle_browse(browse); recno != 0;
       recno = ui::browse::settle_browse(browse)) {
    if (ui::H_INKEY(std::nullopt) == xb::key::kEsc) return;
    area.go_to(recno);
    if (area.eof() || area.deleted()) return;
    area.remove();
    // Each deletion is committed before the next key check, so stopping with Esc keeps what was
    // done so far.
    area.commit();
  }
}

}  // namespace

bool X_SELDELETE() {
  xb::VariableStore& vars = xb::rt().vars;
  if (vars.exists("X_OPER")) vars.assign("X_OPER", Value("D"));
  if (!X_ACCESTEST("D") || !confirmed()) return true;
  const Value browse = vars.exists("X_WFILE") ? vars.get("X_WFILE") : Value();
  if (!ui::browse::is_browse(browse)) return true;
  xb::table::WorkArea& area = ui::browse::browse_area(browse);
  const int before = xb::table::work_areas().make_current(area.number());
  // H_FILLOCK takes no area, so the browse's area must be current before this call. The caller's
  // area comes back below whether or not the lock was obtained.
  if (H_FILLOCK()) {
    delete_shown(browse, area);
    area.unlock();
  }
  xb::table::work_areas().make_current(before);
  return true;
}

void register_select_delete_functions(xb::Registry& r) {
  r.add("X_SELDELETE", [](xb::Args&) { return Value(X_SELDELETE()); });
}

}  // namespace services
