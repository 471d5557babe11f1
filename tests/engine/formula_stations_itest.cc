// Two stations on one formula catalog: while this station has a formula's
// form open, another process saves or deletes that formula; this station's
// edit or delete then gives up with its message and the row stays as the
// other left it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <mutex>

#include "engine/catalog_layouts.h"
#include "engine/entry.h"
#include "engine/formula_form.h"
#include "engine/register.h"
#include "engine_fixture.h"
#include "framework/services/table_access.h"
#include "support/test_runtime.h"
#include "xbase/setting_guard.h"
#include "xbase/table/areas.h"
#include "xbase/term/headless_terminal.h"
#include "xbase/term/virtual_clock.h"

namespace engine {
namespace {

using testing::cmps_row;
using xb::Value;
using xb::table::WorkArea;

// Runs `job` in a child process on its own runtime; true when it worked.
bool formula_station_runs(const std::function<bool()>& job) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    xb::testing::TestRuntime t;
    ::_exit(job() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The other station's work on the formula of J_02 in CMPF.DBF: its counter
// raised and its text changed, or the row deleted.
bool formula_station_changes(const std::string& table, bool delete_it) {
  if (!xb::testing::use(table, "OTHER", true, false)) return false;
  WorkArea& a = xb::table::current_table();
  for (a.go_top(); !a.eof(); a.skip(1)) {
    if (xb::trim(a.raw(a.field_index("COMP"))) != "J_02") continue;
    if (!a.lock_record(a.recno(), false)) return false;
    if (delete_it) {
      a.remove();
    } else {
      a.put(a.field_index("FCALC"), Value("J_01*5"));
      a.put(a.field_index("NB_UPD"), Value(1));
    }
    a.commit();
    a.unlock(a.recno());
    return true;
  }
  return false;
}

struct FormulaStationsFixture {
  FormulaStationsFixture() {
    static std::once_flag once;
    std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
    auto virtual_clock = std::make_unique<xb::VirtualClock>();
    clock = virtual_clock.get();
    host.t.runtime.set_clock(std::move(virtual_clock));
    testing::EngineCatalogs c;
    c.cmps = {cmps_row("J_01", 'N', 6), cmps_row("J_02", 'N', 10, 2)};
    c.cmpf = {{"J_02", kAnyCondition, "J_01*2"}};
    testing::make_engine_files(dir.path + "/", c, {{"J_", "Notite", "Nota", {}, {}, {}}},
                               {testing::application_catalog_row()});
    testing::make_application_table(dir.path + "/");
    host.declare(dir.path + "/", {"J_"});
    EXPECT_TRUE(file_names(Value()));
    set_current_file(1);
    for (const char* alias : {"cmps", "cmpf", "tfl"}) EXPECT_TRUE(catalogs.open(Value(alias), "W"));
    // The field editor's context: J_02's calculation formulas.
    frame.declare("CMPS_COMP", Value("J_02  "));
    frame.declare("X_FISEXP", Value("  "));
    frame.declare("CMPS_COND", Value("      "));
    frame.declare("X_OPER", Value("E"));
    WorkArea& cmpf = *xb::table::work_areas().find("cmpf");
    cmpf.set_order(1);
    xb::SettingGuard exact(xb::rt().settings.softseek, false);
    EXPECT_TRUE(cmpf.seek(Value("J_02  ")));
    xb::table::work_areas().select("cmpf");
  }
  // While the form is open (at 0.5 s) the other station does its work.
  void other_station_at_half_a_second(bool delete_it) {
    const std::string table = dir.path + "/CMPF.DBF";
    clock->at(0.5, [table, delete_it] {
      EXPECT_TRUE(formula_station_runs([&] { return formula_station_changes(table, delete_it); }));
    });
  }
  // The formula of J_02 as stored: "FCALC/counter", "deleted" or "none".
  std::string stored() {
    services::TableUse use;
    EXPECT_TRUE(use.open(Value("cmpf"), "R"));
    WorkArea& a = xb::table::aliased_table("cmpf");
    xb::SettingGuard deleted(xb::rt().settings.deleted, false);
    for (a.go_top(); !a.eof(); a.skip(1)) {
      if (xb::trim(a.raw(a.field_index("COMP"))) != "J_02") continue;
      if (a.deleted()) return "deleted";
      return xb::trim(a.raw(a.field_index("FCALC"))) + "/" +
             std::to_string(static_cast<int>(a.get(a.field_index("NB_UPD")).num_or(0)));
    }
    return "none";
  }
  xb::KeyScript& keys() { return host.t.terminal->script(); }
  std::string until_keys_end(const std::function<void()>& body) {
    try {
      body();
    } catch (const xb::ScriptExhausted& e) {
      return e.dump;
    }
    return "(the screen ended)";
  }
  xb::testing::TempDir dir;
  testing::EngineHost host;
  xb::VirtualClock* clock = nullptr;
  services::TableUse catalogs;
  xb::PrivateFrame frame;
};

bool station_shows(const std::string& screen, const char* text) { return screen.find(text) != std::string::npos; }

TEST(FormulaStations, AFormulaChangedElsewhereIsNeitherOverwrittenNorDeleted) {
  struct Case {
    const char* label;
    bool other_deletes;
    bool we_delete;
    const char* message;
    const char* stored;
  } const cases[] = {
      {"edit after a save", false, false, "Modificari de alt utilizator. MODIFICARE ABANDONATA !", "J_01*5/1"},
      {"edit after a delete", true, false, "Modificari de alt utilizator. MODIFICARE ABANDONATA !", "deleted"},
      {"delete after a save", false, true, "Modificari de alt Utilizator. STERGERE ABANDONATA !", "J_01*5/1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FormulaStationsFixture f;
    f.other_station_at_half_a_second(c.other_deletes);
    if (c.we_delete) {
      f.keys().wait(1.0).key("Enter");
    } else {
      f.keys().key("Ctrl+Y").keys("J_01*3").wait(1.0).key("Ctrl+W");
    }
    const std::string screen = f.until_keys_end([&c] { c.we_delete ? CMPF_DELETE() : CMPF_EDIT(); });
    EXPECT_TRUE(station_shows(screen, c.message)) << screen;
    EXPECT_EQ(f.stored(), c.stored);
  }
}

}  // namespace
}  // namespace engine
