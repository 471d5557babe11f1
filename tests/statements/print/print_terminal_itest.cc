// The statement print on a real terminal: VARMOLT on a fresh demo in a tmux
// pane of 80x25, whose file catalog names the printer `prn` as the command
// "|cat > <scratch>/printed.prn". " Operatii curente ", group A, A001,
// "Extragere ", then "Listare " / "Situatie" twice: destination DISC writes
// LISTE/A001.LST and catalogues it in `lst`; destination IMPRIMANTA sends
// the same pages through the command. After the program ends, the list is
// compared byte for byte with the same statement printed here, headless,
// through the same dialog on the same directory and date.
#include <gtest/gtest.h>

#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <thread>

#include "demo_session.h"
#include "framework/services/blanks.h"
#include "framework/services/table_access.h"
#include "print/inlist.h"
#include "statements/print/statement_source.h"
#include "statements/shell/program_support.h"
#include "support/test_runtime.h"
#include "support/tmux_pane.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"
#include "xbase/term/virtual_clock.h"

namespace statements::print {
namespace {

namespace fs = std::filesystem;
using xb::Value;
using xb::testing::quoted;

// Adds the `prn` row to the demo's file catalog.
void name_the_printer(const fs::path& demo, const std::string& command) {
  xb::testing::TestRuntime t;
  ASSERT_TRUE(xb::testing::use((demo / "FILES.DBF").string(), "FILES"));
  xb::table::WorkArea& a = xb::table::current_table();
  a.append();
  a.put(a.field_index("ALIAS"), Value("prn"));
  a.put(a.field_index("PATH"), Value(command));
  a.put(a.field_index("USER"), Value("Imprimanta"));
  a.put(a.field_index("USER_SG"), Value("Imprimanta"));
  a.commit();
}

// The list catalog row of a code.
struct LstRow {
  bool found = false;
  std::string name;
  xb::Date date;
  int length = 0, pages = 0, lseq = 0;
};

LstRow lst_row(const std::string& code) {
  LstRow r;
  services::TableUse use;
  if (!use.open(Value("lst"), "SR")) return r;
  xb::table::work_areas().select(services::slot_of("lst"));
  xb::table::WorkArea& a = xb::table::current_table();
  std::string found;
  int counter = 0;
  r.found = ::print::VF_LST3(code, found, counter);
  if (!r.found) return r;
  r.name = services::rtrim(a.get(a.field_index("LISTNAME")).str());
  r.date = a.get(a.field_index("LDATE")).date();
  r.length = static_cast<int>(a.get(a.field_index("PG_LEN")).num());
  r.pages = static_cast<int>(a.get(a.field_index("PG_NB")).num());
  r.lseq = static_cast<int>(a.get(a.field_index("LSEQ")).num());
  return r;
}

TEST(PrintTerminal, AStatementToDiskAndThroughAPrintCommand) {
  if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  xb::testing::TempDir root;
  const fs::path demo = fs::path(root.path) / "demo";
  const std::string printed = root.path + "/printed.prn";
  ASSERT_TRUE(shell::testing::make_demo(demo));
  name_the_printer(demo, std::string("|cat > ").append(printed));

  xb::testing::TmuxPane tmux(root.path, "print");
  // No scheduler: the dialog's printer list is its blank entry.
  const std::string command = shell::testing::terminal_command(demo, "CUPS_SERVER=127.0.0.1:1");
  tmux.run(std::string("new-session -d -x 80 -y 25 -s print ").append(quoted(command)));
  auto keys = [&tmux](const std::string& k) { tmux.run(std::string("send-keys -t print ").append(k)); };
  // A pull-down drawn is not yet reading its keys.
  auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(500)); };
  auto gone = [&tmux](const std::string& text) {
    return xb::testing::poll_until([&] { return tmux.screen().find(text) == std::string::npos; }, 30);
  };
  ASSERT_TRUE(tmux.wait_for("Terminare", 20)) << tmux.screen();
  keys("Enter");
  ASSERT_TRUE(tmux.wait_for("Alegere grupa", 10)) << tmux.screen();
  keys("Enter");
  ASSERT_TRUE(tmux.wait_for("Alegere situatie", 10)) << tmux.screen();
  keys("Enter");
  ASSERT_TRUE(tmux.wait_for("A001-Bilant", 10)) << tmux.screen();
  keys("Enter");  // "Extragere "
  ASSERT_TRUE(tmux.wait_for("Executati ?", 10)) << tmux.screen();
  keys("Left Enter");
  ASSERT_TRUE(tmux.wait_for("\u2502010  Alte imobilizari necorporale", 30)) << tmux.screen();

  // "Situatie" from the open pull-down: the dialog starts on the
  // destination, empty, with its list open (IMPRIMANTA, ECRAN, DISC); the
  // keys choose one and the print runs.
  auto print_to = [&](const std::string& choice) {
    ASSERT_TRUE(tmux.wait_for("Situatie detaliata", 10)) << tmux.screen();
    settle();
    keys("Enter");
    ASSERT_TRUE(tmux.wait_for("Destinatia:", 10)) << tmux.screen();
    ASSERT_TRUE(tmux.wait_for(" ECRAN ", 10)) << tmux.screen();
    settle();
    keys(choice);
    ASSERT_TRUE(gone("Destinatia:")) << tmux.screen();
  };
  const std::string list = (demo / "LISTE" / "A001.LST").string();
  keys("Right Right Right Enter");  // "Listare "
  print_to("Down Down Enter");      // DISC
  if (HasFatalFailure()) return;
  // The pull-down stays open on "Situatie" once the list is written.
  ASSERT_TRUE(xb::testing::poll_until([&] { return fs::exists(list) && fs::file_size(list) > 0; }, 30));
  print_to("Enter");  // IMPRIMANTA
  if (HasFatalFailure()) return;
  // The disk list was complete before the second print began; the
  // command's file comes to hold the same pages, the last one ejected (a
  // disk list keeps its last page without the final eject).
  const std::string on_disk = xb::testing::read_bytes(list);
  EXPECT_TRUE(xb::testing::poll_until([&] { return xb::testing::read_bytes(printed) == on_disk + "\f"; }, 30))
      << xb::testing::read_bytes(printed).size() << " bytes printed, " << on_disk.size() << " on disk\n"
      << tmux.screen();

  for (const char* shown : {"Situatie detaliata", "A001-Bilant", "Alegere situatie", "Alegere grupa"}) {
    keys("Escape");
    ASSERT_TRUE(gone(shown)) << shown << "\n" << tmux.screen();
  }
  keys("Escape");
  ASSERT_TRUE(tmux.wait_for("Sfirsit program ?", 10)) << tmux.screen();
  keys("Enter");
  ASSERT_TRUE(gone("Terminare")) << tmux.screen();

  // The pages: the company, the form line, the rows.
  EXPECT_NE(on_disk.find("DEMO CONSTRUCT SOCIETATE PE ACTIUNI, CIF:RO 11223344"), std::string::npos);
  EXPECT_NE(on_disk.find("Formular [A001]"), std::string::npos);
  EXPECT_NE(on_disk.find("ACTIVE IMOBILIZATE - TOTAL"), std::string::npos);

  // The same statement printed here through the same dialog, on the date
  // the program printed it, gives the same bytes.
  const std::string data = demo.string() + "/";
  ::setenv("CUPS_SERVER", "127.0.0.1:1", 1);
  testing::DemoSession session(data);
  const LstRow row = lst_row("A001");
  ASSERT_TRUE(row.found);
  EXPECT_EQ(row.name, "Bilant");
  EXPECT_GE(row.pages, 1);
  EXPECT_GT(row.length, 0);
  EXPECT_GT(row.lseq, 0);
  session.console.clock->set(row.date, 12 * 3600.0);
  fs::rename(list, list + ".tmux");
  session.console.script().key("Down").key("Down").key("Enter");
  EXPECT_TRUE(RNDB_PRINT("A001", false));
  ::unsetenv("CUPS_SERVER");
  EXPECT_EQ(xb::testing::read_bytes(list), on_disk);
}

}  // namespace
}  // namespace statements::print
