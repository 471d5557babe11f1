// VARMOLTU's own menu, run headless on demo directories: the bar and its
// pull-down of "UU" general commands, the program-wide keys it has and lacks,
// the information window, the end, and the routine names stored
// expressions find in this edition.
#include <gtest/gtest.h>

#include <string>

#include "statements/shell/program.h"
#include "statements/shell/program_support.h"
#include "support/test_runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"

namespace utility {
namespace {

using shell::testing::run_headless;
using shell::testing::utility_binary;

struct UtilityDemo {
  UtilityDemo() { ready = shell::testing::make_demo(dir()); }
  std::string dir() const { return root.path + "/demo"; }
  xb::testing::TempDir root;
  bool ready = false;
};

// Sets a field of every general command whose code begins with `prefix`.
void set_command_field(const std::string& dir, const std::string& prefix, const std::string& field,
                       const xb::Value& value) {
  xb::testing::TestRuntime t;
  xb::table::WorkAreas& w = xb::table::work_areas();
  xb::table::UseSpec spec;
  spec.path = dir + "/GCMD.DBF";
  spec.alias = "GCMDSET";
  spec.new_area = true;
  ASSERT_TRUE(w.use(spec));
  xb::table::WorkArea& table = *w.current();
  const int code = table.field_index("COD");
  const int target = table.field_index(field);
  for (table.go_top(); !table.eof(); table.skip(1)) {
    if (table.get(code).str_or().rfind(prefix, 0) == 0) table.put(target, value);
  }
  table.commit();
  w.close(w.current_number());
}

bool shows(const shell::testing::Run& r, const std::string& text) { return r.dump.find(text) != std::string::npos; }

TEST(UtilityShell, BarHoldsThePackagesTheUtilityCommandsAndTheEnd) {
  UtilityDemo demo;
  ASSERT_TRUE(demo.ready);
  struct Case {
    const char* keys;
    std::vector<std::string> shown;
    std::vector<std::string> absent;
  } cases[] = {
      {"", {"Utilitar VARMOLT", " Import/export descriere ", " Utilitare ", " Terminare"},
       {"Operatii curente", "Configurare"}},
      // The pull-down lists the commands' names in code order.
      {"Right\n", {"Mesaj utilitar", "Actualizare baza de date"}, {}},
      // A command asks first ("Nu" is the default), then runs.
      {"Right\nEnter\n", {"Executati ?"}, {}},
      {"Right\nEnter\nLeft\nEnter\n", {"Comanda utilitara demonstrativa"}, {}},
      {"F7\n",
       {"             Utilitar VARMOLT            ", "\u2502 " + std::string(14, ' ') + "VARMOLTU V 3.30",
        "Proprietar program     : "},
       {"Situatii si analize economico-financiare"}},
      // F4, Shift F4 and F5 are no keys of this edition: nothing runs.
      {"F4\nShift+F4\nF5\n", {" Import/export descriere "}, {"Operatie indisponibila", "Lista de erori"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const shell::testing::Run r = run_headless(utility_binary(), {demo.dir()}, c.keys);
    EXPECT_EQ(r.code, 4);  // waiting for a key when the script ran dry
    for (const std::string& text : c.shown) EXPECT_TRUE(shows(r, text)) << text << "\n" << r.dump;
    for (const std::string& text : c.absent) EXPECT_FALSE(shows(r, text)) << text << "\n" << r.dump;
  }
}

TEST(UtilityShell, TerminareAndEscEndInOrder) {
  UtilityDemo demo;
  ASSERT_TRUE(demo.ready);
  for (const char* keys : {"Right\nRight\nEnter\n", "End\nEnter\n", "Esc\nEnter\n"}) {
    SCOPED_TRACE(keys);
    const shell::testing::Run r = run_headless(utility_binary(), {demo.dir()}, keys);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, shell::testing::quiet_end("VARMOLTU"));
  }
}

TEST(UtilityShell, WithoutEnabledUtilityCommandsTheBarHasNoUtilitare) {
  UtilityDemo demo;
  ASSERT_TRUE(demo.ready);
  set_command_field(demo.dir(), "UU", "DESCH", xb::Value(false));
  const shell::testing::Run r = run_headless(utility_binary(), {demo.dir()}, "");
  EXPECT_TRUE(shows(r, " Import/export descriere ")) << r.dump;
  EXPECT_FALSE(shows(r, "Utilitare")) << r.dump;
  // A command of another application is not listed either.
  UtilityDemo other;
  ASSERT_TRUE(other.ready);
  set_command_field(other.dir(), "UU", "APLIC", xb::Value("Z"));
  EXPECT_FALSE(shows(run_headless(utility_binary(), {other.dir()}, ""), "Utilitare"));
}

TEST(UtilityShell, StoredExpressionsFindThisEditionsNames) {
  struct Case {
    const char* script;
    std::string shown;
  } cases[] = {
      {"HLP_CONT()\r\n", "implementat local"},
      {"VF_CONT()\r\n", "implementat local VF_CONT!"},
      {"FINDWINDOW()\r\n", "Undefined function: FINDWINDOW"},
      {"SETCONSOLETITLE('x')\r\n", "Undefined function: SETCONSOLETITLE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    UtilityDemo demo;
    ASSERT_TRUE(demo.ready);
    set_command_field(demo.dir(), "UU01", "CMD", xb::Value(c.script));
    const shell::testing::Run r = run_headless(utility_binary(), {demo.dir()}, "Right\nEnter\nLeft\nEnter\n");
    EXPECT_TRUE(shows(r, c.shown) || r.out.find(c.shown) != std::string::npos) << r.out << "\n" << r.dump;
  }
}

}  // namespace
}  // namespace utility
