/*
 * Reduces a title row's column definitions to the columns that are exported. Both readers, one for
 * a record and one for a cached layout row, build a full list of definitions in column order and
 * pass it to exported_columns, so the same rule selects from either source.
 */
#include "formula/exported_columns.h"

#include <algorithm>

#include "statement_tables/layout_cache.h"
#include "xbase/blanks.h"
#include "xbase/table/workarea.h"

namespace formula {

bool is_exported_heading(std::string_view heading) {
  // Only the heading's first kHeadingWidth characters count, so text after them cannot make a
  // blank heading exported. "  <Detaliu" is left out, as the blanks before "<" are dropped first.
  std::string_view shown = xb::trimmed(heading.substr(0, std::min<std::size_t>(heading.size(), statements::kHeadingWidth)));
  return !shown.empty() && shown.front() != '<';
}

std::vector<ExportedColumn> exported_columns(std::span<const statements::ColumnDefinition> columns) {
  std::vector<ExportedColumn> out;
  const std::size_t n = std::min<std::size_t>(columns.size(), statements::kMaxColumns);
  for (std::size_t i = 0; i < n; ++i) {
    const statements::ColumnDefinition& c = columns[i];
    if (!is_exported_heading(c.heading)) continue;
    ExportedColumn e;
    e.name = xb::rtrim(c.heading);
    e.type = c.type == statements::kTypeText ? statements::kTypeCode : c.type;
    e.width = c.width;
    e.decimals = c.decimals;
    // Numbered by place in the input, not in the result: when column 2 is skipped, the result
    // holds columns 1 and 3.
    e.column = static_cast<int>(i) + 1;
    out.push_back(std::move(e));
  }
  return out;
}

std::vector<ExportedColumn> BLDCOLTITLE(xb::table::WorkArea& drdb) {
  std::vector<statements::ColumnDefinition> defs;
  for (int n = 1; n <= statements::kMaxColumns; ++n) {
    const int field = drdb.field_index(statements::numbered_field("C", n));
    // A missing field still adds an entry, because leaving it out would shift the numbers of the
    // columns after it.
    defs.push_back(statements::decode_column_definition(field < 0 ? std::string_view{} : drdb.raw(field)));
  }
  return exported_columns(defs);
}

std::vector<ExportedColumn> READ_X_VCOL1(const xb::Value& layout_row) {
  if (!layout_row.is_array()) return {};
  const statements::LayoutRow row(layout_row);
  if (!row.is_title()) return {};
  std::vector<statements::ColumnDefinition> defs;
  for (int n = 1; n <= statements::kMaxColumns; ++n) {
    const statements::LayoutTitleColumn entry(row.column(n));
    statements::ColumnDefinition d;
    d.heading = entry.heading();
    d.type = entry.type();
    d.width = entry.width();
    d.decimals = entry.decimals();
    defs.push_back(std::move(d));
  }
  return exported_columns(defs);
}

}  // namespace formula
