#include "formula/statement_rows.h"

#include <cstdio>

#include "framework/services/date_tools.h"
#include "statement_tables/encodings.h"
#include "xbase/blanks.h"
#include "xbase/stdlib/numbers.h"

namespace formula::rows {

std::string text_of(xb::table::WorkArea& a, std::string_view field) {
  const int i = a.field_index(field);
  return i < 0 ? std::string() : std::string(a.raw(i));
}

bool on_statement(xb::table::WorkArea& a, const std::string& code) {
  return !a.eof() && xb::trimmed(text_of(a, "CODS")) == xb::trimmed(code);
}

bool seek_statement(xb::table::WorkArea& a, const std::string& code) {
  a.seek(xb::Value(statements::key_part(xb::trimmed(code))));
  return on_statement(a, code);
}

bool is_title(xb::table::WorkArea& drdb) {
  return text_of(drdb, "TIP").substr(0, 1) == std::string(1, statements::kTitleRow);
}

std::string value_text(xb::table::WorkArea& rndb, const ExportedColumn& c) {
  return text_of(rndb, statements::numbered_field("C", c.column));
}

xb::Value cell_value(const std::string& text, const ExportedColumn& c) {
  if (c.type == 'N') return xb::is_numeric_text(text) ? xb::val(xb::trimmed(text)) : xb::Value();
  if (c.type == 'D') return xb::Value(services::H_CTOD(xb::trimmed(text)));
  return xb::Value(xb::rtrim(text));
}

std::string date_text(xb::Date d) {
  int y = 0, m = 0, day = 0;
  d.ymd(y, m, day);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", day, m, y);
  return buf;
}

bool same_layout(const std::vector<ExportedColumn>& a, const std::vector<ExportedColumn>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || a[i].type != b[i].type || a[i].width != b[i].width || a[i].decimals != b[i].decimals) {
      return false;
    }
  }
  return true;
}

}  // namespace formula::rows
