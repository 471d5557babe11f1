// The spreadsheet automation of the XLS export: a workbook of named sheets
// held in memory (text, number and date cells, merges, bold, font and
// interior colours, wrap and alignment, column widths, autofit, tab colour,
// the selected cell), saved by writing SpreadsheetML with the emitter and
// having the office program convert it to XLS.
//
// Rows and columns count from 1. Every font is Courier New, which is
// fixed-pitch: autofit makes a column as wide as its longest cell line in
// characters and a row 15 points per line of its tallest cell.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "xbase/date.h"

namespace platform {

struct WorkbookCell {
  enum class Kind { Empty, Text, Number, Date };
  Kind kind = Kind::Empty;
  std::string text;  // code page 852; LF breaks lines
  double number = 0;
  int decimals = 0;  // the number's decimals in the file
  xb::Date date;
  std::string format;  // number format; "" = text "@", "Short Date" for dates
  bool bold = false;
  std::string font_color = "#000000";
  std::string interior;  // "" = none
  std::string horizontal = "Left";
  std::string vertical = "Top";
  bool wrap = false;
};

struct WorkbookMerge {
  int row = 1;
  int col = 1;
  int rows = 1;
  int cols = 1;
};

struct Worksheet {
  std::string name;
  std::map<std::pair<int, int>, WorkbookCell> cells;  // (row, col)
  std::vector<WorkbookMerge> merges;
  std::map<int, double> widths;   // column -> characters
  std::map<int, double> heights;  // row -> points
  int tab_color_index = 0;        // TabColorIndex, 0 = none
  int selected_row = 1;
  int selected_col = 1;

  WorkbookCell& at(int row, int col) { return cells[{row, col}]; }
  int last_row() const;
  int last_col() const;
  // Column widths and row heights from the contents (merged cells apart).
  void autofit();
};

struct Workbook {
  std::vector<Worksheet> sheets;
  Worksheet& add(std::string name);
};

// Writes the workbook as SpreadsheetML (code page 852 texts); false when the
// file cannot be written.
bool save_spreadsheetml(const Workbook& book, const std::string& path, const std::string& eol = "\r\n");

struct XlsSave {
  bool ok = false;
  bool no_office = false;  // no program to start
  std::string error;       // the office program's first error line, or ours
  std::string xml;         // the SpreadsheetML kept, when asked
};

// Saves as XLS: SpreadsheetML written in a directory of its own under
// `work_dir` (named after `station`), converted there with an office profile
// in a private directory of the user's temporary directory (removed
// afterwards), the result moved (or copied) onto `destination`. `keep_xml`
// leaves the SpreadsheetML beside it for tests.
XlsSave save_xls(const Workbook& book, const std::string& destination, const std::string& work_dir,
                 const std::string& station, bool keep_xml = false);

}  // namespace platform
