/*
 * Gives stored formulas their procedures for totalling, centralising, emptying and reading engine
 * files. The column functions find another file's area through its catalog variable, select it,
 * compile the condition and expression texts, and walk its records. They report trouble through
 * their fourth argument, which is set on every call, so an old message does not survive. The
 * remaining registrations pass their arguments on to file_totals and centralise.
 */
#include "engine/procedure_functions.h"

#include <cctype>

#include "engine/engine_files.h"
#include "engine/file_totals.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/table/area_guard.h"
#include "xbase/table/areas.h"
#include "xbase/variables.h"

namespace engine {

namespace {

using xb::Args;
using xb::Value;

// The area of another file named by its code for CIMP_TOTAL and CIMP_CIT;
// nullptr with the message when it has no catalog slot or is not open.
xb::table::WorkArea* procedure_area(const std::string& code, std::string& message) {
  // The catalog slot is held in a variable named after the code: " SJ " leads to fil_sj. A missing
  // variable, a value that is not a number, or a slot of 0 or less all count as an absent file.
  std::string name = "fil_" + xb::trim(code);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const Value slot = xb::rt().vars.exists(name) ? xb::rt().vars.get(name) : Value();
  if (!slot.is_number() || slot.num() <= 0) {
    message = code + "- fisier absent";
    return nullptr;
  }
  xb::table::WorkArea* area = xb::table::work_areas().find(static_cast<int>(slot.num()));
  if (!area) message = code + "- fisier nedeschis";
  return area;
}

bool procedure_holds(const xb::BlockPtr& condition) {
  // No condition accepts every record, while a condition that gives anything but a logical value
  // accepts none.
  if (!condition) return true;
  const Value v = condition->call({});
  return v.is_logical() && v.logical();
}

xb::BlockPtr procedure_block(const std::string& text) {
  const std::string t = xb::trim(text);
  return t.empty() ? nullptr : xb::compile(t);
}

// CIMP_TOTAL(code, condition, expression, @message)
Value procedure_column_total(Args& a) {
  std::string message;
  xb::table::WorkArea* area = procedure_area(a.str(0), message);
  a.set(3, Value(message));
  if (!area) return Value(0);
  xb::AreaGuard guard(*area);
  // The formulas are evaluated with this area as the current one; the guard is set up before the
  // selection changes.
  xb::table::work_areas().select(area->number());
  const xb::BlockPtr condition = procedure_block(a.str(1));
  const xb::BlockPtr expression = procedure_block(a.str(2));
  double sum = 0;
  // Records are summed in whatever order is active. Values that are not numbers add 0, and an
  // empty expression gives a total of 0.
  for (area->go_top(); !area->eof(); area->skip(1))
    if (expression && procedure_holds(condition)) sum += expression->call({}).num_or(0);
  return Value(sum);
}

// CIMP_CIT(code, condition, expression, @message)
Value procedure_column_read(Args& a) {
  std::string message;
  xb::table::WorkArea* area = procedure_area(a.str(0), message);
  a.set(3, Value(message));
  if (!area) return Value();
  xb::AreaGuard guard(*area);
  xb::table::work_areas().select(area->number());
  // The first record that meets the condition is the one read, so the order decides which of
  // several matches wins.
  if (area->order_count() > 0) area->set_order(1);
  const xb::BlockPtr condition = procedure_block(a.str(1));
  const xb::BlockPtr expression = procedure_block(a.str(2));
  area->go_top();
  while (!area->eof() && !procedure_holds(condition)) area->skip(1);
  // The expression is still evaluated at the end of the file, so a caller must look at the message
  // to tell a found value from none. An empty file ends here even without a condition.
  if (area->eof()) a.set(3, Value("Eroare, valoare negasita"));
  return expression ? expression->call({}) : Value();
}

// FIS_STERGERE: zap only a table open exclusively, else every record marked.
Value procedure_delete_all(Args&) {
  // The answer is true on every path, also when no area is found or the file lock is refused and
  // no record is marked.
  xb::table::WorkArea* area = xb::table::work_areas().find(current_slot());
  if (!area) return Value(true);
  if (area->exclusive()) {
    area->zap();
    return Value(true);
  }
  // A lock the caller already held is kept; only one taken here is released, and only after the
  // marks are flushed.
  const bool had_lock = area->file_locked();
  if (!had_lock && !area->lock_file()) return Value(true);
  for (area->go_top(); !area->eof(); area->skip(1)) area->remove();
  area->flush();
  if (!had_lock) area->unlock();
  area->go_top();
  return Value(true);
}

}  // namespace

void register_procedure_functions(xb::Registry& r) {
  r.add("FIS_TOTAL", [](Args& a) { return Value(file_totals(a[0])); });
  r.add("X_CENTRALIZARE", [](Args& a) { return Value(centralise(xb::trim(a.str(0)), a[1])); });
  // Works on the current file, so its first argument is what X_CENTRALIZARE takes second.
  r.add("FIS_CENTRALIZARE", [](Args& a) { return Value(centralise(current_code(), a[0])); });
  r.add("FIS_STERGERE", procedure_delete_all);
  r.add("CIMP_TOTAL", procedure_column_total);
  r.add("CIMP_CIT", procedure_column_read);
}

}  // namespace engine
