/*
 * Runs whole scripts and checks what they leave behind: the logical result, the status letter, the
 * messages and the variables. Variables made by a run disappear with it, so a test declares those
 * it wants to read, such as RES, in a PrivateFrame of its own before running. The same frame
 * carries settings into the run, among them HOMEPATH for #DO and GCMD_VOPT for validation. A run
 * that reaches its end gives true and "R".
 */
#include "framework/services/script/prg_exec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "framework/services/gcmd.h"
#include "framework/services/script/abort.h"
#include "framework/services/script/script_fixture.h"
#include "xbase/compile.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace services::script {
namespace {

using testing::run_script;
using testing::ScriptRuntime;
using Lines = std::vector<std::string>;

// Looks the name up among the variables visible now, so the PrivateFrame that declares it must
// still be alive.
xb::Value var(const char* name) { return xb::rt().vars.get(name); }

// RES starts at 0 and is compared as text. In the #LOOP case V1 takes the values 1 to 4 and the
// round with 2 is cut short, so RES is 1 + 3 + 4 = 8. In the continued line one ";" of the two is
// dropped and the other separates fields, so RES goes 1, 3, 30. In the nested case the inner #ELSE
// is reached once per outer round, which gives 3.
TEST(Scripts, Constructs) {
  struct Case {
    const char* what;
    Lines script;
    std::string res;  // RES as text after the run
  } cases[] = {
      {"empty", {}, "0"},
      {"#IF and #EXIT in a loop",
       {"V1 := 0", "#WHILE V1 < 5", "V1 := V1 + 1", "#IF V1 == 3", "#EXIT", "#ENDIF", "#ENDDO", "RES := V1"}, "3"},
      {"#LOOP skips the rest of the round",
       {"#WHILE V1 == NIL .OR. V1 < 4", "V1 := IIF(V1 == NIL, 1, V1 + 1)", "#IF V1 == 2", "#LOOP", "#ENDIF",
        "RES := RES + V1", "#ENDDO"},
       "8"},
      {"only the first true #ELSEIF",
       {"#IF .F.", "RES := 1", "#ELSEIF .T.", "RES := 2", "#ELSEIF .T.", "RES := 3", "#ELSE", "RES := 4", "#ENDIF"},
       "2"},
      {"#ELSE when nothing was taken", {"#IF .F.", "RES := 1", "#ELSEIF .F.", "RES := 2", "#ELSE", "RES := 4", "#ENDIF"},
       "4"},
      {"the then-branch", {"#IF .T.", "RES := 1", "#ELSEIF .T.", "RES := 2", "#ELSE", "RES := 4", "#ENDIF"}, "1"},
      {"#IF directly followed by its condition", {"#IFRES == 0", "RES := 7", "#ENDIF"}, "7"},
      {"nested constructs",
       {"V1 := 0", "#WHILE V1 < 3", "V1 := V1 + 1", "V2 := 0", "#WHILE V2 < 2", "V2 := V2 + 1", "#IF V2 == 1",
        "#ELSE", "RES := RES + 1", "#ENDIF", "#ENDDO", "#ENDDO"},
       "3"},
      {"untaken branches run nothing, their constructs included",
       {"#IF .F.", "#WHILE .T.", "RES := 99", "#ENDDO", "#DO NOSUCH", "#SDO 1", "#ENDIF"}, "0"},
      {"two fields, a continued line", {"RES := 1;;", "RES := RES + 2; RES := RES * 10"}, "30"},
      {"a comment line ends a continued line", {"RES := 1;", "// comment", "RES := RES + 5"}, "6"},
      {"#EXECUTA and #DECLARE", {"#DECLARE V", "#EXECUTA RES := 4;RES := RES + 1"}, "5"},
      {"stray terminators at the top are passed over", {"#ENDIF", "#ELSE", "#ENDDO", "RES := 1"}, "1"},
      {"a top-level #RETURN ends the run", {"RES := 1", "#RETURN", "RES := 2"}, "1"},
      {"#SDO runs a text", {"V1 := 'RES := RES + 1' + CHR(13) + CHR(10) + 'RES := RES * 3'", "#SDO V1"}, "3"},
      {"a variable made by a line is seen by the next", {"NEWVAR := 6", "RES := NEWVAR + 1"}, "7"},
      {"a list of expressions in a field", {"V1 := 1, RES := V1 + 1"}, "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptRuntime t;
    xb::PrivateFrame caller{"RES"};
    // Must follow the frame, so that the value goes to the private RES that the script will
    // change.
    xb::rt().vars.assign("RES", xb::Value(0));
    const testing::Outcome o = run_script(c.script);
    EXPECT_TRUE(o.result);
    EXPECT_EQ(o.status, "R");
    // STR pads on the left, so LTRIM is needed to compare with a plain "8".
    EXPECT_EQ(xb::eval_text("LTRIM(STR(RES))").str(), c.res);
    EXPECT_FALSE(xb::rt().vars.exists("NEWVAR"));  // gone with the run
  }
}

TEST(Scripts, ManyDistinctTextsInOneRun) {
  ScriptRuntime t;
  xb::PrivateFrame caller{"RES"};
  // More texts than the run keeps compiled: each still runs as written.
  EXPECT_TRUE(run_script({"V1 := 0", "RES := 0", "#WHILE V1 < 5000", "V1 := V1 + 1",
                          "V2 := 'RES := RES + ' + LTRIM(STR(V1))", "#SDO V2", "#ENDDO"})
                  .result);
  // The sum of 1 to 5000, 12502500. A text run in place of another would add a wrong number and
  // change the total.
  EXPECT_EQ(var("RES").num(), 5000.0 * 5001 / 2);
}

// V1 and V2 start as NIL in a run even when the caller has a V1, and assigning V1 inside changes
// only the run's own. RES is not hidden in this way, so it carries the answer out.
TEST(Scripts, RunVariablesShadowTheCallersAndVanish) {
  ScriptRuntime t;
  xb::PrivateFrame caller{"V1", "RES"};
  xb::rt().vars.assign("V1", xb::Value("outer"));
  EXPECT_TRUE(run_script({"RES := V2 == NIL", "V1 := 5"}).result);
  EXPECT_TRUE(var("RES").logical());
  EXPECT_EQ(var("V1").str(), "outer");
}

TEST(Scripts, LoopRequestsStayInTheirRun) {
  ScriptRuntime t;
  xb::PrivateFrame caller{"RES"};
  xb::rt().vars.assign("RES", xb::Value(0));
  // A stray #EXIT makes the rest of its own run blind, and no other run.
  EXPECT_TRUE(run_script({"#EXIT", "RES := 1"}).result);
  EXPECT_EQ(var("RES").num(), 0);
  EXPECT_TRUE(run_script({"RES := 2"}).result);
  EXPECT_EQ(var("RES").num(), 2);
  // A nested run's #EXIT does not leave the outer loop; the outer one's
  // request survives the nested run.
  EXPECT_TRUE(run_script({"#WHILE RES < 10", "PRG_EXEC('#EXIT')", "RES := RES + 1", "#IF RES == 4", "#EXIT",
                          "#ENDIF", "PRG_EXEC('RES := RES')", "#ENDDO"})
                  .result);
  // RES enters the loop as 2 and becomes 3, then 4, where #EXIT ends it. A nested #EXIT that
  // leaked out would stop it at 2, and a lost request of the outer run would let it climb to 10.
  EXPECT_EQ(var("RES").num(), 4);
}

// Names without an extension find the .TXT file, while RET.CMD is given in full. The keyword needs
// no blank after it, and only the first field of the argument is the name.
TEST(Scripts, DoRunsAFileUnderHomepath) {
  ScriptRuntime t;
  xb::testing::TempDir dir;
  std::ofstream(dir.file("SUB.TXT")) << "X := X + 1\r\nRES := PROCNAME(0) + '/' + LTRIM(STR(PROCLINE(0)))";
  std::filesystem::create_directory(dir.file("sub"));
  std::ofstream(dir.file("sub/RET.CMD")) << "X := X * 10\r\n#RETURN\r\nX := 0";
  std::ofstream(dir.file("sub/low.txt")) << "X := X + 5";
  xb::PrivateFrame caller{"HOMEPATH", "X", "RES"};
  xb::rt().vars.assign("HOMEPATH", xb::Value(dir.path));
  // X goes 1, 2, 3 through the two calls of SUB, 30 in RET.CMD, whose #RETURN keeps X := 0 from
  // running, and 35 in low.txt.
  const testing::Outcome o = run_script({"X := 1", "#DOSUB", "#DO SUB ; ignored", "#DO sub/RET.CMD", "#DO sub/LOW"});
  EXPECT_TRUE(o.result);
  EXPECT_EQ(var("X").num(), 35);  // the last component's case does not matter
  EXPECT_EQ(var("RES").str(), "SUB/2");  // the routine lines name the script and its line
}

// The second argument of ABANDON becomes the status, which is "R" when it is not given. The result
// is false in each case, so a caller tells these endings apart by the status alone.
TEST(Scripts, AbandonEndsTheRun) {
  ScriptRuntime t;
  xb::testing::TempDir dir;
  xb::table::WorkAreas& areas = xb::table::work_areas();
  xb::testing::build_table(dir.file("T.DBF"), {{"A", 'C', 5, 0}}, "t", [](xb::table::WorkArea&) {});
  // Area 3 is chosen so that finding area 1 current afterwards proves the run changed it.
  areas.select(3);
  ASSERT_TRUE(xb::testing::use(dir.file("T.DBF"), "t"));
  xb::PrivateFrame caller{"RES"};
  testing::Outcome o = run_script({"RES := 1", "ABANDON('C', 'A')", "RES := 2"});
  EXPECT_FALSE(o.result);
  EXPECT_EQ(o.status, "A");
  EXPECT_EQ(var("RES").num(), 1);
  EXPECT_TRUE(areas.open_areas().empty());
  EXPECT_EQ(areas.current_number(), 1);

  o = run_script({"ABANDON()"});
  EXPECT_FALSE(o.result);
  EXPECT_EQ(o.status, "R");
  o = run_script({"ABANDON('', 'C')"});
  EXPECT_EQ(o.status, "C");
  // Checked after three runs, so it also shows that the endings with "A" and "R" put up no
  // message.
  EXPECT_EQ(t.messages, (Lines{"Executie intrerupta"}));
  o = run_script({"BREAK('x')"});  // any other break
  EXPECT_FALSE(o.result);
  EXPECT_EQ(o.status, "");
  // Outside a run ABANDON breaks nothing.
  EXPECT_FALSE(ABANDON(""));
}

// RES is not reset between the two parts: the first run takes it to 3 with Esc ignored, and the
// second starts from there.
TEST(Scripts, EscStopsARunOnlyWithTheFlagOn) {
  ScriptRuntime t;
  xb::PrivateFrame caller{"RES"};
  xb::rt().vars.assign("RES", xb::Value(0));
  const Lines script{"RES := RES + 1", "RES := RES + 1", "RES := RES + 1"};
  GCMD_ESC(xb::Value(false));
  xb::keyboard().put(xb::key::kEsc);
  EXPECT_TRUE(run_script(script).result);
  EXPECT_EQ(var("RES").num(), 3);

  // Drops an Esc still waiting from the first part, which would otherwise stop the second run too
  // early.
  xb::keyboard().clear();
  GCMD_ESC(xb::Value(true));
  xb::keyboard().put('a');  // other keys are consumed
  xb::keyboard().put(xb::key::kEsc);
  const testing::Outcome o = run_script(script);
  EXPECT_FALSE(o.result);
  EXPECT_EQ(o.status, "C");
  // One more than 3: a single line ran before Esc was met, the 'a' ahead of it having been taken
  // without effect.
  EXPECT_EQ(var("RES").num(), 4);
  EXPECT_EQ(t.messages, (Lines{"Executie intrerupta"}));
}

// The block in GCMD_VOPT receives the script text before it runs. An empty answer lets the run go
// on, and any other text, here "refuzat", is printed and ends the program with code 1.
TEST(Scripts, ValidationHook) {
  ScriptRuntime t;
  xb::PrivateFrame caller{"GCMD_VOPT", "SEEN"};
  xb::rt().vars.assign("GCMD_VOPT", xb::eval_text("{|t| SEEN := t, ''}"));
  EXPECT_TRUE(run_script({"A := 1"}).result);
  EXPECT_EQ(var("SEEN").str(), "A := 1");
  xb::rt().vars.assign("GCMD_VOPT", xb::eval_text("{|t| 'refuzat'}"));
  const auto ending = services::testing::run_to_end(t, [] { run_script({"A := 1"}); });
  EXPECT_EQ(ending.code, 1);
  EXPECT_NE(ending.console.find("refuzat"), std::string::npos);
}

// "#IF" and "#IF ;x" have an empty first field, which counts as a condition that is not logical;
// the x after the separator is not used in its place.
TEST(Scripts, ConditionsMustBeLogical) {
  ScriptRuntime t;
  xb::PrivateFrame caller{"RES", "SUB"};
  // The argument error goes through the error block; a logical substitute
  // is taken.
  xb::rt().error_block = xb::eval_text("{|e| SUB := e:subCode, .F.}");
  for (const char* head : {"#IF 1", "#IF", "#IF ;x", "#ELSEIF 'x'", "#WHILE 'x'"}) {
    SCOPED_TRACE(head);
    xb::rt().vars.assign("SUB", xb::Value(0));
    xb::rt().vars.assign("RES", xb::Value(0));
    const bool loop = std::string(head) == "#WHILE 'x'";
    const bool elseif = std::string(head).starts_with("#ELSEIF");
    Lines script = loop ? Lines{head, "RES := 1", "#ENDDO"} : Lines{head, "RES := 1", "#ELSE", "RES := 2", "#ENDIF"};
    // The #ELSEIF condition is evaluated only if the branch before it was not taken, so a false
    // #IF goes in front.
    if (elseif) script.insert(script.begin(), "#IF .F.");
    EXPECT_TRUE(run_script(script).result);
    EXPECT_EQ(var("SUB").num(), 1066);
    // The substitute .F. acts as the condition's value: the loop body never runs and RES stays 0,
    // while the #IF forms fall through to #ELSE and give 2.
    EXPECT_EQ(var("RES").num(), loop ? 0 : 2);
  }
  // Without an error block the run ends false.
  xb::rt().error_block = xb::Value();
  EXPECT_EQ(run_script({"#IF 1", "#ENDIF"}).status, "");
}

// The single ";" is removed and the lines are joined with nothing between them, which makes one
// expression that does not compile. With no error block the run reports this by false and an empty
// status, not by ending the program.
TEST(Scripts, ErrorsWithoutAHandlerEndTheRunFalse) {
  ScriptRuntime t;
  const testing::Outcome o = run_script({"A := 1;", "B := 2"});  // joined: "A := 1B := 2"
  EXPECT_FALSE(o.result);
  EXPECT_EQ(o.status, "");
}

TEST(Scripts, HMbEvaluatesText) {
  ScriptRuntime t;
  EXPECT_EQ(xb::eval_text("H_MB('1 + 2')").num(), 3);
}

}  // namespace
}  // namespace services::script
