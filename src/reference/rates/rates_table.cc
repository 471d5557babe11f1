/*
 * Creates the exchange-rate table and finds rates in it. The look-ups share the open work area
 * "csch": they note its record and order, switch to order 1, seek, and set the old order again,
 * leaving the record on the row found. They rely on currency_date_key building the very bytes of
 * that order's index key, in which a currency's later dates sort first.
 */
#include "reference/rates/rates_table.h"

#include <cmath>
#include <cstdint>

#include "framework/services/catalog.h"
#include "framework/services/end.h"
#include "framework/services/lookup.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/dates.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/table/areas.h"
#include "xbase/table/dbf.h"

namespace reference {
namespace {

using xb::table::WorkArea;

// Indexes whatever table is current, so the new table must be open and selected before the call.
bool make_rates_index(const std::string& dir, std::string_view index, std::string_view key) {
  xb::table::IndexSpec spec;
  spec.path = dir + std::string(index) + ".NTX";
  spec.key = std::string(key);
  return xb::table::work_areas().current()->create_index(spec);
}

}  // namespace

std::vector<xb::dbf::Field> rates_fields() {
  return {{"MONEDA", 'C', kCurrencyWidth, 0, 0},     {"DATAC", 'D', 8, 0, 0},
          {"CURS", 'N', kRateWidth, kRateDecimals, 0}, {"CURSREV", 'N', kRateWidth, kRateDecimals, 0},
          {"ORD", 'C', 3, 0, 0},                       {"NB_UPD", 'N', 3, 0, 0}};
}

bool create_rates_table(const std::string& directory) {
  std::string dir = directory;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  const std::string file = dir + std::string(kRatesFile) + ".DBF";
  if (!xb::table::create_table(file, rates_fields())) return false;
  xb::table::WorkAreas& areas = xb::table::work_areas();
  const int previous = areas.current_number();
  xb::table::UseSpec use;
  use.path = file;
  use.alias = "MKCSCH";
  // A new area keeps the table the caller has open in the current one from being closed.
  use.new_area = true;
  if (!areas.use(use)) {
    // Even after a failed open the caller gets its own area back.
    areas.select(previous);
    return false;
  }
  const int made = areas.current_number();
  // The second index is tried only if the first was made; either way the table is closed and the
  // old area selected before the answer.
  const bool indexed = make_rates_index(dir, kRatesIndexByCurrency, kRatesKeyByCurrency) &&
                       make_rates_index(dir, kRatesIndexByDate, kRatesKeyByDate);
  areas.close(made);
  areas.select(previous);
  return indexed;
}

std::string currency_date_key(std::string_view currency, xb::Date day) {
  std::string key = xb::padded(currency, kCurrencyWidth);
  // Each digit c becomes 256 - c, which turns the order round: '4' (52) gives 204 and '3' (51)
  // gives 205, so 2024 sorts before 2023.
  for (char c : xb::dtos(day)) key += static_cast<char>(256 - static_cast<unsigned char>(c));
  return key;
}

double rate6(double value) { return xb::round_half_away(value, kRateDecimals); }

bool same_rate(double a, double b) {
  // Both are decimal numbers of 6 decimals after rounding: their texts compare exactly.
  bool na = false, nb = false;
  return xb::decimal_text(a, kRateDecimals, na) == xb::decimal_text(b, kRateDecimals, nb) && na == nb;
}

// Seeks softly from the day towards older rows and takes the first whose rate is not 0. With rows
// on the 10th, the 8th (rate 0) and the 3rd, the 9th lands on the 8th, passes over it and answers
// with the 3rd.
RateInForce rate_in_force(std::string_view currency, xb::Date day, RateKind kind) {
  RateInForce result;
  if (xb::trimmed(currency).empty() || day.empty()) return result;
  WorkArea& area = xb::table::aliased_table(kRatesAlias);
  const std::uint32_t saved_record = area.recno();
  const int saved_order = area.order();
  const int moneda = area.field_index("MONEDA");
  const int datac = area.field_index("DATAC");
  const int rate_field = area.field_index(kind == RateKind::Operations ? "CURS" : "CURSREV");
  const std::string code = xb::padded(currency, kCurrencyWidth);

  area.set_order(1);
  area.seek(xb::Value(currency_date_key(currency, day)), /*soft=*/true);
  // The raw field is compared with the padded code, and the loop must stop when the currency
  // changes, or the next currency's rate would be taken.
  for (; !area.eof() && area.raw(moneda) == code; area.skip(1)) {
    const double rate = rate6(area.get(rate_field).num_or(0));
    if (rate != 0) {
      result.rate = rate;
      result.date = area.get(datac).date();
      break;
    }
  }
  // The seek and the skips have moved the table, so a miss has to put the record back.
  if (result.date.empty()) area.go_to(saved_record);
  area.set_order(saved_order);
  return result;
}

RateLookup VF_CSCH(std::string_view key) {
  WorkArea& area = xb::table::aliased_table(kRatesAlias);
  const std::uint32_t saved_record = area.recno();
  const int saved_order = area.order();
  const bool soft = xb::rt().settings.softseek;
  const int slot = services::slot_of_area(area.number());
  // The name matters only for messages; an area without a catalog slot uses the fixed one.
  const std::string user_name = slot ? services::slot_user_name(slot) : std::string(kRatesUserName);

  area.set_order(1);
  // Compares only as many characters as were sought, so "EUR" alone matches any live row of that
  // currency. An empty key would match every row, which is why the fast path excludes it.
  auto key_here = [&] {
    return !area.eof() && !area.deleted() && area.current_key(1).compare(0, key.size(), key) == 0;
  };
  // The fast path: the table already stands on the row sought.
  bool found = !key.empty() && key_here();
  if (!found) {
    found = services::seek_or_end(area, xb::Value(std::string(key)), soft, user_name);
    if (found && !key_here()) {
      // The order is restored before the program is ended.
      area.set_order(saved_order);
      services::H_END(1, "Indecsii fisierului " + xb::trim(user_name) + " distrusi !");
    }
  }
  RateLookup result;
  result.found = found;
  if (found || soft) {
    const int counter = area.field_index("NB_UPD");
    // The counter stays 0 when a soft seek ran to the end of the file or the table has no NB_UPD.
    if (counter >= 0 && !area.eof()) result.counter = static_cast<int>(area.get(counter).num_or(0));
  } else {
    area.go_to(saved_record);
  }
  area.set_order(saved_order);
  return result;
}

double CSCH_CALCUL(double units, double lei) {
  // Guards the division; otherwise 3 units for 10 lei give 3.333333.
  if (units == 0) return 0;
  return rate6(lei / units);
}

}  // namespace reference
