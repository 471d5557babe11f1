// The row descriptions on a real terminal: VARMOLT on the demo in a tmux
// pane of 80x25, " Descriere situatii " / "Rinduri", a title row added to
// A001 after its last row (codes of three digits and a blank) through "Adaugare" / "Rind titlu", a formula
// refused in a data row, and the row read back from the table afterwards.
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

bool have_tmux() { return std::system("tmux -V > /dev/null 2>&1") == 0; }

TEST(RowsTerminal, TitleRowAddedAndFormulaRefusedUnderTmux) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  xb::testing::TempDir root;
  const fs::path demo = fs::path(root.path) / "demo";
  ASSERT_TRUE(shell::testing::make_demo(demo));
  xb::testing::TmuxPane tmux(root.path, "rows");
  const std::string command = shell::testing::terminal_command(demo);
  tmux.run("new-session -d -x 80 -y 25 -s rows " + quoted(command));
  auto keys = [&tmux](const std::string& k) { tmux.run("send-keys -t rows " + k); };
  ASSERT_TRUE(tmux.wait_for("Terminare", 20)) << tmux.screen();
  keys("Right");
  ASSERT_TRUE(tmux.wait_for("Rinduri", 10)) << tmux.screen();
  keys("Down Down Enter");
  ASSERT_TRUE(tmux.wait_for("Descriere rinduri", 10)) << tmux.screen();
  ASSERT_TRUE(tmux.wait_for("Bilant", 10)) << tmux.screen();
  keys("Right Right Enter");
  ASSERT_TRUE(tmux.wait_for("Rind titlu", 10)) << tmux.screen();
  keys("Enter");
  ASSERT_TRUE(tmux.wait_for("ADAUGARE RIND TITLU", 10)) << tmux.screen();
  keys("A001 Enter 9999 Enter Enter Enter Enter Enter Enter");
  keys("Proba Enter C Enter 10 Enter " + quoted("AN CURENT") + " Enter C-w");
  ASSERT_TRUE(tmux.wait_for("Prin copiere", 10)) << tmux.screen();
  keys("Down Enter");  // "Rind date"
  ASSERT_TRUE(tmux.wait_for("ADAUGARE RIND DATE", 10)) << tmux.screen();
  keys("A001 Enter 1000 Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter");
  keys(quoted("(1+") + " Enter");
  ASSERT_TRUE(tmux.wait_for("Eroare de sintaxa !", 10)) << tmux.screen();
  const std::string form = tmux.screen();
  EXPECT_NE(form.find("Col. Formule"), std::string::npos) << form;
  EXPECT_NE(form.find("01   (1+"), std::string::npos) << form;
  // One Esc at a time (close together a terminal reads them as Alt keys):
  // the form, the pull-down, the window, then the program.
  keys("Escape");
  ASSERT_TRUE(xb::testing::poll_until([&] { return tmux.screen().find("ADAUGARE RIND DATE") == std::string::npos; }, 10))
      << tmux.screen();
  keys("Escape");
  ASSERT_TRUE(xb::testing::poll_until([&] { return tmux.screen().find("Prin copiere") == std::string::npos; }, 10))
      << tmux.screen();
  keys("Escape");
  ASSERT_TRUE(xb::testing::poll_until([&] { return tmux.screen().find("Descriere rinduri") == std::string::npos; }, 10))
      << tmux.screen();
  keys("Escape");
  ASSERT_TRUE(tmux.wait_for("Sfirsit program ?", 10)) << tmux.screen();
  keys("Enter");
  ASSERT_TRUE(xb::testing::poll_until([&] { return tmux.screen().find("Terminare") == std::string::npos; }, 20))
      << tmux.screen();

  // What the table holds now: the title row, and no data row 1000.
  xb::testing::TestRuntime t;
  xb::table::UseSpec spec;
  spec.path = (demo / "RINDEF.DBF").string();
  spec.alias = "drdb";
  spec.indexes = {(demo / "RINDEF.NTX").string()};
  xb::table::work_areas().select(1);
  ASSERT_TRUE(xb::table::work_areas().use(spec));
  ASSERT_TRUE(VF_DRDB(drdb_key("A001", "9999", kTitleRow)).found);
  xb::table::WorkArea& a = *xb::table::work_areas().find("drdb");
  EXPECT_EQ(decode_column_definition(a.get(a.field_index("C01")).str()),
            (ColumnDefinition{"Proba", 'C', 10, 0, "AN CURENT           "}));
  EXPECT_FALSE(VF_DRDB(drdb_key("A001", "1000", kDataRow)).found);
}

}  // namespace
}  // namespace statements
