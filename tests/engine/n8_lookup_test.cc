// The lookup over engine file "N8" (HLP_N8) from a field that refers to
// it: the list stands on the first symbol the field's value begins, the
// choice is typed back trimmed and followed by a blank, the file's record
// is put back; the check against its symbols; a file lacking one of the
// list's columns has no list.
#include "engine/n8_lookup.h"

#include <gtest/gtest.h>

#include "engine/entry.h"
#include "engine/lookup_window.h"
#include "engine/record_fields.h"
#include "engine/record_screens.h"
#include "engine/register.h"
#include "engine_fixture.h"
#include "framework/services/table_access.h"
#include "xbase/table/areas.h"
#include "xbase/term/headless_terminal.h"

namespace engine {
namespace {

using xb::Value;

struct N8Fixture {
  explicit N8Fixture(bool with_names = true) {
    static std::once_flag once;
    std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
    testing::EngineCatalogs c;
    testing::CmpsRow account = testing::cmps_row("J_08", 'C', 10);
    account.table = "n8  ";
    account.fg = "E";
    c.cmps = {testing::cmps_row("J_01", 'N', 6), account, testing::cmps_row("N8A2", 'C', 4),
              testing::cmps_row("N8A23", 'C', 8), testing::cmps_row("N8B1", 'C', 12)};
    c.cmps[0].fg = "X";
    c.cmps[2].tf = "Cod";
    c.cmps[3].tf = "Grupa";
    c.cmps[4].tf = "Simbol";
    if (with_names) {
      c.cmps.push_back(testing::cmps_row("N8B31", 'T', 20));
      c.cmps.back().tf = "Denumire";
    }
    testing::TflRow edit = testing::tfl_row("J_", kTflScreen, "01", "Nota");
    edit.tipf = "M";
    c.tfl = {edit};
    const auto account_row = [with_names](const char* code, const char* symbol, const char* name) {
      testing::FixtureRow row{{"SN8A2", Value(code)}, {"SN8A23", Value("G1")}, {"SN8B1", Value(symbol)}};
      if (with_names) row.push_back({"SN8B31", Value(name)});
      return row;
    };
    testing::make_engine_files(
        dir.path + "/", c,
        {{"J_", "Notite", "Nota", {"STR(SJ_01,6)"}, {{{"SJ_01", Value(1)}, {"SJ_08", Value("CR")}}}, {}},
         {"N8",
          "Conturi",
          "Cont",
          {"SN8A2"},
          {account_row("0001", "CASA", "Casa in lei"), account_row("0002", "CREDIT", "Credite"),
           account_row("0003", "CREANTE", "Creante diverse"), account_row("0004", "DEBIT", "Debitori")},
          {}}},
        {testing::application_catalog_row()});
    testing::make_application_table(dir.path + "/");
    host.declare(dir.path + "/", {"J_", "N8"});
    EXPECT_TRUE(file_names(Value()));
    EXPECT_TRUE(tfl.open(Value("tfl"), "R"));
    EXPECT_TRUE(notes.open(Value("j_"), "E"));
    EXPECT_TRUE(accounts.open(Value("n8"), "R"));
    set_current_file(1);
  }
  FieldDescriptor account_field() {
    for (const FieldDescriptor& d : current_fields())
      if (xb::trim(d.id()) == "J_08") return d;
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
  services::TableUse tfl, notes, accounts;
};

TEST(N8Lookup, F1OnTheNoteTypesTheChosenSymbolAndPutsTheFileBack) {
  N8Fixture f;
  xb::table::WorkArea& notes = xb::table::aliased_table("j_");
  xb::table::WorkArea& accounts = xb::table::aliased_table("n8");
  accounts.go_to(4);
  xb::table::work_areas().select(notes.number());
  notes.go_to(1);
  // The list over the accounts, from the note's value "CR": the symbols and
  // names, the hidden code column left out.
  f.host.t.terminal->script().key("F1").wait(0.1);
  const std::string list = f.run([] { edit_record(1, "01"); });
  EXPECT_NE(list.find("Conturi / Conturi"), std::string::npos) << list;
  EXPECT_NE(list.find("Simbol"), std::string::npos) << list;
  EXPECT_NE(list.find("Creante diverse"), std::string::npos) << list;
  EXPECT_EQ(list.find("0002"), std::string::npos) << list;

  // It stands on CREDIT, the first symbol beginning with "CR"; one down is
  // CREANTE, chosen and typed back; the form saved.
  f.host.t.terminal->script().key("F1").wait(0.1).key("Down").wait(0.1).key("Enter").key("Ctrl+W").keys("D").key("Enter");
  f.run([] { edit_record(1, "01"); });
  notes.go_to(1);
  EXPECT_EQ(xb::trim(notes.get(notes.field_index("SJ_08")).str()), "CREANTE") << f.host.t.terminal->dump();
  EXPECT_EQ(accounts.recno(), 4u);
}

TEST(N8Lookup, TheCheckWantsASymbolBeginningWithTheValue) {
  N8Fixture f;
  const FieldDescriptor d = f.account_field();
  xb::table::WorkArea& accounts = xb::table::aliased_table("n8");
  accounts.go_to(3);
  struct Case {
    const char* value;
    const char* message;
  };
  for (const Case& c : {Case{"CRE       ", ""}, Case{"DEBIT     ", ""}, Case{"CASA IN   ", "Cont inexistent !"},
                        Case{"XYZ       ", "Cont inexistent !"}, Case{"          ", ""}}) {
    EXPECT_EQ(reference_check(d, Value(c.value)), c.message) << c.value;
  }
  EXPECT_EQ(accounts.recno(), 3u);
  EXPECT_TRUE(reference_lookup(d).is_block());
}

TEST(N8Lookup, AFileWithoutTheNamesColumnHasNoList) {
  N8Fixture f(false);
  EXPECT_FALSE(lookup_n8(Value(), Value(), Value(), Value(true)));
  EXPECT_EQ(f.host.t.terminal->dump().find("Conturi /"), std::string::npos);
}

TEST(N8Lookup, TheWordUnderTheCursor) {
  struct Case {
    const char* text;
    int pos;
    const char* word;
  };
  for (const Case& c : {Case{"SOLD(411/1:A) + X", 8, "411/1:A"}, Case{"SOLD(411)", 1, "SOLD"},
                        Case{"CONT_2 ", 7, "CONT_2"}, Case{"A +  B", 4, ""}, Case{"", 1, ""}}) {
    EXPECT_EQ(n8_word_at(c.text, c.pos), c.word) << c.text << " at " << c.pos;
  }
}

}  // namespace
}  // namespace engine
