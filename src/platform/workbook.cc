/*
 * Turns an in-memory workbook into a SpreadsheetML file and, through the office program, into XLS.
 * Cells sit in a map ordered by row and then column, and the writer relies on that order to walk a
 * row from left to right. Merges are kept apart from the cells, so the writer checks for each cell
 * whether a merge hides it or starts there. Autofit only stores widths and heights in the sheet,
 * so it has to run after the cells and merges are filled in and before saving. The XLS path works
 * in a directory of its own and replaces the destination only after a successful conversion.
 */
#include "platform/workbook.h"

#include <unistd.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <set>
#include <tuple>

#include "platform/spreadsheet_convert.h"
#include "platform/spreadsheet_xml.h"

namespace platform {

namespace {

constexpr double kPointsPerChar = 7.0;  // Courier New 10
constexpr double kLinePoints = 15.0;

using sheetxml::Style;

// Starts with one line, so an empty text still counts as one line of height; each LF left by
// clean_text opens another.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out(1);
  for (char c : sheetxml::clean_text(text)) {
    if (c == '\n') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

// Used for measuring only, not for the file: a number gets three spaces of slack, and a date
// counts as ten characters whatever its value.
std::string shown_text(const WorkbookCell& c) {
  switch (c.kind) {
    case WorkbookCell::Kind::Text: return c.text;
    case WorkbookCell::Kind::Number: return sheetxml::number_text(c.number, c.decimals) + "   ";
    case WorkbookCell::Kind::Date: return "dd/mm/yyyy";
    default: return {};
  }
}

std::string format_of(const WorkbookCell& c) {
  if (!c.format.empty()) return c.format;
  if (c.kind == WorkbookCell::Kind::Date) return "Short Date";
  if (c.kind == WorkbookCell::Kind::Number) return sheetxml::number_format(c.decimals);
  return "@";
}

using StyleKey = std::tuple<std::string, std::string, bool, bool, std::string, std::string, std::string>;

// Takes the resolved format, so a date without a format and one given "Short Date" share a style.
// An attribute missing from this key would make cells that differ only in it share the first one's
// style.
StyleKey key_of(const WorkbookCell& c) {
  return {c.horizontal, c.vertical, c.wrap, c.bold, c.font_color, c.interior, format_of(c)};
}

// The top left cell of a merge is not covered, since it carries the content: a merge at row 2,
// column 3, one row by three columns, covers columns 4 and 5.
bool covered(const Worksheet& s, int row, int col) {
  for (const WorkbookMerge& m : s.merges) {
    if (row >= m.row && row < m.row + m.rows && col >= m.col && col < m.col + m.cols && !(row == m.row && col == m.col)) {
      return true;
    }
  }
  return false;
}

const WorkbookMerge* merge_at(const Worksheet& s, int row, int col) {
  for (const WorkbookMerge& m : s.merges) {
    if (m.row == row && m.col == col) return &m;
  }
  return nullptr;
}

}  // namespace

int Worksheet::last_row() const {
  int r = 0;
  for (const auto& [at, cell] : cells) r = std::max(r, at.first);
  // A merge can reach past the last stored cell: row 4 with 3 rows ends at 4 + 3 - 1 = 6.
  for (const WorkbookMerge& m : merges) r = std::max(r, m.row + m.rows - 1);
  return r;
}

int Worksheet::last_col() const {
  int c = 0;
  for (const auto& [at, cell] : cells) c = std::max(c, at.second);
  for (const WorkbookMerge& m : merges) c = std::max(c, m.col + m.cols - 1);
  return c;
}

void Worksheet::autofit() {
  for (const auto& [at, cell] : cells) {
    if (cell.kind == WorkbookCell::Kind::Empty) continue;
    const std::vector<std::string> lines = lines_of(shown_text(cell));
    // A missing height starts at 0 and an existing one is never reduced; two lines give 30 points.
    heights[at.first] = std::max(heights[at.first], static_cast<double>(lines.size()) * kLinePoints);
    const WorkbookMerge* m = merge_at(*this, at.first, at.second);
    // Text spread over several columns must not widen the first of them, though its lines have
    // already counted for the row height.
    if (m && m->cols > 1) continue;
    double longest = 0;
    for (const std::string& l : lines) longest = std::max(longest, static_cast<double>(l.size()));
    widths[at.second] = std::max(widths[at.second], longest);
  }
}

// The reference points into a vector, so a later add can reallocate the sheets and leave it
// dangling.
Worksheet& Workbook::add(std::string name) {
  sheets.emplace_back();
  sheets.back().name = std::move(name);
  return sheets.back();
}

bool save_spreadsheetml(const Workbook& book, const std::string& path, const std::string& eol) {
  // Styles are written ahead of the tables, so a first pass over all sheets collects the distinct
  // ones; the second pass then finds an id for each cell.
  std::map<StyleKey, std::string> ids;
  std::vector<Style> styles = {{"Default", "Normal", "Left", "Top", false, false, "#000000", "", ""}};
  for (const Worksheet& s : book.sheets) {
    for (const auto& [at, cell] : s.cells) {
      const StyleKey k = key_of(cell);
      if (ids.count(k)) continue;
      const std::string id = "s" + std::to_string(ids.size() + 1);
      ids[k] = id;
      styles.push_back({id, "", cell.horizontal, cell.vertical, cell.wrap, cell.bold, cell.font_color, cell.interior,
                        format_of(cell)});
    }
  }
  sheetxml::Emitter out("852", eol);
  if (!out.create(path)) return false;
  out.head();
  out.styles(styles);
  for (std::size_t n = 0; n < book.sheets.size(); ++n) {
    const Worksheet& s = book.sheets[n];
    const int rows = s.last_row();
    const int cols = std::max(1, s.last_col());
    out.begin_table(s.name, cols, rows, 50, kLinePoints);
    for (int c = 1; c <= cols; ++c) {
      const auto w = s.widths.find(c);
      // Ten characters give 10 * 7 + 6 = 76 points; a column without a recorded width gets 50.
      out.column(w == s.widths.end() ? 50.0 : std::max(10.0, w->second * kPointsPerChar + 6));
    }
    for (int r = 1; r <= rows; ++r) {
      const auto h = s.heights.find(r);
      out.begin_row(h == s.heights.end() ? 0 : h->second);
      int expected = 1;
      // Columns count from 1, so {r, 0} sorts before every cell of row r.
      for (auto it = s.cells.lower_bound({r, 0}); it != s.cells.end() && it->first.first == r; ++it) {
        const int c = it->first.second;
        if (covered(s, r, c)) continue;
        const WorkbookCell& cell = it->second;
        sheetxml::Cell x;
        // An index is given only after a gap: a merge of 3 columns at column 2 makes 5 the
        // expected column, so a cell there gets 0.
        x.index = c == expected ? 0 : c;
        x.style = ids[key_of(cell)];
        if (const WorkbookMerge* m = merge_at(s, r, c)) x.merge_across = m->cols - 1;
        switch (cell.kind) {
          case WorkbookCell::Kind::Text:
            x.type = "String";
            x.data = cell.text;
            break;
          case WorkbookCell::Kind::Number:
            x.type = "Number";
            x.data = sheetxml::number_text(cell.number, cell.decimals);
            break;
          case WorkbookCell::Kind::Date:
            x.data = sheetxml::date_text(cell.date);
            // A date with no text leaves the type unset, and the cell keeps its style.
            if (!x.data.empty()) x.type = "DateTime";
            break;
          default: break;
        }
        out.cell(x);
        const WorkbookMerge* m = merge_at(s, r, c);
        expected = c + (m ? m->cols : 1);
      }
      out.end_row();
    }
    sheetxml::SheetOptions o;
    o.selected = n == 0;
    o.tab_color_index = s.tab_color_index;
    o.active_row = s.selected_row - 1;
    o.active_col = s.selected_col - 1;
    out.end_table(o);
  }
  out.end_workbook();
  return out.close();
}

namespace {

// A directory "varmolt-office-XXXXXX" in the user's temporary directory
// (TMPDIR), made private (mode 0700) and removed with everything in it.
struct OfficeProfile {
  std::string path;
  OfficeProfile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varmolt-office-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~OfficeProfile() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  OfficeProfile(const OfficeProfile&) = delete;
  OfficeProfile& operator=(const OfficeProfile&) = delete;
};

}  // namespace

XlsSave save_xls(const Workbook& book, const std::string& destination, const std::string& work_dir,
                 const std::string& station, bool keep_xml) {
  XlsSave r;
  namespace fs = std::filesystem;
  const std::string stem = fs::path(destination).stem().string();
  // The process id keeps two processes with the same station name out of each other's files.
  const std::string own = (fs::path(work_dir) / ("xls" + station + "-" + std::to_string(::getpid()))).string();
  std::error_code ec;
  fs::create_directories(own, ec);
  const std::string xml = (fs::path(own) / (stem.empty() ? std::string("book") : stem)).string() + ".xml";
  if (!save_spreadsheetml(book, xml)) {
    r.error = "fisierul XLS nu a fost generat";
    return r;
  }
  if (!office_available()) {
    r.no_office = true;
    return r;
  }
  // The office program's profile: a private directory of the user's, never
  // the shared data directory, removed after the conversion.
  const OfficeProfile profile;
  if (profile.path.empty()) {
    r.error = "fisierul XLS nu a fost generat";
    fs::remove_all(own, ec);
    return r;
  }
  const OfficeResult o = run_office_conversion({xml, "MS Excel 2003 XML", "xls", own, profile.path, 120});
  if (!o.ok) {
    r.error = o.first_error.empty() ? std::string("fisierul XLS nu a fost generat") : o.first_error;
  } else {
    fs::rename(o.output, destination, ec);
    // A rename cannot cross file systems, so the result is copied instead, with the error cleared
    // first so that only the copy decides.
    if (ec) {
      ec.clear();
      fs::copy_file(o.output, destination, fs::copy_options::overwrite_existing, ec);
    }
    r.ok = !ec && fs::exists(destination);
    if (!r.ok) r.error = "fisierul XLS nu a fost generat";
  }
  // Must come before the working directory is removed, because the XML lies inside it; it also
  // runs when the conversion failed.
  if (keep_xml) {
    r.xml = destination + ".xml";
    fs::copy_file(xml, r.xml, fs::copy_options::overwrite_existing, ec);
  }
  fs::remove_all(own, ec);
  return r;
}

}  // namespace platform
