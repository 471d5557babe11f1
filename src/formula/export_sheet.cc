/*
 * Fills one worksheet per statement by walking two areas in step, row descriptions in "drdb" and
 * values in "rndb". EXPORTSHEET writes three header rows, then a heading row for a title record
 * and a row of values for a data record; each title record also sets the columns by which the data
 * rows after it are read. The rules in headings are drawn last, since they depend on the widths of
 * the filled sheet. export_xls gathers the sheets in one workbook and saves it once.
 */
#include "formula/export_sheet.h"

#include <algorithm>

#include "formula/export_names.h"
#include "formula/exported_columns.h"
#include "formula/statement_rows.h"
#include "platform/spreadsheet_xml.h"
#include "xbase/blanks.h"
#include "xbase/table/area_guard.h"
#include "xbase/table/areas.h"

namespace formula {

namespace {

using platform::WorkbookCell;
using platform::Worksheet;
using xb::table::WorkArea;
using Kind = WorkbookCell::Kind;

// Also the mark by which rule_lines tells heading cells from other text, so other cells must not
// use it.
constexpr const char* kGrey = "#C0C0C0";
constexpr const char* kRed = "#FF0000";
// heading_text and rule_lines count on its length of two characters when they skip or replace it.
constexpr const char* kRule = "//";

WorkbookCell text_cell(std::string text, bool bold = false) {
  WorkbookCell c;
  c.kind = Kind::Text;
  c.text = std::move(text);
  c.bold = bold;
  return c;
}

// The failure line in red bold at (row, 1); the tab turns dark red.
void failure(Worksheet& s, int row, const std::string& text) {
  WorkbookCell c = text_cell(text, true);
  c.font_color = kRed;
  s.at(row, 1) = c;
  s.tab_color_index = kFailedTabColor;
}

// A heading's lines: ";" breaks, "//" on a line of its own.
std::string heading_text(const std::string& heading) {
  // "Sold;initial//lei" gives "Sold", "initial", "//" and "lei". Text before "//" is closed only
  // when there is some, so "A;//B" gets no blank line before the rule, while "A;;B" keeps its
  // empty middle line.
  std::vector<std::string> lines;
  std::string current;
  for (std::size_t i = 0; i < heading.size(); ++i) {
    if (heading[i] == ';') {
      lines.push_back(xb::rtrim(current));
      current.clear();
    } else if (heading.compare(i, 2, kRule) == 0) {
      if (!current.empty()) lines.push_back(xb::rtrim(current));
      lines.push_back(kRule);
      current.clear();
      ++i;
    } else {
      current += heading[i];
    }
  }
  // An empty heading still gives one empty line; one that ends in ";" or "//" gets no extra line.
  if (!current.empty() || lines.empty()) lines.push_back(xb::rtrim(current));
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) out.append(i ? "\n" : "").append(lines[i]);
  return out;
}

void heading_row(Worksheet& s, int row, const std::vector<ExportedColumn>& columns) {
  std::vector<std::string> texts = {"Titlu", "Nr.rd."};
  for (const ExportedColumn& c : columns) texts.push_back(heading_text(c.name));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    WorkbookCell c = text_cell(texts[i], true);
    c.interior = kGrey;
    c.horizontal = "Center";
    c.vertical = "Center";
    c.wrap = true;
    s.at(row, static_cast<int>(i + 1)) = c;
  }
}

// `columns` must come from the last title row: entry i goes to sheet column i + 3, under its
// heading, after the title and the row code.
void data_row(Worksheet& s, int row, WorkArea& drdb, WorkArea& rndb, const std::vector<ExportedColumn>& columns) {
  std::string title = SPLITTITLU(rows::text_of(drdb, "TITLU"));
  title.erase(std::remove(title.begin(), title.end(), '\r'), title.end());
  WorkbookCell t = text_cell(title);
  t.wrap = true;
  s.at(row, 1) = t;
  s.at(row, 2) = text_cell(xb::trim(rows::text_of(drdb, "CODR")));
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const ExportedColumn& col = columns[i];
    const xb::Value v = rows::cell_value(rows::value_text(rndb, col), col);
    WorkbookCell c;
    if (v.is_number()) {
      c.kind = Kind::Number;
      c.number = v.num();
      c.decimals = col.decimals;
      c.horizontal = "Right";
    } else if (v.is_date()) {
      // A blank date gives an empty cell, not a date cell without a date.
      c.kind = v.date().empty() ? Kind::Empty : Kind::Date;
      c.date = v.date();
      c.horizontal = "Right";
    } else if (v.is_string()) {
      c.kind = Kind::Text;
      c.text = v.str();
    }
    s.at(row, static_cast<int>(i + 3)) = c;
  }
}

// The "//" lines of the headings made of underscores as wide as their
// column, widened by 3.
void rule_lines(Worksheet& s) {
  s.autofit();
  for (auto& [at, cell] : s.cells) {
    if (cell.kind != Kind::Text || cell.interior != kGrey) continue;
    // The added line feeds let one search find a rule on the first, a middle or the last line. The
    // one in front also makes the position found that of "//" in the unpadded text: with "Sold" on
    // the line above, both are 5.
    const std::size_t rule = ("\n" + cell.text + "\n").find(std::string("\n") + kRule + "\n");
    if (rule == std::string::npos) continue;
    double& width = s.widths[at.second];
    width += 3;
    std::string text = cell.text;
    // Each pass turns one rule into underscores, so the search ends when none is left. A width of
    // 9.6, widened to 12.6, gives 12 underscores.
    for (std::size_t p = rule; p != std::string::npos; p = ("\n" + text + "\n").find(std::string("\n") + kRule + "\n")) {
      text.replace(p, 2, std::string(static_cast<std::size_t>(width), '_'));
    }
    cell.text = text;
  }
  s.autofit();
}

// `columns` counts the title and code columns too, as the width of the merged rows.
void header_rows(Worksheet& s, const StatementExport& e, int columns) {
  const std::string company = e.company + (xb::trimmed(e.locality).empty() ? std::string() : "," + xb::trim(e.locality)) +
                              ", CIF:" + e.fiscal_code;
  const std::string texts[3] = {company, "Data:" + rows::date_text(e.date) + " " + e.time,
                                xb::trim(e.code) + " --> " + xb::rtrim(e.name) + " / " + e.period};
  for (int r = 1; r <= 3; ++r) {
    WorkbookCell c = text_cell(texts[r - 1], true);
    c.vertical = "Center";
    c.horizontal = r == 3 ? "Center" : "Left";
    s.at(r, 1) = c;
    s.merges.push_back({r, 1, 1, columns});
  }
}

}  // namespace

bool EXPORTSHEET(Worksheet& s, const StatementExport& e, std::vector<std::string>& journal) {
  const std::string code = xb::trim(e.code);
  s.name = code;
  s.selected_row = 1;
  s.selected_col = 1;
  // The journal line and the cell text are separate because the cell for missing data leaves out
  // the code.
  auto fail_at = [&](int row, const std::string& line, const std::string& cell) {
    journal.push_back(line);
    failure(s, row, cell);
    return false;
  };
  xb::table::WorkAreas& areas = xb::table::work_areas();
  WorkArea* drdb = areas.find("drdb");
  WorkArea* rndb = areas.find("rndb");
  const std::string no_description = "*** " + code + " -situatia nu are descriere in definitii !";
  if (!drdb || !rndb) return fail_at(1, no_description, no_description);
  // Both guards are taken before the first seek, so every later return puts the records back.
  xb::AreaGuard keep_drdb(*drdb);
  xb::AreaGuard keep_rndb(*rndb);
  if (!rows::seek_statement(*drdb, code)) return fail_at(1, no_description, no_description);
  if (!rows::is_title(*drdb)) {
    const std::string t = "*** " + code + " -definitii eronate: primul rind din definitii nu este de tip tiitlu!";
    return fail_at(1, t, t);
  }
  if (!rows::seek_statement(*rndb, code)) {
    return fail_at(1, "*** " + code + " -situatia nu contine date. Executati Extragere!",
                   "*** Situatia nu contine date. Executati Extragere!");
  }
  // The first title row alone sets the merged width: 5 exported columns merge 7.
  std::vector<ExportedColumn> columns = BLDCOLTITLE(*drdb);
  header_rows(s, e, 2 + static_cast<int>(columns.size()));
  int row = 3;
  bool ok = true;
  for (; rows::on_statement(*drdb, code); drdb->skip(1)) {
    ++row;
    if (rows::is_title(*drdb)) {
      columns = BLDCOLTITLE(*drdb);
      heading_row(s, row, columns);
      continue;
    }
    // A data row needs the current values record to carry its row code. Title rows have no values
    // record, so "rndb" moves on only after a data row.
    if (!rows::on_statement(*rndb, code) ||
        xb::trimmed(rows::text_of(*rndb, "CODR")) != xb::trimmed(rows::text_of(*drdb, "CODR"))) {
      ok = false;
      break;
    }
    data_row(s, row, *drdb, *rndb, columns);
    for (const ExportedColumn& c : columns) {
      const std::string text = rows::value_text(*rndb, c);
      // An overflow only adds a journal line; the row stays and the result does not change.
      if (c.type == 'N' && rows::overflowed(text)) {
        journal.push_back(rows::overflow_line(code, rows::text_of(*drdb, "CODR"), c.column, text));
      }
    }
    rndb->skip(1);
  }
  // Values left over after the last description are incoherent too. Counting one row on makes both
  // cases arrive with `row` one past the last written: after row 10 it is 11, and the message goes
  // to row 12.
  if (ok && rows::on_statement(*rndb, code)) {
    ok = false;
    ++row;
  }
  if (!ok) {
    const std::string t = "*** Baza de date este incoerenta!";
    journal.push_back("*** " + code + " -baza de date este incoerenta!");
    failure(s, row - 1 + 2, t);
  }
  rule_lines(s);
  return ok;
}

// A statement that fails keeps its sheet with the red line and does not stop the others; only the
// save decides the result.
bool export_xls(const std::vector<StatementExport>& statements, const std::string& destination,
                const std::string& work_dir, const std::string& station, std::vector<std::string>& journal,
                bool keep_xml, const XlsProgress& progress) {
  platform::Workbook book;
  for (std::size_t i = 0; i < statements.size(); ++i) {
    if (i > 0 && progress.stop && progress.stop()) {
      journal.push_back("");
      journal.push_back("*** Operatie export intrerupta de utilizator !");
      break;
    }
    if (progress.starting) progress.starting(statements[i]);
    EXPORTSHEET(book.add(xb::trim(statements[i].code)), statements[i], journal);
  }
  const platform::XlsSave saved = platform::save_xls(book, destination, work_dir, station, keep_xml);
  if (saved.no_office) {
    journal.push_back("*** EXCEL nu este eccesibil, operatia de export nu poate fi executata !");
  } else if (!saved.ok) {
    journal.push_back("*** Op.export nu poate fi excutata ! Eroare OLE: " + saved.error);
  }
  return saved.ok;
}

}  // namespace formula
