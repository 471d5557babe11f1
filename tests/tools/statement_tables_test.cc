/*
 * Creates the statement tables from a catalog written just before, opens them by alias and
 * compares them with their declared layouts, then writes one statement and looks it up.
 * write_catalog must come before make_statement_tables, which throws without a catalog, and
 * load_catalog before the first alias is resolved.
 */
#include "mkdemo/statement_tables.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "framework/services/catalog.h"
#include "framework/services/catalog_fixture.h"
#include "framework/services/service_fixture.h"
#include "framework/services/table_access.h"
#include "mkdemo/demo_dir.h"
#include "statement_tables/layouts.h"
#include "statement_tables/lookups.h"
#include "xbase/table/table_fixtures.h"

namespace mkdemo {
namespace {

using services::testing::ServiceRuntime;

TEST(StatementTables, OpenThroughTheCatalogEmptyAndIndexed) {
  ServiceRuntime t;
  ::unsetenv("H_FIL0");
  xb::testing::TempDir dir;
  const std::string data = dir.path + "/";
  write_catalog(data + "FILES.DBF", demo_catalog());
  make_statement_tables(dir.path);
  services::testing::answer_contention_quietly();
  services::load_catalog(data, kApplicationCode);

  for (const statements::StatementTable& table : statements::statement_tables()) {
    const std::string alias(table.alias);
    const int slot = services::slot_of(alias);
    ASSERT_NE(slot, 0) << alias;
    EXPECT_EQ(services::slot_user_name(slot), table.user_name) << alias;
    // The tables are left open on purpose: the checks after the loop find "rndb" and "sitb" among
    // the work areas.
    ASSERT_TRUE(services::H_USEALIAS(xb::Value(alias), nullptr, "", xb::Value(0))) << alias;
    xb::table::WorkArea& a = xb::table::current_table();
    // A table opened through the catalog sits in the area numbered as its catalog slot, so the
    // tables do not displace one another.
    EXPECT_EQ(a.number(), slot) << alias;
    EXPECT_EQ(a.lastrec(), 0u) << alias;
    ASSERT_EQ(a.order_count(), 1) << alias;
    EXPECT_EQ(a.order_key(1), table.key) << alias;
    const statements::Fields fields = table.fields();
    // Fatal on a mismatch, because the loop below indexes both lists by the same `i`.
    ASSERT_EQ(a.fields().size(), fields.size()) << alias;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      EXPECT_EQ(a.fields()[i].name, fields[i].name) << alias;
      EXPECT_EQ(a.fields()[i].length, fields[i].length) << alias << " " << fields[i].name;
    }
  }
  // The values hold the widest column a title row may define.
  xb::table::WorkArea& values = *xb::table::work_areas().find("rndb");
  EXPECT_GE(values.fields()[static_cast<std::size_t>(values.field_index("C15"))].length, 99);

  // A statement written through the catalog's table is found by its look-up.
  xb::table::WorkArea& sitb = *xb::table::work_areas().find("sitb");
  sitb.append();
  sitb.put(sitb.field_index("COD"), xb::Value("A001"));
  sitb.put(sitb.field_index("DENUM"), xb::Value("Bilant"));
  sitb.flush();
  // The look-up gets "A" while the stored code is "A001", so the start of a code is enough to find
  // it.
  EXPECT_TRUE(statements::VF_SITB("A").found);
}

// The same call as in the test above, but in a directory where write_catalog has not run: it must
// throw.
TEST(StatementTables, NeedsTheCatalog) {
  ServiceRuntime t;
  xb::testing::TempDir dir;
  EXPECT_THROW(make_statement_tables(dir.path), std::runtime_error);
}

}  // namespace
}  // namespace mkdemo
