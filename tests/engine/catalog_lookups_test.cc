// The catalogs' look-up with a damaged index: a seek (soft seek off) that
// lands on a row whose key is not the one sought, or on a deleted row, ends
// the program naming the catalog; a healthy look-up finds its row.
#include "engine/catalog_lookups.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "framework/services/table_access.h"
#include "xbase/runtime.h"
#include "xbase/setting_guard.h"
#include "xbase/table/table_fixtures.h"

namespace engine {
namespace {

using testing::cmps_row;
using xb::Value;

TEST(CatalogLookups, ADamagedIndexEndsTheProgram) {
  struct Case {
    const char* field;  // written behind the index's back in record 2
    const char* text;
  };
  const Case cases[] = {{"COMP", "J_99  "}, {"", "*"}};
  for (const Case& c : cases) {
    xb::testing::TempDir dir;
    testing::EngineHost host;
    testing::EngineCatalogs cat;
    // More rows than the open checks from the end, so the damage is found
    // by the look-up alone.
    for (int i = 1; i <= 12; ++i) cat.cmps.push_back(cmps_row((i < 10 ? "J_0" : "J_") + std::to_string(i), 'N', 6));
    testing::make_engine_files(dir.path + "/", cat, {{"J_", "Notite", "Nota", {}, {}, {}}});
    host.declare(dir.path + "/", {"J_"});
    xb::testing::write_behind(dir.path + "/CMPS.DBF", 2, c.field, c.text);
    services::TableUse use;
    ASSERT_TRUE(use.open(Value("cmps"), "R"));
    EXPECT_TRUE(catalog_lookup(Catalog::Fields, "J_01  ").found);
    xb::SettingGuard hard(xb::rt().settings.softseek, false);
    const services::testing::Ending e =
        services::testing::run_to_end(host.t, [] { catalog_lookup(Catalog::Fields, "J_02  "); });
    EXPECT_TRUE(e.ended) << c.field;
    EXPECT_EQ(e.code, 1);
    EXPECT_NE(e.console.find("Indecsii fisierului "), std::string::npos) << e.console;
    EXPECT_NE(e.console.find(" distrusi !"), std::string::npos) << e.console;
  }
}

}  // namespace
}  // namespace engine
