// Lookups into another engine file: the built-in columns of "P_" (its code
// and the name joined from two fields) with the parameter's second column
// current, a record chosen with F1 from a note's form typed into its field
// and saved, the existence check naming the other file, and a reference to
// a file that is not declared left without a lookup or a check.
#include "engine/lookup_window.h"

#include <gtest/gtest.h>

#include "engine/entry.h"
#include "engine/record_fields.h"
#include "engine/record_screens.h"
#include "engine/register.h"
#include "engine_fixture.h"
#include "framework/services/submemo.h"
#include "framework/services/table_access.h"
#include "xbase/compile.h"
#include "xbase/table/areas.h"
#include "xbase/term/headless_terminal.h"

namespace engine {
namespace {

using xb::Value;

struct LookupFixture {
  explicit LookupFixture(std::vector<std::string> declared = {"J_", "P_"}) {
    static std::once_flag once;
    std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
    testing::EngineCatalogs c;
    testing::CmpsRow person = testing::cmps_row("J_03", 'C', 4);
    person.table = "p_  ";
    c.cmps = {person, testing::cmps_row("J_01", 'N', 6), testing::cmps_row("P_03", 'C', 4),
              testing::cmps_row("P_031", 'C', 12), testing::cmps_row("P_032", 'C', 8)};
    c.cmps[2].tf = "Cod";
    c.cmps[3].tf = "Nume";
    c.cmps[4].tf = "Prenume";
    for (testing::CmpsRow& r : c.cmps) r.fg = "X";
    c.cmps[0].fg = "E";  // the one field a note's form edits
    testing::TflRow edit = testing::tfl_row("J_", kTflScreen, "01", "Nota");
    edit.tipf = "M";
    c.tfl = {edit};
    const auto who = [](const char* code, const char* name, const char* first) {
      return testing::FixtureRow{{"SP_03", Value(code)}, {"SP_031", Value(name)}, {"SP_032", Value(first)}};
    };
    testing::make_engine_files(
        dir.path + "/", c,
        {{"J_", "Notite", "Nota", {"STR(SJ_01,6)"}, {{{"SJ_01", Value(1)}, {"SJ_03", Value("X1")}}}, {}},
         {"P_", "Persoane", "Persoana", {"SP_03"}, {who("X1", "Popescu", "Ion"), who("X2", "Ionescu", "Ana")}, {}}},
        {testing::application_catalog_row(), {"stat", "STAT", "", "Stare", "", {}, {}, false}});
    testing::make_application_table(dir.path + "/");
    xb::testing::build_table(dir.path + "/STAT.DBF", {{"DESCR", 'M', 10, 0, 0}}, "MKSTAT", [](xb::table::WorkArea& a) {
      a.append();
      a.put(0, Value(*services::H_PUTSUBMEMO("", "S_PARAM", "[ZOVA2]\r\n")));
    });
    host.declare(dir.path + "/", declared);
    EXPECT_TRUE(file_names(Value()));
    EXPECT_TRUE(tfl.open(Value("tfl"), "R"));
    EXPECT_TRUE(notes.open(Value("j_"), "E"));
    set_current_file(1);
  }
  FieldDescriptor person_field() {
    for (const FieldDescriptor& d : current_fields())
      if (xb::trim(d.id()) == "J_03") return d;
    return FieldDescriptor(Value());
  }
  std::string run(const std::function<void()>& body) {
    try {
      body();
    } catch (const xb::ScriptExhausted& e) {
      return e.dump;
    }
    return host.t.terminal->dump();
  }
  xb::testing::TempDir dir;
  testing::EngineHost host;
  services::TableUse tfl, notes;
};

TEST(LookupWindow, ThePersonsColumnsAndAChoiceTypedIntoTheForm) {
  LookupFixture f;
  // The built-in columns: the code, then the name made of two fields.
  const std::string shown = f.run([] { lookup_engine_file("P_", Value(), Value(), Value(), Value(true), Value()); });
  EXPECT_NE(shown.find("Persoane"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Nume prenume"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Popescu Ion"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Ionescu Ana"), std::string::npos) << shown;

  // F1 on the note's person: the list stands on X1; Down and Enter choose
  // X2, typed into the field; the form accepted and saved.
  xb::table::WorkArea& notes = xb::table::aliased_table("j_");
  xb::table::work_areas().select(notes.number());
  notes.go_to(1);
  f.host.t.terminal->script().key("F1").wait(0.1).key("Down").wait(0.1).key("Enter").key("Ctrl+W").keys("D").key("Enter");
  f.run([] { edit_record(1, "01"); });
  notes.go_to(1);
  EXPECT_EQ(xb::trim(notes.get(notes.field_index("SJ_03")).str()), "X2") << f.host.t.terminal->dump();
}

TEST(LookupWindow, TheCheckNamesTheOtherFileAndAnUndeclaredOneHasNone) {
  {
    LookupFixture f;
    const FieldDescriptor d = f.person_field();
    EXPECT_EQ(reference_check(d, Value("X9  ")), "Persoana inexistenta !");
    EXPECT_EQ(reference_check(d, Value("X2  ")), "");
    EXPECT_TRUE(reference_lookup(d).is_block());
  }
  LookupFixture f({"J_"});
  const FieldDescriptor d = f.person_field();
  EXPECT_EQ(reference_check(d, Value("X9  ")), "");
  EXPECT_TRUE(reference_lookup(d).is_nil());
  EXPECT_FALSE(lookup_engine_file("P_", Value(), Value(), Value(), Value(true), Value()));
}

}  // namespace
}  // namespace engine
