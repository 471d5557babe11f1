// Deleting a record other engine files name: a "P_" code held by a live
// "J_" record is refused with the message naming that file (by the field's
// index order and record by record), a code held only by a deleted record
// or by none is not; the refusal runs inside the delete, which leaves the
// record; the current period of "L_" is never deleted.
#include "engine/delete_references.h"

#include <gtest/gtest.h>

#include "engine/entry.h"
#include "engine/record_screens.h"
#include "engine/register.h"
#include "engine_fixture.h"
#include "framework/services/table_access.h"
#include "xbase/compile.h"
#include "xbase/table/areas.h"
#include "xbase/term/headless_terminal.h"

namespace engine {
namespace {

using xb::Value;

struct DeleteFixture {
  // `indexed`: J_03 leads an index order of the notes.
  explicit DeleteFixture(bool indexed) {
    static std::once_flag once;
    std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
    testing::EngineCatalogs c;
    c.cmps = {testing::cmps_row("P_03", 'C', 4), testing::cmps_row("P_031", 'C', 20),
              testing::cmps_row("J_01", 'N', 6), testing::cmps_row("J_03", 'C', 4),
              testing::cmps_row("L_00", 'C', 6)};
    for (testing::CmpsRow& r : c.cmps) r.fg = "X";
    testing::TflRow del = testing::tfl_row("P_", kTflScreen, "01", "Persoana");
    del.tipf = "S";
    c.tfl = {del};
    const auto note = [](int n, const char* code) {
      return testing::FixtureRow{{"SJ_01", Value(n)}, {"SJ_03", Value(code)}};
    };
    std::vector<std::string> note_keys = {"STR(SJ_01,6)"};
    if (indexed) note_keys.push_back("SJ_03");
    testing::make_engine_files(
        dir.path + "/", c,
        {{"P_", "Persoane", "Persoana", {"SP_03"}, {{{"SP_03", Value("X1")}}, {{"SP_03", Value("X2")}}, {{"SP_03", Value("X3")}}}, {}},
         {"J_", "Notite", "Nota", note_keys, {note(1, "X1"), note(2, "X2")}, {}},
         {"L_", "Perioade", "Perioada", {"SL_00"}, {{{"SL_00", Value("202612")}}, {{"SL_00", Value("202611")}}}, {}}},
        {testing::application_catalog_row()});
    testing::make_application_table(dir.path + "/");
    host.declare(dir.path + "/", {"P_", "J_", "L_"});
    frame.declare("Perioada", Value("202612"));
    EXPECT_TRUE(file_names(Value()));
    // The note of X2 is deleted: it no longer names the person.
    {
      services::TableUse notes;
      EXPECT_TRUE(notes.open(Value("j_"), "E"));
      xb::table::WorkArea& j = xb::table::aliased_table("j_");
      j.go_to(2);
      j.remove();
      j.commit();
      notes.close();
    }
  }
  // Runs `body` on record `recno` of `code`'s table, that file current.
  template <class Body>
  auto on(int entry, const char* alias, std::uint32_t recno, Body body) {
    CurrentFileGuard keep;
    set_current_file(entry);
    services::TableUse tfl, use;
    EXPECT_TRUE(tfl.open(Value("tfl"), "R"));
    EXPECT_TRUE(use.open(Value(alias), "E"));
    xb::table::WorkArea& a = xb::table::aliased_table(alias);
    xb::table::work_areas().select(a.number());
    a.go_to(recno);
    return body(a);
  }
  std::string shown() { return host.t.terminal->dump(); }
  xb::testing::TempDir dir;
  testing::EngineHost host;
  xb::PrivateFrame frame;
};

TEST(DeleteReferences, ACodeAnotherFileHoldsIsNotDeleted) {
  for (bool indexed : {true, false}) {
    DeleteFixture f(indexed);
    struct Case {
      std::uint32_t recno;
      bool allowed;
    };
    for (const Case c : {Case{1, false}, Case{2, true}, Case{3, true}}) {
      bool allowed = !c.allowed;
      std::string screen;
      try {
        allowed = f.on(1, "p_", c.recno, [](xb::table::WorkArea&) { return references_allow_delete(); });
      } catch (const xb::ScriptExhausted& e) {
        screen = e.dump;  // the refusal waits for a key
        allowed = false;
      }
      EXPECT_EQ(allowed, c.allowed) << indexed << " " << c.recno;
      if (!c.allowed) {
        EXPECT_NE(screen.find("Persoana existenta in Notite"), std::string::npos) << screen;
      }
    }
  }
}

TEST(DeleteReferences, TheDeleteKeepsAReferencedRecordAndTheCurrentPeriod) {
  DeleteFixture f(true);
  // "Stergeti ?" answered D: refused, the record stays.
  f.host.t.terminal->script().keys("D").key("Enter");
  std::string refused;
  try {
    f.on(1, "p_", 1, [](xb::table::WorkArea&) { return delete_record("01"); });
  } catch (const xb::ScriptExhausted& e) {
    refused = e.dump;
  }
  EXPECT_NE(refused.find("Persoana existenta in Notite"), std::string::npos) << refused;
  f.host.t.terminal->script().keys("D").key("Enter");
  f.on(1, "p_", 2, [](xb::table::WorkArea&) { return delete_record("01"); });
  f.on(1, "p_", 1, [](xb::table::WorkArea& a) {
    EXPECT_FALSE(a.deleted());
    a.go_to(2);
    EXPECT_TRUE(a.deleted());
    return 0;
  });

  // The current period of L_ is refused, another one is not.
  std::string screen;
  try {
    f.on(3, "l_", 1, [](xb::table::WorkArea&) { return current_period_refused(); });
  } catch (const xb::ScriptExhausted& e) {
    screen = e.dump;
  }
  EXPECT_NE(screen.find("Perioada curenta nu se poate sterge !"), std::string::npos) << screen;
  EXPECT_FALSE(f.on(3, "l_", 2, [](xb::table::WorkArea&) { return current_period_refused(); }));
}

}  // namespace
}  // namespace engine
