// The print utility on the demo, headless: F8 shows the demo's lists newest
// first with the "Ap" filter fixed; a page range printed again gives the
// list's sequence and exactly those pages; the range checks; a list whose
// file is gone; delete answered N and D (row, file and event log read
// back); a print command whose queue cannot be reached.
#include <gtest/gtest.h>

#include <filesystem>

#include "statements/shell/program_support.h"
#include "support/loopback.h"
#include "support/test_runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using testing::run_headless;
using xb::Value;

struct ListsDemo {
  ListsDemo() {
    ready = testing::make_demo(dir());
    if (!ready) return;
    // The printer: a command writing p.prn in the scratch directory.
    xb::testing::TestRuntime t;
    ready = xb::testing::use(dir() + "/FILES.DBF", "FILES");
    xb::table::WorkArea& a = xb::table::current_table();
    a.append();
    a.put(a.field_index("ALIAS"), Value("prn"));
    a.put(a.field_index("PATH"), Value("|cat > " + printed()));
    a.put(a.field_index("USER"), Value("Imprimanta"));
    a.put(a.field_index("USER_SG"), Value("Imprimanta"));
    a.commit();
    xb::table::work_areas().close_all();
  }
  std::string dir() const { return root.path + "/demo"; }
  std::string printed() const { return root.path + "/p.prn"; }
  std::string list(const char* code) const { return dir() + "/LISTE/" + code + ".LST"; }
  xb::testing::TempDir root;
  bool ready = false;
};

// The rows of LST.DBF and the event log's marks, read by an independent reader.
std::string catalog_and_log(const ListsDemo& d) {
  const std::string script = d.root.path + "/read.py";
  std::ofstream(script) << "import dbfread,sys\n"
                           "for r in dbfread.DBF(sys.argv[1]+'/LISTE/LST.DBF',encoding='cp852'):\n"
                           "  print('row', r['LISTCODE'].strip())\n"
                           "for r in dbfread.DBF(sys.argv[1]+'/HLOG.DBF',encoding='cp852').records:\n"
                           "  print('log', r['SD02'])\n";
  return xb::testing::run_command("/usr/bin/python3 " + script + " " + d.dir() + " 2>&1");
}

// Keys with a pause after each, so that the browse has settled on its
// record before the next key (keys typed ahead interrupt its rebuild).
std::string paced(const std::string& keys) {
  std::string out;
  std::size_t from = 0;
  while (from < keys.size()) {
    const std::size_t nl = keys.find('\n', from);
    out.append(keys, from, nl - from).append("\nwait 0.3\n");
    from = nl + 1;
  }
  return out;
}

const std::string kEnd = "Esc\nEsc\nEnter\n";

TEST(PrintUtility, ListsNewestFirstAndTheApplicationFilterFixed) {
  ListsDemo d;
  ASSERT_TRUE(d.ready);
  const testing::Run r = run_headless(testing::varmolt_binary(), {d.dir()}, "F8\n");
  EXPECT_EQ(r.code, 4);
  for (const char* text : {"Utilitar de imprimare", "Imprimare directa ", "Utilitare ", "Vizualizare ", "Stergere ",
                           "Esc-revenire"}) {
    EXPECT_NE(r.dump.find(text), std::string::npos) << text << "\n" << r.dump;
  }
  const std::size_t bilant = r.dump.find("B  BILANT   Bilant prescurtat         26.11.30 09:15 MATRICE    CONT         5");
  const std::size_t jurnal = r.dump.find("   JURNAL   Jurnal de inchidere       26.11.28 16:40");
  const std::size_t veche = r.dump.find("B  VECHE ");
  ASSERT_NE(bilant, std::string::npos) << r.dump;
  ASSERT_NE(jurnal, std::string::npos) << r.dump;
  ASSERT_NE(veche, std::string::npos) << r.dump;
  EXPECT_LT(bilant, jurnal);
  EXPECT_LT(jurnal, veche);
  // "J" typed under "Id.lista" (two columns left of where the browse
  // starts) keeps JURNAL alone.
  const testing::Run j = run_headless(testing::varmolt_binary(), {d.dir()}, "F8\nCtrl+Left\nCtrl+Left\n\"J\"\n");
  EXPECT_NE(j.dump.find("JURNAL"), std::string::npos) << j.dump;
  EXPECT_EQ(j.dump.find("BILANT"), std::string::npos) << j.dump;
  // Newest first whatever the codes' order: VECHE made the newest list.
  {
    xb::testing::TestRuntime t;
    const std::string lists = d.dir() + "/LISTE/";
    ASSERT_TRUE(xb::testing::use(lists + "LST.DBF", "LST", false, false,
                                 {lists + "LST1", lists + "LST2", lists + "LST3"}));
    xb::table::WorkArea& a = xb::table::current_table();
    for (a.go_top(); !a.eof() && a.get(a.field_index("LISTCODE")).str_or().rfind("VECHE", 0) != 0; a.skip(1)) {
    }
    ASSERT_FALSE(a.eof());
    a.put(a.field_index("LDATE"), Value(xb::Date::from_ymd(2026, 12, 31)));
    a.commit();
    xb::table::work_areas().close_all();
  }
  const testing::Run moved = run_headless(testing::varmolt_binary(), {d.dir()}, "F8\n");
  EXPECT_LT(moved.dump.find("B  VECHE "), moved.dump.find("B  BILANT ")) << moved.dump;
}

TEST(PrintUtility, APageRangePrintedAgain) {
  ListsDemo d;
  ASSERT_TRUE(d.ready);
  const std::string list = xb::testing::read_bytes(d.list("BILANT"));
  std::vector<std::string> pages;
  for (std::size_t from = 2;;) {  // after ESC @
    const std::size_t ff = list.find('\f', from);
    pages.push_back(list.substr(from, ff == std::string::npos ? std::string::npos : ff - from));
    if (ff == std::string::npos) break;
    from = ff + 1;
  }
  ASSERT_EQ(pages.size(), 5u);
  struct Case {
    const char* keys;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"\"2\"\nEnter\n\"3\"\nEnter\n", "\x1b@" + pages[1] + "\f" + pages[2] + "\f"},
      {"\"4\"\nEnter\n\"5\"\nEnter\n", "\x1b@" + pages[3] + "\f" + pages[4] + "\f"},
  };
  for (const Case& c : cases) {
    std::error_code ec;
    fs::remove(d.printed(), ec);
    const testing::Run r = run_headless(testing::varmolt_binary(), {d.dir()}, paced("F8\nEnter\n" + std::string(c.keys) + kEnd));
    EXPECT_EQ(r.code, 0) << r.dump;
    EXPECT_EQ(xb::testing::read_bytes(d.printed()), c.want) << c.keys;
  }
  // Page 9 of 5, and first above last: refused, nothing printed.
  std::error_code ec;
  fs::remove(d.printed(), ec);
  const testing::Run nine = run_headless(testing::varmolt_binary(), {d.dir()}, paced("F8\nEnter\nEnter\n\"9\"\nEnter\n"));
  EXPECT_NE(nine.dump.find("Ultima pagina > nr.pagini din lista"), std::string::npos) << nine.dump;
  const testing::Run inverted =
      run_headless(testing::varmolt_binary(), {d.dir()}, paced("F8\nEnter\n\"3\"\nEnter\n\"2\"\nEnter\n"));
  EXPECT_NE(inverted.dump.find("Prima pagina > Ultima pagina"), std::string::npos) << inverted.dump;
  EXPECT_FALSE(fs::exists(d.printed()));
}

TEST(PrintUtility, AListWhoseFileIsGone) {
  ListsDemo d;
  ASSERT_TRUE(d.ready);
  const testing::Run print = run_headless(testing::varmolt_binary(), {d.dir()}, paced("F8\nDown\nDown\nEnter\nEnter\nEnter\n"));
  EXPECT_NE(print.dump.find("VECHE.LST nu exista"), std::string::npos) << print.dump;
  const testing::Run view =
      run_headless(testing::varmolt_binary(), {d.dir()}, paced("F8\nDown\nDown\nRight\nRight\nEnter\n"));
  EXPECT_NE(view.dump.find("Lista nu mai EXISTA pe disc !"), std::string::npos) << view.dump;
}

TEST(PrintUtility, ViewShowsTheList) {
  ListsDemo d;
  ASSERT_TRUE(d.ready);
  const testing::Run r = run_headless(testing::varmolt_binary(), {d.dir()}, paced("F8\nDown\nRight\nRight\nEnter\n"));
  EXPECT_NE(r.dump.find("Jurnal - pagina 1"), std::string::npos) << r.dump;
}

TEST(PrintUtility, DeleteAnsweredNoThenYes) {
  ListsDemo d;
  ASSERT_TRUE(d.ready);
  const std::string to_delete = "F8\nDown\nRight\nRight\nRight\nEnter\n";
  const testing::Run no = run_headless(testing::varmolt_binary(), {d.dir()}, paced(to_delete + "\"N\"\n" + kEnd));
  EXPECT_EQ(no.code, 0) << no.dump;
  EXPECT_TRUE(fs::exists(d.list("JURNAL")));
  EXPECT_EQ(catalog_and_log(d), "row BILANT\nrow JURNAL\nrow VECHE\n");
  const testing::Run yes = run_headless(testing::varmolt_binary(), {d.dir()}, paced(to_delete + "\"D\"\n" + kEnd));
  EXPECT_EQ(yes.code, 0) << yes.dump;
  EXPECT_FALSE(fs::exists(d.list("JURNAL")));
  EXPECT_TRUE(fs::exists(d.list("BILANT")));
  EXPECT_EQ(catalog_and_log(d), "row BILANT\nrow VECHE\nlog >\n");
}

TEST(PrintUtility, APrintCommandWhoseQueueCannotBeReached) {
  ListsDemo d;
  ASSERT_TRUE(d.ready);
  const std::string server = "CUPS_SERVER=127.0.0.1:" + std::to_string(testing_support::unused_port());
  const testing::Run r =
      run_headless(testing::varmolt_binary(), {d.dir()}, paced("F8\nRight\nEnter\nEnter\n"), server);
  EXPECT_NE(r.dump.find("Listare nereusita: "), std::string::npos) << r.dump;
  EXPECT_TRUE(fs::exists(d.list("BILANT")));
  // The messages file is erased; the demo's package directory stays.
  for (const fs::directory_entry& e : fs::directory_iterator(d.dir() + "/TMP")) {
    EXPECT_FALSE(e.is_regular_file()) << e.path() << " left behind";
  }
}

}  // namespace
}  // namespace shell
