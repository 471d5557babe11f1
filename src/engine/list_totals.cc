/*
 * Supports the totals of a list from its definition to the stored sum. read_list_definition loads
 * the list's settings from its "tfl" row. An Accumulator is fed one value per add call and gives
 * its outcome through result; put_total then writes that, or the too-wide mark, into a column.
 * Column names gathered by the caller can be turned into one message at the end.
 */
#include "engine/list_totals.h"

#include <algorithm>
#include <cmath>

#include "engine/catalog_layouts.h"
#include "engine/catalog_lookups.h"
#include "engine/record_variables.h"
#include "framework/services/table_access.h"
#include "xbase/blanks.h"
#include "xbase/table/areas.h"
#include "xbase/table/dbf_format.h"

namespace engine {

// Rounds a number and pads to two digits: 3 gives "03", the text " 7 " gives "07", and 100 stays
// "100". A value that is neither number nor text gives nullopt.
std::optional<std::string> list_number_text(const xb::Value& number) {
  std::string digits;
  if (number.is_number()) digits = std::to_string(static_cast<long long>(std::llround(number.num())));
  else if (number.is_string()) digits = xb::trim(number.str());
  else return std::nullopt;
  if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
  return digits;
}

namespace {

std::string list_totals_text(xb::table::WorkArea& a, const char* column) {
  const int i = a.field_index(column);
  return i < 0 ? std::string() : xb::trim(a.raw(i));
}

}  // namespace

std::optional<ListDefinition> read_list_definition(std::string_view code, std::string_view number,
                                                   std::uint32_t recno) {
  // Carries what H_USEALIAS did over to H_CLOSEALIAS, so every path after a successful open must
  // reach the close at the end.
  const xb::ArrayPtr state = xb::make_array();
  if (!services::H_USEALIAS(xb::Value(std::string(kTflAlias)), state, "R")) return std::nullopt;
  std::optional<ListDefinition> out;
  std::string key(code);
  key += kTflList;
  key += number;
  xb::table::WorkArea* tfl = xb::table::work_areas().find(kTflAlias);
  bool on_row = false;
  std::string title;
  // The record number is only a shortcut. The row must still be live and carry the same file, kind
  // and number, else the catalog is searched by key. The number is compared untrimmed with a
  // trimmed column, so it must come without blanks.
  if (tfl && recno > 0 && recno <= tfl->lastrec()) {
    tfl->go_to(recno);
    on_row = !tfl->eof() && !tfl->deleted() && list_totals_text(*tfl, "FIS") == xb::trim(code) &&
             list_totals_text(*tfl, "ORD") == std::string(1, kTflList) && list_totals_text(*tfl, "NR") == number;
    if (on_row) title = list_totals_text(*tfl, "DENUM");
  }
  if (!on_row) {
    // The settings below are read from the "tfl" row itself, so this relies on the lookup leaving
    // that alias on the row it found.
    const CatalogLookup found = catalog_lookup(Catalog::Windows, key);
    on_row = found.found;
    title = xb::trim(found.description);
  }
  // A row without a title counts as no definition.
  if (on_row && tfl && !title.empty()) {
    ListDefinition d;
    d.number = std::string(number);
    d.title = title;
    const std::string kind = list_totals_text(*tfl, "TIPL");
    d.kind = kind.empty() ? ' ' : kind[0];
    d.filter = list_totals_text(*tfl, "FILT");
    for (int i = 0; i < 3; ++i) {
      const std::string n = std::to_string(i + 1);
      d.groups[static_cast<std::size_t>(i)] = list_totals_text(*tfl, ("GR" + n).c_str());
      const int ff = tfl->field_index("FF" + n);
      d.page_breaks[static_cast<std::size_t>(i)] = ff >= 0 && tfl->get(ff).logical_or(false);
    }
    const int nflut = tfl->field_index("NFLUT");
    d.cards = nflut < 0 ? 0 : static_cast<int>(tfl->get(nflut).num_or(0));
    d.header = list_totals_text(*tfl, "OPER1");
    d.options = list_totals_text(*tfl, "OPER2");
    out = std::move(d);
  }
  services::H_CLOSEALIAS(xb::Value(), state);
  return out;
}

xb::Value empty_value_of(char type) {
  switch (type) {
    case 'N': return xb::Value(0);
    case 'D': return xb::Value(xb::Date{});
    case 'L': return xb::Value(false);
    default: return xb::Value(std::string());
  }
}

namespace {

// Values of different types never match; texts match regardless of trailing blanks, so "AB  "
// equals "AB".
bool accumulator_same(const xb::Value& a, const xb::Value& b) {
  if (a.type() != b.type()) return false;
  if (a.is_string()) return xb::rtrimmed(a.str()) == xb::rtrimmed(b.str());
  if (a.is_number()) return a.num() == b.num();
  if (a.is_date()) return a.date() == b.date();
  if (a.is_logical()) return a.logical() == b.logical();
  return a.is_nil() && b.is_nil();
}

// A logical is never empty, so false takes part in a shared total like true.
bool accumulator_empty(const xb::Value& v) {
  if (v.is_string()) return xb::trimmed(v.str()).empty();
  if (v.is_date()) return v.date().empty();
  if (v.is_number()) return v.num() == 0;
  return v.is_nil();
}

}  // namespace

// A sum adds up what fits and treats a value that is not a number as 0. The other kinds keep a
// value only while all rows agree: "A", "A" keeps "A", and "A", "B" breaks for good.
void Accumulator::add(const xb::Value& v, bool too_wide) {
  if (kind == TotalKind::None || broken) return;
  if (kind == TotalKind::Sum) {
    if (too_wide) marked = true;
    else value = xb::Value(value.num_or(0) + v.num_or(0));
    started = true;
    return;
  }
  // Too-wide values have no content to compare, so they agree only with each other: all too wide
  // leaves the total marked, a mixture breaks it.
  if (too_wide) {
    if (!started) marked = started = true;
    else if (!marked) broken = true;  // one that fits and one that does not
    return;
  }
  // Skipped before the first value is taken, so "", "A", "" still gives "A"; in the other shared
  // kind the blank would break it.
  if (kind == TotalKind::SharedNonEmpty && accumulator_empty(v)) return;
  if (!started) {
    value = v;
    started = true;
  } else if (marked || !accumulator_same(value, v)) {
    broken = true;
  }
}

// A broken or never started total gives the empty value of its type, while a sum without rows
// gives 0.
xb::Value Accumulator::result() const {
  if (kind == TotalKind::Sum) return xb::Value(value.num_or(0));
  if (!started || broken) return empty_value_of(type);
  return value;
}

// A marked total reports false without trying the value.
bool put_total(xb::table::WorkArea& area, int column, const xb::Value& value, bool marked) {
  std::vector<std::string> named;  // the callers name the fields themselves
  if (marked) {
    put_too_wide_mark(area, column, named);
    return false;
  }
  return put_column_value(area, column, value, named);
}

// Repeated columns are named once, in first-seen order: SJ_03, SJ_03, SP_10 gives "J_03, P_10". No
// columns give an empty message.
std::string total_overflow_message(const std::vector<std::string>& columns) {
  if (columns.empty()) return {};
  std::string ids;
  std::vector<std::string> named;
  for (const std::string& c : columns) {
    if (std::find(named.begin(), named.end(), c) != named.end()) continue;
    named.push_back(c);
    if (!ids.empty()) ids += ", ";
    ids += c.starts_with('S') ? c.substr(1) : c;  // the column of field J_03 is SJ_03
  }
  return "Total prea mare pentru cimp, marcat cu *: " + ids;
}

}  // namespace engine
