// Reading another engine file's field through its record key: the import a
// formula of the current file compiles to, found and missing keys, what is
// put back, and the files it cannot read.
#include "engine/imports.h"

#include <gtest/gtest.h>

#include "engine/descriptor_load.h"
#include "engine/engine_files.h"
#include "engine/field_descriptor.h"
#include "engine/register.h"
#include "engine_fixture.h"
#include "framework/services/table_access.h"
#include "xbase/compile.h"

namespace engine {
namespace {

using xb::Value;

struct ImportFixture {
  ImportFixture() {
    static std::once_flag once;
    std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
    testing::EngineCatalogs c;
    c.cmps = {testing::cmps_row("J_01", 'C', 4), testing::cmps_row("J_02", 'N', 8, 2),
              testing::cmps_row("P_01", 'C', 4), testing::cmps_row("P_02", 'N', 8, 2),
              testing::cmps_row("P_03", 'D', 8)};
    c.cmpf = {{"J_02", testing::CmpfRow().condition, "P_02*2"}};
    auto partner = [](const char* code, double amount) {
      return testing::FixtureRow{{"SP_01", Value(code)}, {"SP_02", Value(amount)}};
    };
    make_engine_files(dir.path + "/", c,
                      {{"J_", "Notite", "Nota", {"SJ_01"}, {{{"SJ_01", Value("B2")}}}, {}},
                       {"P_", "Parteneri", "Partener", {"SP_01"}, {partner("A1", 10), partner("B2", 20.5), partner("C3", 30)}, {}}});
    host.declare(dir.path + "/", {"J_", "P_", "N_"});
    EXPECT_TRUE(tables.open(xb::make_array({Value("j_"), Value("p_")}), "R"));
    set_current_file(1);
  }
  xb::table::WorkArea& area(const char* alias) { return *xb::table::work_areas().find(alias); }
  xb::testing::TempDir dir;
  testing::EngineHost host;
  services::TableUse tables;
};

TEST(Imports, ReadsTheOtherFilesRecordByKey) {
  ImportFixture f;
  xb::table::WorkArea& p = f.area("p_");
  p.set_order(0);
  p.go_to(3);
  xb::table::WorkArea& j = f.area("j_");
  xb::table::work_areas().select(j.number());
  const int j_order = j.order();

  EXPECT_DOUBLE_EQ(import_value("p_", "'B2  '", "SP_02").num(), 20.5);
  EXPECT_EQ(p.recno(), 2u);   // the found record stays current there
  EXPECT_EQ(p.order(), 0);    // and its order as it was
  EXPECT_EQ(xb::table::work_areas().current_number(), j.number());
  EXPECT_EQ(j.order(), j_order);
  EXPECT_EQ(current_file(), 1);
  EXPECT_EQ(current_slot(), j.number());

  const Value missing = import_value("P_", "'Z9  '", "SP_03");
  EXPECT_TRUE(missing.is_date());
  EXPECT_TRUE(missing.date().empty());
  EXPECT_EQ(p.recno(), 2u);  // back on the record it stood on
  EXPECT_EQ(import_value("P_", "'Z9  '", "SP_02").num(), 0);

  EXPECT_TRUE(import_value("Q_", "'A1  '", "SP_02").is_nil());  // not declared
  EXPECT_TRUE(import_value("N_", "'A1  '", "SN_02").is_nil());  // no slot
  EXPECT_TRUE(import_value("P_", "'A1  '", "SP_99").is_nil());  // no such column
  EXPECT_EQ(current_file(), 1);

  // The export writer's no-search code: the current record, the key not
  // even evaluated.
  set_import_no_search_code("p_");
  EXPECT_DOUBLE_EQ(import_value("P_", "nu se evalueaza(", "SP_02").num(), 20.5);
  EXPECT_EQ(p.recno(), 2u);
  set_import_no_search_code("");
}

TEST(Imports, AFormulaOfTheCurrentFileReadsTheOtherFile) {
  ImportFixture f;
  ASSERT_TRUE(load_descriptors());
  const FieldDescriptor j02(current_entry().descriptors().arr().at1(2));
  xb::rt().vars.assign("J_01", Value("C3  "));
  const Value formula = j02.formulas().arr().at1(1).arr().at1(2);
  ASSERT_TRUE(formula.is_block());
  EXPECT_DOUBLE_EQ(formula.block()->call({}).num(), 60);
  EXPECT_DOUBLE_EQ(xb::eval_text("ImpI('P_', 'J_01', 'SP_02')").num(), 30);

  f.tables.close();  // a file not open reads NIL
  EXPECT_TRUE(import_value("P_", "'A1  '", "SP_02").is_nil());
}

}  // namespace
}  // namespace engine
