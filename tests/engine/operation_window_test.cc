// The window an engine operation runs in: its height by explanations, pass
// and progress fields, and the question's lines on the screen (the
// explanations, an empty line, "Executati ?"), which only Da goes past.
#include "engine/operation_window.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/entry.h"
#include "engine/register.h"
#include "engine_fixture.h"
#include "framework/services/table_access.h"
#include "xbase/compile.h"
#include "xbase/table/areas.h"
#include "xbase/term/headless_terminal.h"
#include "xbase/term/key_script.h"
#include "xbase/term/screen_text.h"

namespace engine {
namespace {

using xb::Value;

// The message height depends on the pass and progress alone: 3 lines, or progress + 4 when a pass
// has progress fields, so 3 fields give 7 and 6 give 10. The confirmation heights fit the larger
// of two needs: the text (4 lines without explanations, otherwise their count + 5) and progress +
// 1. With 6 progress fields, 1 explanation gives max(6, 7) = 7 and 3 give max(8, 7) = 8.
TEST(OperationWindow, LinesByExplanationsPassAndProgressFields) {
  struct Case {
    int explanations;
    bool pass;
    int progress;
    int message, confirmation;
  };
  for (const Case& c : {Case{0, false, 0, 3, 4}, Case{0, true, 0, 3, 4}, Case{2, true, 0, 3, 7},
                        Case{4, true, 3, 7, 9}, Case{0, true, 3, 7, 4}, Case{0, true, 6, 10, 7},
                        Case{1, true, 6, 10, 7}, Case{3, true, 6, 10, 8}, Case{0, false, 6, 3, 7}}) {
    EXPECT_EQ(message_window_lines(c.pass, c.progress), c.message) << c.explanations << c.pass << c.progress;
    EXPECT_EQ(confirmation_window_lines(c.explanations, c.pass, c.progress), c.confirmation)
        << c.explanations << c.pass << c.progress;
  }
}

TEST(OperationWindow, TheQuestionShowsTheExplanationsAndOnlyDaRuns) {
  static std::once_flag once;
  std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
  xb::testing::TempDir dir;
  testing::EngineHost host;
  testing::EngineCatalogs c;
  c.cmps = {testing::cmps_row("J_01", 'N', 6), testing::cmps_row("J_05", 'N', 8)};
  testing::TflRow op = testing::tfl_row("J_", kTflOperation, "01", "Dublare");
  op.oper = {"", "J_05 := J_01 * 2"};
  op.expl = {"Se dubleaza numarul", "in fiecare nota", "", ""};
  op.tipf = "D";
  c.tfl = {op};
  testing::make_engine_files(dir.path + "/", c,
                             {{"J_", "Notite", "Nota", {"STR(SJ_01,6)"}, {{{"SJ_01", Value(4)}}}, {}}},
                             {testing::application_catalog_row()});
  testing::make_application_table(dir.path + "/");
  host.declare(dir.path + "/", {"J_"});
  ASSERT_TRUE(file_names(Value()));
  xb::eval_text("X_SETFIS(1)");
  // Running out of keys is how the test gets to see a screen: the exception carries its dump. An
  // operation that ends by itself gives an empty string instead.
  const auto run = [&](const char* keys) {
    host.t.terminal->script() = xb::parse_key_script(keys);
    try {
      xb::eval_text("OP_SAL('O', '01')");
    } catch (const xb::ScriptExhausted& e) {
      return e.dump;
    }
    return std::string();
  };
  // With no keys at all the operation stops at its question, which is then what the dump shows.
  const std::string screen = run("");
  std::vector<std::string> rows;
  // On the last row find gives npos, which min turns into the size; from then becomes size + 1 and
  // the loop ends.
  for (std::size_t from = 0; from <= screen.size();) {
    const std::size_t end = std::min(screen.find('\n', from), screen.size());
    rows.push_back(screen.substr(from, end - from));
    from = end + 1;
  }
  int question = -1, second = -1;
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    if (rows[static_cast<std::size_t>(r)].find("Executati ?") != std::string::npos) question = r;
    if (rows[static_cast<std::size_t>(r)].find("in fiecare nota") != std::string::npos) second = r;
  }
  // Checked first because a missing explanation leaves second at -1, and a question on row 1 would
  // then satisfy -1 + 2.
  ASSERT_GE(second, 0) << screen;
  EXPECT_EQ(question, second + 2) << screen;  // an empty line between them
  EXPECT_NE(screen.find("Dublare"), std::string::npos) << screen;

  // The fallback of -1 keeps a column without a number apart from the 0 expected when the
  // operation was refused.
  const auto doubled = [&] {
    services::TableUse use;
    EXPECT_TRUE(use.open(Value("j_"), "R"));
    return xb::table::aliased_table("j_").get(xb::table::aliased_table("j_").field_index("SJ_05")).num_or(-1);
  };
  run("Right\nEnter");  // Nu
  EXPECT_EQ(doubled(), 0);
  run("Enter");  // Da, highlighted by "D"
  // The record's J_01 of 4, doubled by the operation's formula.
  EXPECT_EQ(doubled(), 8);
}

}  // namespace
}  // namespace engine
