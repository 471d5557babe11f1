// A record screen with a memo: the form and the memo run together (Enter
// past the form goes into the memo, Ctrl W there saves both), a memo the
// screen only shows takes no part once the form is left with Enter, F6
// enlarges the memo and back, and a delete asks on Enter in the memo.
#include "engine/record_memo.h"

#include <gtest/gtest.h>

#include <sstream>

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

struct MemoScreenFixture {
  MemoScreenFixture() {
    static std::once_flag once;
    std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
    testing::EngineCatalogs c;
    c.cmps = {testing::cmps_row("J_01", 'N', 6), testing::cmps_row("J_A1", 'T', 30), testing::cmps_row("J_O", 'M', 40, 8)};
    c.cmps[0].fg = "XX";
    c.cmps[1].fg = "MM";
    c.cmps[2].fg = "MX";
    c.cmps[2].tg = "Text";
    testing::TflRow one = testing::tfl_row("J_", kTflScreen, "01", "Nota");
    one.tipf = "VMS";
    testing::TflRow two = testing::tfl_row("J_", kTflScreen, "02", "Doar subiect");
    two.tipf = "M";
    c.tfl = {one, two};
    testing::make_engine_files(
        dir.path + "/", c,
        {{"J_", "Notite", "Nota", {}, {{{"SJ_01", Value(1)}, {"SJ_A1", Value("Subiect")}, {"SJ_O", Value("Vechi")}}}, {}}},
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
  // Runs `body` with the keys; the screen when they ran out.
  std::string run(const std::vector<const char*>& keys, const std::function<void()>& body) {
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
      body();
    } catch (const xb::ScriptExhausted& e) {
      return e.dump;
    }
    return {};
  }
  std::string column(const char* name) {
    notes->go_top();
    return xb::rtrim(notes->get(notes->field_index(name)).str_or());
  }
  static std::string row(const std::string& dump, int n) {
    std::istringstream in(dump);
    std::string line;
    for (int i = 0; i <= n && std::getline(in, line);) ++i;
    return line;
  }
  xb::testing::TempDir dir;
  testing::EngineHost host;
  services::TableUse use;
  xb::table::WorkArea* notes = nullptr;
};

TEST(RecordMemo, TheFormAndTheMemoRunTogether) {
  MemoScreenFixture f;
  // Past the form's last input the memo takes the keys; both are in sight,
  // the memo under the form.
  std::string shown = f.run({"Enter", "\"Nou "}, [] { edit_record(1, "01"); });
  EXPECT_NE(shown.find("MODIFICARE NOTA / Nota"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Nou Vechi"), std::string::npos) << shown;
  EXPECT_EQ(f.row(shown, 15).rfind("\xE2\x94\x94", 0), 0u) << shown;  // the form ends above the memo
  EXPECT_NE(f.row(shown, 17).find("Text"), std::string::npos) << shown;

  // Ctrl W in the memo ends both; saved with the form's change.
  f.run({"Ctrl+Y", "\"Alt subiect", "Enter", "\"Nou ", "Ctrl+W", "\"D", "Enter"}, [] { edit_record(1, "01"); });
  EXPECT_EQ(f.column("SJ_A1"), "Alt subiect");
  EXPECT_EQ(f.column("SJ_O"), "Nou Vechi");

  // Esc in the memo abandons the edit.
  f.run({"Enter", "\"x", "Esc"}, [] { edit_record(1, "01"); });
  EXPECT_EQ(f.column("SJ_O"), "Nou Vechi");
}

TEST(RecordMemo, AMemoOnlyShownTakesNoPartAfterTheForm) {
  MemoScreenFixture f;
  const std::string asked = f.run({"Ctrl+Y", "\"Doar", "Enter"}, [] { edit_record(1, "02"); });
  EXPECT_NE(asked.find("Salvati ?"), std::string::npos) << asked;
  f.run({"Ctrl+Y", "\"Doar", "Enter", "\"D", "Enter"}, [] { edit_record(1, "02"); });
  EXPECT_EQ(f.column("SJ_A1"), "Doar");
  EXPECT_EQ(f.column("SJ_O"), "Vechi");
}

TEST(RecordMemo, F6EnlargesTheMemoAndADeleteAsksFromIt) {
  MemoScreenFixture f;
  const std::string big = f.run({"F6"}, [] { view_record("01"); });
  EXPECT_NE(f.row(big, 2).find("Text"), std::string::npos) << big;  // from row 1, titled
  EXPECT_EQ(big.find("VIZUALIZARE NOTA"), std::string::npos) << big;
  // The size stays for the next screen: F6 there makes it small again.
  const std::string small = f.run({"F6"}, [] { view_record("01"); });
  EXPECT_NE(small.find("VIZUALIZARE NOTA / Nota"), std::string::npos) << small;
  EXPECT_NE(small.find("Vechi"), std::string::npos) << small;

  f.run({"Esc"}, [] { delete_record("01"); });
  f.notes->go_to(1);
  EXPECT_FALSE(f.notes->deleted());
  const std::string asked = f.run({"Enter"}, [] { delete_record("01"); });
  EXPECT_NE(asked.find("STERGERE NOTA / Nota"), std::string::npos) << asked;
  EXPECT_NE(asked.find("Stergeti ?"), std::string::npos) << asked;
  f.run({"Enter", "\"D", "Enter"}, [] { delete_record("01"); });
  f.notes->go_to(1);
  EXPECT_TRUE(f.notes->deleted()) << f.host.t.terminal->dump();
}

}  // namespace
}  // namespace engine
