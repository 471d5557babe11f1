/*
 * Copies records through a hash keyed by field name, working on the current work area. H_GETREC
 * builds the hash, H_PUTREC appends a record and fills it by name, and H_CLONEREC chains the two.
 */
#include "framework/services/record_hash.h"

#include "framework/services/locking.h"
#include "xbase/table/areas.h"

namespace services {

xb::Value H_GETREC() {
  xb::table::WorkArea* area = xb::table::work_areas().current();
  if (!area || area->lastrec() == 0) return {};
  xb::HashPtr h = xb::make_hash();
  for (std::size_t i = 0; i < area->fields().size(); ++i) {
    h->set(xb::Value(area->fields()[i].name), area->get(static_cast<int>(i)));
  }
  return xb::Value(h);
}

// The checks come before the append, so a refused value adds no record. A hash whose keys match no
// field still appends one and returns true.
bool H_PUTREC(const xb::Value& record) {
  xb::table::WorkArea* area = xb::table::work_areas().current();
  if (!area || !record.is_hash() || record.hsh().size() == 0) return false;
  if (!H_ADDREC()) return false;
  for (const xb::Hash::Entry& e : record.hsh().entries) {
    if (!e.key.is_string()) continue;
    const int i = area->field_index(e.key.str());
    // A negative index means the table has no such field.
    if (i >= 0) area->put(i, e.value);
  }
  return true;
}

bool H_CLONEREC() {
  // The values must be read before H_PUTREC appends, because the puts then go to the new record.
  xb::Value record = H_GETREC();
  return record.is_hash() && H_PUTREC(record);
}

void register_record_hash_functions(xb::Registry& r) {
  r.add("H_GETREC", [](xb::Args&) -> xb::Value { return H_GETREC(); });
  r.add("H_PUTREC", [](xb::Args& a) -> xb::Value { return xb::Value(H_PUTREC(a[0])); });
  r.add("H_CLONEREC", [](xb::Args&) -> xb::Value { return xb::Value(H_CLONEREC()); });
}

}  // namespace services
