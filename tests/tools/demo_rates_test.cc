/*
 * Builds a full demo in a temporary directory, adds the rates demo to it, and reads the result
 * back through the catalog: the rates table by its alias, two rates in force, and the parameters
 * of the rates. The order of calls matters: add_rates_demo works on the directory make_full_demo
 * has filled, and load_catalog runs after both, before an alias is opened.
 */
#include "mkdemo/demo_rates.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "framework/services/catalog.h"
#include "framework/services/catalog_fixture.h"
#include "framework/services/params.h"
#include "framework/services/service_fixture.h"
#include "framework/services/table_access.h"
#include "mkdemo/demo_dir.h"
#include "mkdemo/full_demo.h"
#include "reference/rates/rates_table.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/table/table_fixtures.h"

namespace mkdemo {
namespace {

TEST(DemoRates, TheRatesTableOpensByAliasWithItsTwoOrdersAndBankPages) {
  services::testing::ServiceRuntime t;
  xb::testing::TempDir root;
  ::unsetenv("H_FIL0");
  // The same directory as make_full_demo gets below, but ending in a slash, the form passed to
  // add_rates_demo and load_catalog.
  const std::string data = root.path + "/demo/";
  ASSERT_EQ(make_full_demo(root.path + "/demo"), "");
  add_rates_demo(data);
  services::testing::answer_contention_quietly();
  services::load_catalog(data, kApplicationCode);
  ASSERT_TRUE(services::H_USEALIAS(xb::Value("csch"), nullptr, "R"));
  xb::table::WorkArea& csch = xb::table::aliased_table("csch");
  EXPECT_EQ(csch.order_key(1), reference::kRatesKeyByCurrency);
  EXPECT_EQ(csch.order_key(2), reference::kRatesKeyByDate);
  const reference::RateInForce eur = reference::rate_in_force("EUR", xb::Date::from_ymd(2024, 1, 11),
                                                              reference::RateKind::Operations);
  // Width 9 with 6 decimals: "4.973400" takes eight characters, so one leading space is expected.
  EXPECT_EQ(xb::str_number({eur.rate, 0, 0}, 9, 6), " 4.973400");
  const reference::RateInForce xau = reference::rate_in_force("XAU", xb::Date::from_ymd(2024, 1, 31),
                                                              reference::RateKind::Operations);
  EXPECT_EQ(xb::str_number({xau.rate, 0, 0}, 12, 6), "  302.998100");  // above 100, whole in N(12,6)
  const xb::ArrayPtr pages = services::XPARAM_LIST("CURS_SCHIMB", "BANCA");
  ASSERT_EQ(pages->size(), 2u);
  EXPECT_TRUE(services::XPARAM_V("CURS_SCHIMB", "BNRDATAMIN", xb::Value()).is_date());  // kept
}

}  // namespace
}  // namespace mkdemo
