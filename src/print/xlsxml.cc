/*
 * Writes a worksheet as SpreadsheetML one call at a time, keeping the open sheet in the runtime's
 * state between calls. H_EXPXLSXML checks the step and hands it to open_step, run_step or
 * whole_area; run_step enforces the order of steps and sends rows to the Emitter. Row counters in
 * the sheet feed the SUBTOTAL formulas and the final row count. Failures that go through fail()
 * destroy the open sheet, so a pointer or reference to it must not be used afterwards.
 * H_DBF2XLSXML builds column descriptions from a work area's fields and takes the same path.
 */
#include "print/xlsxml.h"

#include <algorithm>
#include <memory>

#include "framework/services/locking.h"
#include "framework/services/paths.h"
#include "platform/spreadsheet_xml.h"
#include "platform/workstation.h"
#include "print/xlsxml_columns.h"
#include "xbase/blanks.h"
#include "xbase/io/memo_lines.h"
#include "xbase/runtime.h"
#include "xbase/table/area_guard.h"
#include "xbase/table/areas.h"

namespace print {

using platform::sheetxml::Cell;
using platform::sheetxml::Emitter;
using xlsxml::Column;
using xlsxml::Total;

namespace {

// Row height for one line of text; taller rows are multiples of it.
constexpr double kLine = 15;
constexpr std::string_view kParamError = "Erorare Parametrii!!! Cod Eroare:100";

// The open sheet of a runtime.
struct Sheet {
  std::unique_ptr<Emitter> out;
  std::string file;
  char last = 0;  // the last step
  std::vector<Column> columns;
  std::size_t headers = 0;
  bool caption = false;
  // Set when at least one column has a total, summed or label; otherwise "[", "]" and ">" write no
  // total rows.
  bool totals = false;
  long rows = 0;       // rows of the whole sheet
  // Includes empty rows and the total rows of groups, because SUBTOTAL spans are counted in sheet
  // rows.
  long data_rows = 0;  // rows of the data part
  // The value of data_rows when each open group began, taken after its opening row; the innermost
  // group is last.
  std::vector<long> groups;
  int freeze = 0;  // the freeze column (from 1), 0 when none
};

struct XlsXmlState {
  std::unique_ptr<Sheet> sheet;
};

// Null when no sheet is open. The pointer is valid only until drop_sheet runs.
Sheet* open_sheet() { return xb::rt().state<XlsXmlState>().sheet.get(); }

// Forgets the sheet; a file not finished is removed, its path left as it was.
void drop_sheet() {
  XlsXmlState& s = xb::rt().state<XlsXmlState>();
  if (s.sheet && s.sheet->out) s.sheet->out->abandon();
  s.sheet.reset();
}

bool fail(int code, const std::string& file, std::string& message) {
  // The message is built first because `file` may refer to the name inside the sheet that
  // drop_sheet destroys.
  message = xlsxml_message(code, file);
  drop_sheet();
  return false;
}

// Numbered from 1, so index 0 gives "Column1". sheet_styles defines these names and the cells
// refer to them, so both must use this function.
std::string column_style(std::size_t i) { return std::string("Column").append(std::to_string(i + 1)); }

std::vector<platform::sheetxml::Style> sheet_styles(const Sheet& s) {
  using platform::sheetxml::Style;
  std::vector<Style> styles = {
      {"Default", "Normal", "Center", "Center", false, false, "#000000", "", ""},
      {"captabel", "", "Center", "Center", true, true, "#000000", "#9999FF", ""},
      {"TotalS", "", "Left", "Center", false, true, "#000000", "", "@"},
  };
  // The last letter is a header's alignment; open_step appends it to "Antet" to pick one of these
  // styles.
  if (s.headers > 0) {
    styles.push_back({"AntetR", "", "Right", "Center", true, true, "#000000", "", "@"});
    styles.push_back({"AntetL", "", "Left", "Center", true, true, "#000000", "", "@"});
    styles.push_back({"AntetC", "", "Center", "Center", true, true, "#000000", "", "@"});
  }
  for (std::size_t i = 0; i < s.columns.size(); ++i) {
    const Column& c = s.columns[i];
    const std::string h = c.type == 'D' || c.type == 'N' ? "Right" : c.type == 'L' ? "Center" : "Left";
    styles.push_back({column_style(i), "", h, "Top", c.wrap, false, "#000000", "", c.format});
  }
  return styles;
}

std::size_t line_count(std::string_view text) {
  // Counts in the cleaned text; "a\nb" gives 2 and an empty text gives 1, so a header row has at
  // least one line of height.
  const std::string clean = platform::sheetxml::clean_text(text);
  return static_cast<std::size_t>(std::count(clean.begin(), clean.end(), '\n')) + 1;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) out.append(i ? "\n" : "").append(lines[i]);
  return out;
}

// The lines of a memo text at width 254, right-trimmed, leading empty lines
// dropped.
std::vector<std::string> memo_lines(std::string_view text) {
  const xb::io::MemoFormat f = xb::io::memo_format(254, 4, true);
  std::vector<std::string> lines;
  for (std::size_t pos = 0; pos < text.size();) {
    const xb::io::MemoSpan span = xb::io::memo_span(text, pos, f);
    std::string line = xb::rtrim(xb::io::memo_span_text(text, span, f));
    // Only blank lines before the first text are dropped; those between or after text stay and add
    // to the row height.
    if (!line.empty() || !lines.empty()) lines.push_back(std::move(line));
    // A span that does not advance would otherwise loop forever.
    if (span.next <= pos) break;
    pos = span.next;
  }
  return lines;
}

// Memo columns take character values, and N columns also take text that is either asterisks or a
// plain decimal number; "abc" in an N column does not fit. Any other column needs its own type
// letter. NIL is let through by data_step before this test.
bool type_fits(char column, const xb::Value& v) {
  const char t = v.type_letter();
  if (column == 'M') return t == 'C';
  if (column == 'N' && t == 'C') return overflow_text(v.str()) || decimal_number_text(xb::trim(v.str()));
  return t == column;
}

// The cell of a value in column i; `lines` gets the memo lines it holds.
Cell value_cell(const Column& c, std::size_t i, const xb::Value& v, std::size_t& lines) {
  Cell cell;
  cell.style = column_style(i);
  lines = 1;
  // The order of the branches matters: memo text is split into lines, decimal text in an N column
  // stays a number, and what is left, such as "*****.**", becomes a trimmed String. NIL matches no
  // branch and yields a cell with only its style.
  if (v.is_string() && c.type == 'M') {
    const std::vector<std::string> l = memo_lines(v.str());
    lines = std::max<std::size_t>(1, l.size());
    cell.type = "String";
    cell.data = joined(l);
  } else if (v.is_string() && c.type == 'N' && decimal_number_text(xb::trim(v.str()))) {
    cell.type = "Number";  // the digits as they stand, past a double's 15
    cell.data = xb::trim(v.str());
  } else if (v.is_string()) {
    cell.type = "String";
    cell.data = xb::trim(platform::sheetxml::clean_text(v.str()));
  } else if (v.is_number()) {
    cell.type = "Number";
    cell.data = platform::sheetxml::number_text(v.num(), c.decimals);
  } else if (v.is_date()) {
    cell.data = platform::sheetxml::date_text(v.date());
    // Without date text the type stays unset, so the cell is left blank.
    if (!cell.data.empty()) cell.type = "DateTime";
  } else if (v.is_logical()) {
    cell.type = "Boolean";
    cell.data = v.logical() ? "1" : "0";
  }
  return cell;
}

std::string sheet_file_name(const std::string& file) {
  std::string name = services::H_FILEFNAME(file);
  name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
  return name;
}

// Checks all parameters, works out the layout, then creates the file and writes everything above
// the data rows. The new sheet stays local until the end, so an early return leaves none open;
// callers make sure that none is open before.
bool open_step(const xb::Value& headers_v, const xb::Value& columns_v, const xb::Value& file_v, std::string& message,
               const xb::Value& codepage_v) {
  const std::string page = codepage_v.is_string() ? xb::trim(codepage_v.str()) : std::string();
  const std::string file = file_v.is_string() ? xb::trim(file_v.str()) : std::string();
  if (!(codepage_v.is_nil() || (codepage_v.is_string() && (page.empty() || page == "852" || page == "437" ||
                                                           page == "1250")))) {
    return fail(113, file, message);
  }
  if (file.empty()) return fail(101, file, message);
  if (!services::H_PATHVALID(file)) {
    message = "Erorare Parametrii h_ExpXlsXml(): Nume fisier eronat !";
    return false;
  }
  const std::string dir = services::H_PATH(file);
  // A bare file name has no directory part, so there is nothing to check.
  if (!dir.empty() && !xb::rt().fs().is_dir(dir)) {
    message = std::string("Nu exista catalogul: ").append(services::H_ABSPATH(dir));
    return false;
  }
  int code = 0;
  std::optional<std::vector<xlsxml::Header>> headers = xlsxml::check_headers(headers_v, code);
  if (!headers) return fail(code, file, message);
  std::optional<std::vector<Column>> columns = xlsxml::check_columns(columns_v, code);
  if (!columns) return fail(code, file, message);

  auto sheet = std::make_unique<Sheet>();
  sheet->file = file;
  sheet->headers = headers->size();
  sheet->columns = std::move(*columns);
  std::size_t widest = 0;
  // Finds the longest single line among the headers: "ab\ncdef" measures 2, then 4, and leaves 4.
  for (const xlsxml::Header& h : *headers) {
    const std::string clean = platform::sheetxml::clean_text(h.text);
    std::size_t from = 0;
    for (std::size_t at = clean.find('\n'); ; at = clean.find('\n', from)) {
      widest = std::max(widest, (at == std::string::npos ? clean.size() : at) - from);
      if (at == std::string::npos) break;
      from = at + 1;
    }
  }
  double total_points = 0;
  std::size_t most_captions = 0;
  for (std::size_t i = 0; i < sheet->columns.size(); ++i) {
    const Column& c = sheet->columns[i];
    total_points += c.points;
    most_captions = std::max(most_captions, c.captions.size());
    if (c.total != Total::None) sheet->totals = true;
    if (c.freeze && sheet->freeze == 0) sheet->freeze = static_cast<int>(i + 1);
  }
  // The table must be wide enough for the longest header line. With 40 characters the least width
  // is 260 points; if the columns add up to 200, an extra column of 60 with empty text is
  // appended. It is added before the styles and the column count are made, so it gets both.
  const double least = static_cast<double>(widest) * 6.5;
  if (total_points < least) {
    Column filler;
    filler.source = 'V';
    filler.value = xb::Value("");
    filler.format = "@";
    filler.points = least - total_points;
    sheet->columns.push_back(std::move(filler));
  }
  sheet->caption = most_captions > 0;
  // Starts with the rows above the data; data_rows stays 0, as these never belong to a SUBTOTAL
  // span.
  sheet->rows = static_cast<long>(sheet->headers) + (sheet->caption ? 1 : 0);

  // The old file is erased only after the parameters have passed, so a wrong column list does not
  // cost the user the existing file.
  if (!services::H_SAFEERASE(file)) return fail(201, file, message);
  const bool linux_edition = xb::rt().state<platform::Edition>().linux_utility;
  sheet->out = std::make_unique<Emitter>(page.empty() ? std::string("852") : page, linux_edition ? "\n" : "\r\n");
  if (!sheet->out->create(file)) return fail(202, file, message);
  Emitter& out = *sheet->out;
  out.head();
  out.styles(sheet_styles(*sheet));
  const int ncols = static_cast<int>(sheet->columns.size());
  // The row count is not known yet; close_step supplies it through set_row_count.
  out.begin_table(sheet_file_name(file), ncols, -1);
  for (const Column& c : sheet->columns) out.column(std::max(10.0, c.points));
  for (const xlsxml::Header& h : *headers) {
    out.begin_row(std::max(kLine, static_cast<double>(line_count(h.text)) * kLine));
    out.cell({std::string("Antet") + h.align, "String", h.text, "", ncols - 1, 0});
    out.end_row();
  }
  if (sheet->caption) {
    // The column with the most caption lines sets the height, up to 75: three lines give 45, seven
    // give 75.
    out.begin_row(std::min(75.0, static_cast<double>(most_captions) * kLine));
    for (const Column& c : sheet->columns) out.cell({"captabel", "String", joined(c.captions), "", 0, 0});
    out.end_row();
  }
  sheet->last = '<';
  // Moving the owner does not move the Sheet or its Emitter, so `out` stays valid. From here on
  // fail() can find the sheet and abandon its file.
  xb::rt().state<XlsXmlState>().sheet = std::move(sheet);
  if (out.failed()) return fail(300, file, message);
  return true;
}

// Builds the cells of the whole row before writing any, both because the tallest memo decides the
// row height and because a value of the wrong type must not leave a half-written row.
bool data_step(Sheet& s, std::string& message) {
  std::vector<Cell> cells;
  std::size_t most_lines = 1;
  for (std::size_t i = 0; i < s.columns.size(); ++i) {
    const Column& c = s.columns[i];
    const xb::Value v = xlsxml::column_value(c);
    if (!v.is_nil() && !type_fits(c.type, v)) return fail(130, s.file, message);
    std::size_t lines = 1;
    cells.push_back(value_cell(c, i, v, lines));
    most_lines = std::max(most_lines, lines);
  }
  s.out->begin_row(std::min(75.0, static_cast<double>(most_lines) * kLine));
  for (const Cell& c : cells) s.out->cell(c);
  s.out->end_row();
  ++s.rows;
  ++s.data_rows;
  return true;
}

// A total row: labels, and in summed columns SUBTOTAL over the `span` rows
// above (none for the row that opens a group).
void total_row(Sheet& s, long span) {
  s.out->begin_row(kLine);
  for (std::size_t i = 0; i < s.columns.size(); ++i) {
    const Column& c = s.columns[i];
    Cell cell;
    cell.style = column_style(i);
    if (c.total == Total::Label) {
      cell.style = "TotalS";
      cell.type = "String";
      cell.data = xlsxml::total_label(c);
    } else if (c.total == Total::Sum && span > 0) {
      // The range is relative and ends on the row above: a span of 3 gives
      // "=SUBTOTAL(9,R[-3]C:R[-1]C)". Function 9 sums and skips other SUBTOTAL cells in its range,
      // so an outer total does not count inner ones twice.
      cell.formula = std::string("=SUBTOTAL(9,R[-").append(std::to_string(span)).append("]C:R[-1]C)");
    }
    s.out->cell(cell);
  }
  s.out->end_row();
}

bool close_step(Sheet& s, std::string& message) {
  // Each "[" needs its "]" before the sheet can be closed.
  if (!s.groups.empty()) return fail(150, s.file, message);
  if (s.totals) {
    s.out->empty_row();
    // The span takes in the empty row just written: after 3 data rows the total stands on row 5 of
    // the data part and reaches back 4 rows, to row 1.
    total_row(s, s.data_rows + 1);
    s.rows += 2;
    s.data_rows += 2;
  }
  platform::sheetxml::SheetOptions o;
  o.frozen = true;
  // Header lines and the caption row stay in view: two headers and a caption freeze 3 rows.
  o.freeze.rows = static_cast<int>(s.headers) + (s.caption ? 1 : 0);
  o.freeze.columns = s.freeze;
  s.out->end_table(o);
  s.out->end_workbook();
  s.out->set_row_count(s.rows);
  // Read before close() so that a write error is reported as 300, ahead of a close error, 203.
  const bool written = !s.out->failed();
  const bool closed = s.out->close();
  if (!written) return fail(300, s.file, message);
  if (!closed) return fail(203, s.file, message);
  // Frees the slot for the next "<"; `s` is gone after this.
  drop_sheet();
  return true;
}

// Data rows may follow only the opening, a "[" or another data row, and a group may not open
// straight after a data row. So "<", "-", "[" is refused, while "[", "[", "-", "]", "]" is
// accepted.
bool allowed_after(char step, char last) {
  switch (step) {
    case '[': return last == '<' || last == ']' || last == '[';
    case '-': return last == '<' || last == '[' || last == '-';
    case ']': return last == '[' || last == '-' || last == ']';
    default: return true;  // ">" and "_" whenever a sheet is open
  }
}

bool run_step(char step, std::string& message) {
  Sheet* s = open_sheet();
  // Without an open sheet there is no file name to report, hence the empty one.
  if (!s || !allowed_after(step, s->last)) return fail(140, s ? s->file : std::string(), message);
  switch (step) {
    case '-':
      // A failed data_step has already destroyed the sheet, so nothing below may touch `s`.
      if (!data_step(*s, message)) return false;
      break;
    case '_':
      s->out->empty_row();
      ++s->rows;
      ++s->data_rows;
      break;
    case '[':
      if (s->totals) {
        total_row(*s, 0);
        ++s->rows;
        ++s->data_rows;
      }
      // Pushed even without totals, so that the pairing of "[" and "]" is still checked.
      s->groups.push_back(s->data_rows);
      break;
    case ']':
      // The order test alone lets "<", "-", "]" through; the empty stack catches it.
      if (s->groups.empty()) return fail(150, s->file, message);
      if (s->totals) {
        // The span runs from the group's opening row to the row above. Opening at data_rows 0
        // stores 1; two data rows make it 3, and the span is 3 + 1 - 1 = 3.
        total_row(*s, s->data_rows + 1 - s->groups.back());
        ++s->rows;
        ++s->data_rows;
      }
      s->groups.pop_back();
      break;
    case '>':
      // Returns at once because close_step destroys the sheet on success as well as on failure.
      return close_step(*s, message);
  }
  // An empty row is not remembered, so the step before it still decides what may follow.
  if (step != '_') s->last = step;
  if (s->out->failed()) return fail(300, s->file, message);
  return true;
}

bool whole_area(const xb::Value& headers, const xb::Value& columns, const xb::Value& file, std::string& message,
                const xb::Value& codepage) {
  if (!open_step(headers, columns, file, message, codepage)) return false;
  xb::table::WorkArea* area = xb::table::work_areas().current();
  if (area) {
    // Restores the area's position when the block ends, also when a row fails halfway.
    xb::AreaGuard guard(*area);
    area->go_top();
    while (!area->eof()) {
      if (!run_step('-', message)) return false;
      area->skip(1);
    }
  }
  // With no current work area the sheet is closed with no data rows.
  return run_step('>', message);
}

}  // namespace

void xlsxml_abandon() { drop_sheet(); }

// The range of the code picks the wording: below 140 parameters, 140 to 199 the order of calls,
// 200 to 299 the file, 300 and up writing. Only the last two name the file.
std::string xlsxml_message(int code, const std::string& file) {
  const std::string head = std::string("Cod:").append(std::to_string(code));
  if (code < 140) return head + ".Erorare parametrii!";
  if (code < 200) return head + ".Erorare secventa de apel h_ExpXlsXml() !";
  if (code < 300) return head + ".Eroare fisier " + file + "!";
  return head + ".Eroare scriere in fisier " + file + "!";
}

bool H_EXPXLSXML(const xb::Value& step, const xb::Value& headers, const xb::Value& columns, const xb::Value& file,
                 std::string& message, const xb::Value& codepage, std::size_t argc) {
  message.clear();
  // A step that is not text becomes "?", which the test below refuses; a blank text trims to ""
  // and means the whole area.
  const std::string s = step.is_string() ? xb::trim(step.str()) : std::string("?");
  if (argc < 5 || s.size() > 1 || (s.size() == 1 && std::string_view("<-_[]>").find(s[0]) == std::string_view::npos)) {
    message = kParamError;
    return false;
  }
  if (s.empty()) {
    // An export already in progress is given up along with the refused call, since fail() drops
    // the open sheet.
    if (open_sheet()) return fail(140, open_sheet()->file, message);
    return whole_area(headers, columns, file, message, codepage);
  }
  if (s[0] == '<') {
    if (open_sheet()) return fail(140, open_sheet()->file, message);
    return open_step(headers, columns, file, message, codepage);
  }
  return run_step(s[0], message);
}

bool H_DBF2XLSXML(const xb::Value& file, const xb::Value& area_v, const xb::Value& fields, std::string& message,
                  const xb::Value& codepage, std::size_t argc) {
  message.clear();
  // Codes 1 to 8 belong to this function and fall in the parameter range of xlsxml_message, so 4
  // reads "Cod:4.Erorare parametrii!".
  auto error = [&](int code) {
    message = xlsxml_message(code, file.str_or());
    return false;
  };
  if (argc < 4) return error(1);
  if (!file.is_string() || xb::trimmed(file.str()).empty()) return error(2);
  xb::table::WorkAreas& areas = xb::table::work_areas();
  xb::table::WorkArea* area = nullptr;
  if (area_v.is_nil() || (area_v.is_string() && xb::trimmed(area_v.str()).empty())) {
    area = areas.current();
  } else if (area_v.is_string()) {
    area = areas.find(xb::trimmed(area_v.str()));
  } else if (area_v.is_number()) {
    const long long n = area_v.int_or(0);
    // Numbers outside 1 to 255 are not looked up and end in error 4, like an unknown alias.
    area = n >= 1 && n <= 255 ? areas.find(static_cast<int>(n)) : nullptr;
  } else {
    return error(3);
  }
  if (!area) return error(4);
  if (!(fields.is_nil() || fields.is_array())) return error(5);
  std::vector<std::string> names;
  if (fields.is_array() && fields.arr().size() > 0) {
    for (const xb::Value& item : fields.arr().items) {
      const xb::Value& f = item.deref();
      if (!f.is_string() || xb::trimmed(f.str()).empty()) return error(6);
      const int index = area->field_index(xb::trimmed(f.str()));
      if (index < 0) return error(7);
      // Takes the name from the table, not the caller's spelling, because it also becomes the
      // caption.
      names.push_back(area->fields().at(static_cast<std::size_t>(index)).name);
    }
  } else {
    for (const xb::dbf::Field& f : area->fields()) names.push_back(f.name);
  }
  const std::string page = codepage.is_string() ? xb::trim(codepage.str()) : std::string();
  if (!(codepage.is_nil() || page.empty() || page == "852" || page == "437" || page == "1250")) return error(8);

  xb::Value columns(xb::make_array());
  for (const std::string& n : names) {
    // The five NIL items leave type, width, decimals and format to check_column, which takes them
    // from the field or its defaults.
    columns.arr().items.push_back(xb::Value(xb::make_array(
        {xb::Value(xb::make_array({xb::Value(n)})), xb::Value("F"), xb::Value(n), {}, {}, {}, {}, {}})));
  }
  xb::AreaGuard guard(*area);  // puts back the current area too
  // Field names are resolved and records read in the current area, so the chosen one must be
  // current before the export starts.
  areas.make_current(area->number());
  return H_EXPXLSXML(xb::Value(""), xb::Value(xb::make_array()), columns, file, message,
                     page.empty() ? xb::Value("852") : xb::Value(page));
}

void register_xlsxml_functions(xb::Registry& r) {
  r.add("H_EXPXLSXML", [](xb::Args& a) {
    std::string message;
    const bool ok = H_EXPXLSXML(a[0], a[1], a[2], a[3], message, a[5], a.count());
    // Hands the message back through the caller's fifth argument, on success too, when it is
    // empty.
    a.set(4, xb::Value(message));
    return xb::Value(ok);
  });
  r.add("H_DBF2XLSXML", [](xb::Args& a) {
    std::string message;
    const bool ok = H_DBF2XLSXML(a[0], a[1], a[2], message, a[4], a.count());
    a.set(3, xb::Value(message));
    return xb::Value(ok);
  });
}

// Accepts "-12.50" as "12" and "50" after the sign. "5." and ".5" fail because both sides of a
// point need digits; a plus sign, an exponent or blanks fail too, so callers trim first.
bool decimal_number_text(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const auto digits = [](std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  return digits(whole) && (point == std::string_view::npos || digits(fraction));
}

bool overflow_text(std::string_view text) {
  const std::string_view t = xb::trimmed(text);
  // At least one asterisk is required, so "." alone does not count, and a single digit as in "**1"
  // rules the text out.
  return t.find('*') != std::string_view::npos && t.find_first_not_of("*.") == std::string_view::npos;
}

}  // namespace print
