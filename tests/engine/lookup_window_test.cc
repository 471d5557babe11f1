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
#include "xbase/date.h"
#include "framework/services/table_access.h"
#include "xbase/compile.h"
#include "xbase/table/areas.h"
#include "xbase/term/headless_terminal.h"
#include "xbase/term/key_script.h"

namespace engine {
namespace {

using xb::Value;

struct LookupFixture {
  explicit LookupFixture(std::vector<std::string> declared = {"J_", "P_"}, int more_persons = 0) {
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
    std::vector<testing::FixtureRow> persons = {who("X1", "Popescu", "Ion"), who("X2", "Ionescu", "Ana")};
    for (int i = 3; i < 3 + more_persons; ++i) {
      const std::string code = "X" + std::to_string(i), name = "Nume" + std::to_string(i);
      persons.push_back(who(code.c_str(), name.c_str(), "Ion"));
    }
    testing::make_engine_files(
        dir.path + "/", c,
        {{"J_", "Notite", "Nota", {"STR(SJ_01,6)"}, {{{"SJ_01", Value(1)}, {"SJ_03", Value("X1")}}}, {}},
         {"P_", "Persoane", "Persoana", {"SP_03"}, persons, {}}},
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
  services::TableUse tfl, notes, moves;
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

// The record the lookup stands on starts on line 4, as near it as the
// records above allow; the cursor works from there on a long and a short
// list alike.
TEST(LookupWindow, TheRecordFoundStartsOnTheFourthLine) {
  LookupFixture f({"J_", "P_"}, 6);  // X1 ... X8
  xb::table::WorkArea& notes = xb::table::aliased_table("j_");
  auto choose_from = [&](const char* person, const char* moves) {
    xb::table::work_areas().select(notes.number());
    notes.go_to(1);
    notes.put(notes.field_index("SJ_03"), Value(person));
    xb::KeyScript& k = f.host.t.terminal->script();
    k.key("F1").wait(0.1);
    for (const char* m = moves; *m != '\0'; ++m) k.key(*m == 'u' ? "Up" : "Down").wait(0.05);
    k.key("Enter").key("Ctrl+W").keys("D").key("Enter");
    f.run([] { edit_record(1, "01"); });
    notes.go_to(1);
    return xb::trim(notes.get(notes.field_index("SJ_03")).str());
  };
  // X6 on line 4: X3 heads the list, X2 is above it.
  f.host.t.terminal->script().key("F1").wait(0.1);
  xb::table::work_areas().select(notes.number());
  notes.go_to(1);
  notes.put(notes.field_index("SJ_03"), Value("X6"));
  const std::string shown = f.run([] { edit_record(1, "01"); });
  EXPECT_NE(shown.find("Nume3"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Ionescu"), std::string::npos) << shown;
  // Three lines up is the first line, one more scrolls; down walks on.
  EXPECT_EQ(choose_from("X6", "uuu"), "X3");
  EXPECT_EQ(choose_from("X6", "uuuu"), "X2");
  EXPECT_EQ(choose_from("X6", "dd"), "X8");
  // Near the top the record takes the line the records above leave it.
  EXPECT_EQ(choose_from("X2", "u"), "X1");
  EXPECT_EQ(choose_from("X1", "d"), "X2");
  EXPECT_EQ(choose_from("X1", "u"), "X1");
}

// A note referring to the transactions file "T_": its person J_03 and the
// inputs J_050 (document), J_07X (date) and J_09 (another reference).
struct TransactionFixture {
  TransactionFixture() {
    static std::once_flag once;
    std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
    testing::EngineCatalogs c;
    auto field = [](const char* id, char type, int width, const char* title, const char* table, const char* fg) {
      testing::CmpsRow r = testing::cmps_row(id, type, width, type == 'N' ? 2 : 0);
      r.tf = title;
      r.table = table;
      r.fg = fg;
      return r;
    };
    c.cmps = {field("J_01", 'N', 6, "Nr", "", "X"),          field("J_03", 'C', 4, "Persoana", "", "X"),
              field("J_050", 'C', 6, "Document", "t_  ", "E"), field("J_07X", 'C', 8, "Data doc", "t_  ", "E"),
              field("J_09", 'C', 6, "Alt", "t_  ", "E"),       field("T_03", 'C', 4, "Pers", "", ""),
              field("T_050", 'C', 6, "Docum", "", ""),         field("T_08", 'D', 10, "Data", "", ""),
              field("T_14", 'C', 5, "Observ", "", ""),         field("T_A3", 'N', 10, "Suma", "", ""),
              field("T_B1", 'N', 8, "Cod B1", "", "")};
    testing::TflRow edit = testing::tfl_row("J_", kTflScreen, "01", "Nota");
    edit.tipf = "M";
    c.tfl = {edit};
    const auto move = [](const char* who, const char* doc, int day, double sum) {
      return testing::FixtureRow{{"ST_03", Value(who)},
                                 {"ST_050", Value(doc)},
                                 {"ST_08", Value(xb::Date::from_ymd(2024, 3, day))},
                                 {"ST_A3", Value(sum)}};
    };
    testing::make_engine_files(
        dir.path + "/", c,
        {{"J_", "Notite", "Nota", {"STR(SJ_01,6)"},
          {{{"SJ_01", Value(1)}, {"SJ_03", Value("X1")}, {"SJ_050", Value("")}, {"SJ_07X", Value("")}}}, {}},
         {"T_", "Miscari", "Miscare", {"ST_03+ST_050+DTOS(ST_08)"},
          {move("X1", "D001", 5, 10), move("X1", "D002", 6, 0), move("X2", "D003", 7, 5), move("X1", "D004", 8, 7),
           move("X1", "D005", 9, 1), move("X1", "D006", 10, 1), move("X1", "D007", 11, 1), move("X1", "D008", 12, 1),
           move("X1", "D009", 13, 1)},
          {}}},
        {testing::application_catalog_row(), {"stat", "STAT", "", "Stare", "", {}, {}, false}});
    testing::make_application_table(dir.path + "/");
    xb::testing::build_table(dir.path + "/STAT.DBF", {{"DESCR", 'M', 10, 0, 0}}, "MKSTAT", [](xb::table::WorkArea& a) {
      a.append();
      a.put(0, Value(*services::H_PUTSUBMEMO("", "S_PARAM", "[ZOVA2]\r\n")));
    });
    host.declare(dir.path + "/", {"J_", "T_"});
    EXPECT_TRUE(file_names(Value()));
    EXPECT_TRUE(tfl.open(Value("tfl"), "R"));
    EXPECT_TRUE(notes.open(Value("j_"), "E"));
    // The related file is open while the notes are, as the engine's entry
    // opens it.
    EXPECT_TRUE(moves.open(Value("t_"), "R"));
    set_current_file(1);
  }
  // F1 on the form's input `n` (from 1), then the keys; the dump when the
  // keys run out, else the note's column after the save.
  std::string f1_on(int n, const std::vector<const char*>& keys, const char* column) {
    xb::table::WorkArea& notes = xb::table::aliased_table("j_");
    xb::table::work_areas().select(notes.number());
    notes.go_to(1);
    xb::KeyScript& k = host.t.terminal->script();
    for (int i = 1; i < n; ++i) k.key("Down");
    k.key("F1").wait(0.1);
    for (const char* key : keys) k.key(key).wait(0.05);
    try {
      edit_record(1, "01");
    } catch (const xb::ScriptExhausted& e) {
      return e.dump;
    }
    notes.go_to(1);
    return xb::trim(notes.get(notes.field_index(column)).str());
  }
  xb::testing::TempDir dir;
  testing::EngineHost host;
  services::TableUse tfl, notes, moves;
};

TEST(LookupWindow, TheTransactionsColumnsFilteredFromTheCallingNote) {
  TransactionFixture f;
  // The person's documents with a sum above 0; T_B1 is not in order 1's key.
  const std::string shown = f.f1_on(1, {}, "");
  EXPECT_NE(shown.find("D001"), std::string::npos) << shown;
  EXPECT_NE(shown.find("D004"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("D002"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("D003"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Observ"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Cod B1"), std::string::npos) << shown;
  EXPECT_NE(shown.find("2024.03.08"), std::string::npos) << shown;

  // What is typed depends on the input: the document, the date as
  // "ZZ/LL/AA" (the file stays on the record chosen last); another input
  // gets nothing.
  EXPECT_EQ(f.f1_on(1, {"Down", "Enter", "Ctrl+W", "D", "Enter"}, "SJ_050"), "D004");
  EXPECT_EQ(f.f1_on(2, {"Enter", "Ctrl+W", "D", "Enter"}, "SJ_07X"), "08/03/24");
  EXPECT_EQ(f.f1_on(3, {"Enter", "Ctrl+W", "D", "Enter"}, "SJ_09"), "");
}

// With the transactions open on a record, the lookup shows it on line 4 the
// first time, and afterwards on the line the last lookup ended on.
TEST(LookupWindow, TheTransactionsLookupOpensOnTheLineTheLastOneEndedOn) {
  TransactionFixture f;
  services::TableUse moves;
  ASSERT_TRUE(moves.open(Value("t_"), "R"));
  const auto stand_on = [](const char* document) {
    xb::table::WorkArea& t = xb::table::aliased_table("t_");
    for (t.go_top(); !t.eof(); t.skip(1))
      if (xb::trim(t.get(t.field_index("ST_050")).str()) == document) return;
    ADD_FAILURE() << document;
  };
  stand_on("D007");
  const std::string first = f.f1_on(1, {}, "");
  EXPECT_NE(first.find("D004"), std::string::npos) << first;  // three lines above D007
  EXPECT_EQ(first.find("D001"), std::string::npos) << first;
  // Ended on line 2 (D005 chosen).
  EXPECT_EQ(f.f1_on(1, {"Up", "Up", "Enter", "Ctrl+W", "D", "Enter"}, "SJ_050"), "D005");
  stand_on("D009");
  const std::string second = f.f1_on(1, {}, "");
  EXPECT_NE(second.find("D008"), std::string::npos) << second;  // one line above D009
  EXPECT_EQ(second.find("D006"), std::string::npos) << second;
}

}  // namespace
}  // namespace engine
