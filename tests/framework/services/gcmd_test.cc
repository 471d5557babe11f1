/*
 * Checks the general commands: cutting a named section out of a script, running commands begun by
 * hand, and finding, running and listing commands kept in the GCMD table. Scripts reach a
 * replacement PRG_EXEC, which evaluates them line by line, so a script can itself call GCMD_EXEC
 * and nest one command in another. The current command behaves as a stack: a begin puts a new one
 * on top, an end brings back the one below, and GCMD_DESCR shows the top. The table tests need a
 * catalog on disk that is loaded before any lookup.
 */
#include "framework/services/gcmd.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "framework/services/catalog.h"
#include "framework/services/catalog_fixture.h"
#include "framework/services/gcmd_table.h"
#include "framework/services/register.h"
#include "framework/services/service_fixture.h"
#include "framework/services/table_access.h"
#include "framework/services/table_layouts.h"
#include "framework/ui/register.h"
#include "xbase/compile.h"
#include "xbase/functions.h"
#include "xbase/table/table_fixtures.h"

namespace services {
namespace {

using testing::ServiceRuntime;

// A runtime whose script runner stands in for the real one: it evaluates
// each line of the script as an expression and notes the scripts it ran.
struct CommandRuntime : ServiceRuntime {
  // The PRG_EXEC function keeps a pointer to this object, so the registry must not be used after
  // the object is gone. The new registry replaces the one the base class set up, which is why the
  // runtime, UI and service functions are registered here again.
  CommandRuntime() {
    auto r = std::make_shared<xb::Registry>();
    xb::register_runtime_functions(*r);
    ui::register_ui_functions(*r);
    register_service_functions(*r);
    r->add("PRG_EXEC", [this](xb::Args& a) {
      const std::string script = a.str(0);
      // Noted before any line is run, so an outer script stands ahead of the scripts it starts.
      ran.push_back(script);
      std::size_t start = 0;
      // The last line needs no line break: END then becomes the script's size and START moves past
      // it. For "\r\nA := 1", 8 characters long, START goes 0, 2, 10; the empty first line is
      // skipped and "A := 1" is evaluated.
      while (start <= script.size()) {
        std::size_t end = script.find("\r\n", start);
        if (end == std::string::npos) end = script.size();
        const std::string line = script.substr(start, end - start);
        if (!line.empty()) xb::eval_text(line);
        start = end + 2;
      }
      // The second argument comes back to the caller as the status, so "R" in a test shows that
      // the script was really run.
      a.set(1, xb::Value("R"));
      return xb::Value(true);
    });
    runtime.registry = r;
  }
  std::vector<std::string> ran;
};

TEST(CommandSections, CutFromTheText) {
  // A section starts right after its header's name and so keeps the line break that follows, while
  // the break before the end marker is dropped: this text gives "\r\nV1:=1".
  const std::string doc = "#DOC_RIND\r\nV1:=1\r\n#SFIRSIT_";
  // The second case asks for DOC_RIND7 and still finds #PAC_RIND, although the header has no ninth
  // character. The last case gives explicit lengths, 15 and 2, because a plain literal would end
  // at its zero byte.
  struct Case {
    std::string text, name, section;
  } cases[] = {
      {doc, "DOC_RIND", "\r\nV1:=1"},
      {"#PAC_RIND\r\nV1:=2\r\n#SFIRSIT_\r\n", "DOC_RIND7", "\r\nV1:=2"},  // DOC_ and PAC_ find each other
      {"#DOC_URM x\r\n#SFIRSIT_", "PAC_URM", " x"},
      {"A\r\n#X a\r\nB", "X", " a\r\nB"},                 // to the end without an end marker
      {"A #X a\r\nB", "X", ""},                            // a header starts a line
      {"#EXPORT\r\nA\r\n#SFIRSIT_", "EXP", ""},            // a whole name only
      {"#EXPORT\r\nA\r\n#SFIRSIT_\r\n#EXP\r\nB", "EXP", "\r\nB"},
      {"#X#SFIRSIT_\r\n", "X", ""},                        // directly followed by the end marker
      {"#X", "X", ""},
      {"", "X", ""},
      {std::string("#X\0\xff\r\n#SFIRSIT_", 15), "X", std::string("\0\xff", 2)},
  };
  for (const Case& c : cases) EXPECT_EQ(command_section(c.text, c.name), c.section) << c.text << " / " << c.name;
}

TEST(GeneralCommands, WithoutACommandTable) {
  CommandRuntime t;
  std::string status = "x";
  // The status is cleared even when nothing runs, so a caller cannot mistake an old value for a
  // result.
  EXPECT_FALSE(GCMD_RUN("", status));  // nothing current
  EXPECT_EQ(status, "");

  xb::ArrayPtr expl = xb::make_array({xb::Value(" one "), xb::Value("")});
  ASSERT_TRUE(GCMD_BEGIN("out", {xb::Value("Outer"), xb::Value(expl), xb::Value("#S\r\nA := 1\r\n#SFIRSIT_"),
                                 xb::Value("E"), xb::Value(false)}));
  EXPECT_FALSE(GCMD_ESC());  // every begin switches the Esc-abort flag off
  // An empty section name counts as present, while a named one must have a header in the script.
  EXPECT_TRUE(GCMD_EXSECT(""));
  EXPECT_TRUE(GCMD_EXSECT("S"));
  EXPECT_FALSE(GCMD_EXSECT("T"));

  // A nested command keeps the outer one's items.
  ASSERT_TRUE(GCMD_BEGIN("in", {xb::Value("Inner"), {}, xb::Value("B := 2"), {}, {}}));
  // The code comes back in capitals and padded to six characters.
  EXPECT_EQ(GCMD_DESCR().arr().at1(1).str(), "IN    ");
  GCMD_END();
  const xb::Value d = GCMD_DESCR();
  EXPECT_EQ(d.arr().at1(1).str(), "OUT   ");
  EXPECT_EQ(d.arr().at1(2).str(), "Outer");

  // Option "E" with an explanation line asks; " Nu " is highlighted, so
  // Enter declines.
  t.terminal->script().key("Enter");
  EXPECT_FALSE(GCMD_RUN("S", status));
  EXPECT_EQ(status, "");
  EXPECT_TRUE(t.ran.empty());
  // Left moves the highlight off " Nu ", so this Enter accepts and the script runs.
  t.terminal->script().key("Left").key("Enter");
  EXPECT_TRUE(GCMD_RUN("S", status));
  EXPECT_EQ(status, "R");
  ASSERT_EQ(t.ran.size(), 1u);
  // Only the section's text is handed over, without its header or end marker.
  EXPECT_EQ(t.ran[0], "\r\nA := 1");
  // The third item now names the section that was run.
  EXPECT_EQ(GCMD_DESCR().arr().at1(3).str(), "S");
  GCMD_END();
  EXPECT_EQ(GCMD_DESCR().arr().at1(1).str(), "");
}

// A data directory with a general-command table.
struct CommandDir {
  // The tables must be on disk before load_catalog; the directory lives as long as this object, so
  // it must outlast every use of the table.
  explicit CommandDir(const std::vector<testing::Row>& rows) {
    data = dir.path + "/";
    ::unsetenv("H_FIL0");
    testing::make_catalog(data + "FILES.DBF", {{"gcmd", "GCMD", "", "Comenzi generale", "", {}, {}}});
    testing::make_table(data + "GCMD.DBF", layouts::gcmd(), rows);
    testing::answer_contention_quietly();
    load_catalog(data, "B");
  }
  xb::testing::TempDir dir;
  std::string data;
};

// The explanation has spaces on both sides so that the trimming done by GCMD_LIST can be seen. An
// empty application list leaves the command open to all.
testing::Row command(const std::string& code, const std::string& name, const std::string& script, bool enabled = true,
                     const std::string& apps = "") {
  return {{"COD", xb::Value(code)},       {"NUME", xb::Value(name)},      {"CMD", xb::Value(script)},
          {"DESCH", xb::Value(enabled)},  {"APLIC", xb::Value(apps)},     {"EXPL1", xb::Value("  first  ")}};
}

TEST(GeneralCommands, FromTheTable) {
  CommandRuntime t;
  // DOCUM2 stands before DOCUM1 to show that the list is sorted. DOCUM1's script notes the current
  // command, runs ABC inside itself and notes the current command again.
  CommandDir d({command("ABC", "Abc", "ABC_RAN := .T."), command("CLOSED", "Closed", "", false),
                command("OTHER", "Other", "", true, "XZ"), command("DOCUM2", "Doi", "", true, "B"),
                command("DOCUM1", "Unu", "IN_SEEN := GCMD_DESCR()[1]\r\nGCMD_EXEC('abc')\r\nOUT_SEEN := GCMD_DESCR()[1]")});
  xb::rt().vars.declare_public("H_APPLCODE", xb::Value("B"));
  // The scripts assign to these names, so the frame must stay alive until the values have been
  // read.
  xb::PrivateFrame frame;
  frame.declare("ABC_RAN", xb::Value(false));
  frame.declare("IN_SEEN", xb::Value());
  frame.declare("OUT_SEEN", xb::Value());

  std::string status;
  EXPECT_TRUE(GCMD_EXEC("docum1", "", status));  // lower case is found
  EXPECT_EQ(status, "R");
  EXPECT_TRUE(xb::rt().vars.get("ABC_RAN").logical_or(false));
  EXPECT_EQ(xb::rt().vars.get("IN_SEEN").str_or(), "DOCUM1");
  EXPECT_EQ(xb::rt().vars.get("OUT_SEEN").str_or(), "DOCUM1");  // the outer command is back
  EXPECT_EQ(GCMD_DESCR().arr().at1(1).str(), "");

  // Disabled, not for this application, missing: the message, false, " ".
  for (const char* code : {"CLOSED", "OTHER", "NONE", ""}) {
    // Enter dismisses the message that each refusal puts up.
    t.terminal->script().key("Enter");
    status = "x";
    EXPECT_FALSE(GCMD_EXEC(code, "", status)) << code;
    EXPECT_EQ(status, " ");
  }
  // These are DOCUM1 and the nested ABC; the four refused commands never reached the script
  // runner.
  EXPECT_EQ(t.ran.size(), 2u);

  // The list: visible commands by prefix, sorted by code, trimmed lines.
  const xb::Value list = xb::eval_text("GCMD_LIST('DOCUM')");
  ASSERT_EQ(list.arr().size(), 2u);
  EXPECT_EQ(list.arr().at1(1).arr().at1(1).str(), "DOCUM1");
  EXPECT_EQ(list.arr().at1(2).arr().at1(2).str(), "Doi");
  EXPECT_EQ(list.arr().at1(1).arr().at1(3).arr().at1(1).str(), "first");
  EXPECT_EQ(xb::eval_text("GCMD_GETCMD('abc')").str(), "ABC_RAN := .T.");
  // A closed command does not return an empty script here: the program ends with a message, so the
  // call is made inside run_to_end, which captures the console.
  auto ending = testing::run_to_end(t, [] { xb::eval_text("GCMD_GETCMD('closed')"); });
  EXPECT_NE(ending.console.find("closed - comanda generala inexistenta sau inchisa !"), std::string::npos);
  ending = testing::run_to_end(t, [] { xb::eval_text("GCMD_GETCMD(1)"); });
  EXPECT_NE(ending.console.find("parametru gcmd_GetCmd()"), std::string::npos);
  // The table is closed again.
  EXPECT_EQ(xb::table::work_areas().find(slot_of("gcmd")), nullptr);
}

TEST(GeneralCommands, LookUpInTheOpenTable) {
  CommandRuntime t;
  CommandDir d({command("ABC", "Abc", ""), command("DOCUM2", "Doi", ""), command("DOCUM1", "Unu", "")});
  TableUse use;
  ASSERT_TRUE(use.open(xb::Value("gcmd"), "RS"));
  xb::table::WorkArea& area = xb::table::current_table();
  // Starting on record 1, which does not match, makes it visible that a hit moves the table.
  area.go_to(1);
  const int entry = xb::table::work_areas().current_number();
  const xb::Value found = xb::eval_text("{VF_GCMD('DOCUM', @N, @C, @R), N, C, R}");
  EXPECT_EQ(found.arr().at1(1).logical_or(false), true);
  EXPECT_EQ(found.arr().at1(2).str().substr(0, 4), "Doi ");  // natural order: the first that begins so
  // R receives the record number: DOCUM2 was written second, ahead of DOCUM1.
  EXPECT_EQ(found.arr().at1(4).num(), 2);
  const CommandLookup missing = VF_GCMD("ZZ");
  EXPECT_FALSE(missing.found);
  EXPECT_EQ(missing.name, "");
  // The hit above moved the table from record 1 to 2, and the failed search for "ZZ" leaves it
  // there.
  EXPECT_EQ(area.recno(), 2u);  // the record it stood on
  EXPECT_EQ(xb::table::work_areas().current_number(), entry);
  use.close();
}

}  // namespace
}  // namespace services
