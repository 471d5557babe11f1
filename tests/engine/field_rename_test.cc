// The rename of a field id over a fixture file (three records,
// an index on another column): the data table's column keeps its place and
// values under the new name, the catalogs' uses follow; an index-key column
// is known by CMPS_ISIKEY; a use that would no longer fit puts everything
// back.
#include "engine/field_rename.h"

#include <gtest/gtest.h>

#include "engine/field_restructure.h"
#include "engine_fixture.h"
#include "framework/services/table_access.h"

namespace engine {
namespace {

using testing::cmps_row;
using xb::Value;
using xb::table::WorkArea;

struct RenameFixture {
  explicit RenameFixture(const std::string& long_use = "") {
    testing::EngineCatalogs c;
    c.cmps = {cmps_row("J_01", 'C', 5), cmps_row("J_02", 'N', 6, 2), cmps_row("J_03", 'C', 3)};
    c.cmpf = {{"J_02", testing::CmpfRow().condition, "J_01+J_011"}};
    c.tfl = {testing::tfl_row("J_", kTflList, "01", "Lista notelor")};
    c.tfl[0].gr = {"J_01"};
    if (!long_use.empty()) c.cmps[1].fval = long_use;
    std::vector<testing::FixtureRow> rows;
    for (int n = 1; n <= 3; ++n) {
      rows.push_back({{"SJ_01", Value("a" + std::to_string(n))}, {"SJ_02", Value(n)},
                      {"SJ_03", Value("k" + std::to_string(n))}});
    }
    make_engine_files(dir.path + "/", c, {{"J_", "Notite", "Nota", {"SJ_03"}, rows, {}}});
    host.declare(dir.path + "/", {"J_"});
    EXPECT_TRUE(use.open(Value(xb::make_array({Value("cmps"), Value("cmpf"), Value("tfl")})), "WWW"));
  }
  std::string table() const {
    xb::table::WorkAreas& w = xb::table::work_areas();
    const int was = w.current_number();
    EXPECT_TRUE(xb::testing::use(dir.path + "/J_.DBF", "JCHECK", true, true));
    WorkArea& a = *w.current();
    std::string out;
    for (const xb::dbf::Field& f : a.fields()) out += f.name + ",";
    for (std::uint32_t r = 1; r <= a.lastrec(); ++r) {
      a.go_to(r);
      out += " " + xb::trim(a.get(0).str_or());
    }
    w.close(w.current_number());
    w.select(was);
    return out;
  }
  static std::string text(const char* alias, const char* column) {
    WorkArea& a = *xb::table::work_areas().find(alias);
    a.go_top();
    return xb::rtrim(a.raw(a.field_index(column)));
  }
  xb::testing::TempDir dir;
  testing::EngineHost host;
  services::TableUse use;
};

TEST(FieldRename, TheColumnKeepsItsPlaceAndEveryUseFollows) {
  RenameFixture f;
  EXPECT_TRUE(CMPS_ISIKEY("J_", "J_03"));
  EXPECT_FALSE(CMPS_ISIKEY("J_", "J_01"));
  EXPECT_EQ(rename_field("J_01", "J_09"), "");
  EXPECT_EQ(f.table(), "SJ_09,SJ_02,SJ_03,NB_UPD, a1 a2 a3");
  std::string ids;
  for (const FieldShape& s : catalog_field_shapes("J_")) ids += xb::trim(s.id) + ",";
  EXPECT_EQ(ids, "J_02,J_03,J_09,");
  EXPECT_EQ(RenameFixture::text("cmpf", "FCALC"), "J_09+J_011");
  EXPECT_EQ(RenameFixture::text("tfl", "GR1"), "J_09");
}

TEST(FieldRename, AUseThatNoLongerFitsPutsEverythingBack) {
  // FVAL is 100 wide: a use grown past it cannot be rewritten.
  RenameFixture f(".AND. " + std::string(84, 'x') + "+J_01+J_01");
  const std::string before = f.table();
  EXPECT_NE(rename_field("J_01", "J_0999"), "");
  EXPECT_EQ(f.table(), before);
  std::string ids;
  for (const FieldShape& s : catalog_field_shapes("J_")) ids += xb::trim(s.id) + ",";
  EXPECT_EQ(ids, "J_01,J_02,J_03,");
  EXPECT_EQ(RenameFixture::text("tfl", "GR1"), "J_01");
}

}  // namespace
}  // namespace engine
