/*
 * Reads the "drdb" and "rndb" records as stored texts and converts those texts for the export.
 * seek_statement is the one function here that moves an area; text_of, on_statement, is_title and
 * value_text read the record it stands on. A text from value_text can then become a typed value
 * through cell_value, or a fixed-width field through number_field_text, which works on the digits
 * alone.
 */
#include "formula/statement_rows.h"

#include <algorithm>
#include <cstdio>

#include "framework/services/date_tools.h"
#include "print/xlsxml.h"
#include "statement_tables/encodings.h"
#include "xbase/blanks.h"
#include "xbase/stdlib/numbers.h"

namespace formula::rows {

std::string text_of(xb::table::WorkArea& a, std::string_view field) {
  const int i = a.field_index(field);
  // A missing field and an empty one both give "", so callers cannot tell them apart.
  return i < 0 ? std::string() : std::string(a.raw(i));
}

bool on_statement(xb::table::WorkArea& a, const std::string& code) {
  // The end of the area is tested first, before any field is read. Both codes are trimmed, so
  // padding does not matter.
  return !a.eof() && xb::trimmed(text_of(a, "CODS")) == xb::trimmed(code);
}

bool seek_statement(xb::table::WorkArea& a, const std::string& code) {
  // The outcome is judged by the record the area then stands on, so a seek that lands on another
  // statement or at the end gives false.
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
  // Tested before the numeric check, so the asterisks are kept as text.
  if (c.type == 'N' && overflowed(text)) return xb::Value(std::string(xb::trimmed(text)));
  if (c.type == 'N') return xb::is_numeric_text(text) ? xb::val(xb::trimmed(text)) : xb::Value();
  if (c.type == 'D') return xb::Value(services::H_CTOD(xb::trimmed(text)));
  return xb::Value(xb::rtrim(text));
}

bool overflowed(const std::string& text) { return print::overflow_text(text); }

std::string overflow_line(const std::string& code, const std::string& row, int column, const std::string& text) {
  return std::string("*** ")
      .append(xb::trimmed(code))
      .append(" rd ")
      .append(xb::trimmed(row))
      .append(" col ")
      .append(std::to_string(column))
      .append(": valoare prea mare (")
      .append(xb::trimmed(text))
      .append(")");
}

std::optional<std::string> number_field_text(std::string_view text, int width, int decimals, bool& too_wide) {
  too_wide = false;
  std::string t(xb::trimmed(text));
  bool negative = false;
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
    negative = t[0] == '-';
    t.erase(0, 1);
  }
  const std::size_t point = t.find('.');
  std::string whole = t.substr(0, point);
  std::string fraction = point == std::string::npos ? std::string() : t.substr(point + 1);
  const auto digits = [](const std::string& s) { return s.find_first_not_of("0123456789") == std::string::npos; };
  // ".5" and "5." pass, but "", ".", "1.2.3" and "1e5" do not.
  if ((whole.empty() && fraction.empty()) || !digits(whole) || !digits(fraction)) return std::nullopt;
  const std::size_t keep = static_cast<std::size_t>(std::max(0, decimals));
  // Only the first dropped digit decides: to one decimal, 1.249 gives 1.2 and 1.25 gives 1.3. The
  // sign is already off, so halves move away from zero.
  const bool round_up = fraction.size() > keep && fraction[keep] >= '5';
  fraction.resize(keep, '0');
  std::string all = (whole.empty() ? std::string("0") : whole) + fraction;
  if (round_up) {
    // Carries through trailing nines. 9.996 to two decimals is "999" here, becomes "000", then
    // "1000", and ends as 10.00.
    std::size_t i = all.size();
    while (i > 0 && all[i - 1] == '9') all[--i] = '0';
    if (i == 0) {
      all.insert(all.begin(), '1');
    } else {
      ++all[i - 1];
    }
  }
  std::string int_part = all.substr(0, all.size() - keep);
  const std::size_t first = int_part.find_first_not_of('0');
  int_part = first == std::string::npos ? std::string("0") : int_part.substr(first);
  // Tested after rounding, so -0.004 to two decimals gives 0.00 without a sign.
  const bool zero = all.find_first_not_of('0') == std::string::npos;
  std::string out = negative && !zero ? std::string("-") : std::string();
  out.append(int_part);
  if (keep > 0) out.append(".").append(all.substr(all.size() - keep));
  // The sign and the point count towards the width. Returning here also keeps the padding length
  // below from going negative.
  if (static_cast<int>(out.size()) > width) {
    too_wide = true;
    return std::nullopt;
  }
  return std::string(static_cast<std::size_t>(width) - out.size(), ' ').append(out);
}

std::string date_text(xb::Date d) {
  int y = 0, m = 0, day = 0;
  d.ymd(y, m, day);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", day, m, y);
  return buf;
}

// Compares position by position, so the same columns in another order differ.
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
