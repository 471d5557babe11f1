/*
 * Checks that a program started by the application gets its arguments exactly as given, and that
 * the terminal is handed over and taken back around the run. A small shell script stands in for
 * the outside program and writes its arguments to a file, which the tests compare with what was
 * passed. The first test calls H_DOS directly, with an array and then with a command line; the
 * second goes through X_WWWRUND and a GCMD record whose stored expression calls H_DOS. That second
 * path needs the catalog loaded and H_EXEHTM naming the script before the call.
 */
#include "framework/services/external_commands.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "framework/services/catalog.h"
#include "framework/services/catalog_fixture.h"
#include "framework/services/service_fixture.h"
#include "framework/services/table_layouts.h"
#include "xbase/compile.h"
#include "xbase/table/table_fixtures.h"
#include "xbase/term/headless_terminal.h"
#include "xbase/term/key_script.h"
#include "xbase/term/term.h"

namespace services {
namespace {

using testing::ServiceRuntime;
using xb::Value;

// A file that cannot be opened reads as empty text, so a recorder that never ran shows up as a
// failed comparison.
std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A script that writes its arguments, one a line, to OUT.
std::string recorder(const std::string& dir, const std::string& out) {
  const std::string path = dir + "/rec.sh";
  // The temporary stream closes at the end of the statement, so the script is complete on disk
  // before it is run. OUT stands between single quotes in the script and must not contain one.
  std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + out + "'\n";
  ::chmod(path.c_str(), 0755);
  return path;
}

// A shell would split, expand or run each of these; the ones with "touch" would leave a file named
// PWNED behind.
const char* const kAwkward[] = {"a b", "it's \"q\"", "x; touch PWNED", "a & b", "$(touch PWNED)", "`id`"};

TEST(ExternalCommands, ArgumentsReachTheProgramUnparsedAndTheScreenComesBack) {
  ServiceRuntime t;
  xb::testing::TempDir dir;
  const std::string out = dir.path + "/args.txt";
  const std::string rec = recorder(dir.path, out);
  xb::screen().put(3, 5, "ecran", xb::screen().attr());
  xb::screen().set_pos(7, 9);
  const auto before = xb::screen().save(0, 0, xb::screen().max_row(), xb::screen().max_col());

  std::vector<Value> argv = {Value(rec)};
  std::string want;
  for (const char* a : kAwkward) {
    argv.emplace_back(a);
    want += std::string(a) + "\n";
  }
  const std::string cwd = std::filesystem::current_path();
  // PWNED and linie.txt are relative names, so they land in the temporary directory. The checks up
  // to the line that restores the old directory are EXPECTs, so a failing one does not skip it.
  std::filesystem::current_path(dir.path);
  EXPECT_EQ(H_DOS(Value(xb::make_array(argv)), false, false), 0);
  EXPECT_EQ(read(out), want);
  EXPECT_FALSE(std::filesystem::exists(dir.path + "/PWNED"));
  EXPECT_EQ(t.terminal->suspensions(), 1);
  EXPECT_FALSE(t.terminal->suspended());

  // A command line goes through the shell; with the clear flag the key
  // waited for comes from the script.
  t.terminal->script().key("Enter");
  EXPECT_EQ(xb::eval_text("H_DOS('echo unu > linie.txt', .T., .T.)").num(), 0);
  EXPECT_EQ(read(dir.path + "/linie.txt"), "unu\n");
  EXPECT_TRUE(t.terminal->script().empty());
  EXPECT_EQ(t.terminal->suspensions(), 2);

  // A program that cannot be started: 0, and the screen back all the same.
  EXPECT_EQ(H_DOS(Value(xb::make_array({Value(dir.path + "/lipsa")})), false, false), 0);
  std::filesystem::current_path(cwd);
  EXPECT_FALSE(t.terminal->suspended());
  EXPECT_EQ(xb::screen().save(0, 0, xb::screen().max_row(), xb::screen().max_col()), before);
  EXPECT_EQ(xb::screen().row(), 7);
  EXPECT_EQ(xb::screen().col(), 9);
}

TEST(ExternalCommands, AWebPageOpensThroughTheGeneralCommand) {
  ServiceRuntime t;
  xb::testing::TempDir dir;
  const std::string out = dir.path + "/args.txt";
  const std::string data = dir.path + "/";
  ::unsetenv("H_FIL0");
  testing::make_catalog(data + "FILES.DBF", {{"gcmd", "GCMD", "", "Comenzi generale", "", {}, {}}});
  testing::make_table(data + "GCMD.DBF", layouts::gcmd(),
                      {{{"COD", Value("RUND")}, {"NUME", Value("Rulare")},
                        {"CMD", Value("H_DOS({X_1[1], X_1[2]}, .F., .F.)")}, {"DESCH", Value(true)}}});
  testing::answer_contention_quietly();
  load_catalog(data, "B");
  xb::rt().vars.declare_public("H_APPLCODE", Value("B"));
  ::setenv("H_EXEHTM", recorder(dir.path, out).c_str(), 1);
  // One address holds single quotes and the other double quotes, so wrapping the text in either
  // kind would not carry both through.
  for (const char* address : {"https://exemplu.ro/a b?x=1&y='2';$(touch PWNED)", "http://x.ro/\"q\""}) {
    EXPECT_TRUE(X_WWWRUND(address)) << address;
    EXPECT_EQ(read(out), std::string(address) + "\n");
  }
  EXPECT_TRUE(xb::eval_text("X_WWWRUND('http://x.ro/a b')").logical());
  EXPECT_EQ(read(out), "http://x.ro/a b\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path + "/PWNED"));
  ::unsetenv("H_EXEHTM");
}

}  // namespace
}  // namespace services
