// Malformed and hostile scripts: structural faults end the program with
// code 2 and the script's reference and line; nesting past the limits is
// the recursion error; nothing starts a process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "framework/services/error_handler.h"
#include "framework/services/gcmd.h"
#include "framework/services/script/prg_exec.h"
#include "framework/services/script/run_state.h"
#include "framework/services/script/script_fixture.h"
#include "xbase/compile.h"
#include "xbase/table/table_fixtures.h"

namespace services::script {
namespace {

using services::testing::run_to_end;
using testing::run_script;
using testing::ScriptRuntime;
using Lines = std::vector<std::string>;

// Each case gets a fresh runtime and a private HOMEPATH, and its message is looked for anywhere in
// the console output. A text run by #SDO is expected to close with #RETURN, so the stray #ENDDO
// that a top-level script passes over is a fault there.
TEST(ScriptFaults, StructuralFaultsEndTheProgram) {
  xb::testing::TempDir dir;
  std::ofstream(dir.file("NORET.TXT")) << "#IF .T.\r\n#RETURN\r\n#ENDIF";
  std::ofstream(dir.file("SELF.TXT")) << "#DO SELF";
  struct Case {
    Lines script;
    std::string message;
  } cases[] = {
      {{"#IF .T.", "A := 1"}, "model, trebuia sa urmeze #ENDIF linia: PRG_EXEC/         2"},
      {{"#IF .F.", "#ELSE", "#ENDDO"}, "model, trebuia sa urmeze #ENDIF linia: PRG_EXEC/         3"},
      {{"#WHILE .F.", "#ENDIF"}, "model, trebuia sa urmeze #ENDDO linia: PRG_EXEC/         2"},
      {{"#WHILE .T.", "A := 1"}, "model, trebuia sa urmeze #ENDDO linia: PRG_EXEC/         2"},
      {{"#IF .F.", "#RETURN", "#ENDIF"}, "model, trebuia sa urmeze #ENDIF linia: PRG_EXEC/         2"},  // even blind
      {{"#DO NORET"}, "model, trebuia sa urmeze #ENDIF linia: NORET/         2"},
      {{"#SDO '#ENDDO'"}, "model, trebuia sa urmeze #RETURN linia: #SDO/         1"},
      {{"#DO NOSUCH"}, "argument #DO: NOSUCH"},           // a missing file
      {{"#DO ../x"}, "argument #DO: ../x"},
      {{"#DO a/../../x"}, "argument #DO: a/../../x"},
      {{"#DO /etc/passwd"}, "argument #DO: /etc/passwd"},
      {{"#DO"}, "argument #DO: "},
      {{"#DO a*"}, "argument #DO: a*"},
      {{"#SDO 1"}, "argument #SDO:  1"},
      {{"#SDO"}, "argument #SDO: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script.front());
    ScriptRuntime t;
    xb::PrivateFrame caller{"HOMEPATH"};
    xb::rt().vars.assign("HOMEPATH", xb::Value(dir.path));
    const auto ending = run_to_end(t, [&] { run_script(c.script); });
    EXPECT_EQ(ending.code, 2);
    EXPECT_NE(ending.console.find(c.message), std::string::npos) << ending.console;
  }
  // The frames made in the loop are gone here, so HOMEPATH does not exist for the first run. The
  // frame below must stay after that run, or the case without the variable would no longer be
  // covered.
  ScriptRuntime t;
  auto ending = run_to_end(t, [] { run_script({"#DO X"}); });  // no HOMEPATH
  EXPECT_NE(ending.console.find("argument #DO: X"), std::string::npos);
  xb::PrivateFrame caller{"HOMEPATH"};
  xb::rt().vars.assign("HOMEPATH", xb::Value(" "));
  ending = run_to_end(t, [] { run_script({"#DO SELF"}); });  // an empty one: not the current directory
  EXPECT_NE(ending.console.find("argument #DO: SELF"), std::string::npos);
}

// The reference in the message is built from the command name in capitals and the section:
// "docum1" run with "EXP" gives DOCUM1/EXP.
TEST(ScriptFaults, MessagesNameTheCommandAndSection) {
  ScriptRuntime t;
  ASSERT_TRUE(GCMD_BEGIN("docum1", {xb::Value("Manual"), {}, xb::Value("#EXP\r\nA := 1\r\n#WHILE .T.\r\n"), {}, {}}));
  std::string status;
  const auto ending = run_to_end(t, [&] { GCMD_RUN("EXP", status); });
  // Called outside the callback because the fault leaves GCMD_RUN by ending the program, so a
  // GCMD_END placed after it inside would not be reached.
  GCMD_END();
  EXPECT_NE(ending.console.find("model, trebuia sa urmeze #ENDDO linia: DOCUM1/EXP/         3"), std::string::npos)
      << ending.console;
}

TEST(ScriptFaults, RunTimeErrorsNameTheScriptLine) {
  xb::testing::TempDir dir;
  std::ofstream(dir.file("SUB.TXT")) << "// sub\r\nNOSUCHFN()";
  ScriptRuntime t;
  // Without a handler an error would just end the run false, and there would be no console text or
  // exit code to look at.
  install_error_handler();
  xb::PrivateFrame caller{"HOMEPATH"};
  xb::rt().vars.assign("HOMEPATH", xb::Value(dir.path));
  auto ending = run_to_end(t, [] { run_script({"A := 1", "", "NOSUCHFN()"}); });
  EXPECT_EQ(ending.code, 3);
  EXPECT_NE(ending.console.find("Apelat din PRG_EXEC(3)"), std::string::npos) << ending.console;
  ending = run_to_end(t, [] { run_script({"#IF .T.", "#DO SUB", "#ENDIF"}); });
  EXPECT_EQ(ending.code, 3);
  EXPECT_NE(ending.console.find("Apelat din SUB(2)"), std::string::npos) << ending.console;
  // Both levels are named: the failing line in SUB and the #DO line in the script that called it.
  EXPECT_NE(ending.console.find("Apelat din PRG_EXEC(2)"), std::string::npos) << ending.console;
}

// The recursion error, as the runtime reports it.
bool too_deep(const xb::Value& v) {
  // The pointer is tested first because the value handed in need not hold an error.
  const xb::Error* e = xb::error_of(v);
  return e && e->sub_code == 1210;
}

// Five ways to nest without end: open #IFs in a taken branch, the same in an untaken one, a file
// that calls itself, a text that runs itself through #SDO, and PRG_EXEC called from its own
// script.
TEST(ScriptFaults, DeepNestingIsTheRecursionError) {
  xb::testing::TempDir dir;
  std::ofstream(dir.file("SELF.TXT")) << "#DO SELF";
  std::string ifs;
  for (int i = 0; i < 100000; ++i) ifs += "#IF .T.\r\n";
  // The false outer #IF means the other 100000 are only skipped over, which must be limited as
  // well.
  std::string blind = "#IF .F.\r\n" + ifs;
  // V1 holds the text "#SDO V1", so running it asks for the same text again.
  const std::string deep_sdo = "V1 := '#SDO V1'\r\n#SDO V1";
  for (const std::string& text : {ifs, blind, std::string("#DO SELF"), deep_sdo, std::string("PRG_EXEC(REC)")}) {
    ScriptRuntime t;
    // SEEN has to belong to this frame: a variable first made inside a run vanishes with it, and
    // the result could not be read afterwards.
    xb::PrivateFrame caller{"HOMEPATH", "SEEN", "REC"};
    xb::rt().vars.assign("HOMEPATH", xb::Value(dir.path));
    xb::rt().vars.assign("REC", xb::Value("PRG_EXEC(REC)"));
    // Notes whether the error is the recursion one, then ends the program. Returning a value
    // instead would hand the runtime a substitute and let the run carry on.
    xb::rt().error_block = xb::Value(xb::make_block([](std::span<const xb::Value> a) -> xb::Value {
      xb::rt().vars.assign("SEEN", xb::Value(too_deep(a[0])));
      throw xb::ProgramEnd{3};
    }));
    int code = 0;
    try {
      std::string status;
      PRG_EXEC(text, status);
    } catch (const xb::ProgramEnd& e) {
      code = e.code;
    }
    EXPECT_EQ(code, 3) << text.substr(0, 40);
    // The fallback to false covers a block that was never called and left SEEN unset.
    EXPECT_TRUE(xb::rt().vars.get("SEEN").logical_or(false)) << text.substr(0, 40);
  }
}

TEST(ScriptFaults, AnyBytesNeverCrash) {
  ScriptRuntime t;
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  // The sizes are 10 MiB of one unbroken line and 1 MiB of separators, and the last text has lone
  // CRs, which do not end a line.
  for (const std::string& text : {bytes, bytes + "\r\n#IF\0" + bytes, std::string(10 << 20, 'x'),
                                  std::string(1 << 20, ';'), std::string("A\rB\r#IF .T.\r")}) {
    std::string status;
    const bool result = PRG_EXEC(text, status);  // without an error block an error ends the run false
    EXPECT_EQ(status, result ? "R" : "");
  }
}

// The marker file can appear only if the touch command gets executed. It is placed in string
// values, #DO names, an #SDO text and a bare expression. How each run ends does not matter here,
// only that the file is absent afterwards.
TEST(ScriptFaults, NoShell) {
  xb::testing::TempDir dir;
  const std::string mark = dir.file("MARK");
  const std::string touch = "touch " + mark;
  const Lines scripts[] = {
      {"A := '$(" + touch + ")'", "B := '`" + touch + "`'", "C := '; " + touch + " | cat'"},
      {"#DO $(" + touch + ")"},
      {"#DO `" + touch + "`"},
      {"#DO x;" + touch},
      {"#DO x|" + touch},
      {"#SDO '$(" + touch + ")'"},
      {"$(" + touch + ")"},
  };
  for (const Lines& script : scripts) {
    ScriptRuntime t;
    xb::PrivateFrame caller{"HOMEPATH"};
    xb::rt().vars.assign("HOMEPATH", xb::Value(dir.path));
    run_to_end(t, [&] { run_script(script); });
    EXPECT_FALSE(std::filesystem::exists(mark)) << script.front();
  }
}

}  // namespace
}  // namespace services::script
