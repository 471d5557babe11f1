#include "framework/services/script/message_window.h"

#include <gtest/gtest.h>

#include "framework/services/gcmd.h"
#include "framework/services/script/script_fixture.h"
#include "xbase/term/term.h"

namespace services::script {
namespace {

using testing::run_script;
using testing::ScriptRuntime;

std::string row_text(int row) {
  std::string out;
  for (int c = 0; c < xb::screen().cols(); ++c) out += static_cast<char>(xb::screen().cell(row, c).ch);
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

}  // namespace
}  // namespace services::script
