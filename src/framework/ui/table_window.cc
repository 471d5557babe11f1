/*
 * Runs a browse of one table together with a menu bar, and builds the pieces callers put into it:
 * columns compiled from expression texts, and bar actions wrapped as blocks. The running browse is
 * published in the variable X_WFILE, which ties the parts together, since on_record and
 * window_browse find it there at the time they are called.
 */
#include "framework/ui/table_window.h"

#include "framework/ui/browse/fcolumn.h"
#include "framework/ui/browse/file_menu.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/drivers.h"
#include "framework/ui/keys.h"
#include "framework/ui/menu_bar.h"
#include "framework/ui/window.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/keyboard.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"
#include "xbase/variables.h"

namespace ui::tables {

using xb::Value;

bool has_record(const std::string& alias) {
  xb::table::WorkArea* area = xb::table::work_areas().find(alias);
  // A table that is not open counts as having no record, as does an empty one or one positioned
  // past its end.
  if (area == nullptr || area->eof() || area->lastrec() == 0) return false;
  return !(xb::rt().settings.deleted && area->deleted());
}

Value action(std::function<bool()> fn) {
  return ui::native([fn = std::move(fn)](std::span<const Value>) { return Value(fn()); });
}

Value on_record(std::function<bool()> fn) {
  return ui::native([fn = std::move(fn)](std::span<const Value>) {
    // The browse is looked up when the action runs, not when it is made, because commands are
    // built before run_table_window declares X_WFILE.
    const Value browse = xb::rt().vars.get("X_WFILE");
    const Value area_id = browse.is_array() ? ui::Window(browse).state_at(1) : Value();
    // Without a browse, or with one whose first state element is no text, the check falls back to
    // the current work area.
    xb::table::WorkArea* area = area_id.is_string() ? xb::table::work_areas().find(area_id.str())
                                                    : xb::table::work_areas().current();
    if (area == nullptr || !has_record(std::string(area->alias()))) return Value(true);
    return Value(fn());
  });
}

Value window_browse() { return xb::rt().vars.exists("X_WFILE") ? xb::rt().vars.get("X_WFILE") : Value(); }

Value column(const std::string& heading, const std::string& value, const std::string& predicate,
             std::optional<int> order, const std::string& flags, const Value& f1, const std::string& text) {
  // The texts become code blocks: a value of "NAME" compiles as "{|| NAME}", and a predicate of "v
  // = t" as "{|v, t| v = t}". An empty predicate passes NIL instead of a block.
  return ui::browse::H_NEWFCOLUMN(Value(heading), xb::eval_text("{|| " + value + "}"), Value(""), Value(flags),
                                  predicate.empty() ? Value() : xb::eval_text("{|v, t| " + predicate + "}"),
                                  Value(text), order ? Value(*order) : Value(), f1);
}

Value run_table_window(const TableWindow& w) {
  xb::Screen& s = xb::screen();
  const Value browse =
      ui::browse::H_NEWFILEWINDOW("", Value(6), Value(0), Value(s.max_row() - 1), Value(s.max_col()), Value(""),
                                  Value(), w.columns, ui::make_record({Value(w.alias), Value(1), Value(1), Value(1)}));
  if (w.record != 0) ui::browse::HF_REFRPOS(browse, w.record);
  const Value bar = ui::H_NEWMENUBAR("", Value(), Value(), Value(), Value(), Value(w.title), Value(), w.commands,
                                     Value(xb::make_array({Value(w.start_command), Value(1)})));
  // The bar and the browse get the same Esc key with the same false answer.
  ui::H_SETEXITKEY(bar, ui::H_NEWKEY(Value(xb::key::kEsc), "Esc        - Revenire", ui::returning(Value(false))));
  ui::H_SETEXITKEY(browse, ui::H_NEWKEY(Value(xb::key::kEsc), "Esc        - Revenire", ui::returning(Value(false))));
  xb::PrivateFrame frame;
  // Must come before H_FILEMENU, so that actions run from the bar find the browse. The variable is
  // PRIVATE to this frame, so a table window opened from another one hides the outer browse only
  // while it runs.
  frame.declare("X_WFILE", browse);
  if (w.clear_keyboard) xb::keyboard().clear();
  return ui::browse::H_FILEMENU(browse, bar, Value());
}

}  // namespace ui::tables
