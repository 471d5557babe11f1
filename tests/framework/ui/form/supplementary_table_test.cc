// The supplementary-field routines over a real table: the dictionary's
// rubrics bound (as written first, then without case), the form field that
// checks its term with the dictionary, the browse columns, and a table
// without an update counter.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "framework/services/catalog.h"
#include "framework/services/catalog_fixture.h"
#include "framework/services/service_fixture.h"
#include "framework/services/table_access.h"
#include "framework/ui/form/cargo.h"
#include "framework/ui/form/items.h"
#include "framework/ui/form/supplementary_fields.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"
#include "xbase/term/headless_terminal.h"
#include "xbase/term/key_script.h"
#include "xbase/term/term.h"

namespace ui::form {
namespace {

using F = xb::dbf::Field;
using xb::Value;

struct SuplTable {
  explicit SuplTable(bool with_counter = true) {
    const std::string data = dir.path + "/";
    ::unsetenv("H_FIL0");
    services::testing::make_catalog(data + "FILES.DBF", {{"dict", "DICT", "", "Dictionar", "", {}, {}},
                                                         {"tst", "TST", "", "Tabela test", "", {}, {}}});
    services::testing::make_table(data + "DICT.DBF",
                                  {F{"RUB", 'C', 12, 0, 0}, F{"TERM", 'C', 30, 0, 0}, F{"LUNG", 'N', 2, 0, 0},
                                   F{"UPPER", 'L', 1, 0, 0}},
                                  {{{"RUB", Value("Moneda")}, {"TERM", Value("EUR")}, {"LUNG", Value(3)},
                                    {"UPPER", Value(false)}},
                                   {{"RUB", Value("Culori")}, {"TERM", Value("ROSU")}, {"LUNG", Value(5)},
                                    {"UPPER", Value(false)}},
                                   {{"RUB", Value("CULORI")}, {"TERM", Value("ALB")}, {"LUNG", Value(4)},
                                    {"UPPER", Value(true)}}});
    std::vector<F> fields = {F{"COD", 'C', 4, 0, 0}};
    if (with_counter) fields.push_back(F{"NB_UPD", 'N', 3, 0, 0});
    for (const F& f : {F{"MONEDA", 'C', 3, 0, 0}, F{"CULORI", 'C', 14, 0, 0}, F{"DATA", 'D', 8, 0, 0},
                       F{"SUMA", 'N', 12, 2, 0}, F{"NOTE", 'M', 10, 0, 0}})
      fields.push_back(f);
    services::testing::make_table(data + "TST.DBF", fields, {{{"COD", Value("A1")}, {"MONEDA", Value("EUR")}}});
    services::testing::answer_contention_quietly();
    services::load_catalog(data, "B");
    EXPECT_TRUE(use.open(Value("tst"), "R"));
    xb::table::work_areas().select(xb::table::work_areas().find("tst")->number());
  }
  services::testing::ServiceRuntime t;
  xb::testing::TempDir dir;
  services::TableUse use;
};

TEST(SupplementaryTable, BindsRubricsAndBuildsFieldsAndColumns) {
  SuplTable s;
  xb::rt().vars.declare_public("X_CS", xb::eval_text("H_CSUPL(80)"));
  const Value list = xb::rt().vars.get("X_CS");
  ASSERT_EQ(list.arr().size(), 4u);  // the memo is left out
  const xb::Array& moneda = list.arr().at1(1).arr();
  EXPECT_EQ(moneda.at1(8).str(), "Moneda");  // bound without case
  EXPECT_EQ(moneda.at1(10).num(), 3);
  EXPECT_EQ(moneda.at1(7).str(), "@x XXX");
  const xb::Array& culori = list.arr().at1(2).arr();
  EXPECT_EQ(culori.at1(8).str(), "CULORI");  // the rubric written as the field's name wins
  EXPECT_TRUE(culori.at1(9).logical());
  EXPECT_EQ(culori.at1(7).str(), std::string(14, '!'));

  // A term the dictionary lacks keeps the user in the field; one it has
  // passes. The dictionary's routine is a stand-in here.
  xb::process_registry()->add("VF_DICT", [](xb::Args& a) -> Value {
    return Value(xb::trim(a[1].str_or()) == "EUR" ? "Euro" : "");
  });
  xb::rt().vars.declare_public("X_ITEMS", Value(xb::make_array({})));
  xb::eval_text("H_CSGETA(1, 3, {3, 1}, X_ITEMS, X_CS)");
  const Value items = xb::rt().vars.get("X_ITEMS");
  ASSERT_EQ(item_count(items), 2);
  EXPECT_EQ(xb::eval(items.arr().at1(1).arr().at1(3), {}).str(), "Moneda    :");
  xb::Get* get = get_at(items, 2);
  ASSERT_NE(get, nullptr);
  EXPECT_EQ(get->col, kSupplementaryFieldColumn);
  EXPECT_EQ(get->picture, "@x XXX");
  EXPECT_EQ(GetCargo::of(*get).status(), 1);  // the dictionary field's own status
  get->var_put(Value("XYZ"));
  s.t.terminal->script().key("Enter");
  EXPECT_FALSE(xb::eval(get->post_block, {}).logical());
  get->var_put(Value("EUR"));
  EXPECT_TRUE(xb::eval(get->post_block, {}).logical());
  EXPECT_EQ(xb::eval_text("H_CSVREAD(X_CS, 'MONEDA')").str(), "EUR");

  // Browse columns as wide as their values need, titles padded to it.
  const Value columns = xb::eval_text("H_CSFCOL(X_CS)");
  ASSERT_EQ(columns.arr().size(), 4u);
  std::vector<std::string> headings;
  for (const Value& c : columns.arr().items) headings.push_back(c.arr().at1(1).str());
  EXPECT_EQ(headings, (std::vector<std::string>{"Moneda", "Culori        ", "Data      ", "Suma        "}));
  EXPECT_EQ(xb::eval(columns.arr().at1(1).arr().at1(2), {}).str(), "EUR   ");
  // From a starting width of 60 only what fits within column 79.
  EXPECT_EQ(xb::eval_text("H_CSFCOL(X_CS, 60)").arr().size(), 1u);
}

TEST(SupplementaryTable, ATableWithoutUpdateCounterEndsTheProgram) {
  SuplTable s(false);
  const services::testing::Ending e = services::testing::run_to_end(s.t, [] { xb::eval_text("H_CSUPL(80)"); });
  EXPECT_TRUE(e.ended);
  EXPECT_EQ(e.code, 1);
  EXPECT_NE(e.console.find("structura eronata: Tabela test"), std::string::npos) << e.console;
}

}  // namespace
}  // namespace ui::form
