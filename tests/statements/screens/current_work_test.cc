// Current work on the demo directory: choosing a group sets the period of
// the information line and opens its statements, "Extragere sel." extracts
// the statements of the window, and the figures are those an independent
// computation gives.
#include <gtest/gtest.h>

#include <filesystem>

#include "screens_fixture.h"
#include "statements/screens/entries.h"
#include "xbase/table/table_fixtures.h"

namespace statements::screens {
namespace {

// The oracle beside the sources: the build directory's parent holds them.
const std::string kOracle =
    (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path().parent_path() / "tools/mkdemo/oracle")
        .string();

TEST(CurrentWork, ChoosingAGroupAndExtractingItsStatements) {
  testing::Demo d;
  d.snapshots();
  d.keys(
      "Enter\n"            // "Alegere grupa" on A
      "F10\n"              // the statements window of the group
      "Right\nRight\nEnter\n"  // "Extragere sel."
      "Left\nEnter\n"      // " Da "
      "wait 5\nEsc\nF10\nEsc\n");  // after the run (a key typed during it interrupts it)
  EXPECT_TRUE(OP_GRSD(xb::Value("OP-CRT"), xb::Value()));
  EXPECT_NE(d.shot(0).find("A-Situatii financiare anuale"), std::string::npos) << d.shot(0);
  EXPECT_NE(d.shot(0).find(" / Anul 2023"), std::string::npos) << d.shot(0);
  EXPECT_NE(d.shot(1).find("Grupe de situatii"), std::string::npos) << d.shot(1);
  EXPECT_EQ(d.shot(1).find(" / Anul 2023"), std::string::npos) << d.shot(1);
  EXPECT_EQ(xb::rt().vars.get("DATACURENTA").str_or(), "");
  EXPECT_EQ(xb::rt().vars.get("GRUPACURENTA").str_or(), "");
  const std::string out =
      xb::testing::run_command("cd '" + kOracle + "' && /usr/bin/python3 extract_oracle.py '" + d.dir.path + "' A 2>&1");
  EXPECT_EQ(out.substr(0, 3), "ok ") << out;
}

}  // namespace
}  // namespace statements::screens
