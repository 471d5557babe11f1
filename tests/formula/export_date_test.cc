// The directory of a selective XML export opened for the user: the request
// file for the workstation tool under LINUX_TS, nothing elsewhere, the
// journal line without a command directory.
#include "formula/export_date.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "framework/services/catalog.h"
#include "support/scoped_env.h"
#include "support/test_runtime.h"
#include "xbase/table/table_fixtures.h"
#include "xbase/variables.h"

namespace formula {
namespace {

// OS set for the scope.
struct Os : xb::testing::ScopedEnv {
  explicit Os(const char* value) : ScopedEnv("OS", value) {}
};

TEST(ExportDirectoryOpened, RequestFileOnlyForTheTerminalServer) {
  xb::testing::TestRuntime t;
  xb::testing::TempDir dir;
  services::declare_catalog();
  xb::PrivateFrame frame;
  frame.declare("fil_scat", xb::Value());
  std::vector<std::string> journal;
  {
    Os os("linux_ts");
    EXPECT_EQ(open_export_directory("/date/EXPORT", journal), "");
    EXPECT_EQ(journal, std::vector<std::string>{"*** scat -Nedefinit in Catalogul fisierelor"});
  }
  services::H_NEWALIAS("scat", dir.path + "/", "X", xb::Value("Comenzi"), {}, {}, {}, {});
  journal.clear();
  for (const char* other : {"LINUX", "WINDOWS_NT", ""}) {
    Os os(other);
    EXPECT_EQ(open_export_directory("/date/EXPORT", journal), "") << other;
  }
  Os os("LINUX_TS2");
  const std::string file = open_export_directory("/date/EXPORT", journal);
  EXPECT_TRUE(journal.empty());
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(std::filesystem::path(file).parent_path(), std::filesystem::path(dir.path));
  EXPECT_TRUE(std::filesystem::path(file).filename().string().starts_with("EXPLOR"));
  EXPECT_TRUE(file.ends_with(".CMD"));
  EXPECT_EQ(xb::testing::read_bytes(file),
            "[RUN]\r\nMODE=/MAX\r\nDIRECTORY=\r\nEXE=explorer\r\nPARAMETERS=/date/EXPORT\r\n");
  EXPECT_FALSE(std::filesystem::exists(file + ".TMP"));
}

}  // namespace
}  // namespace formula
