// Maintenance procedures of stored formulas: pack and zap reopen the table
// exclusively and give back its access, filter and order; the operation
// filter's walk; XINDEXKEY's key text; the period name; the checked code
// look-up and the duplicate-key test.
#include "engine/file_maintenance.h"

#include <gtest/gtest.h>

#include "engine/index_key.h"
#include "engine/operation_pass.h"
#include "engine/register.h"
#include "engine_fixture.h"
#include "framework/services/table_access.h"
#include "xbase/compile.h"
#include "xbase/table/areas.h"

namespace engine {
namespace {

using xb::eval_text;
using xb::Value;

// Four records in this order: B/1, A/2, A/3, C/4 (SJ_01/SJ_02), with one index on SJ_01. The
// record numbers and results expected in the tests follow from this order, so a row added or moved
// here changes them.
struct MaintenanceFixture {
  MaintenanceFixture() {
    // The registry belongs to the process while a fixture is built per test, even per loop pass,
    // so the functions are registered only the first time.
    static std::once_flag once;
    std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
    testing::EngineCatalogs c;
    c.cmps = {testing::cmps_row("J_01", 'C', 4), testing::cmps_row("J_02", 'N', 8, 2), testing::cmps_row("J_03", 'D', 8)};
    const std::vector<testing::FixtureRow> rows = {{{"SJ_01", Value("B")}, {"SJ_02", Value(1)}},
                                                   {{"SJ_01", Value("A")}, {"SJ_02", Value(2)}},
                                                   {{"SJ_01", Value("A")}, {"SJ_02", Value(3)}},
                                                   {{"SJ_01", Value("C")}, {"SJ_02", Value(4)}}};
    make_engine_files(dir.path + "/", c, {{"J_", "Notite", "Nota", {"SJ_01"}, rows, {}}});
    host.declare(dir.path + "/", {"J_"});
    eval_text("X_SETFIS(1)");
  }
  // Looked up on each call because pack and zap reopen the table, so a reference kept across them
  // could go stale. The table must already be open under j_.
  xb::table::WorkArea& j() { return *xb::table::work_areas().find("j_"); }
  // Leaves the removed record current, so a caller that needs another one must go to it
  // afterwards.
  void remove(std::uint32_t recno) {
    j().go_to(recno);
    ASSERT_TRUE(j().lock_record(recno, false));
    j().remove();
    j().unlock();
  }
  // Declared before the host so that it is destroyed after it: the directory outlives whatever the
  // host still holds in it.
  xb::testing::TempDir dir;
  testing::EngineHost host;
};

TEST(FileMaintenance, PackAndZapGiveTheAccessFilterAndOrderBack) {
  for (const char* mode : {"S", "E"}) {
    MaintenanceFixture f;
    ASSERT_TRUE(services::H_USEALIAS(Value("j_"), nullptr, mode));
    eval_text("DBSELECTAREA('j_')");
    f.remove(2);
    eval_text("DBSETFILTER({|| SJ_02 > 1}, 'SJ_02 > 1')");
    f.j().set_order(0);
    // Of the four records only number 2 is marked deleted, so packing leaves 3. The filter, order
    // 0 and the sharing mode must survive the exclusive reopening.
    EXPECT_TRUE(eval_text("FIS_REORG()").logical());
    EXPECT_EQ(f.j().lastrec(), 3u);
    EXPECT_EQ(f.j().shared(), std::string(mode) == "S");
    EXPECT_EQ(f.j().filter_text(), "SJ_02 > 1");
    EXPECT_EQ(f.j().order(), 0);
    EXPECT_TRUE(eval_text("FIS_ZSTERGERE()").logical());
    EXPECT_EQ(f.j().lastrec(), 0u);
    EXPECT_EQ(f.j().shared(), std::string(mode) == "S");
  }
}

TEST(FileMaintenance, TheOperationFilterWalk) {
  MaintenanceFixture f;
  ASSERT_TRUE(services::H_USEALIAS(Value("j_"), nullptr, "S"));
  eval_text("DBSELECTAREA('j_')");
  // Order 0 walks by record number, giving BAAC; the index on SJ_01 would give AABC.
  f.j().set_order(0);
  const auto walk = [] {
    std::string seen;
    for (eval_text("XOP_GOTOP()"); !eval_text("XOP_EOF()").logical(); eval_text("XOP_SKIP()"))
      seen += xb::trim(eval_text("SJ_01").str());
    return seen;
  };
  EXPECT_EQ(walk(), "BAAC");
  build_operation_filter("J_01", "'A'");
  EXPECT_EQ(walk(), "AA");
  // With no match XOP_EOF must already be true after XOP_GOTOP, so the loop body never runs.
  build_operation_filter("J_01", "'Z'");
  EXPECT_EQ(walk(), "");
  drop_operation_filter();
}

TEST(FileMaintenance, IndexKeyText) {
  struct Case {
    std::vector<std::tuple<const char*, char, int, int>> fields;
    const char* key;
  };
  // Numbers go through STR with width and decimals set in two places, and dates through DTOS, so
  // that every part joined by + is text. C and T fields stand as they are.
  const Case cases[] = {
      {{{"J_01", 'C', 4, 0}}, "SJ_01"},
      {{{"J_01", 'C', 4, 0}, {"J_02", 'N', 8, 2}}, "SJ_01+STR(SJ_02, 8, 2)"},
      {{{"J_05", 'N', 12, 0}, {"J_03", 'D', 8, 0}, {"J_04", 'T', 30, 0}}, "STR(SJ_05,12, 0)+DTOS(SJ_03)+SJ_04"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    std::vector<FieldDescriptor> fields;
    for (const auto& [id, type, width, decimals] : c.fields) {
      FieldDescriptor d = FieldDescriptor::create();
      // The id gets trailing blanks, which must not reach the key text.
      d.set_id(std::string(id) + "  ");
      d.set_type(type);
      d.set_width(width);
      d.set_decimals(decimals);
      fields.push_back(d);
    }
    EXPECT_EQ(index_key_text(fields), c.key);
  }
  MaintenanceFixture f;
  // The numbers pick fields by their place in the catalogue: 1 is J_01 and 3 is J_03, with J_02
  // passed over.
  EXPECT_EQ(eval_text("XINDEXKEY({1, 3})").str(), "SJ_01+DTOS(SJ_03)");
}

TEST(FileMaintenance, LookupsThePeriodAndDuplicateKeys) {
  MaintenanceFixture f;
  EXPECT_TRUE(eval_text("SCH_NUMEPER('Ianuarie 2024')").logical());
  EXPECT_EQ(eval_text("NUMEPERIOADA").str(), "Ianuarie 2024");

  ASSERT_TRUE(services::H_USEALIAS(Value("j_"), nullptr, "S"));
  eval_text("DBSELECTAREA('j_')");
  // The code is padded to the 4 characters of J_01. It finds record 4, whose SJ_02 is 4, so the
  // condition holds.
  EXPECT_TRUE(eval_text("SAL_VFCODE('C   ', 'SJ_02 = 4')").logical());
  EXPECT_FALSE(eval_text("SAL_VFCODE('D   ', '')").logical());
  // The same record is found but its SJ_02 is 4, not 5. This ends the program instead of returning
  // false, hence run_to_end.
  const services::testing::Ending damaged =
      services::testing::run_to_end(f.host.t, [] { eval_text("SAL_VFCODE('C   ', 'SJ_02 = 5')"); });
  EXPECT_NE(damaged.console.find("distrusi"), std::string::npos) << damaged.console;  // found, refused: damaged
  const services::testing::Ending bad =
      services::testing::run_to_end(f.host.t, [] { eval_text("SAL_VFCODE('C   ', 'SJ_02 =')"); });
  EXPECT_NE(bad.console.find("sintaxa eronata in parametrul 'Verificare articol gasit' din sal_vfcode()"),
            std::string::npos);

  // Record 2 ("A") is current: editing it, its twin record 3 makes a duplicate.
  f.j().set_order(0);
  eval_text("DBGOTO(2)");
  EXPECT_TRUE(eval_text("SAL_CHDUBLA('A', 1, 'j_', 'M')").logical());
  // The search must leave the caller's record and order as they were.
  EXPECT_EQ(f.j().recno(), 2u);
  EXPECT_EQ(f.j().order(), 0);
  eval_text("DBGOTO(1)");
  EXPECT_FALSE(eval_text("SAL_CHDUBLA('B', 1, 'j_', 'M')").logical());  // only itself
  EXPECT_TRUE(eval_text("SAL_CHDUBLA('B', 1, 'j_', 'A')").logical());   // adding: any record found
  EXPECT_FALSE(eval_text("SAL_CHDUBLA('Z', 1, 'j_', 'A')").logical());
  f.remove(3);
  // The removal left record 3 current, and mode M compares against the current record.
  eval_text("DBGOTO(2)");
  EXPECT_FALSE(eval_text("SAL_CHDUBLA('A', 1, 'j_', 'M')").logical());  // the twin is deleted
}

}  // namespace
}  // namespace engine
