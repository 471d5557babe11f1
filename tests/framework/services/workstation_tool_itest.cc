// A request answered by the workstation tool's side running as a child
// program, on the machine's clock.
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>

#include "framework/services/catalog.h"
#include "framework/services/catalog_fixture.h"
#include "framework/services/service_fixture.h"
#include "framework/services/station_tool_double.h"
#include "framework/services/workstation_tool.h"
#include "xbase/clock.h"
#include "xbase/table/table_fixtures.h"

extern char** environ;

namespace services {
namespace {

namespace fs = std::filesystem;

// Owns one spawned process and makes sure that it is waited for, either by wait() or by the
// destructor.
struct Child {
  explicit Child(std::vector<std::string> args) {
    std::vector<char*> argv;
    // The pointers lead into args, which lives until the constructor ends and so outlasts the
    // spawn. The list must end with a null pointer.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    EXPECT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  }
  int wait() {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Clearing pid keeps the destructor from waiting a second time for a process already
    // collected.
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ~Child() {
    if (pid > 0) wait();
  }
  pid_t pid = -1;
};

TEST(WorkstationToolChild, AChildAnswersTheRequestAndTheListing) {
  testing::ServiceRuntime t;
  // The child runs in real time, so the waiting side needs the machine's clock as well.
  t.runtime.set_clock(std::make_unique<xb::RealClock>());
  xb::testing::TempDir dir;
  const std::string data = dir.path + "/data";
  fs::create_directories(data + "/TMP");
  fs::create_directories(data + "/SCAT");
  testing::make_catalog(data + "/FILES.DBF", {{"tmp", "", data + "/TMP/", "Temporar", "", {}, {}},
                                              {"scat", "", data + "/SCAT/", "Comenzi", "", {}, {}}});
  load_catalog(data + "/", "B");
  ::setenv("P", data.c_str(), 1);
  ::setenv("STATION", "07", 1);
  ::unsetenv("H_STOS");
  auto child = [&](const char* code) {
    // The object is built directly in the caller's variable. A copy would hold the same pid, and
    // its destructor would wait for the child too early.
    return Child({STATION_TOOL, data + "/SCAT", "VARMOLT07", "P=" + data, code, "20"});
  };
  {
    // The child has to be started first, because the request below returns only once it is
    // answered or given up. Its "3" comes back as the result.
    Child other = child("3");
    std::string result;
    EXPECT_TRUE(H_RUNQUINDOR(ToolRequest{"VARMOLT", "prog.exe /wait", "Titlu", 20}, result, false));
    EXPECT_EQ(result, "3");
    EXPECT_EQ(other.wait(), 0);
  }
  testing::ToolDouble::write(data + "/raport.txt", "x");
  // The file is stored as "raport.txt" and asked for in capitals, so the comparison must ignore
  // case. For the missing file the child still ends with 0: the request was answered, only the
  // name was not in the listing.
  for (const auto& [name, found] : {std::pair{"RAPORT.TXT", true}, std::pair{"ALT.TXT", false}}) {
    Child other = child("0");
    std::string error;
    EXPECT_EQ(H_STFILEEX("VARMOLT", std::string("P:\\") + name, error, false), found) << name << error;
    EXPECT_EQ(other.wait(), 0);
  }
  EXPECT_TRUE(fs::is_empty(data + "/TMP"));
  ::unsetenv("P");
  ::unsetenv("STATION");
}

}  // namespace
}  // namespace services
