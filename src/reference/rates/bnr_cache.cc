/*
 * Holds one year of published exchange rates in memory and answers rate questions from it without
 * going back to the network. A load empties the cache, reads its parameters, fetches the files and
 * merges their cubes by day. A failure on the way empties the cache again, so a partly loaded year
 * is never left behind. The two look-ups share that state read-only: they test the loaded year and
 * the limits before they search the days, and report failure as text in their answer. A load must
 * therefore come before either look-up.
 */
#include "reference/rates/bnr_cache.h"

#include <cmath>

#include "framework/services/date_tools.h"
#include "framework/services/params.h"
#include "reference/rates/bnr_fetch.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/dates.h"

namespace reference {
namespace {

constexpr std::string_view kBankBadArguments = "Parametrii incorecti !";
constexpr std::string_view kBankNotLoaded = "Cursuri BNR neinitializate !";
// Days looked at before a date for its operations rate.
constexpr int kBankLookBackDays = 6;
// Years whose files have a previous year's file beside them.
constexpr int kBankFirstYearWithPrevious = 2008;

// The search resumes after the four characters just handled, so several places in one address are
// all filled. With 2024, "nbrfxratesaaaa.xml" becomes "nbrfxrates2024.xml"; an address without
// "aaaa" comes back unchanged.
std::string bank_yearly_address(std::string address, int year) {
  const std::string digits = std::to_string(year);
  for (std::size_t at = address.find("aaaa"); at != std::string::npos; at = address.find("aaaa", at + 4)) {
    address.replace(at, 4, digits);
  }
  return address;
}

// The three parameters; one missing or of another type keeps the held value.
void read_bank_parameters(BankRateCache& cache) {
  // Name and value pairs with the values still empty; XPARAM_SCT works on the whole section and
  // XPARAM_GV then picks each value out by its name.
  xb::ArrayPtr pairs = xb::make_array();
  for (const char* name : {"BNRLINKULT", "BNRLINKAN", "BNRDATAMIN"}) {
    pairs->items.push_back(xb::Value(xb::make_array({xb::Value(name), xb::Value()})));
  }
  if (!services::XPARAM_SCT("S_PARAM", std::string(kRatesSection), *pairs)) return;
  xb::Value v;
  if (services::XPARAM_GV(*pairs, "BNRLINKULT", v) && v.is_string()) cache.latest_address = xb::trim(v.str());
  if (services::XPARAM_GV(*pairs, "BNRLINKAN", v) && v.is_string()) cache.yearly_address = xb::trim(v.str());
  // An empty date is passed over, because the load and both look-ups compare against first_date as
  // their lower limit.
  if (services::XPARAM_GV(*pairs, "BNRDATAMIN", v) && v.is_date() && !v.date().empty()) cache.first_date = v.date();
}

// The answer of one present day of the cache.
BankRate bank_rate_of_day(const std::map<std::string, double>& day_rates, xb::Date day, const std::string& currency) {
  BankRate answer;
  const auto it = day_rates.find(currency);
  // A currency that is absent and one published with 0 are both errors, so a rate of 0 never comes
  // back without an error text.
  if (it == day_rates.end()) {
    answer.error = currency + " absenta in " + bank_day_text(day) + "!";
  } else if (it->second == 0) {
    answer.error = currency + " in " + bank_day_text(day) + " are curs 0!";
  } else {
    answer.rate = it->second;
    answer.published = day;
  }
  return answer;
}

BankRate bank_failure(std::string error) {
  BankRate answer;
  answer.error = std::move(error);
  return answer;
}

bool bank_currency(const xb::Value& v, std::string& currency) {
  if (!v.is_string()) return false;
  currency = xb::trim(v.str());
  return !currency.empty();
}

}  // namespace

BankRateCache::BankRateCache()
    : latest_address(kDefaultLatestAddress),
      yearly_address(kDefaultYearlyAddress),
      first_date(xb::Date::from_ymd(2010, 1, 1)) {}

// The addresses and first_date stay, which is what lets a later load keep the held value when a
// parameter is missing.
void BankRateCache::empty() {
  year = 0;
  last_publication = {};
  rates.clear();
}

BankRateCache& bank_rate_cache() { return xb::rt().state<BankRateCache>(); }

std::string bank_day_text(xb::Date d) { return services::H_DTOC(d, "zz.ll.aaaa"); }
std::string bank_month_text(xb::Date d) { return services::H_DTOC(d, "aaaa.ll"); }

void add_bank_cube(BankRateCache& cache, const BankCube& cube) {
  const std::string day = xb::dtos(cube.day);
  // The day is taken or refused as a whole: currencies of a second cube for the same day are not
  // merged into the first.
  if (cache.rates.count(day)) return;
  std::map<std::string, double>& rates = cache.rates[day];
  for (const auto& [currency, rate] : cube.rates) rates[currency] = rate;
}

BankLoad H_INITBNRCURS(const xb::Value& year_value) {
  BankRateCache& cache = bank_rate_cache();
  BankLoad load;
  const double y = year_value.num_or(0);
  // Year 0 has to be refused because it marks an empty cache. The comparison with floor turns away
  // fractions such as 2024.5, and also a NaN, which passes both range tests but is unequal to
  // itself.
  if (!year_value.is_number() || y < 1 || y > 9999 || std::floor(y) != y) {
    cache.empty();
    load.error = kBankBadArguments;
    return load;
  }
  const int year = static_cast<int>(y);
  cache.empty();
  cache.year = year;
  read_bank_parameters(cache);
  load.first_date = cache.first_date;

  // Every failure after this point leaves through here, which sets the year back to 0 and so
  // closes both look-ups. The limits already copied into the answer stay there for the caller.
  auto fail = [&](std::string error) {
    cache.empty();
    load.error = std::move(error);
    return load;
  };
  BankFile latest;
  if (!H_GETBNRXML(cache.latest_address, latest, load.error)) return fail(load.error);
  cache.last_publication = latest.published;
  load.last_publication = latest.published;
  const int last_year = latest.published.year();
  if (year > last_year) {
    return fail("An " + std::to_string(year) + " > ultima publicare:" + bank_day_text(latest.published) + " !");
  }
  if (year < cache.first_date.year()) {
    return fail("An " + std::to_string(year) + " < data minima:" + bank_day_text(cache.first_date) + " !");
  }
  // Added before the yearly file so that the latest figures win for their day, and so that the day
  // is present even if the yearly file does not hold it yet.
  if (year == last_year && !latest.cubes.empty()) add_bank_cube(cache, latest.cubes.front());
  // The previous year is needed for the first days of January: for 3 January the look-back runs
  // from 2 January to 28 December.
  for (int file_year : {year, year - 1}) {
    if (file_year != year && year < kBankFirstYearWithPrevious) break;
    BankFile yearly;
    if (!H_GETBNRXML(bank_yearly_address(cache.yearly_address, file_year), yearly, load.error)) {
      return fail(load.error);
    }
    for (const BankCube& cube : yearly.cubes) add_bank_cube(cache, cube);
  }
  load.loaded = true;
  return load;
}

BankRate H_GETBNRCURS(const xb::Value& day_value, const xb::Value& currency_value) {
  const BankRateCache& cache = bank_rate_cache();
  if (cache.year == 0) return bank_failure(std::string(kBankNotLoaded));
  std::string currency;
  if (!day_value.is_date() || day_value.date().empty() || !bank_currency(currency_value, currency)) {
    return bank_failure(std::string(kBankBadArguments));
  }
  const xb::Date d = day_value.date();
  if (d.year() != cache.year) {
    return bank_failure("An " + bank_day_text(d) + " # anul initializat:" + std::to_string(cache.year) + " !");
  }
  if (d < cache.first_date) {
    return bank_failure("Data " + bank_day_text(d) + " < data minima:" + bank_day_text(cache.first_date) + " !");
  }
  // The day after the last publication is still answerable, since its rate is the one just
  // published. With a last publication on 12.01.2024, the 13th is accepted and the 14th refused.
  if (d > xb::Date{cache.last_publication.day + 1}) {
    return bank_failure("Data " + bank_day_text(d) + " > ultima publicare+1 zile!");
  }
  // Starts at 1, so a rate published on the day itself is not used for that day. The first day
  // present decides: if the currency is missing there, the answer is an error and not an older
  // rate.
  for (int back = 1; back <= kBankLookBackDays; ++back) {
    const xb::Date day{d.day - back};
    const auto it = cache.rates.find(xb::dtos(day));
    if (it != cache.rates.end()) return bank_rate_of_day(it->second, day, currency);
  }
  return bank_failure("Date absente(" + bank_day_text(xb::Date{d.day - kBankLookBackDays}) + "-" +
                      bank_day_text(xb::Date{d.day - 1}) + "), incoerenta structura cursuri!");
}

BankRate H_GETBNRREEV(const xb::Value& month_value, const xb::Value& currency_value) {
  const BankRateCache& cache = bank_rate_cache();
  if (cache.year == 0) return bank_failure(std::string(kBankNotLoaded));
  std::string currency;
  if (!month_value.is_string() || !services::valid_period(month_value.str()) ||
      !bank_currency(currency_value, currency)) {
    return bank_failure(std::string(kBankBadArguments));
  }
  const std::string& m = month_value.str();
  const xb::Date first_day = services::H_CTOD(m + ".01", "aaaa.ll.zz");
  if (first_day.year() != cache.year) {
    return bank_failure("An " + m + " # anul initializat:" + std::to_string(cache.year) + " !");
  }
  // Months compare correctly as text because the year comes first and both parts have a fixed
  // width: "2024.02" sorts before "2024.10".
  if (m < bank_month_text(cache.first_date)) {
    return bank_failure("Luna " + m + " < luna datei minime:" + bank_month_text(cache.first_date) + " !");
  }
  const std::string last_month = bank_month_text(cache.last_publication);
  // The month of the last publication is refused too, as a later day of it may still be published
  // and would change the answer.
  if (m >= last_month) return bank_failure("Luna " + m + " >= luna ultimei publicari:" + last_month + " !");
  // Walks back from the last day of the month. If the 31st and 30th have no cube and the 29th has
  // one, the 29th answers.
  for (xb::Date day = services::H_LDOM(first_day); day >= first_day; day = xb::Date{day.day - 1}) {
    const auto it = cache.rates.find(xb::dtos(day));
    if (it != cache.rates.end()) return bank_rate_of_day(it->second, day, currency);
  }
  return bank_failure("Date absente(" + m + "), incoerenta structura cursuri!");
}

}  // namespace reference
