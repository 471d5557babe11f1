#include "framework/services/script/message_window.h"

#include <gtest/gtest.h>

#include "framework/services/gcmd.h"
#include "framework/services/script/script_fixture.h"
#include "framework/ui/messages.h"
#include "framework/ui/question.h"
#include "framework/ui/texts.h"
#include "xbase/term/headless_terminal.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace services::script {
namespace {

using testing::run_script;
using testing::ScriptRuntime;

std::string row_text(int row, const xb::Screen& screen = xb::screen()) {
  std::string out;
  for (int c = 0; c < screen.cols(); ++c) out += static_cast<char>(screen.cell(row, c).ch);
  return out;
}

std::string screen_text() {
  std::string out;
  for (int r = 0; r < xb::screen().rows(); ++r) out += row_text(r) + "\n";
  return out;
}

TEST(ScriptMessageWindow, KeepsTheLastTenLines) {
  ScriptRuntime t;
  const xb::ScreenImage before = xb::screen().save(0, 0, xb::screen().max_row(), xb::screen().max_col());
  INITMSG("Documentatie utilizare");
  NEWMSG();
  EXPECT_NE(screen_text().find("Documentatie utilizare"), std::string::npos);
  EXPECT_NE(row_text(24).find("Asteptati !"), std::string::npos);
  for (int i = 1; i <= 12; ++i) PUTMSG("mesaj " + std::to_string(i));
  const std::vector<std::string> lines = message_lines();
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines.front().substr(0, 8), "mesaj 3 ");
  EXPECT_EQ(lines.back().substr(0, 8), "mesaj 12");
  // On the screen: messages 3 to 12, one per row, in order, inside the frame.
  const std::string screen = screen_text();
  EXPECT_EQ(screen.find("mesaj 2\n"), std::string::npos);
  EXPECT_EQ(screen.find("mesaj 1 "), std::string::npos);
  int previous = -1;
  for (int i = 3; i <= 12; ++i) {
    const std::string text = "mesaj " + std::to_string(i) + (i < 10 ? " " : "");
    int found = -1;
    for (int r = 0; r < 25; ++r) {
      if (row_text(r).find(text) != std::string::npos) found = r;
    }
    EXPECT_EQ(found, previous < 0 ? found : previous + 1) << text;
    previous = found;
  }
  // The text fills the inner width: 60 title columns, so 61 inside.
  EXPECT_EQ(lines.front().size(), 61u);
  PUTMSG(std::string(100, 'z'));
  EXPECT_EQ(message_lines().back(), std::string(61, 'z'));
  ENDMSG();
  EXPECT_TRUE(message_lines().empty());
  EXPECT_EQ(xb::screen().save(0, 0, xb::screen().max_row(), xb::screen().max_col()), before);  // the help row too
  ENDMSG();  // closed: nothing
}

TEST(ScriptMessageWindow, MisuseOutsideARunBreaksNothing) {
  ScriptRuntime t;
  PUTMSG("x");
  NEWMSG();
  PUTMSG("one");
  NEWMSG();  // keeps the window
  ASSERT_EQ(message_lines().size(), 1u);
  EXPECT_EQ(message_lines()[0].substr(0, 3), "one");
  EXPECT_EQ(t.messages, (std::vector<std::string>{"Fereastra de mesaje NU ESTE creata !", "Fereastra de mesaje este creata !"}));
  ENDMSG();
}

TEST(ScriptMessageWindow, MisuseInsideARunAbortsIt) {
  ScriptRuntime t;
  xb::PrivateFrame caller{"RES"};
  testing::Outcome o = run_script({"RES := 1", "PUTMSG('x')", "RES := 2"});
  EXPECT_FALSE(o.result);
  EXPECT_EQ(o.status, "R");
  EXPECT_EQ(xb::rt().vars.get("RES").num(), 1);
  o = run_script({"NEWMSG()", "PUTMSG('a')", "NEWMSG()", "RES := 3"});
  EXPECT_FALSE(o.result);
  EXPECT_EQ(o.status, "R");
  EXPECT_TRUE(message_lines().empty());  // the abort closed the window
  EXPECT_EQ(t.messages, (std::vector<std::string>{"Fereastra de mesaje NU ESTE creata !", "Fereastra de mesaje este creata !"}));
  // A script that ends normally leaves its window to ENDMSG.
  o = run_script({"INITMSG('')", "NEWMSG()", "V1 := 0", "#WHILE V1 < 3", "V1 := V1 + 1", "PUTMSG('rind ' + STR(V1, 1))",
                  "#ENDDO", "ENDMSG()"});
  EXPECT_TRUE(o.result);
  EXPECT_TRUE(message_lines().empty());
}

TEST(ScriptMessageWindow, AGeneralCommandTitlesItWithItsName) {
  ScriptRuntime t;
  ASSERT_TRUE(GCMD_BEGIN("ghid", {xb::Value(" Ghid rapid "), {}, xb::Value("NEWMSG()\r\nPUTMSG('pas 1')"), {}, {}}));
  std::string status;
  EXPECT_TRUE(GCMD_RUN("", status));
  GCMD_END();
  EXPECT_EQ(status, "R");
  const std::string screen = screen_text();
  const std::size_t title = screen.find("Ghid rapid");
  ASSERT_NE(title, std::string::npos) << screen;
  EXPECT_NE(screen.find("pas 1", title), std::string::npos) << screen;
  ENDMSG();
  EXPECT_EQ(screen_text().find("Ghid rapid"), std::string::npos);
}

// While a script waits for a key, "Asteptati !" would send the user waiting
// for the script: the wait shows the row NEWMSG found, and "Asteptati !"
// comes back once the script works again. A row written by a question or a
// message is never written over.
TEST(ScriptMessageWindow, AWaitForAKeyShowsTheRowNewmsgFound) {
  ScriptRuntime t;
  xb::Screen& screen = xb::screen();
  screen.put(24, 0, "Esc Iesire  F1 Ajutor", screen.attr());
  const std::string found = row_text(24);
  auto shown_row = [&t] { return row_text(24, t.terminal->shown()); };  // the row as the user saw it
  INITMSG("Import");
  NEWMSG();
  const std::string waiting = row_text(24);
  ASSERT_NE(waiting.find("Asteptati !"), std::string::npos);
  auto inkey = [](double wait) { return xb::call("INKEY", {xb::Value(wait)}).num(); };

  // INKEY(0): the key comes a second into the wait.
  t.terminal->script().wait(1).key('x');
  EXPECT_EQ(inkey(0), 'x');
  EXPECT_EQ(shown_row(), found);
  EXPECT_EQ(row_text(24), waiting);

  // A timed wait is a pause of a script still at work: the row stays.
  t.terminal->script().wait(1).key('y');
  EXPECT_EQ(inkey(5), 'y');
  EXPECT_EQ(shown_row(), waiting);

  // A question shows itself during its wait, and leaves "Asteptati !" after.
  t.terminal->script().wait(1).key('D').key(xb::key::kEnter);
  std::string answer = "N";
  EXPECT_TRUE(ui::H_MESQRY("Continuati ? [D/N]", "DN", answer));
  EXPECT_EQ(answer, "D");
  EXPECT_NE(shown_row().find("Continuati"), std::string::npos) << shown_row();
  EXPECT_EQ(row_text(24), waiting);

  // A text written on the row since stays through the wait and after it.
  screen.put(24, 0, "Apasati o tasta", screen.attr());
  t.terminal->script().wait(1).key('z');
  EXPECT_EQ(inkey(0), 'z');
  EXPECT_EQ(shown_row().substr(0, 15), "Apasati o tasta");
  EXPECT_EQ(row_text(24).substr(0, 15), "Apasati o tasta");

  // A wait nothing ends: the row NEWMSG found is what the user sees.
  ui::H_MESHLP(ui::text_of("H_MESWAIT"));
  ASSERT_EQ(row_text(24), waiting);
  try {
    inkey(0);
    ADD_FAILURE() << "the wait ended";
  } catch (const xb::ScriptExhausted&) {
    EXPECT_EQ(shown_row(), found);
  }
  EXPECT_EQ(row_text(24), waiting);
  ENDMSG();
  EXPECT_EQ(row_text(24), found);
  // Closed, the window no longer watches the keyboard.
  t.terminal->script().wait(1).key('w');
  ui::H_MESHLP(ui::text_of("H_MESWAIT"));
  EXPECT_EQ(inkey(0), 'w');
  EXPECT_NE(shown_row().find("Asteptati !"), std::string::npos);
}

}  // namespace
}  // namespace services::script
