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
  explicit SuplTable(bool with_counter = true, std::vector<F> extra = {}, services::testing::Row values = {}) {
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
    fields.insert(fields.end(), extra.begin(), extra.end());
    values.insert(values.end(), {{"COD", Value("A1")}, {"MONEDA", Value("EUR")}});
    services::testing::make_table(data + "TST.DBF", fields, {values});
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
    return Value(a[0].str_or() == xb::padded("Moneda", 12) + "EUR");  // rubric + term, as the dictionary's key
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

// F1 on a column: the rubric's pick list by name, else the help of the
// column's kind; the yes/no choice types Ctrl Y and the letter.
TEST(SupplementaryTable, EachColumnsF1HelpsWithItsKind) {
  SuplTable s(true, {F{"NUME", 'C', 10, 0, 0}, F{"ACTIV", 'L', 1, 0, 0}},
              {{"DATA", Value(xb::Date::from_ymd(2017, 3, 9))}});
  const Value columns = xb::eval_text("H_CSFCOL(H_CSUPL(80))");
  ASSERT_EQ(columns.arr().size(), 6u);
  // The dictionary's pick list is a stand-in here: it notes the rubric,
  // whether the field is cleared, and what the list would type for "EUR".
  static std::vector<std::string> dict_calls;
  dict_calls.clear();
  xb::process_registry()->add("HELP_DICT", [](xb::Args& a) {
    const xb::Array& r = a[0].arr();
    dict_calls.push_back(r.at1(5).str() + "|" + (r.at1(7).logical_or(false) ? "T" : "F") + "|" +
                         xb::eval(r.at1(4), {Value("EUR")}).str());
    return Value(true);
  });
  const auto f1_screen = [&](std::size_t column, const char* keys) {
    xb::keyboard().clear();
    if (*keys) s.t.terminal->script().key(keys);
    const Value block = columns.arr().at1(column).arr().at1(8);
    EXPECT_TRUE(block.is_block()) << column;
    try {
      if (block.is_block()) xb::eval(block, {columns.arr().at1(column)});
    } catch (const xb::ScriptExhausted& e) {
      return e.dump;
    }
    return s.t.terminal->dump();
  };
  struct Case {
    std::size_t column;  // Moneda, Culori, Data, Suma, Nume, Activ
    std::vector<std::string> shown;
  };
  const Case cases[] = {{3, {"martie 2017"}}, {4, {"SELECTARE NUMAR"}}, {5, {"SELECTARE NUME"}}};
  for (const Case& c : cases) {
    const std::string screen = f1_screen(c.column, "Esc");
    for (const std::string& text : c.shown) EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
  }
  // The yes/no choice, its corner at row 12, column 50.
  const std::string screen = f1_screen(6, "");
  std::vector<std::string> rows;
  for (std::size_t at = 0; at < screen.size();) {
    const std::size_t end = std::min(screen.find('\n', at), screen.size());
    rows.push_back(screen.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_GT(rows.size(), 13u) << screen;
  EXPECT_EQ(rows[12].substr(0, 53), std::string(50, ' ') + "\u250c") << screen;
  EXPECT_NE(rows[13].find("Da/Nu ?"), std::string::npos) << screen;
  xb::keyboard().clear();
  s.t.terminal->script().key("Down").key("Enter");
  EXPECT_TRUE(xb::eval(columns.arr().at1(6).arr().at1(8), {columns.arr().at1(6)}).logical_or(false));
  ASSERT_EQ(xb::keyboard().pending(), 2u);
  EXPECT_EQ(xb::keyboard().pending_at(1), 'N');
  // The rubric's pick list, typing the term into the filter without Enter;
  // from the form a term of the rubric's length, or of an upper-case
  // rubric, replaces the field and leaves it.
  xb::eval(columns.arr().at1(1).arr().at1(8), {columns.arr().at1(1)});
  xb::rt().vars.declare_public("X_ITEMS", Value(xb::make_array({})));
  xb::rt().vars.declare_public("X_CS", xb::eval_text("H_CSUPL(80)"));
  xb::eval_text("H_CSGETA(1, 3, 3, X_ITEMS, X_CS)");
  xb::eval_text("H_CSGETA(2, 4, 3, X_ITEMS, X_CS)");
  const Value items = xb::rt().vars.get("X_ITEMS");
  for (std::size_t field : {2u, 4u}) {
    const Value f1 = GetCargo::of(*get_at(items, static_cast<int>(field))).f1_block();
    ASSERT_TRUE(f1.is_block());
    xb::eval(f1, {});
  }
  EXPECT_EQ(dict_calls, (std::vector<std::string>{"Moneda      |T|EUR", "Moneda      |T|EUR\r", "CULORI      |T|EUR\r"}));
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
