// The exported columns of a title row: the columns a statement hands to
// files and scripts outside the program (spreadsheet, DBF and official
// exports, the cell cursor).
//
// A column n (1 to 15) of a title row is exported when its heading (the
// first 160 characters of its definition) is not empty and does not begin,
// after leading blanks, with "<" (a column kept for the detailed print). An
// exported column carries its heading without trailing blanks as its name,
// its type ("T" given as "C"), width, decimals and its own number n, so the
// following columns keep reading their own fields when one is skipped.
//
// Pure functions over decoded column definitions, plus two readers: the
// current record of an open row-description area, and a title row of the
// layout cache. Neither moves a record nor changes the work area.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "statement_tables/encodings.h"
#include "xbase/value.h"

namespace xb::table {
class WorkArea;
}

namespace formula {

struct ExportedColumn {
  std::string name;   // heading, trailing blanks removed
  char type = 'C';    // C, N or D
  int width = 0;
  int decimals = 0;
  int column = 0;     // the column's own number, 1..15
  friend bool operator==(const ExportedColumn&, const ExportedColumn&) = default;
};

// Whether a heading is exported (the rule above).
bool is_exported_heading(std::string_view heading);

// The exported columns of definitions given for columns 1, 2, ... in order
// (at most the first 15 are read).
std::vector<ExportedColumn> exported_columns(std::span<const statements::ColumnDefinition> columns);

// BLDCOLTITLE: the exported columns of the current record of a
// row-description area (fields C01..C15; a missing field reads empty).
std::vector<ExportedColumn> BLDCOLTITLE(xb::table::WorkArea& drdb);

// READ_X_VCOL1: the exported columns of a title row of the layout cache (a
// row entry {CODR, TIP, 15 column entries, CODA}); none for a data row.
std::vector<ExportedColumn> READ_X_VCOL1(const xb::Value& layout_row);

}  // namespace formula
