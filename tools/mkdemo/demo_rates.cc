/*
 * Creates the exchange-rate table, fills it from a constant array, registers it in the file
 * catalog and adds bank pages to the parameters in the state record. FILES.DBF and STAT.DBF have
 * to exist beforehand, as they are opened here and not created. Each step that edits a table holds
 * it in a local `DemoTable`, which closes it and reselects the earlier area on return, so the
 * steps share nothing but the directory prefix.
 */
#include "mkdemo/demo_rates.h"

#include "mkdemo/demo_dir.h"

#include <stdexcept>

#include "framework/services/submemo.h"
#include "reference/rates/rates_table.h"
#include "xbase/date.h"
#include "xbase/table/areas.h"

namespace mkdemo {
namespace {

constexpr const char* kDemoBankPages =
    "BANCA1 = {\"Banca Nationala a Romaniei\", \"https://www.bnr.ro/Cursul-de-schimb-524.aspx\"}\r\n"
    "BANCA2 = {\"Banca Centrala Europeana\", "
    "\"https://www.ecb.europa.eu/stats/policy_and_exchange_rates/euro_reference_exchange_rates/html/index.en.html\"}\r\n";

// The demo's rows: (currency, day of the fourth quarter of 2023 or January
// 2024, operations rate, revaluation rate).
struct DemoRate {
  const char* currency;
  int year, month, day;
  double rate, revaluation;
};
// The revaluation rate is nonzero only on 31 October, 29 November and 29 December; the other rows
// store 0 in CURSREV.
constexpr DemoRate kDemoRates[] = {
    {"EUR", 2023, 10, 2, 4.968500, 0},   {"EUR", 2023, 10, 31, 4.968500, 4.968500},
    {"EUR", 2023, 11, 15, 4.971200, 0},  {"EUR", 2023, 11, 29, 4.971200, 4.969700},
    {"EUR", 2023, 12, 14, 4.970100, 0},  {"EUR", 2023, 12, 29, 4.970100, 4.974600},
    {"EUR", 2024, 1, 5, 4.972500, 0},    {"EUR", 2024, 1, 10, 4.973400, 0},
    {"USD", 2023, 10, 2, 4.709800, 0},   {"USD", 2023, 10, 31, 4.709800, 4.699500},
    {"USD", 2023, 11, 29, 4.531100, 4.530400}, {"USD", 2023, 12, 29, 4.496000, 4.495800},
    {"USD", 2024, 1, 10, 4.536900, 0},   {"HUF", 2023, 10, 2, 0.012810, 0},
    {"HUF", 2023, 11, 29, 0.013120, 0.013115}, {"HUF", 2023, 12, 29, 0.012969, 0.012969},
    {"HUF", 2024, 1, 10, 0.013067, 0},   {"XAU", 2023, 10, 2, 275.112300, 0},
    {"XAU", 2023, 11, 29, 298.553800, 298.553800}, {"XAU", 2023, 12, 29, 304.112300, 304.112300},
    {"XAU", 2024, 1, 10, 302.998100, 0},
};

void fill_demo_rates(const std::string& d) {
  const DemoTable rates(d + std::string(reference::kRatesFile) + ".DBF", "MKCSCH");
  (*rates).add_index(d + std::string(reference::kRatesIndexByCurrency) + ".NTX");
  (*rates).add_index(d + std::string(reference::kRatesIndexByDate) + ".NTX");
  // Both indexes are attached before the first append, so the keys of each new row reach them
  // without a rebuild afterwards.
  for (const DemoRate& r : kDemoRates) {
    (*rates).append();
    rates.put("MONEDA", xb::Value(r.currency));
    rates.put("DATAC", xb::Value(xb::Date::from_ymd(r.year, r.month, r.day)));
    rates.put("CURS", xb::Value::number(r.rate, reference::kRateDecimals));
    rates.put("CURSREV", xb::Value::number(r.revaluation, reference::kRateDecimals));
    rates.put("NB_UPD", xb::Value(0));
  }
  (*rates).commit();
}

// Appends without looking for an existing row, so call it once per directory: a second call would
// add a second row with the same alias.
void catalogue_demo_rates(const std::string& d) {
  const DemoTable catalog(d + "FILES.DBF", "MKFILES");
  (*catalog).append();
  catalog.put("ALIAS", xb::Value(reference::kRatesAlias));
  catalog.put("NAME", xb::Value(reference::kRatesFile));
  catalog.put("PATH", xb::Value(""));
  catalog.put("USER", xb::Value(reference::kRatesUserName));
  catalog.put("INDF1", xb::Value(reference::kRatesIndexByCurrency));
  catalog.put("INDK1", xb::Value(reference::kRatesKeyByCurrency));
  catalog.put("INDF2", xb::Value(reference::kRatesIndexByDate));
  catalog.put("INDK2", xb::Value(reference::kRatesKeyByDate));
  (*catalog).commit();
}

// The bank pages go into the parameters' section CURS_SCHIMB.
void add_demo_bank_pages(const std::string& d) {
  const DemoTable state(d + "STAT.DBF", "MKSTAT");
  xb::table::WorkArea& a = *state;
  a.go_top();
  const int descr = a.field_index("DESCR");
  if (a.eof() || descr < 0) throw std::runtime_error("no state row in " + d + "STAT.DBF");
  const std::string memo = a.get(descr).str_or();
  // The parameters are one named part of the DESCR memo. They are taken out, edited as a copy and
  // put back under the same name.
  std::string params = services::H_GETSUBMEMO(memo, "S_PARAM");
  const std::string section = "[CURS_SCHIMB]\r\n";
  const std::size_t at = params.find(section);
  if (at == std::string::npos) {
    params.append(section).append(kDemoBankPages);
  } else {
    // Inserting straight after the header puts the pages first in their own section. Appended at
    // the end of the text, they would fall under whichever section comes last.
    params.insert(at + section.size(), kDemoBankPages);
  }
  // If the sub-memo cannot be put back, the old memo is stored again unchanged.
  a.put(descr, xb::Value(services::H_PUTSUBMEMO(memo, "S_PARAM", params).value_or(memo)));
  a.commit();
}

}  // namespace

void add_rates_demo(const std::string& dir) {
  std::string d = dir;
  // An empty `dir` gets no slash, so the paths stay relative instead of starting at the root.
  if (!d.empty() && d.back() != '/') d += '/';
  if (!reference::create_rates_table(d)) throw std::runtime_error("cannot create " + d + "CSCH.DBF");
  fill_demo_rates(d);
  catalogue_demo_rates(d);
  add_demo_bank_pages(d);
}

}  // namespace mkdemo
