// F1 on the record form's text fields: a formula text ("F", editable in
// maintenance mode only) opens the formula help, whose field list types the
// chosen id at the cursor; a text without a reference ("T") shows the
// special characters and the field goes on being edited where it was.
#include "engine/record_form.h"

#include <gtest/gtest.h>

#include "engine/entry.h"
#include "engine/record_screens.h"
#include "engine/register.h"
#include "engine_fixture.h"
#include "framework/services/table_access.h"
#include "xbase/table/areas.h"
#include "xbase/term/headless_terminal.h"
#include "xbase/term/key_script.h"

namespace engine {
namespace {

using xb::Value;

struct TextFieldHelpFixture {
  TextFieldHelpFixture() {
    static std::once_flag once;
    std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
    // This runtime's own registry, with the host's maintenance mode on.
    auto own = std::make_shared<xb::Registry>();
    for (const xb::Function* fn : xb::rt().registry->all())
      own->add(fn->name, fn->fn, fn->pure ? xb::Purity::Pure : xb::Purity::Impure);
    own->add("X_OPTLOC", [](xb::Args& a) { return Value(a.str(0) == "M"); });
    xb::rt().registry = own;
    testing::EngineCatalogs c;
    c.cmps = {testing::cmps_row("J_01", 'N', 6), testing::cmps_row("J_F1", 'F', 40), testing::cmps_row("J_A1", 'T', 30)};
    c.cmps[0].fg = "X";
    c.cmps[1].fg = "M";
    c.cmps[2].fg = "M";
    testing::TflRow screen = testing::tfl_row("J_", kTflScreen, "01", "Nota");
    screen.tipf = "VMS";
    c.tfl = {screen};
    testing::make_engine_files(dir.path + "/", c,
                               {{"J_", "Notite", "Nota", {}, {{{"SJ_01", Value(1)}, {"SJ_A1", Value("Subiect")}}}, {}}},
                               {testing::application_catalog_row(), {"hlog", "HLOG", "", "Lista evenimente", "", {}, {}, false}});
    testing::make_application_table(dir.path + "/");
    services::testing::make_table(dir.path + "/HLOG.DBF", services::layouts::hlog(), {});
    host.declare(dir.path + "/", {"J_"});
    EXPECT_TRUE(file_names(Value()));
    set_current_file(1);
    EXPECT_TRUE(use.open(Value("tfl"), "R"));
    EXPECT_TRUE(use.open(Value("j_"), "E"));
    notes = &xb::table::aliased_table("j_");
    xb::table::work_areas().select(notes->number());
    notes->go_top();
  }
  // Edits the note with `keys` ("\"text" types the text); the screen when
  // the keys ran out, "" when the edit ended first.
  std::string edit(const std::vector<const char*>& keys) {
    xb::KeyScript& k = host.t.terminal->script();
    for (const char* key : keys) {
      if (key[0] == '"') {
        k.keys(std::string(key + 1));
      } else {
        k.key(key);
      }
      k.wait(0.02);
    }
    try {
      edit_record(1, "01");
    } catch (const xb::ScriptExhausted& e) {
      return e.dump;
    }
    return {};
  }
  std::string column(const char* name) {
    notes->go_top();
    return xb::rtrim(notes->get(notes->field_index(name)).str_or());
  }
  xb::testing::TempDir dir;
  testing::EngineHost host;
  services::TableUse use;
  xb::table::WorkArea* notes = nullptr;
};

TEST(RecordFormHelp, FormulaLettersByFile) {
  struct Case {
    const char* id;
    const char* letters;
  } const cases[] = {{"J_F1", "ctfap"}, {"N8A2", "nctfap"}, {"T6B1", "nctfap"}, {"XN8", "ctfap"}, {"n8A2", "ctfap"}};
  for (const Case& c : cases) EXPECT_EQ(formula_help_letters(c.id), c.letters) << c.id;
}

TEST(RecordFormHelp, F1OnAFormulaTextTypesTheChosenField) {
  TextFieldHelpFixture f;
  const std::string menu = f.edit({"Down", "F1"});
  EXPECT_NE(menu.find("Ajutor formule"), std::string::npos) << menu;
  EXPECT_NE(menu.find("Constante/functii - utilizator"), std::string::npos) << menu;
  // The keys run out inside the field list: what the help opened is closed
  // on the way out, so the next edit reads the note again.
  const std::string list = f.edit({"Down", "F1", "Enter"});
  EXPECT_NE(list.find("J_F1   Camp J_F1"), std::string::npos) << list;

  // "Cimpuri" lists the fields of every file; the id chosen goes in at the
  // cursor and the field is edited on from there.
  f.edit({"Down", "F1", "Enter", "Down", "Enter", "\"+1", "Ctrl+W", "\"D", "Enter"});
  EXPECT_EQ(f.column("SJ_F1"), "J_A1+1");
}

TEST(RecordFormHelp, F1OnATextShowsTheSpecialCharacters) {
  TextFieldHelpFixture f;
  const std::string page = f.edit({"F1", "Enter"});
  EXPECT_NE(page.find("Car  Cod"), std::string::npos) << page;
  EXPECT_NE(page.find("143"), std::string::npos) << page;

  // Back from the table the cursor is where it was: the character typed
  // lands there.
  f.edit({"Right", "Right", "F1", "Esc", "\"\x8f", "Ctrl+W", "\"D", "Enter"});
  EXPECT_EQ(f.column("SJ_A1"), "Su\x8f" "iect");
}

}  // namespace
}  // namespace engine
