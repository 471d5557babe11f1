// Current work on the demo directory: choosing a group sets the period of
// the information line and opens its statements, "Extragere sel." extracts
// the statements of the window, and the figures are those an independent
// computation gives.
#include <gtest/gtest.h>

#include <filesystem>

#include "screens_fixture.h"
#include "formula/extraction/runs.h"
#include "statements/screens/entries.h"
#include "statements/screens/record_screen.h"
#include "statement_tables/lookups.h"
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

// A new group B over the demo's two databases, initialised at the keyboard,
// with a copy of A001 as B001: its extraction gives the independent figures.
TEST(CurrentWork, ANewGroupInitialisedAndExtracted) {
  testing::Demo d;
  d.with_tables("grsd,sitb,drdb", [] {
    testing::add_group("B", "Grupa B", {"AN PRECEDENT", "AN CURENT"});
    testing::copy_statement("A001", "B001");
  });
  // B is not initialised yet.
  d.keys("Down\nwait 0.3\nEnter\n");  // Enter once the move is made
  const std::string refused = d.screen_when_waiting([] { OP_GRSD(xb::Value("OP-CRT"), xb::Value()); });
  EXPECT_NE(refused.find("Grupa nu este initializata !"), std::string::npos) << refused;
  d.snapshots();
  d.keys(
      "Left\nDown\nwait 0.3\nEnter\n"   // Init.grupa on B (Enter once the move is made)
      "Left\nEnter\n"          // " Da "
      "\"Anul 2023\"\nEnter\n\"01012022\"\nEnter\n\"31122022\"\nEnter\n\"CONT2022\"\nEnter\n"
      "\"01012023\"\nEnter\n\"31122023\"\nEnter\n\"CONT2023\"\nCtrl+W\n\"D\"\nEnter\n"
      "Right\nEnter\nF10\n"    // Alegere grupa on B
      "Right\nRight\nEnter\nLeft\nEnter\n"  // Extragere sel., " Da "
      "wait 5\nEsc\nEsc\n");
  EXPECT_TRUE(OP_GRSD(xb::Value("OP-CRT"), xb::Value()));
  EXPECT_NE(d.shot(0).find("B-Grupa B"), std::string::npos) << d.shot(0);
  EXPECT_NE(d.shot(0).find("B001 Bilant"), std::string::npos) << d.shot(0);
  EXPECT_EQ(d.shot(0).find("A001"), std::string::npos) << d.shot(0);
  const std::string out =
      xb::testing::run_command("cd '" + kOracle + "' && /usr/bin/python3 extract_oracle.py '" + d.dir.path + "' B 2>&1");
  EXPECT_EQ(out.substr(0, 3), "ok ") << out;
}

// A data row on an account that does not exist, added to A001 and
// extracted with the others: its cells are marked "?" and the station's
// error list holds its line.
TEST(CurrentWork, AnUnknownAccountIsMarkedAndListed) {
  testing::Demo d;
  d.with_tables("drdb,sitb", [] { testing::add_data_row("A001", "9990", "sfd 999"); });
  d.keys(
      "Enter\n"                          // "Alegere grupa" on A
      "Right\nRight\nEnter\nLeft\nEnter\n"  // "Extragere sel.", " Da "
      "wait 5\nEsc\nEsc\nEsc\n");  // the error list shown, the statements, the groups
  EXPECT_TRUE(OP_GRSD(xb::Value("OP-CRT"), xb::Value()));
  d.with_tables("rndb", [] {
    ASSERT_TRUE(VF_RNDB("A0019990").found);
    xb::table::WorkArea& v = xb::table::aliased_table("rndb");
    EXPECT_EQ(std::string(v.raw(v.field_index("TR"))).substr(0, 2), "??");
  });
  const std::string list = xb::testing::read_bytes(formula::extraction::error_list_path());
  for (const char* line : {" A001 9990 1   CONT INEXISTENT: 999", " A001 9990 2   CONT INEXISTENT: 999"}) {
    EXPECT_NE(list.find(line), std::string::npos) << list;
  }
}

}  // namespace
}  // namespace statements::screens
