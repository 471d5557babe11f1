// Another process holds an engine file's data table open (as another
// station's file window does): a field save that needs the table rewritten
// is refused with the table's message, and the table, the catalog and the
// event of the save are left as they were.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/field_restructure.h"
#include "engine/field_save.h"
#include "engine_fixture.h"
#include "framework/services/table_access.h"
#include "support/test_runtime.h"

namespace engine {
namespace {

using services::SaveResult;
using testing::cmps_row;
using xb::Value;
using xb::table::WorkArea;

// A child process with the table open shared until told to let go.
struct OtherStation {
  explicit OtherStation(const std::string& table) {
    int up[2], down[2];
    EXPECT_EQ(::pipe(up), 0);
    EXPECT_EQ(::pipe(down), 0);
    pid = ::fork();
    if (pid == 0) {
      ::close(up[0]);
      ::close(down[1]);
      xb::testing::TestRuntime t;
      const char ok = xb::testing::use(table, "HELD", true, false) ? 'y' : 'n';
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
    holding = ok == 'y';
  }
  ~OtherStation() {
    ::close(release_fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  OtherStation(const OtherStation&) = delete;
  OtherStation& operator=(const OtherStation&) = delete;
  pid_t pid = -1;
  int release_fd = -1;
  bool holding = false;
};

std::string live_fields() {
  std::string out;
  for (const FieldShape& f : catalog_field_shapes("J_")) out += xb::trim(f.id) + ":" + std::to_string(f.width) + " ";
  return out;
}

std::function<void()> field_writer(const FieldShape& f) {
  return [f] {
    WorkArea& a = xb::table::current_table();
    a.put(a.field_index("COMP"), Value(f.id));
    a.put(a.field_index("TIP"), Value(std::string(1, f.type)));
    a.put(a.field_index("LGE"), Value(f.width));
  };
}

TEST(FieldSaveStations, ATableHeldElsewhereRefusesTheSave) {
  xb::testing::TempDir dir;
  testing::EngineHost host;
  testing::EngineCatalogs c;
  c.cmps = {cmps_row("J_01", 'C', 5), cmps_row("J_02", 'N', 6, 2)};
  make_engine_files(dir.path + "/", c,
                    {{"J_", "Notite", "Nota", {"SJ_01"}, {{{"SJ_01", Value("a")}, {"SJ_02", Value(2)}}}, {}}});
  host.declare(dir.path + "/", {"J_"});
  services::TableUse catalogs;
  ASSERT_TRUE(catalogs.open(Value("cmps"), "W"));
  xb::table::work_areas().select("cmps");
  const std::string before = xb::testing::read_bytes(dir.path + "/J_.DBF");
  {
    OtherStation other(dir.path + "/J_.DBF");
    ASSERT_TRUE(other.holding);
    // Each save: the exclusive open's question given up once its waiting
    // is over (Esc), then the message read (Esc).
    xb::KeyScript& keys = host.t.terminal->script();
    keys.wait(10.5).key("Esc").wait(0.1).key("Esc");
    const FieldShape added{"J_03", 'C', 4, 0};
    EXPECT_EQ(save_field_add(added, field_writer(added)), SaveResult::Refused);
    EXPECT_NE(host.t.terminal->dump().find("Fisierul Notite nu poate fi deschis !"), std::string::npos)
        << host.t.terminal->dump();
    keys.wait(10.5).key("Esc").wait(0.1).key("Esc");
    WorkArea& cmps = xb::table::current_table();
    cmps.set_order(1);
    ASSERT_TRUE(cmps.seek(Value("J_01  ")));
    const FieldShape widened{"J_01", 'C', 9, 0};
    EXPECT_EQ(save_field_edit(0, widened, true, field_writer(widened)), SaveResult::Refused);
    EXPECT_NE(host.t.terminal->dump().find("Fisierul Notite nu poate fi deschis !"), std::string::npos);
    keys.steps().clear();
    EXPECT_EQ(live_fields(), "J_01:5 J_02:6 ");
    EXPECT_EQ(xb::testing::read_bytes(dir.path + "/J_.DBF"), before);
  }
  // Once the other station has let go the same add goes through.
  const FieldShape added{"J_03", 'C', 4, 0};
  EXPECT_EQ(save_field_add(added, field_writer(added)), SaveResult::Saved);
  EXPECT_EQ(live_fields(), "J_01:5 J_02:6 J_03:4 ");
}

}  // namespace
}  // namespace engine
