// The national bank's published rates of one year, held in memory
// (BankRateCache, module state of the runtime), and the three look-ups
// stored formulas may call:
//   H_INITBNRCURS(year)            fill the cache for a year
//   H_GETBNRCURS(date, currency)   operations rate of a day: the rate
//                                  published on the nearest earlier banking
//                                  day (one of the six days before)
//   H_GETBNRREEV("aaaa.ll", cur.)  revaluation rate of a month: the rate
//                                  published on the month's last banking day
//
// Loading reads the parameters BNRLINKULT, BNRLINKAN ("aaaa" replaced by
// the year) and BNRDATAMIN of section CURS_SCHIMB (a missing one, or one of
// another type, keeps the value held, the default at first), then the
// latest-rates file (its PublishingDate is the last publication), and
// adds, in this order, the latest file's first Cube when the year is the
// last publication's year, the year's file, and the previous year's file
// (for years after 2007). The first file loaded wins for a day. Any failure
// leaves the cache empty, so the look-ups answer "Cursuri BNR
// neinitializate !" until a load succeeds. In early January the current
// year's file may not be published yet: the load then fails with that
// file's "Eroare acces(".
//
// Error texts write years as digits, dates "zz.ll.aaaa" and months
// "aaaa.ll". A month's walk never leaves the month: with no day of it in
// the cache the answer is "Date absente(" + month + "), incoerenta
// structura cursuri!".
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "reference/rates/bnr_file.h"
#include "xbase/date.h"
#include "xbase/value.h"

namespace reference {

inline constexpr std::string_view kDefaultLatestAddress = "https://www.bnr.ro/nbrfxrates.xml";
inline constexpr std::string_view kDefaultYearlyAddress = "https://www.bnr.ro/files/xml/years/nbrfxratesaaaa.xml";
inline constexpr std::string_view kRatesSection = "CURS_SCHIMB";

struct BankRateCache {
  BankRateCache();
  void empty();

  int year = 0;  // 0: nothing loaded
  xb::Date last_publication;
  std::map<std::string, std::map<std::string, double>> rates;  // DTOS day -> currency -> rate
  std::string latest_address;
  std::string yearly_address;
  xb::Date first_date;  // BNRDATAMIN
};

BankRateCache& bank_rate_cache();

struct BankLoad {
  bool loaded = false;
  xb::Date first_date;
  xb::Date last_publication;
  std::string error;
};

struct BankRate {
  double rate = 0;     // 6 decimals; 0 with an error
  xb::Date published;  // the publication day that answered; empty with an error
  std::string error;   // "" when the rate came
};

BankLoad H_INITBNRCURS(const xb::Value& year);
BankRate H_GETBNRCURS(const xb::Value& day, const xb::Value& currency);
BankRate H_GETBNRREEV(const xb::Value& month, const xb::Value& currency);

// Adds a Cube to the cache unless its day is already present.
void add_bank_cube(BankRateCache& cache, const BankCube& cube);

// "zz.ll.aaaa" and "aaaa.ll" of a date, as error texts and logs write them.
std::string bank_day_text(xb::Date d);
std::string bank_month_text(xb::Date d);

}  // namespace reference
