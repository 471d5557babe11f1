// A columnar list ("L") or a summary list ("C") of the current engine file
// (SAL_PRINTLC): one column per open field marked for the list, after a
// left frame column, with box-drawn titles; a group for the whole list and
// one per group field GR1-GR3, outermost first, with their totals; the
// list's header lines (OPER1) and titles (the list's title and period, the
// signature line), printed by the report generator (summary lists in its
// groups-only mode).
//
// Two field ids have a fixed meaning: the file code + "02" prints the row
// number within the current group (advanced before the row is printed, the
// first row 1, restarting at each group) and the file code + "Y2" the same
// number without advancing it.
#pragma once

#include <optional>

#include "engine/list_totals.h"
#include "engine/lists/list_fields.h"
#include "print/print_object.h"
#include "xbase/value.h"

namespace engine {

// The print object and body of the list over the current engine file's work
// area (the records taken from where it stands); nothing when the file's
// descriptors cannot be loaded.
std::optional<PreparedList> columnar_list(const ListDefinition& def);

// SAL_PRINTLC: the list through the list driver (the print dialog). The
// browse's typed filters go into the titles.
bool print_columnar_list(const ListDefinition& def, const xb::Value& browse);

}  // namespace engine
