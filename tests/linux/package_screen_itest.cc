// The package screen of VARMOLTU driven headless by key scripts on demo
// directories: the dialog's refusals, exporting statements into a new
// package, deleting and reorganising its entries, importing one back; the
// files are read back with python3-dbfread.
#include <gtest/gtest.h>

#include <fstream>

#include "framework/services/text_tools.h"
#include "xbase/blanks.h"
#include "package_fixture.h"
#include "xbase/table/table_fixtures.h"

namespace utility {
namespace {

namespace fs = std::filesystem;
using shell::testing::run_headless;
using shell::testing::utility_binary;

struct ScreenDemo {
  ScreenDemo() { ready = shell::testing::make_demo(dir()); }
  std::string dir() const { return root.path + "/demo"; }
  std::string packages() const { return dir() + "/TMP/TMPB"; }
  xb::testing::TempDir root;
  bool ready = false;
};

// The keys that open the screen on package BIL of the default directory.
constexpr const char* kOpenBil = "Enter\nDown\n\"BIL\"\nEnter\nwait 0.5\n";
// Esc leaves the screen, Esc and Da end the program.
constexpr const char* kLeave = "Esc\nwait 0.5\nEsc\nEnter\n";

// python3-dbfread's listing of a table: one line per live record, the
// fields given joined by "/".
std::string dbf_lines(const std::string& file, const std::string& fields) {
  const std::string cmd = "/usr/bin/python3 -c \"import dbfread,sys\nfor r in dbfread.DBF(sys.argv[1]):\n"
                          "  print('/'.join(str(r[f]).strip() for f in sys.argv[2].split(',')))\" " +
                          xb::testing::quoted(file) + " " + fields + " 2>&1";
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

std::vector<std::string> files_of(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Sets the application record's special password.
void set_special_password(const std::string& dir, const std::string& password) {
  xb::testing::TestRuntime t;
  xb::table::WorkAreas& w = xb::table::work_areas();
  xb::table::UseSpec spec;
  spec.path = dir + "/APL.DBF";
  spec.alias = "APLSET";
  spec.new_area = true;
  ASSERT_TRUE(w.use(spec));
  xb::table::WorkArea& apl = *w.current();
  apl.go_top();
  apl.put(apl.field_index("PW2"), xb::Value(services::H_ENCODE(xb::padded(password, 10))));
  apl.commit();
  w.close(w.current_number());
}

TEST(PackageScreen, TheSpecialPasswordIsAskedOncePerRun) {
  ScreenDemo demo;
  ASSERT_TRUE(demo.ready);
  set_special_password(demo.dir(), "SECRET");
  const shell::testing::Run asked = run_headless(utility_binary(), {demo.dir()}, "Enter\n");
  EXPECT_NE(asked.dump.find(" Parola speciala : "), std::string::npos) << asked.dump;
  // Three wrong answers (each "Parola eronata ! ..." until a key): no
  // access, back on the menu.
  const shell::testing::Run refused =
      run_headless(utility_binary(), {demo.dir()}, "Enter\n\"X\"\nEnter\nSpace\n\"Y\"\nEnter\nSpace\n\"Z\"\nEnter\nSpace\nwait 0.5\n");
  EXPECT_EQ(refused.dump.find("IMPORT/EXPORT DESCRIERE SITUATII"), std::string::npos) << refused.dump;
  EXPECT_EQ(refused.dump.find(" Parola speciala : "), std::string::npos) << refused.dump;
  // The right one opens the dialog; the second time nothing is asked.
  const shell::testing::Run again =
      run_headless(utility_binary(), {demo.dir()}, "Enter\n\"SECRET\"\nEnter\nwait 0.5\nEsc\nwait 2\nEnter\nwait 1\n");
  EXPECT_NE(again.dump.find("IMPORT/EXPORT DESCRIERE SITUATII"), std::string::npos) << again.dump;
  EXPECT_EQ(again.dump.find(" Parola speciala : "), std::string::npos) << again.dump;
}

TEST(PackageScreen, DialogRefusesBadNamesDirectoriesAndPackages) {
  ScreenDemo demo;
  ASSERT_TRUE(demo.ready);
  fs::create_directories(demo.packages());
  std::ofstream(demo.packages() + "/B_BAD_G.DBF") << "x";
  std::ofstream(demo.packages() + "/B_BAD_S.DBF") << "x";
  std::ofstream(demo.packages() + "/B_BAD_R.DBF") << "x";
  std::ofstream(demo.packages() + "/B_BAD_C.DBF") << "x";
  std::ofstream(demo.packages() + "/B_PART_G.DBF") << "partial";
  struct Case {
    const char* keys;
    std::string shown;
  } cases[] = {
      {"Enter\nDown\n\"A.B\"\nEnter\n", "Nume pachet nepermis!"},
      {"Enter\nDown\nEnter\n", "Nume pachet nepermis!"},
      {"Enter\nCtrl+Y\n\"/nicaieri/nu/exista\"\nEnter\n", "Catalog inexistent !"},
      {"Enter\nDown\n\"BAD\"\nEnter\n", "Pachet eronat: B_BAD_G.DBF - "},
      {"Enter\nDown\n\"PART\"\nEnter\n", "Pachet incomplet. Se recreaza ? [D/N]:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const shell::testing::Run r = run_headless(utility_binary(), {demo.dir()}, c.keys);
    EXPECT_NE(r.dump.find(c.shown), std::string::npos) << r.dump;
  }
  // N keeps the partial package as it was; D moves it aside and makes all four.
  run_headless(utility_binary(), {demo.dir()}, "Enter\nDown\n\"PART\"\nEnter\n\"N\"\nEnter\n");
  EXPECT_EQ(files_of(demo.packages()).size(), 5u);
  const shell::testing::Run made = run_headless(utility_binary(), {demo.dir()}, "Enter\nDown\n\"PART\"\nEnter\n\"D\"\nEnter\n");
  EXPECT_NE(made.dump.find("Situatii in pachetul: PART"), std::string::npos) << made.dump;
  EXPECT_EQ(shell::testing::read_file(demo.packages() + "/B_PART_G.BAK"), "partial");
  EXPECT_EQ(dbf_lines(demo.packages() + "/B_PART_S.DBF", "COD"), "");
}

TEST(PackageScreen, ExportDeleteAndReorganiseLeaveExactlyTheLiveRecordsInKeyOrder) {
  ScreenDemo demo;
  ASSERT_TRUE(demo.ready);
  std::string keys = kOpenBil;
  // The database panel (the package is empty): A001 as X001, A002 as X002,
  // A003 as Y001.
  keys += "Alt+C\n\"X001\"\nEnter\nwait 0.5\nDown\nwait 0.5\nAlt+C\n\"X002\"\nEnter\nwait 0.5\n";
  keys += "Down\nwait 0.5\nAlt+C\n\"Y001\"\nEnter\nwait 0.5\n";
  // The package panel stands on Y001: view it, delete it (its group goes
  // with it), reorganise.
  keys += "Tab\nwait 1\nAlt+V\nwait 0.5\nEsc\nwait 1\nAlt+S\nwait 0.5\n\"D\"\nEnter\nwait 1\nAlt+R\nwait 1\n";
  keys += kLeave;
  const shell::testing::Run r = run_headless(utility_binary(), {demo.dir()}, keys);
  EXPECT_EQ(r.code, 0) << r.dump;
  const std::string p = demo.packages() + "/B_BIL_";
  EXPECT_EQ(dbf_lines(p + "G.DBF", "COD"), "X\n");
  EXPECT_EQ(dbf_lines(p + "S.DBF", "COD,DENUM"), "X001/Bilant\nX002/Contul de profit si pierdere\n");
  // Rows and correlations: those of A001 and A002 under the new codes, in
  // key order.
  std::string rows, correlations;
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"A001", "X001"}, {"A002", "X002"}}) {
    std::string lines = dbf_lines(demo.dir() + "/RINDEF.DBF", "CODS,CODR,TITLU");
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind(from + "/", 0) == 0) rows += to + line.substr(4) + "\n";
    }
    std::istringstream cin(dbf_lines(demo.dir() + "/CORB.DBF", "CODS,CODC,ST"));
    for (std::string line; std::getline(cin, line);) {
      if (line.rfind(from + "/", 0) == 0) correlations += to + line.substr(4) + "\n";
    }
  }
  EXPECT_EQ(dbf_lines(p + "R.DBF", "CODS,CODR,TITLU"), rows);
  EXPECT_EQ(dbf_lines(p + "C.DBF", "CODS,CODC,ST"), correlations);
  EXPECT_EQ(files_of(demo.packages()),
            (std::vector<std::string>{"B_BIL_C.DBF", "B_BIL_G.DBF", "B_BIL_R.DBF", "B_BIL_S.DBF"}));
}

TEST(PackageScreen, ImportCopiesAStatementIntoTheDatabaseUnderANewCode) {
  ScreenDemo demo;
  ASSERT_TRUE(demo.ready);
  testing::write_package(demo.packages(), "BIL", testing::sample_package());
  const std::string keys = std::string(kOpenBil) + "Alt+C\n\"Q001\"\nEnter\nwait 0.5\n" + kLeave;
  const shell::testing::Run r = run_headless(utility_binary(), {demo.dir()}, keys);
  EXPECT_EQ(r.code, 0) << r.dump;
  EXPECT_NE(dbf_lines(demo.dir() + "/SITB.DBF", "COD,DENUM").find("Q001/Situatia X001\n"), std::string::npos);
  EXPECT_NE(dbf_lines(demo.dir() + "/GRSD.DBF", "COD,CP01,CP02").find("Q/2023/2024\n"), std::string::npos);
  const std::string rows = dbf_lines(demo.dir() + "/RINDEF.DBF", "CODS,CODR,PRIM");
  EXPECT_NE(rows.find("Q001/0010/12\nQ001/0020/12\n"), std::string::npos) << rows;
}

// F1 on the dialog's name lists the packages; the title stands on row 1
// under the bar; the panels' columns have their helps: the code and name
// helps, and on the database's codes the group pick list, whose choice
// is typed into the filter cell (the statements of that group).
TEST(PackageScreen, PackageListTitleRowAndColumnHelps) {
  ScreenDemo demo;
  ASSERT_TRUE(demo.ready);
  testing::write_package(demo.packages(), "BIL", testing::sample_package());
  const std::string open_by_list = "Enter\nDown\nF1\nwait 0.3\n";
  struct Case {
    std::string keys;
    std::vector<std::string> shown;
    std::vector<std::string> absent;
  } cases[] = {
      {open_by_list, {"Pachete", " Nume pachet \u2502 Data pachet ", " BIL "}, {}},
      {open_by_list + "Enter\nEnter\nwait 0.5\n", {"Situatii in pachetul: BIL"}, {}},
      {std::string(kOpenBil) + "F1\n", {"SELECTARE COD SAU NUME"}, {}},
      {std::string(kOpenBil) + "Ctrl+Right\nF1\n", {"SELECTARE NUME"}, {}},
      {std::string(kOpenBil) + "Tab\nwait 0.3\nF1\n", {"Grupe de situatii", "Situatii financiare anuale"}, {}},
      // The group chosen is typed into the database panel's filter cell.
      {std::string(kOpenBil) + "Tab\nwait 0.3\nF1\nwait 0.3\nEnter\nwait 0.5\n",
       {"\u2502 \u2502A" + std::string(36, ' ') + "\u2502", "A001 Bilant"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const shell::testing::Run r = run_headless(utility_binary(), {demo.dir()}, c.keys);
    for (const std::string& text : c.shown) EXPECT_NE(r.dump.find(text), std::string::npos) << text << "\n" << r.dump;
    for (const std::string& text : c.absent) EXPECT_EQ(r.dump.find(text), std::string::npos) << text << "\n" << r.dump;
  }
  // The headings are a row of the list window above its separator, not an
  // entry: the list opens on the first package and Down reaches the second.
  testing::write_package(demo.packages(), "ACT", testing::sample_package());
  const shell::testing::Run listed = run_headless(utility_binary(), {demo.dir()}, open_by_list);
  std::vector<std::string> rows;
  for (std::size_t at = 0, end; (end = listed.dump.find('\n', at)) != std::string::npos; at = end + 1) {
    rows.push_back(listed.dump.substr(at, end - at));
  }
  std::size_t heading = 0;
  while (heading < rows.size() && rows[heading].find(" Nume pachet ") == std::string::npos) ++heading;
  ASSERT_LT(heading + 3, rows.size()) << listed.dump;
  EXPECT_NE(rows[heading + 1].find("\u2500\u2500\u2500"), std::string::npos) << listed.dump;
  EXPECT_NE(rows[heading + 2].find(" ACT "), std::string::npos) << listed.dump;
  EXPECT_NE(rows[heading + 3].find(" BIL "), std::string::npos) << listed.dump;
  for (const auto& [keys, opened] : {std::pair{open_by_list + "Enter\nEnter\nwait 0.5\n", "ACT"},
                                     std::pair{open_by_list + "Down\nEnter\nEnter\nwait 0.5\n", "BIL"}}) {
    const shell::testing::Run chosen = run_headless(utility_binary(), {demo.dir()}, keys);
    EXPECT_NE(chosen.dump.find(std::string("Situatii in pachetul: ") + opened), std::string::npos) << chosen.dump;
  }

  const shell::testing::Run r = run_headless(utility_binary(), {demo.dir()}, kOpenBil);
  const std::size_t row1 = r.dump.find('\n') + 1;
  EXPECT_NE(r.dump.substr(row1, r.dump.find('\n', row1) - row1).find("Import/export descriere situatii"),
            std::string::npos)
      << r.dump;
}

}  // namespace
}  // namespace utility
