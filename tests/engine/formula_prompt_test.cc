// SAL_GPARAM: the value typed comes back right-trimmed, Esc gives false,
// and each faulty argument stops the program with its message.
#include "engine/formula_prompt.h"

#include <gtest/gtest.h>

#include "engine/register.h"
#include "engine_fixture.h"
#include "xbase/compile.h"
#include "xbase/term/headless_terminal.h"
#include "xbase/term/key_script.h"

namespace engine {
namespace {

using xb::eval_text;
using xb::Value;

struct PromptFixture {
  PromptFixture() {
    static std::once_flag once;
    std::call_once(once, [] { register_engine_functions(*xb::process_registry()); });
    host.frame.declare("V", Value());
  }
  testing::EngineHost host;
};

TEST(FormulaPrompt, TheValueTypedComesBackTrimmed) {
  PromptFixture f;
  f.host.t.terminal->script() = xb::parse_key_script("\"Ianuarie\"\nEnter");
  EXPECT_TRUE(eval_text("SAL_GPARAM(@V, 'Perioada', 'Luna', , 'LEN(TRIM(sParam)) > 2')").logical());
  EXPECT_EQ(eval_text("V").str(), "Ianuarie");
  f.host.t.terminal->script() = xb::parse_key_script("Esc");
  EXPECT_FALSE(eval_text("SAL_GPARAM(@V, 'Perioada', 'Luna')").logical());
}

// The window's width in screen columns (from its top-left corner to its
// top-right one) and the text of its first row inside the frame.
struct PromptWindow {
  int width = 0;
  std::string first_row;
};
PromptWindow prompt_window(const std::string& dump) {
  const std::string corner = "\u250C", right = "\u2510", bar = "\u2502";
  std::vector<std::string> lines;
  for (std::size_t at = 0; at <= dump.size();) {
    std::size_t end = dump.find('\n', at);
    if (end == std::string::npos) end = dump.size();
    lines.push_back(dump.substr(at, end - at));
    at = end + 1;
  }
  const auto points = [](const std::string& s) {
    int n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
  };
  PromptWindow w;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t l = lines[i].find(corner);
    const std::size_t r = lines[i].find(right, l == std::string::npos ? 0 : l);
    if (l == std::string::npos || r == std::string::npos) continue;
    w.width = points(lines[i].substr(l, r - l)) + 1;
    // The first row holding the input: the last row of the window with text.
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
      const std::size_t b = lines[j].find(bar);
      const std::size_t e = b == std::string::npos ? b : lines[j].find(bar, b + 1);
      if (lines[j].find("\u2514") != std::string::npos) break;  // the bottom frame
      if (e == std::string::npos) continue;
      const std::string inside = lines[j].substr(b + bar.size(), e - b - bar.size());
      if (inside.find_first_not_of(' ') != std::string::npos && inside.find("\u2500") == std::string::npos) w.first_row = inside;
    }
    break;
  }
  return w;
}

// Width = the field title (at most 20) + 6, or 4 without one, + the value
// (at most 50 shown), at least the title + 4; without a field title the
// input is centred.
TEST(FormulaPrompt, TheWindowsWidth) {
  struct Case {
    const char* call;
    int width;
    const char* row;  // the input's row inside the frame
  };
  const Case cases[] = {
      {"SAL_GPARAM(@V, 'Perioada', 'Luna')", 4 + 6 + 50, nullptr},
      {"SAL_GPARAM(@W, , , )", 4 + 3, " abc "},
      {"SAL_GPARAM(@W, 'Un titlu mai lung', , )", 17 + 4, "        abc        "},
      {"SAL_GPARAM(@L, 'T', 'O eticheta foarte lunga de tot')", 20 + 6 + 50, nullptr},
  };
  for (const Case& c : cases) {
    PromptFixture f;
    f.host.frame.declare("W", Value("abc"));
    f.host.frame.declare("L", Value(std::string(80, 'x')));
    std::string dump;
    try {
      eval_text(c.call);
    } catch (const xb::ScriptExhausted& e) {
      dump = e.dump;
    }
    const PromptWindow w = prompt_window(dump);
    EXPECT_EQ(w.width, c.width) << c.call << "\n" << dump;
    if (c.row) {
      EXPECT_EQ(w.first_row, c.row) << c.call << "\n" << dump;
    }
  }
}

TEST(FormulaPrompt, FaultyArgumentsStop) {
  const std::pair<const char*, const char*> cases[] = {
      {"SAL_GPARAM(@V, 5)", "parametru titlu, functia: sal_GParam()"},
      {"SAL_GPARAM(@V, 'T', .T.)", "parametru titlu cimp, functia: sal_GParam()"},
      {"SAL_GPARAM(@V, 'T', 'C', 'HELP(')", "parametru formula ajutor, functia: sal_GParam()"},
      {"SAL_GPARAM(@V, 'T', 'C', , 3)", "parametru formula validare, functia: sal_GParam()"},
  };
  for (const auto& [call, message] : cases) {
    PromptFixture f;
    const services::testing::Ending e = services::testing::run_to_end(f.host.t, [&] { eval_text(call); });
    EXPECT_EQ(e.code, 1) << call;
    EXPECT_NE(e.console.find(message), std::string::npos) << call << ": " << e.console;
  }
}

}  // namespace
}  // namespace engine
