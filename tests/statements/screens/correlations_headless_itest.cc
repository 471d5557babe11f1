// The correlations in the VARMOLT program run headless with a key script on
// a fresh demo directory: " Descriere situatii " / "Corelatii", "A001"
// typed in "Sit.", " Listare selectiva " to a disk list, then " Stergere "
// / "Selectiva"; the list and the correlations file read back from disk
// (the latter by python3-dbfread).
#include <gtest/gtest.h>

#include <cstdlib>

#include "statements/shell/program_support.h"
#include "xbase/table/table_fixtures.h"

namespace statements::screens {
namespace {

namespace fs = std::filesystem;

TEST(CorrelationsHeadless, ListAndDeleteWhatSitA001Shows) {
  xb::testing::TempDir root;
  const fs::path demo = fs::path(root.path) / "demo";
  ASSERT_TRUE(shell::testing::make_demo(demo));
  const std::string keys =
      // The main menu's " Descriere situatii ", its last item "Corelatii".
      "Right\nUp\nEnter\n"
      // "A001" in "Sit.", the bar's " Listare selectiva ", DISC in the
      // print dialog's destination (which accepts it).
      "\"A001\"\nRight\nRight\nRight\nRight\nEnter\nCtrl+Y\nDown\nDown\nEnter\nwait 1\n"
      // " Stergere " / "Selectiva" / " Da ".
      "Left\nEnter\nDown\nEnter\nLeft\nEnter\nwait 1\n"
      // Out of the pull-down, the window, the program.
      "Esc\nEsc\nEsc\nEnter\n";
  const shell::testing::Run r = shell::testing::run_headless(shell::testing::varmolt_binary(), {demo.string()}, keys);
  EXPECT_EQ(r.code, 0) << r.dump;
  const std::string list = xb::testing::read_bytes((demo / "LISTE/CORB_S.LST").string());
  EXPECT_NE(list.find("Selectie: Sit.=A001"), std::string::npos) << list;
  EXPECT_NE(list.find("\xB3" "Sit.\xB3" "Cor.\xB3"), std::string::npos) << list;
  for (const char* line : {" A001 C001 rd 150", " A001 C002 rd 205", " A001 C003 rd 140", " Total corelatii: 3"}) {
    EXPECT_NE(list.find(line), std::string::npos) << line << "\n" << list;
  }
  EXPECT_EQ(list.find("A002"), std::string::npos) << list;
  const std::string left = xb::testing::run_command(
      "/usr/bin/python3 -c \"import dbfread; print(' '.join(r['CODS'] + r['CODC'] for r in dbfread.DBF('" +
      (demo / "CORB.DBF").string() + "')))\" 2>&1");
  EXPECT_EQ(left, "A002C001 A002C002 A003C001\n");
}

}  // namespace
}  // namespace statements::screens
