/*
 * Writes the accepted records of a work area as a spreadsheet, either as SpreadsheetML fed record
 * by record to the print writer, or as an XLS built whole in memory and then saved. Both writers
 * walk the area from its first record in its current order, ask the same row block, and leave the
 * area at its end. The first writes to a temporary name and renames it when complete; the second
 * hands the target directory and the station id to the workbook saver.
 */
#include "engine/spreadsheet_export.h"

#include <filesystem>

#include "formula/export_names.h"
#include "framework/services/station.h"
#include "platform/workbook.h"
#include "print/xlsxml.h"
#include "xbase/blanks.h"
#include "xbase/table/areas.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

using xb::Value;

Value sheet_array(std::vector<Value> v) { return Value(xb::make_array(std::move(v))); }

// Without a block each record is accepted; a block result that is not logical rejects the record.
bool sheet_accepts(const xb::BlockPtr& rows) { return !rows || rows->call({}).logical_or(false); }

std::string sheet_joined(const std::vector<std::string>& lines, const char* between) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += between;
    out += lines[i];
  }
  return out;
}

// The file is written under a name beside the output and renamed in.
std::string sheet_beside(const std::string& output) { return output + ".~sx"; }

}  // namespace

// Two decimals give "0.00"; zero or a negative count gives "0" with no point.
std::string sheet_number_format(int decimals) {
  std::string out = "0";
  if (decimals > 0) {
    out += '.';
    out.append(static_cast<std::size_t>(decimals), '0');
  }
  return out;
}

// The sheet writer is driven by a marker: "<" starts the file with the headings, "-" adds the
// current record, ">" finishes it. The first call that fails stops the sequence, and its message
// is returned.
std::string write_xlsxml(xb::table::WorkArea& area, const std::vector<SheetColumn>& columns, const xb::BlockPtr& rows,
                         const SheetHeading& heading, const std::string& output) {
  std::vector<Value> cols;
  for (const SheetColumn& c : columns) {
    std::vector<Value> titles;
    for (const std::string& t : c.titles) titles.emplace_back(t);
    // The sheet writer takes a column as nine slots: the title lines, "F", the field name and six
    // left NIL.
    cols.push_back(sheet_array({sheet_array(std::move(titles)), Value("F"), Value(c.name), Value(), Value(), Value(),
                                Value(), Value(), Value()}));
  }
  const Value headers = sheet_array({sheet_array({Value(sheet_joined(heading.header, "\r\n")), Value("L")}),
                                     sheet_array({Value(heading.exported), Value("L")}),
                                     sheet_array({Value(heading.title), Value("C")}),
                                     sheet_array({Value(heading.period), Value("C")})});
  const Value columns_value = sheet_array(std::move(cols));
  // An existing output stays untouched until the new file is complete. The temporary name only
  // adds a suffix to the output path, so the rename stays within one directory.
  const std::string temp = sheet_beside(output);
  const Value file(temp);
  std::string message;
  bool ok = print::H_EXPXLSXML(Value("<"), headers, columns_value, file, message);
  for (area.go_top(); ok && !area.eof(); area.skip(1))
    if (sheet_accepts(rows)) ok = print::H_EXPXLSXML(Value("-"), Value(), columns_value, file, message);
  if (ok) ok = print::H_EXPXLSXML(Value(">"), Value(), columns_value, file, message);
  else print::xlsxml_abandon();
  std::error_code ec;
  if (ok) {
    fs::rename(temp, output, ec);
    if (ec) message = "Fisier extern inaccesibil !";
  }
  // After a successful rename there is nothing left to remove, and the error code swallows that;
  // after a failure this clears the partial file.
  fs::remove(temp, ec);
  return ok && message.empty() ? std::string() : message;
}

std::string write_xls(xb::table::WorkArea& area, const std::vector<SheetColumn>& columns, const xb::BlockPtr& rows,
                      const SheetHeading& heading, const std::string& output) {
  platform::Workbook book;
  platform::Worksheet& s = book.add("Sheet1");
  // At least one column, so that the heading merge keeps a valid width when the column list is
  // empty.
  const int last = std::max<int>(1, static_cast<int>(columns.size()));
  const auto heading_row = [&](int row, std::string text, const char* horizontal, const char* vertical) {
    platform::WorkbookCell& c = s.at(row, 1);
    c.kind = platform::WorkbookCell::Kind::Text;
    c.text = std::move(text);
    c.bold = true;
    c.horizontal = horizontal;
    c.vertical = vertical;
    // Only row 1 wraps, because it holds several header lines joined by line breaks.
    c.wrap = row == 1;
    s.merges.push_back({row, 1, 1, last});
  };
  heading_row(1, sheet_joined(heading.header, "\n"), "Left", "Center");
  heading_row(2, heading.exported, "Left", "Top");
  heading_row(3, heading.title, "Center", "Bottom");
  heading_row(4, heading.period, "Center", "Bottom");
  for (std::size_t i = 0; i < columns.size(); ++i) {
    // Sheet columns count from 1, the vector from 0.
    platform::WorkbookCell& c = s.at(5, static_cast<int>(i) + 1);
    c.kind = platform::WorkbookCell::Kind::Text;
    c.text = sheet_joined(columns[i].titles, "\n");
    c.bold = true;
    c.interior = "#C0C0C0";
    c.vertical = "Center";
    c.wrap = true;
  }
  int row = 6;
  for (area.go_top(); !area.eof(); area.skip(1)) {
    if (!sheet_accepts(rows)) continue;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const SheetColumn& col = columns[i];
      const Value v = area.get(col.column);
      platform::WorkbookCell& c = s.at(row, static_cast<int>(i) + 1);
      // Column type and value type must agree for a number or date cell. A string in an N or D
      // column still becomes text, while memo columns get no content here.
      if (col.type == 'N' && v.is_number()) {
        c.kind = platform::WorkbookCell::Kind::Number;
        c.number = v.num();
        c.decimals = col.decimals;
        c.format = sheet_number_format(col.decimals);
      } else if (col.type == 'D' && v.is_date()) {
        c.kind = platform::WorkbookCell::Kind::Date;
        c.date = v.date();
        c.format = "dd/mm/yyyy";
      } else if (v.is_string() && col.type != 'M') {
        c.kind = platform::WorkbookCell::Kind::Text;
        c.text = xb::rtrim(v.str());
      }
    }
    // Advanced only for accepted records, so rejected ones leave no blank rows.
    ++row;
  }
  s.autofit();
  // A bare file name has no parent path; the current directory stands in for it.
  const std::string dir = fs::path(output).parent_path().string();
  const platform::XlsSave saved = platform::save_xls(book, output, dir.empty() ? "." : dir, xb::trim(services::H_STATID()));
  if (saved.no_office) return "EXCEL nu este eccesibil, operatia de export nu poate fi executata !";
  if (!saved.ok) return "Op.export nu poate fi excutata ! Eroare OLE: " + saved.error;
  return {};
}

}  // namespace engine
