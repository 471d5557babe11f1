// Calculating a record from its descriptors: the formula chosen by the
// condition field, NIL falling back on the initial value and then the empty
// value, numbers rounded and texts fitted, a value of the wrong type refused,
// fields the user enters left alone when recalculating, the no-formula mark,
// and the messages of the error-level fields by level.
#include "engine/calculation.h"

#include <gtest/gtest.h>

#include "engine/descriptor_load.h"
#include "engine/engine_files.h"
#include "engine/register.h"
#include "engine_fixture.h"
#include "xbase/compile.h"
#include "xbase/term/headless_terminal.h"
#include "xbase/variables.h"

namespace engine {
namespace {

using testing::cmps_row;
using xb::Value;

testing::EngineCatalogs calc_catalogs() {
  testing::EngineCatalogs c;
  testing::CmpsRow j01 = cmps_row("J_01", 'N', 6);
  j01.fg = "M";
  testing::CmpsRow j02 = cmps_row("J_02", 'C', 3);
  j02.fg = "M";
  testing::CmpsRow j03 = cmps_row("J_03", 'N', 10, 2);
  j03.cond = "J_02";
  j03.fini = "7";
  testing::CmpsRow j06 = cmps_row("J_06", 'N', 3);
  j06.fg = " C";  // entered on screen 2, carried
  c.cmps = {j01, j02, j03, cmps_row("J_04", 'T', 10), cmps_row("J_05", 'D', 8), j06, cmps_row("J_Z1", 'C', 20),
            cmps_row("J_Z2", 'T', 20), cmps_row("J_Z3", 'C', 20), cmps_row("J_Z12", 'C', 20), cmps_row("J_07", 'L', 1)};
  const std::string any = testing::CmpfRow().condition;
  c.cmpf = {{"J_03", "A", "J_01*2.555"},
            {"J_03", "B", "NIL"},
            {"J_04", any, "'ab'"},
            {"J_05", any, "IF(J_01 = 13, 'nu e data', CTOD(''))"},
            {"J_06", any, "42"},
            {"J_Z1", any, "IF(J_01 > 100, '** prea mare', '')"},
            {"J_Z2", any, "IF(J_01 < 0, 'negativ', '')"},
            {"J_Z3", any, "IF(J_01 = 5 .OR. J_01 < 0, '* atentie', '')"},
            {"J_Z12", any, "'*** nu e cimp de erori'"},
            {"J_07", any, "NIL"}};
  return c;
}

struct CalcFixture {
  CalcFixture() {
    static std::once_flag once;
    std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
    make_engine_files(dir.path + "/", calc_catalogs(), {{"J_", "Notite", "Nota", {}, {}, {}}});
    host.declare(dir.path + "/", {"J_"});
    set_current_file(1);
    EXPECT_TRUE(load_descriptors());
    reset_no_formula_marks(11);
  }
  void record(int j01, const char* j02) {
    xb::rt().vars.assign("J_01", Value(j01));
    xb::rt().vars.assign("J_02", Value(std::string(j02)));
  }
  Value var(const char* name) { return xb::rt().vars.get(name); }
  xb::testing::TempDir dir;
  testing::EngineHost host;
};

TEST(Calculation, TheFormulaOfTheConditionThenTheInitialThenTheEmptyValue) {
  CalcFixture f;
  f.record(2, "A  ");
  xb::rt().vars.assign("J_06", Value(1));
  calculate_record(CalcMode::NotEntered, "");
  EXPECT_DOUBLE_EQ(f.var("J_03").num(), 5.11);  // 2 * 2.555 rounded to the field's decimals
  EXPECT_EQ(f.var("J_04").str(), "ab        ");  // fitted to the width
  EXPECT_TRUE(f.var("J_05").is_date());
  EXPECT_EQ(f.var("J_06").num(), 1);  // entered on a screen: not recalculated
  EXPECT_EQ(f.var("J_01").num(), 2);
  EXPECT_TRUE(f.var("J_07").is_logical() && !f.var("J_07").logical());  // NIL, no initial value: .F.

  f.record(2, "B  ");  // the formula gives NIL: the initial value
  calculate_record(CalcMode::NotEntered, "");
  EXPECT_DOUBLE_EQ(f.var("J_03").num(), 7);
  calculate_record(CalcMode::AfterField, "");
  EXPECT_EQ(f.var("J_06").num(), 42);
  EXPECT_EQ(no_formula_message(), "");
}

// What the calculation works out from the descriptors once belongs to the
// list: a list loaded again after a catalog change, or one grown by a stored
// expression, is calculated by what it holds now.
TEST(Calculation, ADescriptorListLoadedAgainIsCalculatedByItsOwnFormulas) {
  CalcFixture f;
  f.record(2, "A  ");
  calculate_record(CalcMode::NotEntered, "");
  EXPECT_EQ(f.var("J_04").str(), "ab        ");

  FileEntry entry = current_entry();
  std::vector<Value> items = entry.descriptors().arr().items;
  std::vector<Value> j04 = items[3].arr().items;
  const Value cd(xb::make_array({Value(testing::CmpfRow().condition), Value(xb::compile("'cd'"))}));
  j04[19] = Value(xb::make_array({cd}));
  items[3] = Value(xb::make_array(std::move(j04)));
  entry.set_descriptors(Value(xb::make_array(items)));
  calculate_record(CalcMode::NotEntered, "");
  EXPECT_EQ(f.var("J_04").str(), "cd        ");

  std::vector<Value> j08 = items[3].arr().items;  // a field added to the list in place
  j08[0] = Value("J_08  ");
  entry.descriptors().arr().items.push_back(Value(xb::make_array(std::move(j08))));
  xb::rt().vars.assign("J_08", Value(std::string()));
  calculate_record(CalcMode::NotEntered, "");
  EXPECT_EQ(f.var("J_08").str(), "cd        ");
}

// The variables found by one calculation are kept for the next only while
// no variable was declared or released and no frame ended since: fields and
// a condition field hidden by a frame opened later are the ones read and
// calculated, and the hidden ones again once that frame has ended.
TEST(Calculation, TheVariablesAFrameHidesAndShowsAgainAreTheOnesCalculated) {
  CalcFixture f;
  f.record(2, "A  ");
  calculate_record(CalcMode::NotEntered, "");
  EXPECT_DOUBLE_EQ(f.var("J_03").num(), 5.11);
  EXPECT_EQ(record_messages(false), "");
  xb::rt().vars.assign("J_03", Value(0));
  {
    xb::PrivateFrame frame;
    frame.declare("J_01", Value(200));
    frame.declare("J_02", Value("B  "));  // the formula of "B" gives NIL: the initial value
    frame.declare("J_03", Value(0));
    frame.declare("J_Z1", Value(""));
    calculate_record(CalcMode::NotEntered, "");
    EXPECT_DOUBLE_EQ(f.var("J_03").num(), 7);
    EXPECT_EQ(record_messages(false), "** prea mare");
  }
  EXPECT_EQ(f.var("J_03").num(), 0);  // the hidden variables were left alone
  EXPECT_EQ(record_messages(false), "");
  calculate_record(CalcMode::NotEntered, "");
  EXPECT_DOUBLE_EQ(f.var("J_03").num(), 5.11);
}

TEST(Calculation, OnlyTheFieldsAfterTheOneGiven) {
  CalcFixture f;
  f.record(2, "A  ");
  xb::rt().vars.assign("J_03", Value(0));
  xb::rt().vars.assign("J_04", Value("zz"));
  EXPECT_TRUE(xb::eval_text("ART_CALCUL('j_03')").logical());
  EXPECT_EQ(f.var("J_03").num(), 0);
  EXPECT_EQ(f.var("J_04").str(), "ab        ");
  EXPECT_EQ(field_being_calculated(), "");
}

TEST(Calculation, AValueOfAnotherTypeIsRefusedAndTheFieldKeepsItsValue) {
  CalcFixture f;
  f.record(13, "A  ");
  xb::rt().vars.assign("J_05", Value(xb::Date::from_ymd(2026, 12, 13)));
  f.host.t.terminal->script().key("Enter");  // the message waits for a key
  calculate_record(CalcMode::NotEntered, "");
  EXPECT_TRUE(f.host.t.terminal->script().empty());
  EXPECT_EQ(f.var("J_05").date(), xb::Date::from_ymd(2026, 12, 13));
  EXPECT_DOUBLE_EQ(f.var("J_03").num(), 33.22);  // the fields after it still calculated
}

TEST(Calculation, AFieldWithoutAnApplicableFormulaIsTheRecordsOnlyMessage) {
  CalcFixture f;
  f.record(-1, "C  ");
  calculate_record(CalcMode::NotEntered, "");
  EXPECT_EQ(no_formula_marks().substr(0, 3), "  X");
  EXPECT_EQ(record_messages(true), "*** J_03 fara frm. de calcul adecvat");
  EXPECT_EQ(xb::eval_text("ART_EROARE()").str(), "*** J_03 fara frm. de calcul adecvat");
  f.record(-1, "A  ");
  calculate_record(CalcMode::NotEntered, "");
  EXPECT_EQ(no_formula_message(), "");
  EXPECT_EQ(record_messages(true), "*** negativ;* atentie");
}

TEST(Calculation, MessagesByLevel) {
  CalcFixture f;
  struct Case {
    int j01;
    const char* first;
    const char* all;
  } const cases[] = {
      {1, "", ""},
      {5, "* atentie", "* atentie"},
      {200, "** prea mare", "** prea mare"},
      {-1, "*** negativ", "*** negativ;* atentie"},  // a text without "*" is level 3
  };
  for (const Case& c : cases) {
    f.record(c.j01, "A  ");
    calculate_record(CalcMode::NotEntered, "");
    EXPECT_EQ(record_messages(false), c.first) << c.j01;
    EXPECT_EQ(xb::eval_text("MESAJEROARE(.T.)").str(), c.all) << c.j01;
  }
  struct Level {
    const char* text;
    int level;
  } const levels[] = {{"***x", 3}, {"** x", 2}, {"*x", 1}, {"x", 3}, {"", 0}, {"****", 3}};
  for (const Level& l : levels) EXPECT_EQ(message_level(l.text), l.level) << l.text;
}

TEST(Calculation, InitialValues) {
  CalcFixture f;
  xb::rt().vars.assign("J_03", Value(1));
  EXPECT_TRUE(xb::eval_text("ART_INIT()").logical());
  EXPECT_DOUBLE_EQ(f.var("J_03").num(), 7);
}

TEST(Calculation, NoFormulaMarksThroughStoredExpressions) {
  CalcFixture f;
  EXPECT_EQ(xb::eval_text("SAL_FLD_NO_FRM('INIT', 4)").str(), "    ");
  EXPECT_EQ(xb::eval_text("SAL_FLD_NO_FRM('ADD', 2)").str(), " X  ");
  EXPECT_EQ(xb::eval_text("SAL_FLD_NO_FRM('DEL', 2)").str(), "    ");
  EXPECT_EQ(xb::eval_text("SAL_FLD_NO_FRM('GET')").str(), "    ");
}

}  // namespace
}  // namespace engine
