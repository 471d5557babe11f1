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
