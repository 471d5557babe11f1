/*
 * Decides whether a column's value passes the text typed into its filter cell. The dot, character
 * and date predicates share one position-by-position matcher, while the number, equality and name
 * predicates look for an operator at the front of the text. The value's type is checked first, so
 * a wrong type simply fails. Only the "~" test looks at another record, moving the current work
 * area under a guard. H_NEXTSTR serves the bounds of a record set rather than a single value.
 */
#include "framework/ui/browse/filters.h"

#include <algorithm>

#include "framework/services/blanks.h"
#include "xbase/table/area_guard.h"
#include "xbase/stdlib/dates.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/table/areas.h"

namespace ui::browse {

namespace {

using xb::Value;

std::string text_of(const Value& v) { return v.is_string() ? v.str() : std::string(); }

// The "~" test: the next record in `order` has a key that does not begin
// with this record's trimmed key.
bool last_level(const Value& key_block, int order) {
  xb::table::WorkArea& area = xb::table::current_table();
  // Read before the skip, and trimmed so that a padded parent key "12  " is found at the head of
  // "1201".
  const std::string noted = services::rtrim(text_of(xb::eval(key_block)));
  std::string next;
  {
    xb::AreaGuard keep(area);
    // With the filter left on, a child record it hides would be stepped over and its parent taken
    // for a last level.
    area.clear_filter();
    area.set_order(order);
    area.skip(1);
    next = text_of(xb::eval(key_block));
  }
  // Past the last record the key reads blank, so a non-blank key passes; a blank key of its own
  // heads every text and fails.
  return !begins_with(next, noted);
}

// The pattern rule of H_FDOT and H_FCAR; `car` adds "*", "#" and "~".
bool matches_pattern(std::string_view value, std::string_view text, bool car, const Value& key_block, int order) {
  const bool tilde = car && key_block.is_block();
  // Only the common length is compared: the text "1.3" passes the value "12" because its third
  // position is not reached.
  const std::size_t n = std::min(value.size(), text.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char t = text[i];
    if (!car && t == '.') continue;
    if (car && t == '*') continue;
    if (car && t == '#') {
      if (value[i] == ' ') return false;
      continue;
    }
    // Without a key block "~" is an ordinary character that must match itself.
    if (tilde && t == '~') {
      if (!last_level(key_block, order)) return false;
      continue;
    }
    if (t != value[i]) return false;
  }
  return true;
}

bool contains(std::string_view value, std::string_view part) { return value.find(part) != std::string_view::npos; }

bool starts_number(std::string_view s) { return !s.empty() && ((s[0] >= '0' && s[0] <= '9') || s[0] == '-'); }

}  // namespace

bool begins_with(std::string_view value, std::string_view prefix) {
  // Unlike the pattern rule, a value shorter than the prefix fails here.
  return value.size() >= prefix.size() && value.compare(0, prefix.size(), prefix) == 0;
}

bool H_FDOT(const Value& value, std::string_view text) {
  return value.is_string() && matches_pattern(value.str(), text, false, Value(), 0);
}

bool H_FCAR(const Value& value, std::string_view text, const Value& key_block, int order) {
  return value.is_string() && matches_pattern(value.str(), text, true, key_block, order);
}

bool H_FDATE(const Value& date, std::string_view text) {
  return date.is_date() && matches_pattern(xb::dtoc(date.date()), text, false, Value(), 0);
}

bool H_FNUM(const Value& number, std::string_view text) {
  if (!number.is_number()) return false;
  if (text.empty()) return true;
  if (text.size() == 1 && std::string_view("<#=>").find(text[0]) != std::string_view::npos) return true;
  char op = '=';
  std::string rest(text);
  if (!starts_number(text)) {
    // ">-3" splits into '>' and "-3"; "<=5" leaves "=5", which does not start a number, so nothing
    // passes.
    op = text[0];
    rest.erase(0, 1);
    if (!starts_number(rest)) return false;
  }
  std::replace(rest.begin(), rest.end(), ',', '.');
  const double n = xb::val(rest).num();
  const double v = number.num();
  switch (op) {
    case '<': return v < n;
    case '=': return v == n;
    case '#': return v != n;
    case '>': return v > n;
    default: return false;
  }
}

bool H_FEQNE(const Value& value, std::string_view text) {
  if (!value.is_string()) return false;
  if (text.empty()) return true;
  if (text.size() == 1) return text[0] == '=' || text[0] == '#' || begins_with(value.str(), text);
  const std::string_view rest = text.substr(1);
  std::string v = services::rtrim(value.str());
  // Blanks typed after the rest must not matter: for "#AB " the trimmed value "AB" grows to "AB "
  // and is still excluded.
  if (v.size() < rest.size()) v.resize(rest.size(), ' ');
  if (text[0] == '=') return v == rest;
  if (text[0] == '#') return !begins_with(v, rest);
  return begins_with(value.str(), text);
}

bool H_FNAME(const Value& value, std::string_view text) {
  if (!value.is_string()) return false;
  if (text.empty()) return true;
  if (text.size() == 1) return text[0] == '=' || text[0] == '#' || contains(value.str(), text);
  const std::string_view rest = text.substr(1);
  const bool empty = services::rtrim(value.str()).empty();
  if (text[0] == '#') return rest.empty() ? !empty : !contains(value.str(), rest);
  if (text[0] == '=') return rest.empty() ? empty : contains(value.str(), rest);
  return contains(value.str(), text);
}

std::optional<std::string> H_NEXTSTR(std::string_view text) {
  std::string s(text);
  while (!s.empty() && static_cast<unsigned char>(s.back()) == 255) s.pop_back();
  if (s.empty()) return std::nullopt;
  // The byte is below 255 after the loop, so it cannot wrap: "AB" gives "AC", and "A" followed by
  // byte 255 gives "B".
  s.back() = static_cast<char>(static_cast<unsigned char>(s.back()) + 1);
  return s;
}

void register_filter_functions(xb::Registry& r) {
  using xb::Args;
  r.add("H_FDOT", [](Args& a) { return Value(H_FDOT(a[0], a.str(1))); });
  r.add("H_FCAR", [](Args& a) { return Value(H_FCAR(a[0], a.str(1), a[2], static_cast<int>(a[3].int_or(0)))); });
  r.add("H_FDATE", [](Args& a) { return Value(H_FDATE(a[0], a.str(1))); });
  r.add("H_FNUM", [](Args& a) { return Value(H_FNUM(a[0], a.str(1))); });
  r.add("H_FEQNE", [](Args& a) { return Value(H_FEQNE(a[0], a.str(1))); });
  r.add("H_FNAME", [](Args& a) { return Value(H_FNAME(a[0], a.str(1))); });
  // Callers by name get an empty text where C++ callers get nullopt, so empty means no upper
  // bound.
  r.add("H_NEXTSTR", [](Args& a) { return Value(H_NEXTSTR(a.str(0)).value_or(std::string())); },
        xb::Purity::Pure);
}

}  // namespace ui::browse
