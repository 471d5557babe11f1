// The correlations in VARMOLT on a real terminal (a detached tmux pane of
// 80x25 on a fresh demo directory): " Descriere situatii " / "Corelatii"
// lists the demo's correlations, and "Modificare " shows the correlation's
// form; two VARMOLT processes on one directory, one with the selective
// delete's question open, the other saving a correlation.
#include <gtest/gtest.h>

#include <cstdlib>

#include "statements/shell/program_support.h"
#include "support/tmux_pane.h"
#include "xbase/table/table_fixtures.h"

namespace statements::screens {
namespace {

namespace fs = std::filesystem;
using shell::testing::quoted;

bool poll_until_gone(xb::testing::TmuxPane& tmux, const std::string& text) {
  return xb::testing::poll_until([&] { return tmux.screen().find(text) == std::string::npos; }, 10);
}

// Starts VARMOLT on `demo` in a session of 80x25 named `session`; false
// when its main menu does not show.
bool start(xb::testing::TmuxPane& tmux, const std::string& session, const fs::path& demo) {
  tmux.run("new-session -d -x 80 -y 25 -s " + session + " " + quoted(shell::testing::terminal_command(demo)));
  return tmux.wait_for("Terminare", 20);
}

// The left term of a correlation as python3-dbfread reads CORB.DBF.
std::string left_term(const fs::path& demo, const std::string& key) {
  return xb::testing::run_command("/usr/bin/python3 -c \"import dbfread; print([r['ST'] for r in dbfread.DBF('" +
                                  (demo / "CORB.DBF").string() + "') if r['CODS'] + r['CODC'] == '" + key +
                                  "'])\" 2>&1");
}

TEST(CorrelationsTerminal, TheWindowAndTheFormShowOnARealTerminal) {
  if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  xb::testing::TempDir root;
  const fs::path demo = fs::path(root.path) / "demo";
  ASSERT_TRUE(shell::testing::make_demo(demo));
  xb::testing::TmuxPane tmux(root.path, "corelatii");
  ASSERT_TRUE(start(tmux, "corelatii", demo)) << tmux.screen();
  auto keys = [&tmux](const std::string& k) { tmux.run("send-keys -t corelatii " + k); };

  keys("Right");
  ASSERT_TRUE(tmux.wait_for("Corelatii")) << tmux.screen();
  keys("Up Enter");
  ASSERT_TRUE(tmux.wait_for("Termen stinga")) << tmux.screen();
  EXPECT_TRUE(tmux.wait_for("A001 C001 rd 150")) << tmux.screen();
  EXPECT_TRUE(tmux.wait_for("A003 C001")) << tmux.screen();
  keys("Right Enter");
  ASSERT_TRUE(tmux.wait_for("MODIFICARE CORELATIE")) << tmux.screen();
  EXPECT_TRUE(tmux.wait_for("Conditie (daca):")) << tmux.screen();
  EXPECT_TRUE(tmux.wait_for("--> Bilant")) << tmux.screen();
  keys("Escape");
  ASSERT_TRUE(tmux.wait_for("Listare selectiva")) << tmux.screen();
  keys("Escape");
  ASSERT_TRUE(poll_until_gone(tmux, "Termen stinga")) << tmux.screen();
  keys("Escape");
  ASSERT_TRUE(tmux.wait_for("Sfirsit program ?")) << tmux.screen();
  keys("Enter");
}

// Two processes: A opens " Stergere " / "Selectiva" and leaves its question
// open (the whole file locked); B changes A001 C001's left term and saves:
// the record lock fails and B asks " Reluare "/" Abandon " while the file
// keeps the old term. A's " Abandon " frees the file, and B's " Reluare "
// then saves.
TEST(CorrelationsTerminal, ASaveInAnotherProcessMeetsTheSelectiveDeletesLock) {
  if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  xb::testing::TempDir root;
  const fs::path demo = fs::path(root.path) / "demo";
  ASSERT_TRUE(shell::testing::make_demo(demo));
  xb::testing::TmuxPane a(root.path, "stergere");
  xb::testing::TmuxPane b(root.path, "salvare");
  ASSERT_TRUE(start(a, "stergere", demo)) << a.screen();
  ASSERT_TRUE(start(b, "salvare", demo)) << b.screen();
  auto keys = [](xb::testing::TmuxPane& tmux, const std::string& session, const std::string& k) {
    tmux.run("send-keys -t " + session + " " + k);
  };
  // A: " Descriere situatii " / "Corelatii", " Stergere " / "Selectiva".
  keys(a, "stergere", "Right");
  ASSERT_TRUE(a.wait_for("Corelatii")) << a.screen();
  keys(a, "stergere", "Up Enter");
  ASSERT_TRUE(a.wait_for("A003 C001")) << a.screen();
  keys(a, "stergere", "Right Right Right Enter");
  ASSERT_TRUE(a.wait_for("Selectiva")) << a.screen();
  keys(a, "stergere", "Down Enter");
  ASSERT_TRUE(a.wait_for("Stergeti corelatiile selectate ?")) << a.screen();

  // B: "Modificare " on A001 C001, "rd 151" over "rd 150", Ctrl+W.
  keys(b, "salvare", "Right");
  ASSERT_TRUE(b.wait_for("Corelatii")) << b.screen();
  keys(b, "salvare", "Up Enter");
  ASSERT_TRUE(b.wait_for("A003 C001")) << b.screen();
  keys(b, "salvare", "Right Enter");
  ASSERT_TRUE(b.wait_for("MODIFICARE CORELATIE")) << b.screen();
  keys(b, "salvare", "'rd 151' C-w");
  ASSERT_TRUE(b.wait_for("Incerc sa blochez un articol in fis.", 30)) << b.screen();
  // The buttons come once the retries of about ten seconds are used up.
  EXPECT_TRUE(b.wait_for("Reluare", 40)) << b.screen();
  EXPECT_TRUE(b.wait_for("Abandon")) << b.screen();
  EXPECT_EQ(left_term(demo, "A001C001"), "['rd 150']\n");
  EXPECT_NE(a.screen().find("Stergeti corelatiile selectate ?"), std::string::npos) << a.screen();

  // A: " Abandon ", the answer offered (nothing deleted, the file freed);
  // B: " Reluare ".
  keys(a, "stergere", "Enter");
  ASSERT_TRUE(xb::testing::poll_until([&] { return a.screen().find("Stergeti") == std::string::npos; }, 10))
      << a.screen();
  keys(b, "salvare", "Enter");
  EXPECT_TRUE(xb::testing::poll_until([&] { return left_term(demo, "A001C001") == "['rd 151']\n"; }, 20))
      << left_term(demo, "A001C001") << b.screen();
  EXPECT_EQ(xb::testing::run_command("/usr/bin/python3 -c \"import dbfread; print(len(list(dbfread.DBF('" +
                                     (demo / "CORB.DBF").string() + "'))))\" 2>&1"),
            "6\n");
}

}  // namespace
}  // namespace statements::screens
