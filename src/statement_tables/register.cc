/*
 * Binds the statement tables' C++ routines to the names by which evaluated expressions call them.
 * Each wrapper converts the call's arguments, runs the routine and returns its main result, while
 * further results go back through the by-reference arguments.
 */
#include "statement_tables/register.h"

#include "statement_tables/encodings.h"
#include "statement_tables/layout_cache.h"
#include "statement_tables/lookups.h"
#include "statement_tables/pick_lists.h"

namespace statements {
namespace {

// Name and counter are written back on a miss too, so the caller's variables never keep the values
// of an earlier look-up.
void add_lookup(xb::Registry& r, const char* name, Lookup (*lookup)(std::string_view)) {
  r.add(name, [lookup](xb::Args& a) {
    const Lookup found = lookup(a.str(0));
    a.set(1, xb::Value(found.name));
    a.set(2, xb::Value(found.counter));
    return xb::Value(found.found);
  });
}

}  // namespace

void register_statement_table_functions(xb::Registry& r) {
  add_lookup(r, "VF_SITB", VF_SITB);
  add_lookup(r, "VF_GRSD", VF_GRSD);
  add_lookup(r, "VF_GRSI", VF_GRSI);
  add_lookup(r, "VF_DRDB", VF_DRDB);
  add_lookup(r, "VF_RNDB", VF_RNDB);
  add_lookup(r, "VF_CORB", VF_CORB);
  register_pick_lists(r);
  r.add("SR_TDRDB", [](xb::Args& a) { return xb::Value(SR_TDRDB(a.str(0), a.str(1))); });
  // Only this function is registered as pure; the others move or read work areas, or write to
  // their arguments.
  r.add(
      "DRDB_FLDNAME", [](xb::Args& a) { return xb::Value(DRDB_FLDNAME(static_cast<int>(a.integer(0)))); },
      xb::Purity::Pure);
  r.add("DRDB_TITLU", [](xb::Args&) { return xb::Value(current_row_title()); });
  r.add("READ_DRDBSTR", [](xb::Args& a) {
    READ_DRDBSTR(a.str(0));
    return xb::Value();
  });
  r.add("CORB_CSPLIT", [](xb::Args& a) {
    const RelationSplit split = CORB_CSPLIT(a.str(0));
    a.set(1, xb::Value(split.left));
    a.set(2, xb::Value(split.op));
    a.set(3, xb::Value(split.right));
    return xb::Value(split.found);
  });
}

}  // namespace statements
