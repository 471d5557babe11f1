// One record copier, by field name, for every transfer between a package
// and the statement tables: a field is carried when the destination has a
// field of that name with the same type and number of decimals; a character
// value is cut to the destination's width. A field of the same name whose
// type or decimals differ is left empty and counted (`mismatched`).
//
// X_APPEND(destination, source, record): appends a record to the
// destination and copies the matching fields of the source's current record
// (or of `record`, put back afterwards).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "xbase/table/workarea.h"

namespace utility {

struct FieldCopyPlan {
  struct Pair {
    int from = 0, to = 0;
    int width = 0;    // the destination's
    char type = 'C';
  };
  std::vector<Pair> pairs;
  std::vector<std::string> mismatched;  // names left empty
};

FieldCopyPlan plan_field_copy(const xb::table::WorkArea& from, const xb::table::WorkArea& to);

// Copies the planned fields of the source's current record into the
// destination's current record.
void copy_planned_fields(xb::table::WorkArea& from, xb::table::WorkArea& to, const FieldCopyPlan& plan);

// Appends a destination record holding the source's current record (or
// `record`, the source put back after). Answers the new record's number.
std::uint32_t X_APPEND(xb::table::WorkArea& to, xb::table::WorkArea& from, const FieldCopyPlan& plan,
                       std::optional<std::uint32_t> record = std::nullopt);

}  // namespace utility
