// "Configurare / Parametri" on the demo, headless: the parameter text is
// edited in the memo window and saved with Ctrl W and D (the state table's
// DESCR, its counter and the event log read back by an independent reader),
// Esc leaves every byte as it was, and a text that no longer fits the
// sub-memo container writes nothing and opens the editor again.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "framework/services/submemo.h"
#include "statements/shell/program_support.h"
#include "support/test_runtime.h"
#include "support/tmux_pane.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using testing::run_headless;

struct ParametersDemo {
  ParametersDemo() { ready = testing::make_demo(dir()); }
  std::string dir() const { return root.path + "/demo"; }
  std::string file(const char* name) const { return dir() + "/" + name; }
  xb::testing::TempDir root;
  bool ready = false;
};

// Past " Cataloage ", Configurare's pull-down, down to its third command Parametri (after
// Constante and Dictionar of the demo), then down to the end of
// "NR_PASI_CALCUL = 10" of [BILANT].
const std::string kOpenOnTheLine =
    "Right\nRight\nRight\nDown\nDown\nEnter\nDown\nDown\nDown\nDown\nDown\nDown\nDown\nDown\nDown\nEnd\n";
const std::string kEndProgram = "Esc\nEnter\n";

// S_PARAM, NB_UPD and the event log's marks as python3-dbfread reads them.
std::string read_back(const ParametersDemo& demo) {
  const std::string script = demo.root.path + "/read.py";
  std::ofstream(script) << "import dbfread,sys\n"
                           "s=dbfread.DBF(sys.argv[1]+'/STAT.DBF',encoding='cp852',load=True).records[0]\n"
                           "d=s['DESCR']\n"
                           "print('BILANT 7' if '[BILANT]\\r\\nNR_PASI_CALCUL = 7\\r\\n' in d else 'BILANT other')\n"
                           "print('NB_UPD', int(s['NB_UPD'] or 0))\n"
                           "for r in dbfread.DBF(sys.argv[1]+'/HLOG.DBF',encoding='cp852').records:\n"
                           "  print('log', r['SD02'], r['SD03'].strip())\n";
  return xb::testing::run_command("/usr/bin/python3 " + script + " " + demo.dir() + " 2>&1");
}

// Sets the state record's counter as another station would, under its
// record lock.
void set_counter(const ParametersDemo& demo, int counter) {
  xb::testing::TestRuntime t;
  ASSERT_TRUE(xb::testing::use(demo.file("STAT.DBF"), "STAT", true));
  xb::table::WorkArea& a = xb::table::current_table();
  a.go_top();
  ASSERT_TRUE(a.lock_record(a.recno(), true));
  a.put(a.field_index("NB_UPD"), xb::Value(counter));
  a.commit();
  a.unlock();
  xb::table::work_areas().close_all();
}

TEST(Parameters, EditedInTheMemoWindowAndSaved) {
  ParametersDemo demo;
  ASSERT_TRUE(demo.ready);
  const testing::Run shown = run_headless(testing::varmolt_binary(), {demo.dir()}, kOpenOnTheLine);
  EXPECT_EQ(shown.code, 4);
  for (const char* text : {"Parametri", "Lin: 10", "Col: 20", "[BILANT]", "NR_PASI_CALCUL = 10",
                           " Help   Fx   Vert:", "Salv"}) {
    EXPECT_NE(shown.dump.find(text), std::string::npos) << text << "\n" << shown.dump;
  }
  const testing::Run r = run_headless(testing::varmolt_binary(), {demo.dir()},
                                      kOpenOnTheLine + "Backspace\nBackspace\n\"7\"\nCtrl+W\n\"D\"\n" + kEndProgram);
  EXPECT_EQ(r.code, 0) << r.dump;
  EXPECT_EQ(read_back(demo), "BILANT 7\nNB_UPD 1\nlog > Parametri\n");
}

TEST(Parameters, EscOrNoSaveChangeNothing) {
  ParametersDemo demo;
  ASSERT_TRUE(demo.ready);
  const std::string stat = xb::testing::read_bytes(demo.file("STAT.DBF")) + xb::testing::read_bytes(demo.file("STAT.DBT"));
  for (const std::string& keys : {kOpenOnTheLine + "\"123\"\nEsc\n" + kEndProgram,
                                 kOpenOnTheLine + "\"123\"\nCtrl+W\n\"N\"\n" + kEndProgram}) {
    const testing::Run r = run_headless(testing::varmolt_binary(), {demo.dir()}, keys);
    EXPECT_EQ(r.code, 0) << r.dump;
    EXPECT_EQ(xb::testing::read_bytes(demo.file("STAT.DBF")) + xb::testing::read_bytes(demo.file("STAT.DBT")), stat)
        << keys;
  }
}

TEST(Parameters, ATextTooLongForTheContainerWritesNothing) {
  ParametersDemo demo;
  ASSERT_TRUE(demo.ready);
  {
    // Another section fills DESCR up to 5 characters below the limit.
    xb::testing::TestRuntime t;
    ASSERT_TRUE(xb::testing::use(demo.file("STAT.DBF"), "STAT"));
    xb::table::WorkArea& a = xb::table::current_table();
    a.go_top();
    const int descr = a.field_index("DESCR");
    const std::string memo = a.get(descr).str();
    const std::string with_section = services::H_PUTSUBMEMO(memo, "ALTELE", "x").value();
    const std::size_t room = services::kSubmemoMaxLength - with_section.size() - 5;
    a.put(descr, xb::Value(services::H_PUTSUBMEMO(memo, "ALTELE", std::string(room + 1, 'x')).value()));
    a.commit();
    xb::table::work_areas().close_all();
  }
  const std::string stat = xb::testing::read_bytes(demo.file("STAT.DBF")) + xb::testing::read_bytes(demo.file("STAT.DBT"));
  const testing::Run r = run_headless(testing::varmolt_binary(), {demo.dir()},
                                      kOpenOnTheLine + "\"123456\"\nCtrl+W\n\"D\"\n");
  EXPECT_EQ(r.code, 4);
  EXPECT_NE(r.dump.find("Depasire lungime sir descriptor"), std::string::npos) << r.dump;
  // A key, and the editor is open again on the user's text.
  const testing::Run again = run_headless(testing::varmolt_binary(), {demo.dir()},
                                          kOpenOnTheLine + "\"123456\"\nCtrl+W\n\"D\"\nEnter\n");
  EXPECT_EQ(again.code, 4);
  EXPECT_NE(again.dump.find("NR_PASI_CALCUL = 10123456"), std::string::npos) << again.dump;
  EXPECT_NE(again.dump.find("Salv"), std::string::npos) << again.dump;
  const testing::Run out = run_headless(testing::varmolt_binary(), {demo.dir()},
                                        kOpenOnTheLine + "\"123456\"\nCtrl+W\n\"D\"\nEnter\nEsc\n" + kEndProgram);
  EXPECT_EQ(out.code, 0) << out.dump;
  EXPECT_EQ(xb::testing::read_bytes(demo.file("STAT.DBF")) + xb::testing::read_bytes(demo.file("STAT.DBT")), stat);
}

TEST(Parameters, TheCounterWrapsFrom999To0) {
  ParametersDemo demo;
  ASSERT_TRUE(demo.ready);
  set_counter(demo, 999);
  const testing::Run r = run_headless(testing::varmolt_binary(), {demo.dir()},
                                      kOpenOnTheLine + "Backspace\nBackspace\n\"7\"\nCtrl+W\n\"D\"\n" + kEndProgram);
  EXPECT_EQ(r.code, 0) << r.dump;
  EXPECT_EQ(read_back(demo), "BILANT 7\nNB_UPD 0\nlog > Parametri\n");
}

TEST(Parameters, TheMemoWindowOnARealTerminal) {
  if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  ParametersDemo demo;
  ASSERT_TRUE(demo.ready);
  xb::testing::TmuxPane tmux(demo.root.path, "params");
  const std::string command = testing::terminal_command(demo.dir());
  tmux.run("new-session -d -x 80 -y 25 -s params " + testing::quoted(command));
  ASSERT_TRUE(tmux.wait_for("Terminare", 20)) << tmux.screen();
  tmux.run("send-keys -t params Right Right Right Down Down Enter");
  ASSERT_TRUE(tmux.wait_for("Pag:  1", 10)) << tmux.screen();
  tmux.run("send-keys -t params Down Down");
  tmux.run("send-keys -t params -l abc");
  ASSERT_TRUE(tmux.wait_for("abcJRN_VIEWPRINT", 10)) << tmux.screen();
  EXPECT_NE(tmux.screen().find("Lin:  3 Col:  4"), std::string::npos) << tmux.screen();
  // Another station saves while the question is open: this save is refused
  // with the message and DESCR stays as that station left it; the window
  // opens again on the user's text, and Esc leaves it.
  tmux.run("send-keys -t params C-w");
  ASSERT_TRUE(tmux.wait_for("Salvati ?", 10)) << tmux.screen();
  set_counter(demo, 5);
  tmux.run("send-keys -t params D");
  ASSERT_TRUE(tmux.wait_for("Modificari de alt utilizator. MODIFICARE ABANDONATA !", 10)) << tmux.screen();
  EXPECT_EQ(read_back(demo), "BILANT other\nNB_UPD 5\n");
  // Any key ends the message; one sent while it still sounds is cleared
  // with the keys typed ahead, so it is sent again until the message goes
  // (Home: in the window behind it only moves the cursor).
  for (int i = 0; i < 5 && tmux.screen().find("Modificari de alt") != std::string::npos; ++i) {
    tmux.run("send-keys -t params Home");
    xb::testing::poll_until([&] { return tmux.screen().find("Modificari de alt") == std::string::npos; }, 2);
  }
  ASSERT_EQ(tmux.screen().find("Modificari de alt"), std::string::npos) << tmux.screen();
  EXPECT_NE(tmux.screen().find("abcJRN_VIEWPRINT"), std::string::npos) << tmux.screen();
  EXPECT_NE(tmux.screen().find("Pag:  1"), std::string::npos) << tmux.screen();
  tmux.run("send-keys -t params Escape");
  ASSERT_TRUE(xb::testing::poll_until([&] { return tmux.screen().find("abcJRN") == std::string::npos; }, 10))
      << tmux.screen();
  // Esc closes the pull-down the command ran from, then asks to end; two Esc
  // sent at once would read as Alt Esc.
  for (int i = 0; i < 3 && tmux.screen().find("Sfirsit program ?") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    tmux.run("send-keys -t params Escape");
    tmux.wait_for("Sfirsit program ?", 2);
  }
  ASSERT_TRUE(tmux.wait_for("Sfirsit program ?", 10)) << tmux.screen();
  tmux.run("send-keys -t params Enter");
}

}  // namespace
}  // namespace shell
