// The demo's notes file "J_" run as an engine file, headless: Ctrl F1 opens
// its browse with the bar from its catalogs; window 02 shows only the
// tasks; a view pages with PgDn; an edit saves (and the browse shows it);
// F10 in the browse runs an operation on the browsed note;
// an emptied subject is refused and the record stays byte for byte; the
// quick add saves two notes, the second starting with the first's type (the
// screen's filter value), and is not offered under the tasks window; a
// delete asks and logs; " Configurare " -> "Notite" offers the operation,
// which runs and is logged. Two stations under tmux: the second save of one
// note is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "statements/shell/program_support.h"
#include "support/tmux_pane.h"
#include "support/test_runtime.h"
#include "xbase/table/table_fixtures.h"

namespace shell {
namespace {

struct NotesDemo {
  NotesDemo() { EXPECT_TRUE(testing::make_demo(demo)); }
  testing::Run run(const std::string& keys) const { return testing::run_headless(testing::varmolt_binary(), {demo}, keys); }
  std::string notes() const { return xb::testing::read_bytes(demo + "/J_.DBF"); }
  std::string log() const { return xb::testing::read_bytes(demo + "/HLOG.DBF"); }
  xb::testing::TempDir root;
  std::string demo = root.path + "/demo";
};

bool notes_show(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(NotesEngine, CtrlF1BrowsesViewsAndEditsTheNotes) {
  NotesDemo d;
  const testing::Run browse = d.run("Ctrl+F1\nwait 0.3\n");
  EXPECT_TRUE(notes_show(browse.dump, "Notite / Toate")) << browse.dump;
  for (const char* command : {"Fereastra", "Vizual.", "Modif.", "Adaugare", "Stergere", "Listare selectiva", "Esc-revenire"}) {
    EXPECT_TRUE(notes_show(browse.dump, command)) << command;
  }
  EXPECT_TRUE(notes_show(browse.dump, "     1 2026.01.02 UPG     1.00       0.00 Inchiderea lunii")) << browse.dump;

  const testing::Run tasks = d.run("Ctrl+F1\nwait 0.3\nEnter\nwait 0.2\nDown\nEnter\nwait 0.3\n");
  EXPECT_TRUE(notes_show(tasks.dump, "Notite / Sarcini")) << tasks.dump;
  EXPECT_TRUE(notes_show(tasks.dump, "     2 2026.02.04 SAR     3.00       0.00 Verificare balanta")) << tasks.dump;
  EXPECT_FALSE(notes_show(tasks.dump, "UPG")) << tasks.dump;

  const testing::Run view = d.run("Ctrl+F1\nwait 0.3\nRight\nEnter\nwait 0.2\nEnter\nwait 0.3\nPgDn\nwait 0.2\n");
  EXPECT_TRUE(notes_show(view.dump, "VIZUALIZARE NOTA / Nota")) << view.dump;
  EXPECT_TRUE(notes_show(view.dump, "Verificare balanta")) << view.dump;
  EXPECT_TRUE(notes_show(view.dump, "Nota 2: Verificare balanta.")) << view.dump;  // the memo under the form

  // An emptied subject is refused by its validation: Esc leaves the record as
  // it was (and the bar comes back with its pull-down shut: Esc leaves it).
  const std::string before = d.notes();
  d.run("Ctrl+F1\nwait 0.3\nRight\nRight\nEnter\nwait 0.2\nEnter\nwait 0.3\nEnter\nEnter\nEnter\nCtrl+Y\nCtrl+W\nwait 0.2\nEsc\n"
        "wait 0.2\nEsc\nEsc\n");
  EXPECT_EQ(d.notes(), before);

  const testing::Run edit = d.run(
      "Ctrl+F1\nwait 0.3\nRight\nRight\nEnter\nwait 0.2\nEnter\nwait 0.3\nEnter\nEnter\nEnter\nCtrl+Y\n\"Subiect nou\"\nCtrl+W\n"
      "wait 0.3\n\"D\"\nwait 0.3\n");
  EXPECT_TRUE(notes_show(d.notes(), "Subiect nou")) << edit.dump;
  EXPECT_TRUE(notes_show(edit.dump, "     1 2026.01.02 UPG     1.00       0.00 Subiect nou")) << edit.dump;

  // F10 in the browse: the operations of the browsed note; "02 Recalculare"
  // (Da) computes the task's cost on it.
  const testing::Run f10 =
      d.run("Ctrl+F1\nwait 0.3\nDown\nwait 0.3\nF10\nwait 0.3\nEnter\nwait 0.3\nLeft\nEnter\nwait 0.5\n");
  EXPECT_TRUE(notes_show(f10.dump, "     2 2026.02.04 SAR     3.00     150.00 Verificare balanta")) << f10.dump;
}

// An option chosen with Enter runs once: the bar comes back with its
// pull-down shut, Enter opens it again on the option last chosen, and only a
// second Enter runs that option again.
TEST(NotesEngine, EnterAfterAnOptionReopensItsPullDown) {
  NotesDemo d;
  const std::string view = "Ctrl+F1\nwait 0.3\nRight\nEnter\nwait 0.2\nEnter\nwait 0.3\nEsc\nwait 0.3\nEnter\nwait 0.3\n";
  const std::string tasks = "Ctrl+F1\nwait 0.3\nEnter\nwait 0.2\nDown\nEnter\nwait 0.3\nEnter\nwait 0.3\n";
  const struct {
    const char* how;
    std::string keys;
    std::vector<const char*> shown, not_shown;
  } cases[] = {
      {"a view, then Enter", view, {"Notite / Toate", "01 Nota"}, {"VIZUALIZARE"}},
      {"a view, then Enter twice", view + "Enter\nwait 0.3\n", {"VIZUALIZARE NOTA / Nota"}, {}},
      {"window 02, then Enter", tasks, {"Notite / Sarcini", "01 Toate", "02 Sarcini"}, {"UPG"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const testing::Run r = d.run(c.keys);
    for (const char* text : c.shown) EXPECT_TRUE(notes_show(r.dump, text)) << text << "\n" << r.dump;
    for (const char* text : c.not_shown) EXPECT_FALSE(notes_show(r.dump, text)) << text << "\n" << r.dump;
  }
}

TEST(NotesEngine, QuickAddCarriesTheTypeAndADeleteIsLogged) {
  NotesDemo d;
  const testing::Run add = d.run(
      "Ctrl+F1\nwait 0.3\nRight\nRight\nRight\nEnter\nwait 0.2\nDown\nEnter\nwait 0.3\nEnter\nEnter\n\"2\"\nEnter\n"
      "\"Prima adaugata\"\nEnter\nwait 0.3\n");
  EXPECT_TRUE(notes_show(add.dump, "ADAUGARE NOTA / Adaugare rapida")) << add.dump;
  EXPECT_TRUE(notes_show(add.dump, "Tip                 : OBS")) << add.dump;  // the screen's filter value, again
  EXPECT_TRUE(notes_show(add.dump, "Numar               :     12")) << add.dump;
  EXPECT_TRUE(notes_show(d.notes(), "Prima adaugata")) << add.dump;

  // Under window 02 (the tasks) the quick add, kept for observations, is not offered.
  const testing::Run tasks_add =
      d.run("Ctrl+F1\nwait 0.3\nEnter\nwait 0.2\nDown\nEnter\nwait 0.3\nRight\nRight\nRight\nEnter\nwait 0.3\n");
  EXPECT_TRUE(notes_show(tasks_add.dump, "Notite / Sarcini")) << tasks_add.dump;
  EXPECT_TRUE(notes_show(tasks_add.dump, "01 Nota")) << tasks_add.dump;
  EXPECT_FALSE(notes_show(tasks_add.dump, "Adaugare rapida")) << tasks_add.dump;

  const std::string log_before = d.log();
  // The screen has a memo: Enter on it asks.
  const testing::Run asked = d.run("Ctrl+F1\nwait 0.3\nRight\nRight\nRight\nRight\nEnter\nwait 0.3\nEnter\nwait 0.2\n");
  EXPECT_TRUE(notes_show(asked.dump, "STERGERE NOTA / Nota")) << asked.dump;
  EXPECT_TRUE(notes_show(asked.dump, "Stergeti ?")) << asked.dump;
  EXPECT_EQ(d.log(), log_before);
  const testing::Run del =
      d.run("Ctrl+F1\nwait 0.3\nRight\nRight\nRight\nRight\nEnter\nwait 0.3\nEnter\nwait 0.2\n\"D\"\nwait 0.3\n");
  EXPECT_FALSE(notes_show(del.dump, "Inchiderea lunii")) << del.dump;  // gone from the browse
  EXPECT_GT(d.log().size(), log_before.size());
  EXPECT_TRUE(notes_show(d.log(), "Nota")) << d.log();

  const testing::Run op = d.run("wait 0.3\nLeft\nLeft\nwait 0.2\nEnd\nEnter\nwait 0.3\n");
  EXPECT_TRUE(notes_show(op.dump, "Operatia : 01 Numar de note")) << op.dump;
  EXPECT_TRUE(notes_show(op.dump, "Descriere: cimpuri")) << op.dump;
  // The operation asks first, Da highlighted; only Da runs it.
  const std::string log_before_op = d.log();
  const testing::Run ask = d.run("wait 0.3\nLeft\nLeft\nwait 0.2\nEnd\nEnter\nwait 0.3\nDown\nEnter\nwait 0.3\n");
  EXPECT_TRUE(notes_show(ask.dump, "Executati ?")) << ask.dump;
  EXPECT_TRUE(notes_show(ask.dump, "Arata cite note are fisierul.")) << ask.dump;
  EXPECT_EQ(d.log(), log_before_op);
  d.run("wait 0.3\nLeft\nLeft\nwait 0.2\nEnd\nEnter\nwait 0.3\nDown\nEnter\nwait 0.3\nEnter\nwait 0.3\n");
  EXPECT_TRUE(notes_show(d.log(), "Numar de note")) << d.log();
}

}  // namespace
}  // namespace shell

namespace shell {
namespace {

using testing::quoted;

// Two stations on one demo under tmux: both open the edit of note 1, the
// first saves, the second's save is refused and the file keeps the first's
// subject.
TEST(NotesEngine, TwoStationsNeverOverwriteEachOther) {
  if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  NotesDemo d;
  std::vector<std::unique_ptr<xb::testing::TmuxPane>> panes;
  const char* names[] = {"sta", "stb"};
  for (int i = 0; i < 2; ++i) {
    const std::string dir = d.root.path + "/" + names[i];
    std::filesystem::create_directories(dir);
    panes.push_back(std::make_unique<xb::testing::TmuxPane>(dir, names[i]));
    xb::testing::TmuxPane& t = *panes.back();
    const std::string station = std::string("STATION=0") + std::to_string(i + 1);
    t.run(std::string("new-session -d -x 80 -y 25 -s ") + names[i] + " " +
          quoted(testing::terminal_command(d.demo, station)));
    ASSERT_TRUE(t.wait_for("Terminare", 20)) << t.screen();
    t.run(std::string("send-keys -t ") + names[i] + " C-F1");
    ASSERT_TRUE(t.wait_for("Notite / Toate", 10)) << t.screen();
    t.run(std::string("send-keys -t ") + names[i] + " Right Right Enter");
    ASSERT_TRUE(t.wait_for("01 Nota", 10)) << t.screen();
    t.run(std::string("send-keys -t ") + names[i] + " Enter");
    ASSERT_TRUE(t.wait_for("MODIFICARE NOTA", 10)) << t.screen();
    t.run(std::string("send-keys -t ") + names[i] + " Enter Enter Enter C-y");
    t.run(std::string("send-keys -t ") + names[i] + " -l " + quoted(std::string("Statia ") + names[i]));
    ASSERT_TRUE(t.wait_for(std::string("Statia ") + names[i], 10)) << t.screen();
  }
  for (int i = 0; i < 2; ++i) {
    xb::testing::TmuxPane& t = *panes[static_cast<std::size_t>(i)];
    // The form and its memo run together: Ctrl W accepts both.
    t.run(std::string("send-keys -t ") + names[i] + " C-w");
    ASSERT_TRUE(t.wait_for("Salvati ?", 10)) << t.screen();
    t.run(std::string("send-keys -t ") + names[i] + " D");
    if (i == 0) {
      ASSERT_TRUE(t.wait_for("00 Statia sta", 10)) << t.screen();
    }
  }
  EXPECT_TRUE(panes[1]->wait_for("Modificari de alt utilizator. MODIFICARE ABANDONATA !", 10)) << panes[1]->screen();
  EXPECT_NE(d.notes().find("Statia sta"), std::string::npos);
  EXPECT_EQ(d.notes().find("Statia stb"), std::string::npos);
}

}  // namespace
}  // namespace shell
