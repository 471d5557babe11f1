/*
 * Runs table procedures that stored formulas call by registered name, with small lambdas turning
 * Args into plain parameters. The rebuild and the record walk work on the area of current_slot(),
 * whichever area is selected, while the duplicate test takes an alias or the selected area. The
 * walk keeps no state but the table's own record position, so a formula calls XOP_GOTOP first,
 * then tests XOP_EOF before using each record and calls XOP_SKIP after it. The rebuild carries
 * alias, mode, filter and order across the closing of the table, since the reopened area starts
 * without them.
 */
#include "engine/file_maintenance.h"

#include <cctype>

#include "engine/descriptor_load.h"
#include "engine/engine_files.h"
#include "engine/field_descriptor.h"
#include "engine/index_key.h"
#include "engine/operation_pass.h"
#include "framework/services/end.h"
#include "framework/services/lookup.h"
#include "framework/services/table_access.h"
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

// Exclusive is tested first, so a table that is both exclusive and read-only gives "E".
const char* maintenance_mode_of(const xb::table::WorkArea& a) {
  if (a.exclusive()) return "E";
  return a.readonly() ? "SR" : "S";
}

// The open area must be closed before the same alias can be opened in another mode. Pointers to
// the old area are stale afterwards, so callers find it again by alias.
bool maintenance_reopen(const std::string& alias, const char* mode) {
  if (xb::table::WorkArea* a = xb::table::work_areas().find(alias)) xb::table::work_areas().close(a->number());
  return services::H_USEALIAS(Value(alias), nullptr, mode);
}

xb::table::WorkArea* maintenance_area() { return xb::table::work_areas().find(current_slot()); }

// XOP_GOTOP / XOP_SKIP: records outside the operation filter are passed over.
void maintenance_walk_to_filter(xb::table::WorkArea& area) {
  while (!area.eof() && !operation_filter_accepts(area, false)) area.skip(1);
}

std::string maintenance_upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Arguments are 1-based descriptor positions, given singly or in arrays one level deep, and the
// key follows their order. With 12 descriptors, the arguments 3, {1, 40} give fields 3 and 1: 40
// is out of range and dropped, as is anything that is not a number.
Value maintenance_index_key(Args& a) {
  std::vector<FieldDescriptor> fields;
  if (!load_descriptors()) return Value(std::string());
  const std::vector<Value>& all = current_entry().descriptors().arr().items;
  const auto take = [&](const Value& v) {
    const long long n = v.is_number() ? static_cast<long long>(v.num()) : 0;
    if (n >= 1 && static_cast<std::size_t>(n) <= all.size()) fields.emplace_back(all[static_cast<std::size_t>(n - 1)]);
  };
  for (std::size_t i = 0; i < a.count(); ++i) {
    const Value& d = a[i];
    if (d.is_array())
      for (const Value& item : d.arr().items) take(item);
    else
      take(d);
  }
  return Value(index_key_text(fields));
}

// The variable is declared only when absent, so an existing one keeps its scope and just takes the
// new text. It is assigned before X_INFGEN runs, so that call already sees the new name.
Value maintenance_numeper(Args& a) {
  auto& vars = xb::rt().vars;
  if (!vars.exists("NUMEPERIOADA")) vars.declare_public("NUMEPERIOADA", Value(std::string()));
  vars.assign("NUMEPERIOADA", Value(a.str(0)));
  if (xb::process_registry()->find("X_INFGEN")) xb::call("X_INFGEN", {});
  return Value(true);
}

// The check text is compiled once here and passed on as a block; blank text leaves the check NIL.
// The third argument defaults to 1.
Value maintenance_vfcode(Args& a) {
  Value check;
  const std::string text = xb::trim(a.str(1));
  if (!text.empty()) {
    const xb::BlockPtr block = xb::try_compile(text);
    if (!block) services::H_END(1, "sintaxa eronata in parametrul 'Verificare articol gasit' din sal_vfcode()");
    check = Value(block);
  }
  return Value(services::H_VFCODE(a[0], check, static_cast<int>(a.integer(2, 1))));
}

}  // namespace

// With no open table there is nothing to rebuild and the answer is still true. A table already
// exclusive is worked on in place, without any reopening.
bool rebuild_current_file(bool zap) {
  xb::table::WorkArea* area = maintenance_area();
  if (!area) return true;
  const std::string alias = area->alias();
  const std::string plural = current_entry().plural();
  const char* mode = maintenance_mode_of(*area);
  const xb::BlockPtr filter = area->filter_block();
  const std::string filter_text = area->filter_text();
  const int order = area->order();
  // Finds the area by alias at the time it runs, because the pointer taken at the start may be
  // closed by then. The saved order is set only if the table still has that many orders, and the
  // table is left on its first record.
  const auto put_back = [&] {
    xb::table::WorkArea* a = xb::table::work_areas().find(alias);
    if (!a) services::H_END(1, "Fisierul " + plural + " nu poate fi deschis !");
    if (filter) a->set_filter(filter, filter_text);
    if (order <= a->order_count()) a->set_order(order);
    a->go_top();
  };
  // When exclusive access is refused the table is already closed, so it is opened again in its
  // former mode before the stop is raised.
  if (!area->exclusive() && !maintenance_reopen(alias, "E")) {
    if (!maintenance_reopen(alias, mode)) services::H_END(1, "Fisierul " + plural + " nu poate fi deschis !");
    services::H_END(1, "Fisierul " + plural + " nu poate fi deschis !");
  }
  area = xb::table::work_areas().find(alias);
  if (!area || !area->exclusive()) services::H_END(1, "Fisierul " + plural + " nu poate fi deschis !");
  if (zap) area->zap();
  else area->pack();
  // The std::string makes this a comparison of text; two const char pointers would compare
  // addresses.
  if (std::string(mode) != "E" && !maintenance_reopen(alias, mode))
    services::H_END(1, "Fisierul " + plural + " nu poate fi deschis !");
  put_back();
  return true;
}

// Seeks the key and decides whether the hit is a different record. Say records 5 and 9 share a key
// and the seek lands on 5: from record 9 the numbers differ and the answer is true at once, while
// from record 5 the next record in the order has to be compared.
bool duplicate_key(const Value& key, int order, const std::string& alias, bool adding) {
  xb::table::WorkArea* area =
      alias.empty() ? &xb::table::current_table() : xb::table::work_areas().find(alias);
  if (!area) return false;
  xb::AreaGuard guard(*area);
  xb::table::work_areas().select(area->number());
  // Both are read before the order changes and the seek moves the record pointer.
  const std::uint32_t current = area->recno();
  const bool current_eof = area->eof();
  if (order > area->order_count()) return false;
  area->set_order(order);
  if (!area->seek(key)) return false;
  // When adding, or when standing at end of file, there is no current record to exempt, so any hit
  // is a duplicate.
  if (adding || current_eof || area->recno() != current) return true;
  area->skip(1);
  if (area->eof() || area->deleted()) return false;
  // Text keys match by prefix, so a key "AB" also counts "ABC" as the same; numbers and dates must
  // be equal, and mixed types never match.
  if (key.is_string()) return area->current_key(order).starts_with(key.str());
  const Value here = xb::eval_text(area->order_key(order));
  return here.is_number() && key.is_number() ? here.num() == key.num()
         : here.is_date() && key.is_date()   ? here.date() == key.date()
                                             : false;
}

void register_maintenance_functions(xb::Registry& r) {
  r.add("FIS_REORG", [](Args&) { return Value(rebuild_current_file(false)); });
  r.add("FIS_ZSTERGERE", [](Args&) { return Value(rebuild_current_file(true)); });
  r.add("XOP_GOTOP", [](Args&) {
    if (xb::table::WorkArea* area = maintenance_area()) {
      area->go_top();
      maintenance_walk_to_filter(*area);
    }
    return Value();
  });
  r.add("XOP_SKIP", [](Args&) {
    if (xb::table::WorkArea* area = maintenance_area()) {
      area->skip(1);
      maintenance_walk_to_filter(*area);
    }
    return Value();
  });
  r.add("XOP_EOF", [](Args&) {
    xb::table::WorkArea* area = maintenance_area();
    // A missing table reads as end of file, so a formula looping until XOP_EOF terminates.
    return Value(!area || area->eof());
  });
  r.add("XINDEXKEY", maintenance_index_key);
  r.add("SCH_NUMEPER", maintenance_numeper);
  r.add("SAL_VFCODE", maintenance_vfcode);
  r.add("SAL_CHDUBLA", [](Args& a) {
    std::string letter = maintenance_upper(xb::trim(a.str(3)));
    // X_OPER is consulted only when the fourth argument is blank. Any letter other than "A", or
    // none, means the current record may match itself.
    if (letter.empty() && xb::rt().vars.exists("X_OPER")) letter = maintenance_upper(xb::trim(xb::rt().vars.get("X_OPER").str_or()));
    return Value(duplicate_key(a[0], static_cast<int>(a.integer(1, 1)), xb::trim(a.str(2)), letter == "A"));
  });
}

}  // namespace engine
