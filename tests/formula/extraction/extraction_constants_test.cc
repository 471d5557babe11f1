/*
 * Checks that a cell formula calling COFCT gets the same value from the constants tables in
 * extraction and after recalculation. ConstantsRun adds to the statement fixture a registry of its
 * own, the declared catalog and the two filled tables, and closes those tables again. The test can
 * therefore see that a run opens them when needed and does not leave them open.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>

#include "extraction_fixture.h"
#include "formula/extraction/runs.h"
#include "framework/services/catalog.h"
#include "framework/services/table_access.h"
#include "reference/cf_layouts.h"
#include "reference/cf_register.h"

namespace formula::extraction {
namespace {

using testing::StatementFixture;

// A run whose catalog has the constants tables: a bracketed formula of a
// cell calls COFCT, and the runs open "cf" and "funi" for it and close them
// again.
struct ConstantsRun : StatementFixture {
  ConstantsRun() {
    ::unsetenv("STATION");
    // This runtime's own registry: the process's routines, the catalog's
    // opening and closing, and the constants.
    auto registry = std::make_shared<xb::Registry>();
    // The base fixture's constructor has already run, so the extraction functions it put in the
    // process registry are copied too. Later additions go to the copy alone.
    for (const xb::Function* f : xb::process_registry()->all()) {
      registry->add(f->name, f->fn, f->pure ? xb::Purity::Pure : xb::Purity::Impure);
    }
    services::register_table_access_functions(*registry);
    reference::register_reference_functions(*registry);
    xb::rt().registry = registry;
    services::declare_catalog();
    // Slots past the work areas the fixture's tables hold.
    for (int i = 0; i < 10; ++i) services::append_entry(services::CatalogEntry{});
    for (const reference::Table* t : {&reference::cf_table(), &reference::funi_table()}) {
      EXPECT_TRUE(statements::create_statement_table(*t, LedgerFixture::data));
      services::H_NEWALIAS(t->alias, LedgerFixture::data, t->file, xb::Value(std::string(t->user_name)),
                           xb::Value(xb::make_array({xb::Value(std::string(t->index))})),
                           xb::Value(std::string(t->key)), xb::Value("W"), xb::Value());
    }
    // H_USEALIAS and the closing H_CLOSEALIAS get this same array, so the two calls work as a pair
    // around the filling of the tables.
    xb::ArrayPtr state = xb::make_array();
    EXPECT_TRUE(services::H_USEALIAS(xb::Value(xb::make_array({xb::Value("cf"), xb::Value("funi")})), state));
    auto add = [](const char* alias, std::vector<std::pair<const char*, xb::Value>> fields) {
      xb::table::WorkArea& a = *xb::table::work_areas().find(alias);
      a.append();
      for (const auto& [name, value] : fields) a.put(a.field_index(name), value);
      a.commit();
      a.unlock(a.recno());
    };
    add("cf", {{"COD", xb::Value("IMPOZIT")}, {"TIP", xb::Value("P")}});
    // Lower bound, upper bound, fixed amount, percentage. The fixed amount is what the bands below
    // add up to: 10% of 2000 is 200, and 200 + 16% of 7000 is 1320.
    const double bands[][4] = {{0, 1000, 0, 0}, {1000, 3000, 0, 10}, {3000, 10000, 200, 16}, {10000, 999999.99, 1320, 40}};
    for (const auto& b : bands) {
      add("funi", {{"COD", xb::Value("IMPOZIT")},
                   {"ARGI", xb::Value(b[0])},
                   {"ARGS", xb::Value(b[1])},
                   {"CFIX", xb::Value(b[2])},
                   {"CPRO", xb::Value(b[3])}});
    }
    services::H_CLOSEALIAS(xb::Value(), state);
  }
};

TEST(ExtractionConstants, BracketedFormulaReadsAFunction) {
  ConstantsRun f;
  f.statement("A001", "Bilant");
  f.title("A001", "000", {StatementFixture::number_column("Sold")});
  f.data("A001", "010", {"(COFCT(\"IMPOZIT\", 6000, 2))"});
  ASSERT_EQ(xb::table::work_areas().find("cf"), nullptr);
  f.answer_yes();
  RNDB_EXTRAGERE("A001");
  // 6000 lies in the band from 3000 to 10000: 200 + 16% of the 3000 above the lower bound is 680.
  EXPECT_EQ(f.cell("A001", 0, 1), "         680.00");
  EXPECT_EQ(xb::table::work_areas().find("cf"), nullptr);  // closed with the run's other tables
  EXPECT_EQ(xb::table::work_areas().find("funi"), nullptr);

  // Unlike the two extractions, the recalculation gets no queued answer.
  RNDB_RECALCUL("A001", 'C');
  EXPECT_EQ(f.cell("A001", 0, 1), "         680.00");
  f.answer_yes();
  SEL_EXTRAGERE({"A001"}, "A001 --> Bilant");
  EXPECT_EQ(f.cell("A001", 0, 1), "         680.00");
}

}  // namespace
}  // namespace formula::extraction
