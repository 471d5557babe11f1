// Ctrl F1 from the main menu opens the notes file in the text viewer when
// the application's table may not be written, on a real terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "statements/shell/program_support.h"
#include "support/tmux_pane.h"
#include "xbase/table/table_fixtures.h"

namespace shell {
namespace {

using testing::quoted;

// The application's table made read-only for the life of the guard (as root
// only the immutable attribute keeps a write out).
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(std::string path) : path_(std::move(path)) {
    ::chmod(path_.c_str(), 0444);
    if (::geteuid() == 0) immutable_ = std::system((std::string("chattr +i ").append(testing::quoted(path_)).append(" 2>/dev/null")).c_str()) == 0;
  }
  ~ReadOnlyFile() {
    if (immutable_ && std::system(std::string("chattr -i ").append(testing::quoted(path_)).append(" 2>/dev/null").c_str()) != 0) {
    }
    ::chmod(path_.c_str(), 0644);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  bool effective() const { return ::geteuid() != 0 || immutable_; }

 private:
  std::string path_;
  bool immutable_ = false;
};

TEST(NotesViewer, CtrlF1ShowsTheNotesInTheViewerOnARealTerminal) {
  if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  xb::testing::TempDir root;
  const std::string demo = root.path + "/demo";
  ASSERT_TRUE(testing::make_demo_without_engine_notes(demo));
  {
    std::ofstream notes(demo + "/VARMOLT.NOT", std::ios::binary);
    notes << "Notite\r\n";
    for (int i = 1; i <= 60; ++i) notes << "Rindul " << i << " al notitelor\r\n";
  }
  ReadOnlyFile apl(demo + "/APL.DBF");
  if (!apl.effective()) GTEST_SKIP() << "the application's table cannot be made read-only here";
  xb::testing::TmuxPane tmux(root.path, "notes");
  const std::string command = testing::terminal_command(demo);
  tmux.run("new-session -d -x 80 -y 25 -s notes " + quoted(command));
  ASSERT_TRUE(tmux.wait_for("Terminare", 20)) << tmux.screen();
  tmux.run("send-keys -t notes C-F1");
  ASSERT_TRUE(tmux.wait_for("VARMOLT.NOT", 10)) << tmux.screen();
  EXPECT_NE(tmux.screen().find("Rindul 1 al notitelor"), std::string::npos) << tmux.screen();
  // The viewer scrolls: Ctrl PgDn reaches the last line.
  tmux.run("send-keys -t notes C-PageDown");
  ASSERT_TRUE(tmux.wait_for("Rindul 60 al notitelor", 10)) << tmux.screen();
  tmux.run("send-keys -t notes Escape");
  ASSERT_TRUE(xb::testing::poll_until([&] { return tmux.screen().find("VARMOLT.NOT") == std::string::npos; }, 10))
      << tmux.screen();
  EXPECT_NE(tmux.screen().find("Terminare"), std::string::npos) << tmux.screen();
  tmux.run("send-keys -t notes Escape");
  ASSERT_TRUE(tmux.wait_for("Sfirsit program ?", 10)) << tmux.screen();
  tmux.run("send-keys -t notes Enter");
}

}  // namespace
}  // namespace shell
