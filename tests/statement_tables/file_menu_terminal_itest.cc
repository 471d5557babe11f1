// The table window with its menu bar on a real terminal: this test binary,
// started in a tmux pane of 80x25, runs H_FILEMENU over the demo's
// statement table; keys sent to the pane type a filter, move on the
// browse, run the bar's command on the current line with Enter, move the
// bar from the browse and end on the bar's last command.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "framework/ui/browse/file_menu.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/menu_bar.h"
#include "framework/ui/palette.h"
#include "framework/ui/ui_support.h"
#include "framework/ui/window.h"
#include "support/test_runtime.h"
#include "support/tmux_pane.h"
#include "xbase/compile.h"
#include "xbase/table/areas.h"
#include "xbase/term/terminal_session.h"

namespace statements {
namespace {

namespace fs = std::filesystem;
using xb::Value;
using xb::testing::quoted;

fs::path mkdemo() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools/mkdemo/mkdemo"; }

TEST(FileMenuTerminal, DISABLED_Program) {
  const char* result = std::getenv("VARMOLT_FILEMENU_DEMO");
  const char* demo = std::getenv("VARMOLT_FILEMENU_DIR");
  if (!result || !demo) GTEST_SKIP() << "started by FileMenuTerminal.StatementsUnderTmux only";
  ui::testing::register_framework_once();
  xb::testing::TestRuntime t;
  t.runtime.set_clock(std::make_unique<xb::RealClock>());
  xb::TerminalSession session(t.runtime);
  std::ofstream out(result);
  int code = session.open(std::cerr);
  if (code == 0) {
    code = session.run([&out, demo] {
      const std::string dir = std::string(demo) + "/";
      ui::H_LOADCOLORS(dir, "CULORI");
      xb::table::UseSpec spec;
      spec.path = dir + "SITB.DBF";
      spec.alias = "sitb";
      spec.indexes = {dir + "SITB.NTX"};
      xb::table::work_areas().select(1);
      if (!xb::table::work_areas().use(spec)) return 1;
      const Value code_column = xb::eval_text("H_NEWFCOLUMN('C.Sit.', {|| COD}, '', '', {|v, t| H_FDOT(v, t)}, '', 1)");
      const Value name_column = xb::eval_text(
          "H_NEWFCOLUMN('Denumire                                ', {|| LEFT(DENUM, 40)}, , , "
          "{|v, t| H_FNAME(UPPER(v), t)})");
      const Value browse = ui::browse::H_NEWFILEWINDOW("", Value(5), Value(), Value(), Value(), Value("SITUATII"),
                                                       Value(), ui::make_record({code_column, name_column}), Value());
      const auto note = [&out](const char* what) {
        return ui::native([&out, what](std::span<const Value>) {
          out << what << " " << xb::eval_text("COD").str() << "\n" << std::flush;
          return Value(true);
        });
      };
      const Value bar = ui::H_NEWMENUBAR(
          "", Value(1), Value(), Value(), Value(), Value(), Value(),
          ui::make_record({ui::H_NEWBCMD(Value(" Vizualizare "), note("vizualizare")),
                           ui::H_NEWBCMD(Value(" Modificare "), note("modificare")),
                           ui::H_NEWBCMD(Value(" Iesire "), ui::returning(Value(false)))}),
          Value());
      const Value answer = ui::browse::H_FILEMENU(browse, bar);
      out << "result " << (answer.logical_or(true) ? "true" : "false") << "\n";
      return 0;
    }, std::cerr);
  }
  session.close();
  out << "exit " << code << "\n";
}

TEST(FileMenuTerminal, StatementsUnderTmux) {
  if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  if (!fs::exists(mkdemo())) GTEST_SKIP() << "mkdemo is not built";
  const fs::path dir = fs::temp_directory_path() / ("file_menu_terminal_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  ASSERT_EQ(std::system((quoted(mkdemo().string()) + " " + quoted((dir / "demo").string()) + " >/dev/null 2>&1").c_str()),
            0);
  const fs::path result = dir / "result.txt";
  const auto result_has = [&result](const char* text) {
    return xb::testing::poll_until(
        [&] {
          std::ifstream in(result);
          const std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
          return s.find(text) != std::string::npos;
        },
        10);
  };
  {
    xb::testing::TmuxPane tmux(dir, "filemenu");
    const std::string program = "env -u TMUX LC_ALL=C.UTF-8 VARMOLT_FILEMENU_DEMO=" + quoted(result.string()) +
                                " VARMOLT_FILEMENU_DIR=" + quoted((dir / "demo").string()) + " " +
                                quoted(fs::read_symlink("/proc/self/exe").string()) +
                                " --gtest_filter=FileMenuTerminal.DISABLED_Program --gtest_also_run_disabled_tests";
    tmux.run("new-session -d -x 80 -y 25 -s filemenu " + quoted(program));
    // Keys one by one, as typed: a key that comes while the lines are
    // rebuilt is the rebuild's (Enter there is refused).
    const auto send = [&tmux](std::initializer_list<const char*> keys) {
      for (const char* k : keys) {
        tmux.run(std::string("send-keys -t filemenu ") + k);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
      }
    };
    ASSERT_TRUE(tmux.wait_for("Fluxuri de numerar")) << tmux.screen();
    EXPECT_NE(tmux.screen().find("Vizualizare"), std::string::npos) << tmux.screen();
    // Down on the browse, Enter runs the highlighted bar command on A002.
    send({"Down", "Enter"});
    EXPECT_TRUE(result_has("vizualizare A002")) << tmux.screen();
    // A filter on the name, the bar moved from the browse, Enter.
    send({"C-Right", "f", "l", "u", "x"});
    EXPECT_TRUE(xb::testing::poll_until([&] { return tmux.screen().find("Bilant") == std::string::npos; }, 10))
        << tmux.screen();
    send({"Right", "Enter"});
    EXPECT_TRUE(result_has("modificare A003")) << tmux.screen();
    // The last command ends the window.
    send({"Right", "Enter"});
    EXPECT_TRUE(result_has("exit 0")) << tmux.screen();
  }
  std::ifstream in(result);
  const std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(s, "vizualizare A002\nmodificare A003\nresult false\nexit 0\n");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace statements
