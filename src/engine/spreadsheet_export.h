// The spreadsheet writers of an export: SpreadsheetML through the sheet
// writer, and XLS through the in-memory workbook converted by the office
// program. Both take the same heading (header lines, the "Exportat la:"
// line, the list's title, the period) and columns (title lines, type,
// decimals); rows are the records of `area` the block accepts.
//
// XLS layout: rows 1-4 the heading, merged across all columns and bold;
// row 5 the column titles; from row 6 one row per record (texts trimmed on
// the right as text cells, dates "dd/mm/yyyy", numbers "0" or "0.00..."
// with "." as the decimal point); columns fitted to their contents.
#pragma once

#include <string>
#include <vector>

#include "xbase/table/workarea.h"

namespace engine {

struct SheetColumn {
  int column = -1;  // 0-based DBF position in the export file
  std::string name;  // DBF field name
  char type = 'C';
  int decimals = 0;
  std::vector<std::string> titles;  // down to the deepest used
};

struct SheetHeading {
  std::vector<std::string> header;  // lines
  std::string exported;             // "Exportat la: ..."
  std::string title;
  std::string period;
};

// "" when written, else the message.
std::string write_xlsxml(xb::table::WorkArea& area, const std::vector<SheetColumn>& columns,
                         const xb::BlockPtr& rows, const SheetHeading& heading, const std::string& output);
std::string write_xls(xb::table::WorkArea& area, const std::vector<SheetColumn>& columns, const xb::BlockPtr& rows,
                      const SheetHeading& heading, const std::string& output);

// The number format of an N column: "0", or "0." and as many "0" as
// decimals.
std::string sheet_number_format(int decimals);

}  // namespace engine
