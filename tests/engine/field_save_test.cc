// The saves of a field's catalog row over a fixture file of three records
// with an index: the data table is rewritten before the row is written;
// when it cannot be, the row (and, for an add, the catalog) stays as it was.
#include "engine/field_save.h"

#include <gtest/gtest.h>

#include "engine/engine_files.h"
#include "engine/field_restructure.h"
#include "engine_fixture.h"
#include "framework/services/table_access.h"

namespace engine {
namespace {

using services::SaveResult;
using testing::cmps_row;
using xb::Value;
using xb::table::WorkArea;

// Each instance builds its own J_ file in a temporary directory and opens the catalog beside it,
// leaving cmps as the current area. The helpers used by the save cases are static and find cmps by
// alias when they run, so a case can be written down before any instance exists.
struct FieldSaveFixture {
  FieldSaveFixture() {
    testing::EngineCatalogs c;
    // J_03 is left out on purpose: an added J_03 has to land between J_02 and J_04, not simply at
    // the end.
    c.cmps = {cmps_row("J_01", 'C', 5), cmps_row("J_02", 'N', 6, 2), cmps_row("J_04", 'C', 3)};
    std::vector<testing::FixtureRow> rows;
    for (int n = 1; n <= 3; ++n) {
      rows.push_back({{"SJ_01", Value("a" + std::to_string(n))},
                      {"SJ_02", Value(n * 1.5)},
                      {"SJ_04", Value("k" + std::to_string(n))}});
    }
    make_engine_files(dir.path + "/", c, {{"J_", "Notite", "Nota", {"SJ_04"}, rows, {}}});
    host.declare(dir.path + "/", {"J_"});
    EXPECT_TRUE(catalogs.open(Value("cmps"), "W"));
    xb::table::work_areas().select("cmps");
  }
  static WorkArea& cmps() { return *xb::table::work_areas().find("cmps"); }
  // Stands the catalog on a field; its counter.
  static int on_field(const char* id) {
    WorkArea& a = cmps();
    a.set_order(1);
    // The key is sought at its full six characters, so "J_01" becomes "J_01" and two blanks.
    EXPECT_TRUE(a.seek(Value(xb::padded(id, 6))));
    // The seek matters as much as the result: it leaves the catalog on the row that the edit or
    // delete then works on, while the counter is handed to that save.
    return static_cast<int>(a.get(a.field_index("NB_UPD")).num_or(0));
  }
  static std::function<void()> writer(const FieldShape& f) {
    // The shape is captured by copy, so the function stays valid after the caller's own shape is
    // gone.
    return [f] {
      WorkArea& a = cmps();
      a.put(a.field_index("COMP"), Value(f.id));
      a.put(a.field_index("TIP"), Value(std::string(1, f.type)));
      a.put(a.field_index("LGE"), Value(f.width));
      a.put(a.field_index("LGZ"), Value(f.decimals));
    };
  }
  // The catalog's live ids with their widths, and the data table's columns.
  static std::string catalog() {
    std::string out;
    for (const FieldShape& f : catalog_field_shapes("J_")) out += xb::trim(f.id) + ":" + std::to_string(f.width) + " ";
    return out;
  }
  std::string table() const {
    xb::table::WorkAreas& w = xb::table::work_areas();
    // Opening JCHECK makes it the current area, so the earlier one is remembered here and selected
    // again after the close.
    const int was = w.current_number();
    EXPECT_TRUE(xb::testing::use(dir.path + "/J_.DBF", "JCHECK", true, true));
    std::string out;
    for (const xb::dbf::Field& f : w.current()->fields()) out += f.name + ":" + std::to_string(f.length) + " ";
    // Record 2 holds "a2" in its first column; finding it there after a save shows that the data
    // moved along with the columns.
    w.current()->go_to(2);
    out += "| " + xb::trim(w.current()->get(0).str_or());
    w.close(w.current_number());
    w.select(was);
    return out;
  }
  // Members are destroyed in reverse order, so the directory outlives both the host and the open
  // catalog.
  xb::testing::TempDir dir;
  testing::EngineHost host;
  services::TableUse catalogs;
};

TEST(FieldSave, TheDataTableFollowsBeforeTheRow) {
  struct Case {
    const char* name;
    // Kept as a function because the save may only run once the loop has built the fixture for its
    // case.
    std::function<SaveResult()> save;
    const char* catalog;
    const char* table;
  } const cases[] = {
      {"a widened field",
       [] {
         const FieldShape f{"J_01", 'C', 8, 0};
         return save_field_edit(FieldSaveFixture::on_field("J_01"), f, true, FieldSaveFixture::writer(f));
       },
       "J_01:8 J_02:6 J_04:3 ", "SJ_01:8 SJ_02:6 SJ_04:3 NB_UPD:3 | a2"},
      {"an added field at its catalog place",
       [] {
         const FieldShape f{"J_03", 'N', 10, 2};
         return save_field_add(f, FieldSaveFixture::writer(f));
       },
       "J_01:5 J_02:6 J_03:10 J_04:3 ", "SJ_01:5 SJ_02:6 SJ_03:10 SJ_04:3 NB_UPD:3 | a2"},
      {"a deleted field", [] { return delete_field_row(FieldSaveFixture::on_field("J_02")); }, "J_01:5 J_04:3 ",
       "SJ_01:5 SJ_04:3 NB_UPD:3 | a2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fixture for each case, so every expected string starts from the same 5, 6 and 3 wide
    // fields.
    FieldSaveFixture f;
    EXPECT_EQ(c.save(), SaveResult::Saved);
    EXPECT_EQ(FieldSaveFixture::catalog(), c.catalog);
    EXPECT_EQ(f.table(), c.table);
  }
}

// The run's own shared copy (the file window's) is set aside for the
// rewrite and opened again on its record and order.
TEST(FieldSave, TheRunsOwnCopyIsSetAsideAndComesBack) {
  FieldSaveFixture f;
  services::TableUse window;
  ASSERT_TRUE(window.open(Value("j_"), "W"));
  WorkArea* data = xb::table::work_areas().find("j_");
  data->set_order(1);
  // Order 1 and record 3 are set so that a copy reopened without its position restored would be
  // noticed.
  data->go_to(3);
  xb::table::work_areas().select("cmps");
  const FieldShape widened{"J_02", 'N', 9, 2};
  EXPECT_EQ(save_field_edit(FieldSaveFixture::on_field("J_02"), widened, true, FieldSaveFixture::writer(widened)),
            SaveResult::Saved);
  // The area is looked up again because the save closes and reopens it, so the earlier pointer
  // must not be used.
  data = xb::table::work_areas().find("j_");
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->shared());
  EXPECT_EQ(data->recno(), 3u);
  EXPECT_EQ(data->order(), 1);
  // Index 1 counts from zero: it is SJ_02, the column just widened from 6 to 9.
  EXPECT_EQ(data->fields()[1].length, 9);
  EXPECT_EQ(FieldSaveFixture::catalog(), "J_01:5 J_02:9 J_04:3 ");
}

TEST(FieldSave, TheMemoAndTitlesNeverRestructure) {
  // A memo's two numbers may change, here 78 by 10 to 60 by 5, without touching the table.
  EXPECT_FALSE(changes_data_table({"J_01", 'M', 78, 10}, {"J_01", 'M', 60, 5}));
  // A shape carries no titles, so an edit of titles alone compares two equal shapes.
  EXPECT_FALSE(changes_data_table({"J_01", 'C', 5, 0}, {"J_01", 'C', 5, 0}));
  EXPECT_TRUE(changes_data_table({"J_01", 'C', 5, 0}, {"J_01", 'C', 6, 0}));
  // The width stays at 6; a change of decimals alone is enough to require the rewrite.
  EXPECT_TRUE(changes_data_table({"J_01", 'N', 6, 2}, {"J_01", 'N', 6, 3}));
}

}  // namespace
}  // namespace engine
