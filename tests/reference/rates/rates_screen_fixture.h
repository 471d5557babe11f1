// Fixture of the exchange-rate screens: the framework started on a small
// data directory whose catalog also names "csch" (its two orders) and
// "dict", with the currencies EUR (ORD "001"), USD and XAU in rubric
// "Moneda" and bank pages in the parameters; every routine of the program
// registered; today 2024-01-11 on the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "framework/services/table_layouts.h"
#include "print/type_tables.h"
#include "reference/cf_layouts.h"
#include "reference/rates/rates_table.h"
#include "statements/shell/shell_fixture.h"
#include "xbase/stdlib/dates.h"
#include "xbase/table/areas.h"

namespace reference::testing {

// Builds a data directory, starts the framework on it, and lets a test seed the rate table and
// read back what a screen left there. The catalog and parameters come first, because the base of
// the fixture is constructed from them; the table files are then created in the constructor body.
// Seeding and reading both go through a helper that borrows a new work area and afterwards selects
// the previous one, so a test's own selection survives. A test normally seeds rows, queues keys,
// runs a screen and then compares the stored rows.
inline services::testing::DataDir rates_data_dir(const std::string& pages, bool print_types = false) {
  services::testing::DataDir d;
  services::testing::CatalogRow csch = services::testing::row(std::string(kRatesAlias), std::string(kRatesFile), "",
                                                              std::string(kRatesUserName));
  csch.indexes = {std::string(kRatesIndexByCurrency), std::string(kRatesIndexByDate)};
  csch.keys = {std::string(kRatesKeyByCurrency), std::string(kRatesKeyByDate)};
  services::testing::CatalogRow dict = services::testing::row("dict", "DICT", "", "Dictionar");
  dict.indexes = {"DICT"};
  dict.keys = {"RUB+TERM"};
  d.more = {csch, dict, services::testing::row("gcmd", "GCMD", "", "Comenzi generale")};
  if (print_types) {
    d.more.push_back(services::testing::row("prts", "PRTS", "", "Tipuri de imprimante"));
    d.more.push_back(services::testing::row("paps", "PAPS", "", "Tipuri de hartie"));
  }
  d.parameters += "[CURS_SCHIMB]\r\n" + pages;
  return d;
}

// A table of `dir` opened in a new work area for `fn`, then closed.
template <class Fn>
void with_scratch_table(const std::string& file, std::vector<std::string> indexes, Fn&& fn) {
  // The number of the area current on entry is kept so that it can be selected again at the end,
  // whatever the test had open.
  xb::table::WorkAreas& w = xb::table::work_areas();
  const int was = w.current_number();
  xb::table::UseSpec spec;
  spec.path = file;
  spec.alias = "SCRATCH";
  spec.new_area = true;
  spec.indexes = std::move(indexes);
  // A failed open returns from this helper alone: fn is not run and the caller goes on, with the
  // test marked as failed.
  ASSERT_TRUE(w.use(spec));
  // The number is remembered for the close, but the commit below goes to whichever area is current
  // then, so fn must leave the scratch area selected.
  const int area = w.current_number();
  fn(*w.current());
  w.current()->commit();
  w.close(area);
  w.select(was);
}

// The pages argument holds only the lines under the rates section, since its header is added when
// the directory is built; an empty string gives a catalog with no bank pages. The default has two
// name and address pairs plus BANCAX, a plain string that must not become a page. The $(touch x)
// in the first address would create a file if a shell ever expanded it.
struct RatesScreen : shell::testing::Started {
  // `print_types`: a plain text printer type and an A4 paper type, for
  // the lists.
  explicit RatesScreen(const std::string& pages =
                           "BANCA1 = {\"Banca A\", \"http://127.0.0.1:9/a?x=$(touch x)\"}\r\n"
                           "BANCA2 = {\"Banca B\", \"http://127.0.0.1:9/b\"}\r\nBANCAX = \"nu\"\r\n",
                       bool print_types = false)
      : Started(rates_data_dir(pages, print_types)) {
    // The entry form offers this day as its date, so a typed row accepted with a bare Enter is
    // stored under 20240111.
    clock->set(xb::Date::from_ymd(2024, 1, 11), 9 * 3600.0);
    EXPECT_TRUE(create_rates_table(dir.path));
    // "RUND" starts the browser of X_1 with its address, without a shell.
    services::testing::make_table(dir.path + "/GCMD.DBF", services::layouts::gcmd(),
                                  {{{"COD", xb::Value("RUND")},
                                    {"NUME", xb::Value("Rulare")},
                                    {"CMD", xb::Value("H_DOS({X_1[1], X_1[2]}, .F., .F.)")},
                                    {"DESCH", xb::Value(true)}}});
    EXPECT_TRUE(statements::create_statement_table(dict_table(), dir.path + "/"));
    // The index is opened along with the table so that the appended terms enter it and can be
    // found by rubric and term.
    with_scratch_table(dir.path + "/DICT.DBF", {dir.path + "/DICT.NTX"}, [](xb::table::WorkArea& a) {
      const char* terms[][2] = {{"EUR", "001"}, {"USD", "002"}, {"XAU", "003"}};
      for (const auto& t : terms) {
        a.append();
        a.put(a.field_index("RUB"), xb::Value("Moneda"));
        a.put(a.field_index("TERM"), xb::Value(t[0]));
        a.put(a.field_index("LUNG"), xb::Value(3));
        a.put(a.field_index("UPPER"), xb::Value(true));
        a.put(a.field_index("TIP"), xb::Value("B"));
        // A typed rate row takes over this code: one added for EUR is stored with ORD "001", one
        // for USD with "002".
        a.put(a.field_index("ORD"), xb::Value(t[1]));
      }
    });
    // The same flag added "prts" and "paps" to the catalog, so the names and their files appear
    // together or not at all.
    if (print_types) {
      services::testing::make_table(dir.path + "/PRTS.DBF", print::layouts::prts(),
                                    {{{"CODE", xb::Value("TEXT")}, {"NAME", xb::Value("Text simplu")},
                                      {"USED", xb::Value("UI")}, {"S6LPI", xb::Value("00")},
                                      {"S10CPI", xb::Value("00")}}});
      services::testing::make_table(dir.path + "/PAPS.DBF", print::layouts::paps(),
                                    {{{"CODE", xb::Value("A4")}, {"NAME", xb::Value("A4 portret")},
                                      {"USED", xb::Value("UI")}, {"LEN", xb::Value(70)}, {"WIDTH", xb::Value(80)},
                                      {"FACEBACK", xb::Value(false)}}});
    }
    xb::rt().settings.deleted = true;
    // With confirm on, a filled field still waits for Enter. The key scripts rely on it: without
    // it "USD" would leave its three-character field by itself and the Enter after it would reach
    // the next one.
    xb::rt().settings.confirm = true;
  }

  // Rows written before the screens run: (currency, "aaaallzz", rate, revaluation).
  struct RateRow {
    const char* currency;
    const char* day;
    double rate, revaluation;
  };
  void rows(std::initializer_list<RateRow> list) {
    // Both indexes are open while appending, so each new row enters order 1 and order 2; a screen
    // using either order then sees it.
    with_scratch_table(dir.path + "/CSCH.DBF",
                       {dir.path + "/" + std::string(kRatesIndexByCurrency) + ".NTX",
                        dir.path + "/" + std::string(kRatesIndexByDate) + ".NTX"},
                       [&](xb::table::WorkArea& a) {
                         // Record numbers follow the order of the list. ORD is not written, so a
                         // seeded row reads back with three blanks there, which tells it from a
                         // row typed through the form.
                         for (const RateRow& r : list) {
                           a.append();
                           a.put(a.field_index("MONEDA"), xb::Value(r.currency));
                           a.put(a.field_index("DATAC"), xb::Value(xb::stod(r.day)));
                           a.put(a.field_index("CURS"), xb::Value::number(r.rate, kRateDecimals));
                           a.put(a.field_index("CURSREV"), xb::Value::number(r.revaluation, kRateDecimals));
                           a.put(a.field_index("NB_UPD"), xb::Value(0));
                         }
                       });
  }

  struct Stored {
    std::string currency, day, ord;
    double rate = 0, revaluation = 0;
    // Rates are compared exactly, without a tolerance, so expected values need to be written as
    // the table's decimals hold them.
    bool operator==(const Stored&) const = default;
  };
  // The live rows in order 1 (currency, newest first).
  std::vector<Stored> stored() {
    std::vector<Stored> out;
    with_scratch_table(dir.path + "/CSCH.DBF",
                       {dir.path + "/" + std::string(kRatesIndexByCurrency) + ".NTX"},
                       [&](xb::table::WorkArea& a) {
                         for (a.go_top(); !a.eof(); a.skip(1)) {
                           // Skipping here keeps deleted rows out of the result even if a test
                           // turns the deleted setting off.
                           if (a.deleted()) continue;
                           // Raw text keeps its padding, so a blank ORD is "   " and not "". The
                           // fallback of -1 for the numbers keeps a value that is not numeric
                           // apart from a genuine rate of 0.
                           out.push_back({std::string(a.raw(a.field_index("MONEDA"))),
                                          xb::dtos(a.get(a.field_index("DATAC")).date()),
                                          std::string(a.raw(a.field_index("ORD"))),
                                          a.get(a.field_index("CURS")).num_or(-1),
                                          a.get(a.field_index("CURSREV")).num_or(-1)});
                         }
                       });
    return out;
  }
};

}  // namespace reference::testing
