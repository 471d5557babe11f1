// Fixture of the exchange-rate tests: the CSCH table made empty in a
// scratch directory and open under "csch" (orders 1 and 2) in work area 1
// of a test runtime, with rows written by currency and date.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "reference/rates/rates_table.h"
#include "support/test_runtime.h"
#include "xbase/stdlib/dates.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"

namespace reference::testing {

// Opens CSCH of `dir` under "csch" in the current work area.
inline bool use_rates_table(const std::string& dir, bool shared = false) {
  xb::table::UseSpec spec;
  spec.path = dir + "/" + std::string(kRatesFile) + ".DBF";
  spec.alias = std::string(kRatesAlias);
  spec.indexes = {dir + "/" + std::string(kRatesIndexByCurrency) + ".NTX",
                  dir + "/" + std::string(kRatesIndexByDate) + ".NTX"};
  spec.mode.shared = shared;
  return xb::table::work_areas().use(spec);
}

struct RatesTable {
  RatesTable() {
    EXPECT_TRUE(create_rates_table(dir.path));
    xb::table::work_areas().select(1);
    EXPECT_TRUE(use_rates_table(dir.path));
  }

  static xb::table::WorkArea& area() { return xb::table::aliased_table(kRatesAlias); }

  // Appends a row (day as "aaaallzz") and gives its number.
  static std::uint32_t add(const std::string& currency, const std::string& day, double rate, double revaluation = 0,
                           int counter = 0) {
    xb::table::WorkArea& a = area();
    a.append();
    a.put(a.field_index("MONEDA"), xb::Value(currency));
    a.put(a.field_index("DATAC"), xb::Value(xb::stod(day)));
    a.put(a.field_index("CURS"), xb::Value::number(rate, kRateDecimals));
    a.put(a.field_index("CURSREV"), xb::Value::number(revaluation, kRateDecimals));
    a.put(a.field_index("NB_UPD"), xb::Value(counter));
    a.commit();
    if (a.shared()) a.unlock(a.recno());
    return a.recno();
  }

  xb::testing::TempDir dir;  // outlives the runtime, which closes the table
  xb::testing::TestRuntime t;
};

}  // namespace reference::testing
