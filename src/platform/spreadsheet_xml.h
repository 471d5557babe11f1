// The SpreadsheetML (XML Spreadsheet 2003) emitter: the pieces of a workbook
// file written in order to one file, streaming (nothing grows with the rows).
//
// Texts handed to it are code page bytes (852, 437 or 1250). Before escaping,
// every text loses the printed-text markup (chr(14), chr(15), chr(17), and
// chr(21) with the digit after it) and every other character below 32 but
// TAB and LF; CR LF becomes LF and a lone CR goes. "&", "<", ">", the double
// quote and LF become references, and characters 128-255 the numeric
// reference of their Unicode character, so the file is plain ASCII and well
// formed whatever the text held.
//
// The emitter owns its file, written beside the path under a temporary
// name (xbase/io/file_beside.h): close() renames it in when nothing failed
// and removes it otherwise; abandon() or the destructor, without a close,
// remove it. A file under the path is never half written.
// Every write after the first failed one is skipped; failed() tells, and the
// caller reports. The row count of a table may be written as a placeholder
// ("9999999") and set afterwards in place, blank-padded so the file keeps
// its length.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/date.h"
#include "xbase/io/file_beside.h"

namespace platform::sheetxml {

// The text without markup and forbidden control characters (see above).
std::string clean_text(std::string_view text);
// The cleaned text escaped for element content and attribute values.
// `codepage` "852" (also for anything unknown), "437" or "1250".
std::string escape(std::string_view text, std::string_view codepage);
// A number in full, rounded decimally (half away from zero) to `decimals`,
// "." as decimal point, never an exponent: "12345678901234.57", "-3", "0.5".
std::string number_text(double value, int decimals);
// "yyyy-mm-ddT00:00:00.000"; "" for the empty date.
std::string date_text(xb::Date date);
// A worksheet name: ": \ / ? * [ ]" become "_", cut to 31 characters,
// "Foaie1" when empty. Not escaped (escape() does that in the attribute).
std::string worksheet_name(std::string_view name);
// The format code of a number column: "#,##0", then "." and one "0" per
// decimal.
std::string number_format(int decimals);

struct Style {
  std::string id;
  std::string name;        // ss:Name, when not empty
  std::string horizontal;  // Alignment ss:Horizontal
  std::string vertical;
  bool wrap = false;
  bool bold = false;
  std::string font_color = "#000000";
  std::string interior;  // Interior ss:Color with a solid pattern, when not empty
  std::string format;    // NumberFormat ss:Format, when not empty
};

// One cell. `type` empty writes no Data (an empty cell keeping its style).
struct Cell {
  std::string style;
  std::string type;  // "String", "Number", "DateTime", "Boolean"
  std::string data;  // unescaped text (numbers and dates already formatted)
  std::string formula;
  int merge_across = 0;
  int index = 0;  // ss:Index when > 0
};

// The frozen panes of a worksheet: rows above and columns left of the split.
struct Panes {
  int rows = 0;
  int columns = 0;
};

struct SheetOptions {
  bool frozen = false;  // FreezePanes with the split of `freeze`
  Panes freeze;
  bool selected = true;
  int tab_color_index = 0;  // TabColorIndex when > 0
  int active_row = -1;      // the selected cell (0-based), when >= 0
  int active_col = -1;
};

class Emitter {
 public:
  // `eol` is written after each piece ("\r\n" or "\n").
  Emitter(std::string codepage, std::string eol);
  ~Emitter();
  Emitter(const Emitter&) = delete;
  Emitter& operator=(const Emitter&) = delete;

  // Creates (truncates) the file through the runtime's file system.
  bool create(const std::string& path);
  const std::string& path() const { return path_; }
  bool failed() const { return failed_; }

  void head();
  void styles(const std::vector<Style>& styles);
  // Worksheet and Table; `rows` < 0 writes the placeholder to set later.
  void begin_table(std::string_view sheet_name, int columns, long rows, double default_width = 50,
                   double default_height = 15);
  void column(double width_points);
  // A row; `height` <= 0 writes none. An empty row with no cells is <Row/>.
  void begin_row(double height = 0);
  void cell(const Cell& c);
  void end_row();
  void empty_row(double height = 0);
  void end_table(const SheetOptions& options);
  void end_workbook();
  // Overwrites the placeholder of the last table with the real count.
  void set_row_count(long rows);
  // Flushes and closes; false when anything failed (the path then keeps
  // what it held before).
  bool close();
  // Drops the file being written; the path keeps what it held.
  void abandon();

 private:
  void put(std::string_view s);
  void line(std::string_view s) {
    put(s);
    put(eol_);
  }
  void flush();
  std::string codepage_;
  std::string eol_;
  std::string path_;
  std::string buffer_;
  std::unique_ptr<xb::io::FileBeside> file_;
  int fd_ = -1;
  std::int64_t written_ = 0;
  std::int64_t count_at_ = -1;
  bool failed_ = false;
  bool row_open_ = false;
  bool row_has_cells_ = false;
  std::string row_head_;
};

}  // namespace platform::sheetxml
