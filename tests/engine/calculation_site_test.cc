// A field's calculation formula or initial value that fails when run ends
// the program naming the field and the text ("Cimpul J_06 CMPF", "Cimpul
// J_05 FINI"), whether the calculation runs on its own or inside an
// operation's pass; once the calculation is over, the field is no longer
// named.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/operation_pass.h"
#include "engine/record_variables.h"
#include "engine/register.h"
#include "engine_fixture.h"
#include "framework/services/error_handler.h"
#include "framework/services/table_access.h"
#include "xbase/compile.h"
#include "xbase/table/areas.h"

namespace engine {
namespace {

using xb::Value;

struct SiteCase {
  const char* what;
  const char* formula;  // run as it stands, or as an operation's per-record formula
  const char* failing;  // the routine that is missing
  const char* site;     // the site named; "" = none (the operation's row inside one)
};

// J_06 is calculated by a formula that fails for "SAR", by one giving NIL
// for "UPG" (then its initial value is taken) and by one that fails after
// a calculation of its own for "NES"; the initial values of J_05 and J_06
// fail while X_ESEC is true.
struct SiteFixture {
  explicit SiteFixture(const std::string& operation_formula) {
    static std::once_flag once;
    std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
    testing::EngineCatalogs c;
    testing::CmpsRow j05 = testing::cmps_row("J_05", 'N', 8, 2);
    j05.fini = "IIF(X_ESEC, NU_EXISTA_FINI5(), NIL)";
    testing::CmpsRow j06 = testing::cmps_row("J_06", 'N', 10, 2);
    j06.cond = "J_02";
    j06.fini = "IIF(X_ESEC, NU_EXISTA_FINI6(), NIL)";
    c.cmps = {testing::cmps_row("J_01", 'N', 6), testing::cmps_row("J_02", 'C', 3), j05, j06};
    c.cmpf = {{"J_06", "SAR", "NU_EXISTA_CMPF()"},
              {"J_06", "UPG", "NIL"},
              {"J_06", "NES", "(ART_CALCUL('J_06'), NU_EXISTA_NES())"},
              {"J_06", testing::CmpfRow().condition, "0"}};
    testing::TflRow op = testing::tfl_row("J_", kTflOperation, "20", "Operatia 20");
    op.oper = {"", operation_formula};
    op.tipf = "-";
    c.tfl = {op};
    const std::vector<testing::FixtureRow> rows = {{{"SJ_01", Value(1)}, {"SJ_02", Value("ABC")}}};
    make_engine_files(dir.path + "/", c, {{"J_", "Notite", "Nota", {"SJ_01"}, rows, {}}},
                      {{"apl", "APL", "", "Aplicatii", "", {}, {}, false}});
    xb::testing::build_table(dir.path + "/APL.DBF", {{"CODE", 'C', 4, 0, 0}}, "MKAPL",
                             [](xb::table::WorkArea& a) { a.append(); });
    host.declare(dir.path + "/", {"J_"});
    frame.declare("X_NROPER", Value("20"));
    frame.declare("X_OPER", Value("O"));
    frame.declare("X_ESEC", Value(false));
    xb::eval_text("X_SETFIS(1)");
    EXPECT_TRUE(services::H_USEALIAS(Value("j_"), nullptr, "E"));
    xb::table::work_areas().select(xb::table::work_areas().find("j_")->number());
    services::install_error_handler();
  }
  xb::testing::TempDir dir;
  testing::EngineHost host;
  xb::PrivateFrame frame;
};

TEST(CalculationSite, AFieldsFormulaOrInitialValueThatFailsEndsNamingTheField) {
  const std::vector<SiteCase> cases = {
      {"formula of the field", "(J_02 := 'SAR', ART_RECALCUL())", "NU_EXISTA_CMPF", "Cimpul J_06 CMPF"},
      {"formula after a field", "(J_02 := 'SAR', ART_CALCUL('J_05'))", "NU_EXISTA_CMPF", "Cimpul J_06 CMPF"},
      {"formula after a calculation it ran", "(J_02 := 'NES', ART_RECALCUL())", "NU_EXISTA_NES", "Cimpul J_06 CMPF"},
      {"initial value after a NIL formula", "(J_02 := 'UPG', X_ESEC := .T., ART_RECALCUL())", "NU_EXISTA_FINI6",
       "Cimpul J_06 FINI"},
      {"initial values of an add", "(X_ESEC := .T., SAL_INIT())", "NU_EXISTA_FINI5", "Cimpul J_05 FINI"},
      {"initial values by ART_INIT", "(X_ESEC := .T., ART_INIT())", "NU_EXISTA_FINI5", "Cimpul J_05 FINI"},
      {"after the calculation", "(J_02 := 'ABC', ART_RECALCUL(), SAL_INIT(), NU_EXISTA_DUPA())", "NU_EXISTA_DUPA",
       ""},
  };
  for (const SiteCase& c : cases) {
    for (const bool in_operation : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (in_operation ? ", inside an operation" : ", on its own"));
      SiteFixture f(c.formula);
      const services::testing::Ending e = services::testing::run_to_end(f.host.t, [&] {
        if (in_operation) {
          run_operation_pass();
        } else {
          xb::PrivateFrame record;
          declare_record_variables(record);
          xb::eval_text(c.formula);
        }
      });
      EXPECT_EQ(e.code, 3);
      std::string site = c.site;
      if (site.empty() && in_operation) site = "J_ OPERATIE 20 OPER2-OPER5";
      if (site.empty()) {
        EXPECT_NE(e.console.find(c.failing), std::string::npos) << e.console;
        EXPECT_EQ(e.console.find(std::string(c.failing) + " ("), std::string::npos) << e.console;
      } else {
        EXPECT_NE(e.console.find(std::string(c.failing) + " (" + site + ")"), std::string::npos) << e.console;
      }
    }
  }
}

}  // namespace
}  // namespace engine
