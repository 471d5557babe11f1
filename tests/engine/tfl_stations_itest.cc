// Two stations on one window-type catalog: another process that saved the
// definition meanwhile makes the delete give up with the marks kept, and
// one holding the field catalog locked makes a copy give up with nothing
// written; once it lets go the copy goes through.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "engine/catalog_layouts.h"
#include "engine/engine_files.h"
#include "engine/tfl_form.h"
#include "engine/tfl_operations.h"
#include "engine_fixture.h"
#include "framework/services/table_access.h"
#include "support/test_runtime.h"
#include "xbase/setting_guard.h"

namespace engine {
namespace {

using testing::cmps_row;
using xb::Value;
using xb::table::WorkArea;

// A child process that runs `job` on its own runtime, answers whether it
// worked, and keeps what it holds until told to let go.
struct TflStation {
  explicit TflStation(const std::function<bool()>& job) {
    int up[2], down[2];
    EXPECT_EQ(::pipe(up), 0);
    EXPECT_EQ(::pipe(down), 0);
    pid = ::fork();
    if (pid == 0) {
      ::close(up[0]);
      ::close(down[1]);
      xb::testing::TestRuntime t;
      const char ok = job() ? 'y' : 'n';
      if (::write(up[1], &ok, 1) != 1) ::_exit(2);
      char c;
      if (::read(down[0], &c, 1) < 0) ::_exit(3);
      ::_exit(0);
    }
    ::close(up[1]);
    ::close(down[0]);
    release_fd = down[1];
    char ok = 'n';
    EXPECT_EQ(::read(up[0], &ok, 1), 1);
    ::close(up[0]);
    done = ok == 'y';
  }
  ~TflStation() {
    ::close(release_fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  TflStation(const TflStation&) = delete;
  TflStation& operator=(const TflStation&) = delete;
  pid_t pid = -1;
  int release_fd = -1;
  bool done = false;
};

struct TflStationsFixture {
  TflStationsFixture() {
    testing::EngineCatalogs c;
    c.cmps = {cmps_row("J_01", 'C', 5), cmps_row("J_02", 'N', 6)};
    c.cmps[0].ll = "    X";
    c.cmps[1].ll = "  X X";
    c.tfl = {testing::tfl_row("J_", kTflList, "03", "Trei"), testing::tfl_row("J_", kTflList, "05", "Cinci")};
    make_engine_files(dir.path + "/", c, {{"J_", "Notite", "Nota", {}, {}, {}}});
    host.declare(dir.path + "/", {"J_"});
    set_current_file(find_file("J_"));
    EXPECT_TRUE(use.open(Value(xb::make_array({Value("tfl"), Value("cmps")})), "WW"));
    frame.declare("X_OPER", Value("E"));
  }
  static std::uint32_t list_row(const char* nr) {
    WorkArea& a = *xb::table::work_areas().find("tfl");
    a.set_order(1);
    xb::SettingGuard exact(xb::rt().settings.softseek, false);
    EXPECT_TRUE(a.seek(Value(std::string("J_5") + nr)));
    return a.recno();
  }
  static std::string marks() {
    WorkArea& a = *xb::table::work_areas().find("cmps");
    std::string out;
    for (std::uint32_t r = 1; r <= a.lastrec(); ++r) {
      a.go_to(r);
      out += xb::rtrim(std::string(a.raw(a.field_index("LL")))) + "|";
    }
    return out;
  }
  xb::testing::TempDir dir;
  testing::EngineHost host;
  CurrentFileGuard current;
  services::TableUse use;
  xb::PrivateFrame frame;
};

TEST(TflStations, ADefinitionSavedElsewhereIsNotDeleted) {
  TflStationsFixture f;
  const std::uint32_t five = f.list_row("05");
  const std::string table = f.dir.path + "/TFL.DBF";
  // The other station saves list 05 (its counter moves on) after ours read it.
  {
    TflStation other([&table, five] {
      if (!xb::testing::use(table, "OTHER", true, false)) return false;
      WorkArea& a = xb::table::current_table();
      a.go_to(five);
      if (!a.lock_record(five, false)) return false;
      a.put(a.field_index("NB_UPD"), Value(1));
      a.commit();
      a.unlock(five);
      return true;
    });
    ASSERT_TRUE(other.done);
  }
  xb::HeadlessTerminal& term = *f.host.t.terminal;
  term.script().wait(0.1).key("Esc");
  xb::table::work_areas().find("tfl")->go_to(five);
  EXPECT_EQ(delete_definition(0), services::SaveResult::Changed);
  EXPECT_NE(term.dump().find("Modificari de alt Utilizator. STERGERE ABANDONATA !"), std::string::npos);
  EXPECT_EQ(f.marks(), "    X|  X X|");
  WorkArea& tfl = *xb::table::work_areas().find("tfl");
  tfl.go_to(five);
  EXPECT_FALSE(tfl.deleted());
}

TEST(TflStations, AFieldCatalogLockedElsewhereStopsTheCopy) {
  TflStationsFixture f;
  const std::uint32_t three = f.list_row("03"), five = f.list_row("05");
  const std::string catalog = f.dir.path + "/CMPS.DBF", definitions = f.dir.path + "/TFL.DBF";
  const std::string before = xb::testing::read_bytes(definitions);
  {
    TflStation other([&catalog] {
      return xb::testing::use(catalog, "OTHER", true, false) && xb::table::current_table().lock_file();
    });
    ASSERT_TRUE(other.done);
    // The lock's question given up once its waiting is over.
    f.host.t.terminal->script().wait(10.5).key("Esc");
    EXPECT_FALSE(copy_definition(three, five));
    f.host.t.terminal->script().steps().clear();
    EXPECT_EQ(xb::testing::read_bytes(definitions), before);
    EXPECT_EQ(f.marks(), "    X|  X X|");
    EXPECT_TRUE(xb::table::work_areas().find("tfl")->locked_records().empty());
  }
  EXPECT_TRUE(copy_definition(three, five));
  EXPECT_EQ(f.marks(), "|  X X|");  // position 5 takes 3's blank
}

}  // namespace
}  // namespace engine
