/*
 * Makes the extraction routines callable by name from stored expressions. Each entry is a thin
 * adapter that unpacks the arguments, fills in defaults and wraps the result as a value. What an
 * expression doesn't pass, the statement code and its unit factor, is read from the current record
 * of "sitb" at the time of the call.
 */
#include "formula/extraction/register.h"

#include <string>
#include <vector>

#include "formula/extraction/cell_picture.h"
#include "formula/extraction/run_tables.h"
#include "formula/extraction/runs.h"
#include "statement_tables/layout_cache.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace formula::extraction {
namespace {

// Copies a layout title entry into the definition that the picture and value routines take.
statements::ColumnDefinition column_of(const xb::Value& entry) {
  const statements::LayoutTitleColumn t(entry);
  statements::ColumnDefinition c;
  c.heading = t.heading();
  c.type = t.type();
  c.width = t.width();
  c.decimals = t.decimals();
  c.period = t.period();
  return c;
}

// The current statement of "sitb": its code and unit factor text.
std::string current_statement(std::string* factor_text = nullptr) {
  xb::table::WorkArea* sitb = xb::table::work_areas().find("sitb");
  // With "sitb" closed or at its end the code is empty and factor_text is left untouched.
  if (!sitb || sitb->eof()) return {};
  if (factor_text) *factor_text = sitb->get(sitb->field_index("UM_FCT")).str_or();
  return sitb->get(sitb->field_index("COD")).str_or();
}

// The unit factor, evaluated once per statement and factor text: editing
// the factor gives a new text, which is evaluated afresh.
struct FactorCache {
  std::string statement, text;
  UnitFactor factor;
  // Tells a factor already evaluated from the initial state, whose empty strings could match an
  // empty code and text.
  bool valid = false;
};

UnitFactor current_factor() {
  std::string text;
  const std::string code = current_statement(&text);
  FactorCache& cache = xb::rt().state<FactorCache>();
  // Moving to another statement or editing the factor misses the cache; it holds one entry, so
  // going back to the former statement evaluates again.
  if (!cache.valid || cache.statement != code || cache.text != text) {
    cache = {code, text, evaluate_unit_factor(text), true};
  }
  return cache.factor;
}

}  // namespace

void register_extraction_functions(xb::Registry& r) {
  r.add("SEL_EXTRAGERE", [](xb::Args& a) { return xb::Value(SEL_EXTRAGERE(statement_codes(a[0]), a.str(1))); });
  r.add("RNDB_EXTRAGERE", [](xb::Args&) { return xb::Value(RNDB_EXTRAGERE(current_statement())); });
  r.add("RNDB_GOLIRE", [](xb::Args&) { return xb::Value(RNDB_GOLIRE(current_statement())); });
  r.add("RNDB_RECALCUL", [](xb::Args& a) {
    const std::string mode = a.str(0, "C");
    // The first letter counts; a missing or empty argument means 'C'.
    return xb::Value(RNDB_RECALCUL(current_statement(), mode.empty() ? 'C' : mode[0]));
  });
  r.add("B_TRANSFORM", [](xb::Args& a) {
    const CellText t = B_TRANSFORM(a[0], a.str(1), a.logical(2), current_factor());
    // The text is the return value, so the mark goes back through the fourth argument, which the
    // expression passes by reference.
    a.set(3, xb::Value(t.mark));
    return xb::Value(t.text);
  });
  r.add("B_1TRANSFORM", [](xb::Args& a) { return B_1TRANSFORM(a.str(0), column_of(a[1])); });
  r.add("B_TRANSFVAL", [](xb::Args& a) { return B_TRANSFVAL(a[0], column_of(a[1])); });
  r.add(
      "B_IPICTURE", [](xb::Args& a) { return xb::Value(B_IPICTURE(a.str(0).empty() ? ' ' : a.str(0)[0])); },
      xb::Purity::Pure);
  // Marked pure, which B_TRANSFORM can't be: its result also depends on the current record of
  // "sitb".
  r.add("B_BPICTURE", [](xb::Args& a) { return xb::Value(B_BPICTURE(column_of(a[0]))); }, xb::Purity::Pure);
  r.add("B_IMPLVAL", [](xb::Args& a) { return B_IMPLVAL(column_of(a[0])); }, xb::Purity::Pure);
}

}  // namespace formula::extraction
