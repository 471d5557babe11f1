/*
 * Turns field names into positions once, so that one plan serves any number of records copied
 * between the same two tables.
 */
#include "linux/record_copy.h"

#include <string>

namespace utility {

FieldCopyPlan plan_field_copy(const xb::table::WorkArea& from, const xb::table::WorkArea& to) {
  FieldCopyPlan plan;
  const std::vector<xb::dbf::Field>& fields = from.fields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const int j = to.field_index(fields[i].name);
    // A field the destination lacks is skipped silently; mismatched receives only names present on
    // both sides.
    if (j < 0) continue;
    const xb::dbf::Field& target = to.fields()[static_cast<std::size_t>(j)];
    // Length is not compared: a C field of 20 still pairs with one of 15, and its value is cut to
    // 15 bytes when copied.
    if (target.type != fields[i].type || target.decimals != fields[i].decimals) {
      plan.mismatched.push_back(fields[i].name);
      continue;
    }
    plan.pairs.push_back({static_cast<int>(i), j, target.length, target.type});
  }
  return plan;
}

void copy_planned_fields(xb::table::WorkArea& from, xb::table::WorkArea& to, const FieldCopyPlan& plan) {
  for (const FieldCopyPlan::Pair& p : plan.pairs) {
    xb::Value v = from.get(p.from);
    if (p.type == 'C' && v.is_string() && v.str().size() > static_cast<std::size_t>(p.width)) {
      v = xb::Value(v.str().substr(0, static_cast<std::size_t>(p.width)));
    }
    to.put(p.to, v);
  }
}

std::uint32_t X_APPEND(xb::table::WorkArea& to, xb::table::WorkArea& from, const FieldCopyPlan& plan,
                       std::optional<std::uint32_t> record) {
  const std::uint32_t was = from.recno();
  if (record) from.go_to(*record);
  to.append();
  copy_planned_fields(from, to, plan);
  if (record) from.go_to(was);
  // The destination stays on the new record, so the caller can overwrite fields in it straight
  // away.
  return to.recno();
}

}  // namespace utility
