/*
 * Runs H_OLEEXEC scripts and H_CREATEOBJECT calls and checks how far they got and what they
 * reported. The scripts assign variables declared in a PrivateFrame, whose values show which
 * statements ran. A failing statement is kept in last_automation_error() and shown in a message
 * that waits for a key, so a failing script needs an Enter queued unless the test wants the screen
 * dump.
 */
#include "framework/services/automation.h"

#include <gtest/gtest.h>

#include "framework/services/service_fixture.h"
#include "platform/workstation.h"
#include "xbase/compile.h"
#include "xbase/objects/create_object.h"
#include "xbase/term/key_script.h"
#include "xbase/variables.h"

namespace services {
namespace {

using testing::ServiceRuntime;
using xb::Value;

// The message a script shows where it stops (the key it waits for is not
// there).
std::string stops_with(const std::string& script) {
  try {
    H_OLEEXEC(Value(script), "try");
  } catch (const xb::ScriptExhausted& e) {
    return e.dump;
  }
  // Empty when no message stopped the script, which makes the caller's search fail.
  return "";
}

TEST(Automation, ScriptsRunStatementByStatementAndStopAtTheFirstFailure) {
  ServiceRuntime t;
  xb::PrivateFrame f;
  f.declare("A", Value(0));
  f.declare("B", Value(0));
  f.declare("C", Value(0));
  // Continued lines, comments, empty lines; the failure's message waits for
  // a key.
  t.terminal->script().key("Enter");
  // The first pair joins to A := 1 + 2 and gives 3; the second joins with an empty line. The
  // result is true even for a script that stopped, so failure has to be read from
  // last_automation_error().
  EXPECT_TRUE(H_OLEEXEC(Value("// inceput\r\nA := 1 + ;\r\n  2\r\n\r\nB := A * ;\r\n\r\nC := 5\r\n"), "try"));
  EXPECT_EQ(xb::rt().vars.get("A").num(), 3);
  EXPECT_EQ(xb::rt().vars.get("B").num(), 0);  // "A *" alone does not compile: the script stopped
  EXPECT_EQ(xb::rt().vars.get("C").num(), 0);
  EXPECT_NE(last_automation_error().code, 0);

  // A failing call shows its error text and stops; the rest never runs.
  f.declare("D", Value(0));
  t.terminal->script().key("Enter");
  EXPECT_TRUE(xb::eval_text("H_OLEEXEC('D := 1' + CHR(13) + CHR(10) + 'D := D + \"x\"' + CHR(13) + CHR(10) + "
                            "'D := 9', 'try')").logical());
  EXPECT_EQ(xb::rt().vars.get("D").num(), 1);
  EXPECT_FALSE(last_automation_error().text.empty());
  const std::string shown = stops_with("D := D + \"x\"");
  EXPECT_NE(shown.find(last_automation_error().text), std::string::npos) << shown;
  // In the other mode too.
  t.terminal->script().key("Enter");
  EXPECT_TRUE(H_OLEEXEC(Value("D := 2\r\nD := D / \"y\"\r\nD := 7"), ""));
  EXPECT_EQ(xb::rt().vars.get("D").num(), 2);

  // A script that succeeds clears the error left by the one before.
  EXPECT_TRUE(H_OLEEXEC(Value("D := 4"), "try"));
  EXPECT_EQ(last_automation_error().code, 0);
  EXPECT_EQ(last_automation_error().text, "");

  auto ending = testing::run_to_end(t, [] { H_OLEEXEC(Value(5), "try"); });
  EXPECT_TRUE(ending.ended);
  EXPECT_NE(ending.console.find("OleExec() -nu s-a transmis o secventa de comenzi valide !"), std::string::npos);
}

TEST(Automation, ObjectsByClassNameAndTheUtilityEdition) {
  ServiceRuntime t;
  auto registry = xb::rt().registry;
  xb::objects::register_object_class(*registry, "Proba.Obiect",
                                     [](xb::Args&) { return Value(xb::make_array({Value("obiect")})); });
  Value o;
  // The class was registered as Proba.Obiect, so names match without regard to case.
  EXPECT_TRUE(H_CREATEOBJECT("proba.obiect", o));
  EXPECT_TRUE(o.is_array());
  xb::PrivateFrame f;
  f.declare("OBJ", Value(1));
  EXPECT_FALSE(xb::eval_text("H_CREATEOBJECT('Nu.Exista', @OBJ)").logical());  // silently
  EXPECT_TRUE(xb::rt().vars.get("OBJ").is_nil());

  xb::rt().state<platform::Edition>().linux_utility = true;
  // One Enter for each refused call below; the empty script at the end proves that both waited for
  // a key.
  t.terminal->script().key("Enter").key("Enter");
  EXPECT_FALSE(H_CREATEOBJECT("proba.obiect", o));
  EXPECT_TRUE(o.is_nil());
  // False here, unlike a script that failed on a statement, and OBJ stays nil because no statement
  // ran.
  EXPECT_FALSE(H_OLEEXEC(Value("OBJ := 1"), "try"));
  EXPECT_TRUE(xb::rt().vars.get("OBJ").is_nil());
  EXPECT_TRUE(t.terminal->script().empty());
}

}  // namespace
}  // namespace services
