/*
 * Holds the default formulas for delimited text and makes their results directly. delimited_native
 * first classes a formula text; the resulting kind then goes to delimited_native_append_stored,
 * which can work from a field's bytes, and when that returns false to delimited_native_append,
 * which works from the value. An unhandled outcome leaves the field to the compiled formula. Both
 * append to the caller's string, so a line can be built up in it.
 */
#include "engine/delimited_export.h"

#include <algorithm>

#include "xbase/blanks.h"
#include "xbase/date.h"
#include "xbase/stdlib/dates.h"
#include "xbase/stdlib/numbers.h"

namespace engine {

// delimited_native finds its kinds through these texts, so a formula changed here would still be
// classed as native: the code that makes its result must change with it. The list is built once
// and the reference stays valid.
const std::vector<DelimitedKey>& delimited_defaults() {
  static const std::vector<DelimitedKey> keys = {
      {"SEP_CIMP", "Separator cimp:", "\",\""},
      {"TIP_C", "Cimp caracter:", "'\"'+STRTRAN(RTRIM(ValCimp),'\"','\"\"')+'\"'"},
      {"TIP_T", "Cimp text:", "'\"'+STRTRAN(RTRIM(ValCimp),'\"','\"\"')+'\"'"},
      {"TIP_N", "Cimp numeric:", "LTRIM(STR(ValCimp,LgCimp,ZecCimp))"},
      {"TIP_D", "Cimp data calend.:", "IIF(EMPTY(ValCimp),\"\",DTOS(ValCimp))"},
      {"TIP_L", "Cimp logic:", "IIF(ValCimp,\"T\",\"F\")"},
      {"TIP_M", "Cimp memo:", "NIL"},
      {"SF_FIS", "Sir sf.fisier:", "CHR(26)"},
  };
  return keys;
}

std::string delimited_formula_key(char type, const std::map<std::string, std::string>& formulas) {
  std::string key = "TIP_";
  key += type;
  if (formulas.count(key)) return key;
  if (type == 'F' && formulas.count("TIP_T")) return "TIP_T";
  return {};
}

DelimitedNative delimited_native(std::string_view formula) {
  const std::vector<DelimitedKey>& d = delimited_defaults();
  const auto text_of = [&d](std::string_view key) -> std::string_view {
    for (const DelimitedKey& k : d)
      if (k.key == key) return k.formula;
    return {};
  };
  // The match is exact, character for character: one extra space gives `none`, and the formula
  // runs as written.
  if (formula == text_of("TIP_C") || formula == text_of("TIP_T")) return DelimitedNative::quoted;
  if (formula == text_of("TIP_N")) return DelimitedNative::number;
  if (formula == text_of("TIP_D")) return DelimitedNative::date;
  if (formula == text_of("TIP_L")) return DelimitedNative::logical;
  if (formula == text_of("TIP_M")) return DelimitedNative::nothing;
  return DelimitedNative::none;
}

namespace {

void delimited_quoted(std::string_view text, std::string& out) {
  // Trailing blanks go and leading ones stay: ab"c followed by blanks becomes "ab""c".
  std::string_view rest = xb::rtrimmed(text);
  out += '"';
  // Runs without a quote go in whole; each quote is doubled.
  for (std::size_t q = rest.find('"'); q != std::string_view::npos; q = rest.find('"')) {
    out.append(rest.data(), q + 1);
    out += '"';
    rest.remove_prefix(q + 1);
  }
  out.append(rest);
  out += '"';
}

// DTOS of a stored date whose bytes are a real date: the bytes themselves.
bool delimited_stored_date(std::string_view bytes) {
  if (bytes.size() != 8) return false;
  int v[8];
  for (int i = 0; i < 8; ++i) {
    v[i] = bytes[static_cast<std::size_t>(i)] - '0';
    if (v[i] < 0 || v[i] > 9) return false;
  }
  // The month is tested before days_in_month gets it. 20230229 fails because its day is over 28.
  const int year = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], month = v[4] * 10 + v[5], day = v[6] * 10 + v[7];
  // What Date::from_ymd takes, and then gives back as it was.
  return year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= xb::days_in_month(year, month);
}

// The number text of STR at `decimals` decimals, trimmed: optional minus,
// "0" or digits not beginning with 0, then "." and exactly `decimals`
// digits; at most 14 digits in all, not a negative zero.
bool delimited_plain_number(std::string_view text, int decimals) {
  // With 2 decimals, -0.50 passes while .50, 007.00 and -0.00 fail. Twelve digits before the point
  // pass and thirteen do not, as 13 + 2 is over 14.
  std::size_t i = 0;
  const bool minus = !text.empty() && text[0] == '-';
  if (minus) ++i;
  const std::size_t whole = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  const std::size_t whole_digits = i - whole;
  if (whole_digits == 0 || (whole_digits > 1 && text[whole] == '0')) return false;
  // Gathered over both parts, so -0.05 is not taken for a negative zero.
  bool nonzero = false;
  for (std::size_t k = whole; k < i; ++k) nonzero = nonzero || text[k] != '0';
  if (decimals > 0) {
    if (i >= text.size() || text[i] != '.') return false;
    ++i;
    const std::size_t fraction = i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
      if (text[i] != '0') nonzero = true;
    if (i - fraction != static_cast<std::size_t>(decimals)) return false;
  }
  if (i != text.size()) return false;
  if (minus && !nonzero) return false;
  return whole_digits + static_cast<std::size_t>(decimals) <= 14;
}

}  // namespace

// The tests come before the append, so `out` is unchanged on false and the caller can go on to
// delimited_native_append with nothing to undo.
bool delimited_native_append_stored(DelimitedNative kind, char type, int stored_decimals, std::string_view bytes,
                                    int width, int decimals, std::string& out) {
  if (kind == DelimitedNative::quoted && type == 'C') {
    delimited_quoted(bytes, out);
    return true;
  }
  if (kind == DelimitedNative::date && type == 'D') {
    // A blank date is an empty one: nothing. Other bytes are read and made.
    if (bytes.find_first_not_of(' ') == std::string_view::npos) return true;
    if (!delimited_stored_date(bytes)) return false;
    out += bytes;
    return true;
  }
  if (kind != DelimitedNative::number || type != 'N' || stored_decimals != decimals || decimals < 0 || width < 1 ||
      width > 255)
    return false;
  const std::size_t start = bytes.find_first_not_of(' ');
  // A blank number is not a text STR would write, so it goes through the value.
  if (start == std::string_view::npos) return false;
  const std::string_view text = bytes.substr(start);
  // Text wider than `width` is refused because STR gives asterisks for a number that does not fit.
  if (text.size() > static_cast<std::size_t>(width) || !delimited_plain_number(text, decimals)) return false;
  out += text;
  return true;
}

DelimitedOutcome delimited_native_append(DelimitedNative kind, const xb::Value& v, int width, int decimals,
                                         std::string& out) {
  switch (kind) {
    case DelimitedNative::nothing: return DelimitedOutcome::nil;
    case DelimitedNative::quoted: {
      if (!v.is_string()) return DelimitedOutcome::unhandled;
      delimited_quoted(v.str(), out);
      return DelimitedOutcome::text;
    }
    case DelimitedNative::number: {
      // STR's own limits stay with STR.
      if (!v.is_number() || width > 255 || decimals > 99) return DelimitedOutcome::unhandled;
      // 3.5 at width 8 with 2 decimals comes back padded to eight characters, and 3.50 is
      // appended.
      const std::string s = xb::str_number(v.number(), width < 1 ? -1 : width, std::max(0, decimals));
      out += xb::ltrimmed(s);
      return DelimitedOutcome::text;
    }
    case DelimitedNative::date:
      if (!v.is_date()) return DelimitedOutcome::unhandled;
      // An empty date still counts as `text`, so the field keeps its place in the line, unlike
      // `nil`.
      if (!v.date().empty()) out += xb::dtos(v.date());
      return DelimitedOutcome::text;
    case DelimitedNative::logical:
      if (!v.is_logical()) return DelimitedOutcome::unhandled;
      out += v.logical() ? 'T' : 'F';
      return DelimitedOutcome::text;
    case DelimitedNative::none: break;
  }
  return DelimitedOutcome::unhandled;
}

}  // namespace engine
