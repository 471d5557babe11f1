/*
 * Turns the caller's header and column arrays into checked Header and Column records, and later
 * supplies each column's value and total label. Fields are looked up and expressions compiled
 * once, while checking, so that column_value only has to fetch or evaluate for each row. Checking
 * stops at the first error and reports its code. Field columns depend on the current work area,
 * which must be the same one when values are read.
 */
#include "print/xlsxml_columns.h"

#include <algorithm>

#include "platform/spreadsheet_xml.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/table/areas.h"

namespace print::xlsxml {

namespace {

bool positive_number(const xb::Value& v) { return v.is_number() && v.num() > 0; }

std::string default_format(char type, int decimals) {
  if (type == 'D') return "Short Date";
  if (type == 'N') return platform::sheetxml::number_format(decimals);
  return "@";
}

// Item 3 of a column: 108 when missing or empty, 112 when the field is not
// in the current work area.
int check_source_item(Column& c, const xb::Value& item) {
  if (c.source == 'V') {
    // Only NIL and blank text count as missing; a 0 or a false is a valid constant.
    if (item.is_nil() || (item.is_string() && xb::trimmed(item.str()).empty())) return 108;
    c.value = item;
    return 0;
  }
  if (c.source == 'E' && item.is_block()) {
    c.expression = item;
    return 0;
  }
  if (!item.is_string() || xb::trimmed(item.str()).empty()) return 108;
  if (c.source == 'E') {
    xb::BlockPtr block = xb::try_compile(xb::trimmed(item.str()));
    if (!block) return 108;
    c.expression = xb::Value(block);
    return 0;
  }
  c.field = xb::trim(item.str());
  xb::table::WorkArea* area = xb::table::work_areas().current();
  // Without a current area the index is -1, which gives the same error as an unknown field.
  c.field_index = area ? area->field_index(c.field) : -1;
  return c.field_index < 0 ? 112 : 0;
}

int check_column(Column& c, const xb::Value& v) {
  // Items 9 and 10, total and freeze, may be absent; the first eight must be there.
  if (!v.is_array() || v.arr().size() < 8) return 105;
  const xb::Array& a = v.arr();
  const xb::Value& caption = a.at1(1).deref();
  if (!caption.is_array()) return 106;
  for (const xb::Value& line : caption.arr().items) {
    // Caption lines that are not text are skipped without an error.
    if (line.deref().is_string()) c.captions.push_back(line.deref().str());
  }
  const xb::Value& source = a.at1(2).deref();
  const std::string s = source.is_string() ? xb::trim(source.str()) : std::string();
  if (s != "F" && s != "E" && s != "V") return 107;
  c.source = s[0];
  if (int code = check_source_item(c, a.at1(3).deref())) return code;

  std::size_t longest_caption = 0;
  for (const std::string& line : c.captions) longest_caption = std::max(longest_caption, line.size());
  const xb::Value& type = a.at1(4).deref();
  const xb::Value& width = a.at1(5).deref();
  const xb::Value& decimals = a.at1(6).deref();
  if (c.source == 'F') {
    // The check above returned 0, so there is a current area and the index is valid. The type
    // always comes from the field; the type item is ignored here.
    const xb::dbf::Field& f = xb::table::work_areas().current()->fields().at(static_cast<std::size_t>(c.field_index));
    c.type = f.type;
    c.width = positive_number(width) ? static_cast<int>(width.num()) : (f.type == 'M' ? 50 : f.length);
    // A field 10 wide under a 12-character caption becomes 12 wide.
    c.width = std::max(c.width, static_cast<int>(longest_caption));
    // Decimals that are missing, negative or larger than the width fall back to the field's own.
    c.decimals = decimals.is_number() && decimals.num() >= 0 && decimals.num() <= c.width ? static_cast<int>(decimals.num())
                                                                                            : f.decimals;
  } else {
    const std::string t = type.is_string() ? xb::trim(type.str()) : std::string();
    if (t.size() != 1 || std::string_view("DCNLM").find(t[0]) == std::string_view::npos) return 109;
    c.type = t[0];
    if (!positive_number(width)) return 110;
    // A width such as 0.5 passes the test above but truncates to 0, hence the lower limit of 1.
    c.width = std::max(1, static_cast<int>(width.num()));
    if (!decimals.is_number() || decimals.num() < 0 || decimals.num() > width.num()) return 111;
    c.decimals = static_cast<int>(decimals.num());
  }
  const xb::Value& format = a.at1(7).deref();
  c.format = format.is_string() && !xb::trimmed(format.str()).empty() ? format.str() : default_format(c.type, c.decimals);
  c.wrap = c.type == 'M' || a.at1(8).deref().logical_or(false);
  const xb::Value& total = a.at1(9).deref();
  // True on a column that is not numeric is ignored, not refused.
  if (total.is_logical() && total.logical() && c.type == 'N') {
    c.total = Total::Sum;
  } else if (total.is_string() && !total.str().empty()) {
    c.total = Total::Label;
    c.label = total.str();
    // A label that reads as an expression giving text is compiled, to be evaluated when the total
    // row is written; other labels are used as they stand.
    if (xb::type_of_text(total.str()) == "C") c.label_block = xb::Value(xb::try_compile(total.str()));
  }
  c.freeze = a.at1(10).deref().logical_or(false);
  // Captions are allowed 8 points a character, data 6.5: a 5-character caption over width 10
  // compares 40 with 65 and gives 65.
  c.points = std::max(static_cast<double>(longest_caption) * 8.0, c.width * 6.5);
  return 0;
}

}  // namespace

// An empty array is valid and gives no header lines; nullopt means that `code` was set.
std::optional<std::vector<Header>> check_headers(const xb::Value& headers, int& code) {
  if (!headers.is_array()) {
    code = 102;
    return std::nullopt;
  }
  std::vector<Header> out;
  for (const xb::Value& item : headers.arr().items) {
    const xb::Value& h = item.deref();
    if (!h.is_array() || h.arr().size() < 2) {
      code = 103;
      return std::nullopt;
    }
    Header line;
    line.text = h.arr().at1(1).deref().str_or();
    const std::string align = h.arr().at1(2).deref().is_string() ? xb::trim(h.arr().at1(2).deref().str()) : "";
    // Anything other than "R" or "C" counts as left, so the letter always matches one of the
    // header styles.
    line.align = align == "R" || align == "C" ? align[0] : 'L';
    out.push_back(std::move(line));
  }
  return out;
}

std::optional<std::vector<Column>> check_columns(const xb::Value& columns, int& code) {
  if (!columns.is_array() || columns.arr().size() == 0) {
    code = 104;
    return std::nullopt;
  }
  std::vector<Column> out;
  for (const xb::Value& item : columns.arr().items) {
    Column c;
    if ((code = check_column(c, item.deref())) != 0) return std::nullopt;
    out.push_back(std::move(c));
  }
  return out;
}

xb::Value column_value(const Column& c) {
  switch (c.source) {
    case 'F': {
      xb::table::WorkArea* area = xb::table::work_areas().current();
      // The area may have changed since the columns were checked; with no area, or too few fields,
      // the value is NIL and the cell stays empty.
      if (!area || c.field_index >= static_cast<int>(area->fields().size())) return {};
      return area->get(c.field_index);
    }
    case 'E':
      return xb::eval(c.expression);
    default:
      return c.value;
  }
}

std::string total_label(const Column& c) {
  if (c.label_block.is_block()) {
    const xb::Value v = xb::eval(c.label_block);
    // A block that does not give text falls back to the label as it was written.
    if (v.is_string()) return v.str();
  }
  return c.label;
}

}  // namespace print::xlsxml
