// The selection of a statements window: the statements its browse shows,
// in the browse's order through its filters, and the text that names the
// selection in the error lists and run windows. "Extragere sel." passes
// both to SEL_EXTRAGERE, "Verificare sel." to SCOREL_VERIF.
//
// The selection text joins with " si " every column that has a filter:
// the heading trimmed, "=" unless the filter begins with one of < > = #,
// and the filter trimmed.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "xbase/value.h"

namespace statements::screens {

struct ColumnFilter {
  std::string heading;
  std::string filter;
};

std::string selection_text(const std::vector<ColumnFilter>& columns);

// The columns of a browse window with their filter texts (all columns).
std::vector<ColumnFilter> browse_filters(const xb::Value& browse);

// The values of `field` of the records the browse shows, in its order;
// the table is left on the record it stood on.
std::vector<std::string> browse_values(const xb::Value& browse, const std::string& field);

// The record numbers of the records the browse shows, in its order.
std::vector<std::uint32_t> browse_records(const xb::Value& browse);

}  // namespace statements::screens
