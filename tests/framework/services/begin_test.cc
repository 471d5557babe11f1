/*
 * Starts the framework with H_BEGIN and checks either the state it sets up or the message and exit
 * code of a start that cannot go on. For the latter, failures() lists one broken directory per
 * entry, prepare() builds it on disk, and alert_text() recovers the message from the screen dump.
 * The tests that build a data directory first clear H_FIL0, because it could bring a local catalog
 * into the start.
 */
#include "framework/services/begin.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>

#include "framework/services/catalog.h"
#include "framework/services/end.h"
#include "framework/services/service_fixture.h"
#include "framework/services/startup_fixture.h"
#include "framework/ui/state.h"
#include "xbase/runtime.h"
#include "xbase/table/table_fixtures.h"
#include "xbase/term/headless_terminal.h"
#include "xbase/term/term.h"

namespace services {
namespace {

using testing::Application;
using testing::DataDir;
using testing::run_to_end;
using testing::ServiceRuntime;

// One way to break a data directory and the message it must give. The text in what is more than a
// label: prepare() compares it with "no data directory", so renaming that entry changes what is
// built.
struct Failure {
  const char* what;
  DataDir data;                                         // the directory as built
  std::function<void(const std::string& dir)> after;   // what is then taken away
  std::string message;                                  // after the directory part
  bool with_path = false;                               // the message names the upper-cased directory
};

std::vector<Failure> failures() {
  // prepare() calls after for each entry, and calling an empty std::function throws, so entries
  // with nothing to take away need this one.
  auto none = [](const std::string&) {};
  return {
      {"no data directory", DataDir(), none, "Acces nereusit la FILES.DBF"},
      {"no catalog", DataDir(), [](const std::string& dir) { ::unlink((dir + "/FILES.DBF").c_str()); },
       "Acces nereusit la FILES.DBF"},
      {"no comp", testing::data_dir([&](DataDir& d) { d.omit = {"comp"}; }), none, "Fisierul Societate absent !"},
      {"no apl", testing::data_dir([&](DataDir& d) { d.omit = {"apl"}; }), none, "Fisierul Aplicatii absent !"},
      {"no lst", testing::data_dir([&](DataDir& d) { d.omit = {"lst"}; }), none, "Catalogul de liste absent !"},
      {"no tmp", testing::data_dir([&](DataDir& d) { d.omit = {"tmp"}; }), none, "Catalogul de fisiere temporare absent !"},
      {"tmp not a directory", testing::data_dir([&](DataDir& d) { d.tmp_directory = false; }), none, "Catalogul de fisiere temporare absent !"},
      {"application not in apl", testing::data_dir([&](DataDir& d) { d.code = "X"; }), none, "Aplicatie nepermisa !"},
      {"apl table missing", testing::data_dir([&](DataDir& d) { d.application_table = false; }), none, "APL.DBF NU exista !", true},
      {"colour table missing", testing::data_dir([&](DataDir& d) { d.color_table = false; }), none, "Fisierul Palete de culori absent/eronat !"},
  };
}

// The data directory of a case under `root`, and the message expected.
std::string prepare(const Failure& f, const std::string& root, std::string& message) {
  const bool absent = std::string(f.what) == "no data directory";
  const std::string dir = absent ? root + "/absent" : root;
  if (!absent) testing::make_data_dir(dir, f.data);
  f.after(dir);
  // With with_path set and a directory /tmp/ab, the message becomes Fisierul /TMP/AB/APL.DBF NU
  // exista !, since the directory is shown in capitals.
  message = f.with_path ? "Fisierul " + xb::upper_name(dir) + "/" + f.message : f.message;
  return dir;
}

// The text of an alert box in a screen dump: its lines, without the frame,
// joined by blanks (the box wraps long lines at a blank).
std::string alert_text(const std::string& dump) {
  // The vertical frame character takes several bytes in UTF-8, so the offsets below step by
  // bar.size(), not by 1.
  const std::string bar = "\u2502";
  std::string text;
  std::size_t at = 0;
  // Each pass takes the text between the first two bars of a screen line and then jumps to the
  // line's end, so a further bar on that line is not paired.
  while ((at = dump.find(bar, at)) != std::string::npos) {
    const std::size_t end = dump.find(bar, at + bar.size());
    const std::size_t line_end = dump.find('\n', at);
    // A bar without a partner on its own line is skipped together with the line. On a last line
    // with no newline, line_end is npos, and a partner that was found is still accepted.
    if (end == std::string::npos || end > line_end) {
      at = line_end == std::string::npos ? dump.size() : line_end;
      continue;
    }
    std::string line = dump.substr(at + bar.size(), end - at - bar.size());
    // On a line of blanks the search gives npos, so the whole line is erased; in the next
    // statement npos + 1 wraps to 0, and erasing an empty string from 0 changes nothing.
    line.erase(0, line.find_first_not_of(' '));
    line.erase(line.find_last_not_of(' ') + 1);
    if (!line.empty()) text += (text.empty() ? "" : " ") + line;
    at = line_end == std::string::npos ? dump.size() : line_end;
  }
  return text;
}

TEST(Begin, EachMissingPieceEndsTheStartWithCodeOneAndItsMessage) {
  ::unsetenv("H_FIL0");
  for (const Failure& f : failures()) {
    SCOPED_TRACE(f.what);
    // The message as the alert box shows it, before the framework has
    // started (the script runs dry while the alert waits for a key).
    {
      // Each half has its own runtime and directory, because the exception leaves H_BEGIN halfway.
      ServiceRuntime t;
      xb::testing::TempDir root;
      std::string expected;
      const std::string dir = prepare(f, root.path, expected);
      Application app;
      try {
        H_BEGIN(dir);
        ADD_FAILURE() << "started";
      } catch (const xb::ScriptExhausted& e) {
        EXPECT_NE(alert_text(e.dump).find("EROARE: " + expected + "..."), std::string::npos) << e.dump;
      }
      EXPECT_FALSE(framework_started());
    }
    // The exit code and the console lines.
    {
      ServiceRuntime t;
      xb::testing::TempDir root;
      std::string expected;
      const std::string dir = prepare(f, root.path, expected);
      Application app;
      const testing::Ending e = run_to_end(t, [&] { H_BEGIN(dir); });
      EXPECT_TRUE(e.ended);
      EXPECT_EQ(e.code, 1);
      // The console text has two leading newlines and no dots, where the alert adds three dots.
      EXPECT_EQ(e.console, "\n\nEROARE: " + expected + "\n");
    }
  }
}

TEST(Begin, AnUndefinedEnvironmentReferenceEndsBeforeAnythingWasSaved) {
  ServiceRuntime t;
  ::unsetenv("VARMOLT_NEDEFINIT");
  Application app;
  const testing::Ending e = run_to_end(t, [] { H_BEGIN("%VARMOLT_NEDEFINIT%date"); });
  EXPECT_EQ(e.code, 1);
  EXPECT_EQ(e.console, "\n\nEROARE: variabila de mediu: VARMOLT_NEDEFINIT nu este definita !\n");
  // The reference is expanded before H_BEGIN installs its error handler, so there is none to take
  // back.
  EXPECT_TRUE(xb::rt().error_block.is_nil());
  EXPECT_FALSE(framework_started());
}

TEST(Begin, AGoodDirectoryStartsTheFramework) {
  ServiceRuntime t;
  xb::testing::TempDir dir;
  ::unsetenv("H_FIL0");
  // No slot variable is declared for the extra grsd row, so fil_grsd must be gone after the start.
  testing::make_data_dir(dir.path, testing::data_dir([](DataDir& d) { d.more = {testing::row("grsd", "GRSD", "", "Grupe de situatii")}; }));
  Application app;
  // Trailing blanks are cut from the directory, and a separator is added.
  H_BEGIN(dir.path + "  ");
  xb::VariableStore& vars = xb::rt().vars;

  EXPECT_TRUE(framework_started());
  EXPECT_EQ(data_directory(), dir.path + "/");
  EXPECT_EQ(vars.get("H_APPLNAME").str_or().substr(0, 40), "Situatii si analize economico-financiare");
  EXPECT_EQ(vars.get("H_DOCUTIL").str_or(), "varmolt");
  EXPECT_EQ(vars.get("H_MESWAIT").str_or(), "Asteptati !");
  EXPECT_EQ(vars.get("H_JURCRRECNB").num_or(0), 1000000);
  EXPECT_EQ(vars.get("H_OSPATHS").str_or(), "/");
  // Slot variables: the framework's and the application's stay, one that
  // nobody declared ends with H_BEGIN.
  EXPECT_EQ(vars.get("fil_file").num_or(0), 1);
  // Slot 1 is the catalog itself and 0 means no slot, so a loaded table has a number above 1.
  EXPECT_GT(slot_of("comp"), 1);
  EXPECT_GT(slot_of("stat"), 1);
  EXPECT_TRUE(vars.get("fil_gcmd").is_nil());
  EXPECT_FALSE(vars.exists("fil_grsd"));
  EXPECT_TRUE(vars.get("fil_doc").is_nil());
  // The temporary directory is absolute and has no final separator.
  const CatalogEntry tmp = *catalog_entry(slot_of("tmp"));
  EXPECT_EQ(tmp.path, dir.path + "/TMP");
  // The runtime as the program works with it, the error handler in place,
  // the palettes loaded.
  const xb::Settings& s = xb::rt().settings;
  EXPECT_TRUE(s.deleted);
  EXPECT_FALSE(s.exact);
  EXPECT_FALSE(s.escape);
  EXPECT_FALSE(s.softseek);
  EXPECT_FALSE(s.scoreboard);
  EXPECT_EQ(s.date_format, "dd/mm/yyyy");
  EXPECT_EQ(xb::screen().cursor(), 0);
  EXPECT_TRUE(xb::rt().error_block.is_block());
  EXPECT_EQ(ui::ui_state().palettes.size(), 6u);
  // The end restores the error block that was there before.
  const testing::Ending e = run_to_end(t, [] { H_END(0); });
  EXPECT_EQ(e.code, 0);
  EXPECT_TRUE(xb::rt().error_block.is_nil());
}

TEST(Begin, TheFirstScreenBlockRunsUnlessTheShowFlagIsFalse) {
  for (bool show : {true, false}) {
    SCOPED_TRACE(show);
    ServiceRuntime t;
    xb::testing::TempDir dir;
    ::unsetenv("H_FIL0");
    testing::make_data_dir(dir.path);
    Application app;
    int shown = 0;
    H_BEGIN(dir.path, xb::Value(xb::make_block([&](std::span<const xb::Value>) {
              ++shown;
              return xb::Value();
            })),
            xb::Value(show));
    EXPECT_EQ(shown, show ? 1 : 0);
  }
}

TEST(Begin, ReloadingReadsTheCatalogAgain) {
  ServiceRuntime t;
  xb::testing::TempDir dir;
  ::unsetenv("H_FIL0");
  testing::make_data_dir(dir.path);
  Application app;
  H_BEGIN(dir.path);
  const int slots = catalog_size();
  const int comp = slot_of("comp");
  H_BEGIN(dir.path, {}, {}, true);
  // A reload must not append to the slots already there: the count and the number of comp stay as
  // they were.
  EXPECT_EQ(catalog_size(), slots);
  EXPECT_EQ(slot_of("comp"), comp);
  EXPECT_TRUE(framework_started());
}

}  // namespace
}  // namespace services
