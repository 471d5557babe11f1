// The values window on a real terminal: VARMOLT on the demo in a tmux pane
// of 80x25. " Operatii curente ", "Alegere grupa" A, "Alegere situatie "
// on A001: the bar titled "A001-Bilant" starting on "Extragere ", the
// headings from the title row; "Extragere " fills the rows; "Fereastra "
// marks the current layout and switches to "  Titlu"; "Operatii " /
// "Modificare " changes a primary cell, read back from the table after the
// program ends.
#include <gtest/gtest.h>

#include <cstdlib>

#include "statements/shell/program_support.h"
#include "statement_tables/encodings.h"
#include "statement_tables/lookups.h"
#include "support/test_runtime.h"
#include "support/tmux_pane.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"

namespace statements {
namespace {

namespace fs = std::filesystem;
using xb::testing::quoted;

TEST(ValuesTerminal, ChoosingAStatementExtractingSwitchingAndEditing) {
  if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  xb::testing::TempDir root;
  const fs::path demo = fs::path(root.path) / "demo";
  ASSERT_TRUE(shell::testing::make_demo(demo));
  xb::testing::TmuxPane tmux(root.path, "values");
  const std::string command = shell::testing::terminal_command(demo);
  tmux.run("new-session -d -x 80 -y 25 -s values " + quoted(command));
  auto keys = [&tmux](const std::string& k) { tmux.run("send-keys -t values " + k); };
  auto gone = [&tmux](const std::string& text) {
    return xb::testing::poll_until([&] { return tmux.screen().find(text) == std::string::npos; }, 20);
  };
  ASSERT_TRUE(tmux.wait_for("Terminare", 20)) << tmux.screen();
  keys("Enter");
  ASSERT_TRUE(tmux.wait_for("Alegere grupa", 10)) << tmux.screen();
  keys("Enter");
  ASSERT_TRUE(tmux.wait_for("Alegere situatie", 10)) << tmux.screen();
  keys("Enter");
  ASSERT_TRUE(tmux.wait_for("A001-Bilant", 10)) << tmux.screen();
  EXPECT_TRUE(tmux.wait_for("\u2502Fereastra \u2502Golire \u2502Extragere \u2502Operatii \u2502Verificare \u2502Listare "
                            "\u2502Esc-revenire\u2502")) << tmux.screen();
  EXPECT_TRUE(tmux.wait_for("\u2502Rind\u2502               Titlu                \u2502Sold la 31.12 a\u2502T\u2502Sold "
                            "la 31.12 a\u2502T")) << tmux.screen();
  // The bar stands on "Extragere ".
  keys("Enter");
  ASSERT_TRUE(tmux.wait_for("Executati ?", 10)) << tmux.screen();
  keys("Left Enter");
  ASSERT_TRUE(tmux.wait_for("\u2502010  Alte imobilizari necorporale", 30)) << tmux.screen();
  EXPECT_TRUE(tmux.wait_for("\u2502050  ACTIVE IMOBILIZATE - TOTAL")) << tmux.screen();

  // "Fereastra ": "  Coloane" marked; "  Titlu" chosen.
  keys("Left Left Enter");
  ASSERT_TRUE(tmux.wait_for("\u25ba Coloane", 10)) << tmux.screen();
  EXPECT_TRUE(tmux.wait_for("   Titlu")) << tmux.screen();
  keys("Up Enter");
  ASSERT_TRUE(gone("Sold la 31.12")) << tmux.screen();
  EXPECT_TRUE(tmux.wait_for("\u2502Rind\u2502                                 Titlu")) << tmux.screen();
  EXPECT_TRUE(tmux.wait_for("\u2502010  Alte imobilizari necorporale")) << tmux.screen();

  // "Operatii " / "Modificare " on row 010: column 1 becomes 12345.
  keys("Right Right Right Enter");
  ASSERT_TRUE(tmux.wait_for("Modificare in ciclu", 10)) << tmux.screen();
  keys("Down Enter");
  ASSERT_TRUE(tmux.wait_for("MODIFICARE RIND A001-Bilant", 10)) << tmux.screen();
  EXPECT_TRUE(tmux.wait_for(" 1  Sold la 31.12 an precedent")) << tmux.screen();
  keys("12345 C-w");
  ASSERT_TRUE(gone("MODIFICARE RIND")) << tmux.screen();
  // One Esc at a time: the pull-down, the values, the statements, the
  // groups, then the program.
  for (const char* shown : {"Modificare in ciclu", "A001-Bilant", "Alegere situatie", "Alegere grupa"}) {
    keys("Escape");
    ASSERT_TRUE(gone(shown)) << shown << "\n" << tmux.screen();
  }
  keys("Escape");
  ASSERT_TRUE(tmux.wait_for("Sfirsit program ?", 10)) << tmux.screen();
  keys("Enter");
  ASSERT_TRUE(gone("Terminare")) << tmux.screen();

  xb::testing::TestRuntime t;
  xb::table::UseSpec spec;
  spec.path = (demo / "RINDAT.DBF").string();
  spec.alias = "rndb";
  spec.indexes = {(demo / "RINDAT.NTX").string()};
  xb::table::work_areas().select(1);
  ASSERT_TRUE(xb::table::work_areas().use(spec));
  ASSERT_TRUE(VF_RNDB(rndb_key("A001", "010")).found);
  xb::table::WorkArea& a = *xb::table::work_areas().find("rndb");
  EXPECT_EQ(a.get(a.field_index("C01")).str().substr(0, 15), "       12345.00");
  EXPECT_EQ(column_letter(a.get(a.field_index("TR")).str(), 1), ' ');
  EXPECT_EQ(rounding_mark(a.get(a.field_index("ROT")).str(), 1), "  ");
  EXPECT_EQ(a.get(a.field_index("NB_UPD")).num(), 1);
}

}  // namespace
}  // namespace statements
