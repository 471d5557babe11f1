// The office program's start and bound: a missing program, one that fails
// (success is the output file, never the exit status), one that hangs past
// the bound and is killed with everything it started.
#include "platform/spreadsheet_convert.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "xbase/table/table_fixtures.h"

namespace platform {
namespace {

struct Program {
  explicit Program(const std::string& value) {
    const char* v = std::getenv("VARMOLT_SOFFICE");
    had = v != nullptr;
    if (had) old = v;
    ::setenv("VARMOLT_SOFFICE", value.c_str(), 1);
  }
  ~Program() {
    if (had) {
      ::setenv("VARMOLT_SOFFICE", old.c_str(), 1);
    } else {
      ::unsetenv("VARMOLT_SOFFICE");
    }
  }
  bool had = false;
  std::string old;
};

OfficeConversion conversion(const xb::testing::TempDir& dir, double timeout) {
  xb::testing::write_bytes(dir.file("a.xml"), "<x/>");
  return {dir.file("a.xml"), "MS Excel 2003 XML", "xls", dir.path, dir.file("profile"), timeout};
}

TEST(OfficeConversion, MissingFailingAndHangingPrograms) {
  xb::testing::TempDir dir;
  {
    Program p(dir.file("no-such-office"));
    EXPECT_FALSE(office_available());
    const OfficeResult r = run_office_conversion(conversion(dir, 5));
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.ok);
  }
  {
    Program p("false");
    EXPECT_TRUE(office_available());
    const OfficeResult r = run_office_conversion(conversion(dir, 5));
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.timed_out);
  }
  {
    // Exits 0, says why on stderr, writes nothing: not a success.
    const std::string script = dir.file("says-error");
    std::ofstream(script) << "#!/bin/sh\necho >&2\necho 'Error: source file could not be loaded' >&2\nexit 0\n";
    ::chmod(script.c_str(), 0755);
    Program p(script);
    const OfficeResult r = run_office_conversion(conversion(dir, 5));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.first_error, "Error: source file could not be loaded");
  }
  {
    // Hangs with a child of its own: both go at the bound.
    const std::string script = dir.file("hangs");
    const std::string pidfile = dir.file("child.pid");
    std::ofstream(script) << "#!/bin/sh\nsleep 300 &\necho $! > " << pidfile << "\nwait\n";
    ::chmod(script.c_str(), 0755);
    Program p(script);
    const OfficeResult r = run_office_conversion(conversion(dir, 0.5));
    EXPECT_TRUE(r.timed_out);
    EXPECT_FALSE(r.ok);
    const int child = std::atoi(xb::testing::read_bytes(pidfile).c_str());
    ASSERT_GT(child, 0);
    // The child is gone (or at most a zombie of init, never running).
    for (int i = 0; i < 100 && ::kill(child, 0) == 0; ++i) ::usleep(10000);
    const std::string state = xb::testing::read_bytes("/proc/" + std::to_string(child) + "/stat");
    EXPECT_TRUE(state.empty() || state.find(" Z ") != std::string::npos) << state;
  }
}

}  // namespace
}  // namespace platform
