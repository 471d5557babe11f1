/*
 * Checks the path, drive-mapping, file-name and directory routines, mostly by tables of input and
 * expected text. The path rules start as Linux ones, and use_windows() swaps them in the middle of
 * a test, so the order of the checks around that call matters. Calls that are expected to end the
 * program go through run_to_end(), which hands back the exit code and the console text. Tests that
 * touch the environment, the current directory or the file system change real process state, and
 * several put it back for the tests that follow.
 */
#include "framework/services/paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "framework/services/dir_dbf.h"
#include "framework/services/directories.h"
#include "framework/services/service_fixture.h"
#include "platform/workstation.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/table/table_fixtures.h"

namespace services {
namespace {

using testing::run_to_end;
using testing::ServiceRuntime;

// Windows rules with C: current at \WORK and D: at its root.
void use_windows() {
  // The callback names a drive's current directory without a leading separator, and an empty
  // string means the root. Thus "C:" resolves to "C:\WORK\" and "D:z" to "D:\z".
  path_system() = windows_path_system("C:", [](std::string_view drive) {
    return drive == "D:" ? std::string() : std::string("WORK");
  });
}

// One call of H_PATHVALID: its path and options, the verdict, and the depth it must leave behind.
// The rejected paths in both tables have depth 0.
struct ValidCase {
  const char* path;
  const char* options;
  bool valid;
  int depth;
};

TEST(PathValid, LinuxRules) {
  ServiceRuntime t;
  // Depth goes up by one for a name and down by one for "..": "/a/b/../c" counts 1, 2, 1, 2. "."
  // counts as a name as well, and "..." is an ordinary one, so "./..." gives 2.
  const ValidCase cases[] = {
      {"/a/b/../c", "", true, 2},
      {"/a/../..", "", false, 0},  // rooted, depth below 0
      {"a/../..", "", true, -1},   // relative: allowed
      {"//srv/x", "", false, 0},   // no network names
      {"///x", "", false, 0},
      {"x/a*b", "", false, 0},
      {"x/a*b", "G", true, 2},
      {"a*/b", "G", false, 0},     // wildcards only in the file name
      {"/", "", true, 0},
      {"/a/b/", "", true, 2},      // a trailing separator is allowed
      {"a//b", "", false, 0},
      {"c:/x", "", true, 2},       // ':' is an ordinary character here
      {"a\\b", "", false, 0},
      {"", "", false, 0},
      {"  /a  ", "", true, 1},     // trimmed
      {"./...", "", true, 2},
  };
  for (const ValidCase& c : cases) {
    // No case expects 99, so the check below also proves that depth is written for rejected paths.
    int depth = 99;
    EXPECT_EQ(H_PATHVALID(c.path, &depth, c.options), c.valid) << c.path;
    EXPECT_EQ(depth, c.depth) << c.path;
  }
}

TEST(PathValid, WindowsRules) {
  ServiceRuntime t;
  use_windows();
  // The server name and the drive do not count towards the depth: "\\srv\x" gives 1, and "C:..\x"
  // goes to -1 and back to 0. That is allowed because the path is relative to the drive's current
  // directory, while "C:\.." would climb above a root.
  const ValidCase cases[] = {
      {"\\\\srv\\x", "", true, 1},
      {"\\\\srv", "", true, 0},
      {"\\\\\\x", "", false, 0},
      {"\\\\srv\\", "", true, 0},
      {"C:\\A\\..\\B", "", true, 1},
      {"C:..\\x", "", true, 0},   // not rooted: ".." after a drive
      {"C:\\..", "", false, 0},
      {"C:", "", true, 0},
      {"x\\C:", "", false, 0},   // a drive only at the head
      {"a:b", "", true, 1},   // drive-relative
      {"ab:c", "", false, 0},
      {"a/b", "", false, 0},
  };
  for (const ValidCase& c : cases) {
    int depth = 99;
    EXPECT_EQ(H_PATHVALID(c.path, &depth, c.options), c.valid) << c.path;
    EXPECT_EQ(depth, c.depth) << c.path;
  }
}

TEST(TruePath, ResolvesUpLevelsOnBothFlavours) {
  ServiceRuntime t;
  xb::testing::TempDir dir;
  // Returns to the earlier directory even when an ASSERT leaves the test early. Declared after t
  // and dir, it is destroyed before them, so xb::rt() still has its runtime and the process has
  // left dir before dir goes.
  struct BackHome {
    std::string was = xb::rt().fs().cwd();
    ~BackHome() { (void)xb::rt().fs().chdir(was); }
  } back_home;
  ASSERT_EQ(xb::rt().fs().chdir(dir.path), 0);
  EXPECT_EQ(H_TRUEPATH("/a/b/../c"), "/a/c");
  EXPECT_EQ(H_TRUEPATH("/a/./b/../../c/"), "/a/c/");
  EXPECT_EQ(H_TRUEPATH("/a/./b"), "/a/./b");  // "." stays as it is
  // A relative path is joined to the current directory, and "x/.." cancels out; this is why the
  // test changes into dir first.
  EXPECT_EQ(H_TRUEPATH("x/../y"), dir.path + "/y");
  EXPECT_EQ(H_ABSPATH("rel"), dir.path + "/rel");

  use_windows();
  // Going up from the only directory keeps the root's separator, "C:\" and not "C:", since a bare
  // drive means its current directory.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\A\\..\\B", "C:\\B"},
      {"C:\\A\\..", "C:\\"},
      {"x\\..\\y", "C:\\WORK\\y"},
      {"D:z", "D:\\z"},
      {"C:", "C:\\WORK\\"},
      {"\\\\srv\\share\\a\\..\\b", "\\\\srv\\share\\b"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(H_TRUEPATH(in), out) << in;
  // One name and three ".." climb above the root, which ends the program with code 2 instead of
  // returning a path.
  auto ending = run_to_end(t, [] { H_TRUEPATH("C:\\a\\..\\..\\.."); });
  EXPECT_EQ(ending.code, 2);
  EXPECT_NE(ending.console.find("EROARE: Catalog eronat C:\\a\\..\\..\\.. ! "), std::string::npos);
}

TEST(MapPath, EnvironmentReferences) {
  ServiceRuntime t;
  ::setenv("DDIR", "/srv/d  ", 1);
  ::unsetenv("NOSUCHDIR");
  // Starts non-empty so that the check after the first call proves that a successful mapping
  // clears the message.
  std::string error = "x";
  // The value was set with trailing blanks, which must be trimmed before "/sub" is joined on.
  EXPECT_EQ(H_MAPPATH("%DDIR%/sub", true, &error), "/srv/d/sub");
  EXPECT_EQ(error, "");
  // A reference counts only at the head of the path and only when its closing % is there;
  // otherwise the text comes back unchanged and without an error.
  EXPECT_EQ(H_MAPPATH("no/%DDIR%", true, &error), "no/%DDIR%");
  EXPECT_EQ(H_MAPPATH("%unclosed", true, &error), "%unclosed");

  // Given an error string, a failed mapping returns the path untouched and puts the reason there.
  // The calls under `fatal` below pass none, and the same failures end the program with code 1.
  EXPECT_EQ(H_MAPPATH("%NOSUCHDIR%/x", true, &error), "%NOSUCHDIR%/x");
  EXPECT_EQ(error, "Variabila de mediu: NOSUCHDIR nu este definita !");
  EXPECT_EQ(H_MAPPATH("%A-B%/x", true, &error), "%A-B%/x");
  EXPECT_EQ(error, "Variabila de mediu incorecta la mapare: %A-B%");

  struct {
    const char* path;
    const char* message;
  } fatal[] = {
      {"%NOSUCHDIR%/x", "EROARE: variabila de mediu: NOSUCHDIR nu este definita !"},
      {"%A-B%", "EROARE: variabila de mediu incorecta la mapare: %A-B%"},
      {"%%", "EROARE: variabila de mediu incorecta la mapare: %%"},
  };
  for (const auto& f : fatal) {
    auto ending = run_to_end(t, [&] { H_MAPPATH(f.path); });
    EXPECT_EQ(ending.code, 1) << f.path;
    EXPECT_NE(ending.console.find(f.message), std::string::npos) << ending.console;
  }
  // Mapping then the machine's separators.
  ::setenv("DDIR", "\\srv\\d", 1);
  // The reference is replaced first, giving "\srv\d\sub\x", and the separators are converted
  // afterwards, so those inside the variable's value change too.
  EXPECT_EQ(H_OSPATH("%DDIR%\\sub\\x"), "/srv/d/sub/x");
  EXPECT_EQ(H_TRPATH("/a/b", "W"), "\\a\\b");
  auto ending = run_to_end(t, [] { H_TRPATH("x", "Q"); });
  EXPECT_NE(ending.console.find("h_TrPath() -targetOS -parametru eronat !"), std::string::npos);
}

TEST(PathParts, JoinAndSplit) {
  ServiceRuntime t;
  // The calls run while the array is being built, so all of them see the Linux rules; the Windows
  // checks have to stay below use_windows(). H_ALIGNEXT pads the name to 9 and cuts the extension
  // to 3: "AB.TXT" becomes AB, seven blanks and TXT.
  struct {
    std::string got, want;
  } cases[] = {
      {H_ADDPATH("x.dbf", "/d"), "/d/x.dbf"},
      {H_ADDPATH("/abs/y", "/d"), "/abs/y"},
      {H_ADDPATH(" x ", " /d/ ", true), "/d/x/"},
      {H_ADDPATH("x", ""), "x"},
      {H_ADDSL("/d"), "/d/"},
      {H_ADDSL("/d/"), "/d/"},
      {H_ADDSL(""), ""},
      {H_CUTSL("/d/"), "/d"},
      {H_FILENAME("/a/b.c.txt"), "b.c.txt"},
      {H_FILENAME("/a/"), ""},
      {H_FILEFNAME("/a/b.c.txt"), "b.c"},
      {H_FILEEXT("/a/b.c.txt"), "txt"},
      {H_FILEEXT("/a.d/b"), ""},
      {H_PATH("/a/b/x*.txt"), "/a/b/"},
      {H_PATH("//bad"), ""},
      {H_DRIVE("C:/x"), ""},
      {H_ALLF(), "*"},
      {H_ALIGNEXT("AB.TXT"), "AB       TXT"},
      {H_ALIGNEXT(".profile"), ".profile"},
      {H_ALIGNEXT("LONGNAME9.HTML"), "LONGNAME9HTM"},
      {H_DELTODIGIT("RO 123456"), "123456"},
      {H_DELTODIGIT("none"), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
  EXPECT_TRUE(H_VALFNAME("a:b.txt"));
  EXPECT_FALSE(H_VALFNAME("a/b"));
  EXPECT_FALSE(H_VALFNAME("  "));
  EXPECT_FALSE(H_RESOURCE("//srv/x"));

  use_windows();
  // No separator is added after a bare drive, because "C:\x" would mean the root and not the
  // drive's current directory.
  EXPECT_EQ(H_ADDPATH("x", "C:"), "C:x");
  EXPECT_EQ(H_ADDPATH("D:\\y", "C:\\d"), "D:\\y");
  EXPECT_EQ(H_DRIVE(" c:\\x"), "c:");
  EXPECT_EQ(H_FILENAME("C:x.txt"), "x.txt");
  EXPECT_TRUE(H_RESOURCE("\\\\srv\\x"));
  EXPECT_FALSE(H_VALFNAME("a:b.txt"));
  EXPECT_EQ(H_ALLF(), "*.*");
}

TEST(WorkstationPath, DriveMappingAndSeparators) {
  {
    ServiceRuntime t;
    ::setenv("P", "/srv/data", 1);
    ::setenv("Q", "/srv", 1);
    ::unsetenv("H_STOS");
    // Both Q (/srv) and P (/srv/data) match this path. P covers more of it, so only "/tmp/X.BAT"
    // remains to follow the drive.
    EXPECT_EQ(H_STPATH("/srv/data/tmp/X.BAT"), "P:\\tmp\\X.BAT");  // the longest directory wins
    EXPECT_EQ(H_STPATH("/srv/other/Y"), "Q:\\other\\Y");
  }
  {
    ServiceRuntime t;
    ::setenv("H_STOS", "Linux", 1);
    // H_STOS picks the separators of the result, while the drive letter is mapped just the same.
    EXPECT_EQ(H_STPATH("/srv/data/tmp/X.BAT"), "P:/tmp/X.BAT");
    EXPECT_EQ(H_STOS("u"), "LINUX");
  }
  ::unsetenv("P");
  ::unsetenv("Q");
  ::unsetenv("H_STOS");
}

TEST(WorkstationPath, MappingsMatchWholeComponents) {
  // A directory matches only up to a separator or the end of the path, so "/srv/data" does not
  // cover "/srv/database". A path without a match keeps its text but still gets the workstation's
  // separators.
  struct {
    std::vector<std::pair<const char*, const char*>> env;
    const char* path;
    const char* want;
  } cases[] = {
      {{{"P", "/srv/data"}}, "/srv/database/x.bat", "\\srv\\database\\x.bat"},
      {{{"P", "/srv/data"}}, "/srv/data", "P:\\"},
      {{{"P", "/srv/data/"}}, "/srv/data/x", "P:\\x"},  // the trailing separator is ignored
      {{{"Z", "/"}}, "/usr/x.bat", "Z:\\usr\\x.bat"},
      {{{"Z", "/"}, {"P", "/srv/data"}}, "/srv/data/y", "P:\\y"},
      {{{"P", "srv/data"}}, "/srv/data/y", "\\srv\\data\\y"},  // only absolute directories map
      {{{"P", "/SRV/data"}}, "/srv/data/y", "\\srv\\data\\y"},  // case-sensitive
      {{{"P", "/no/such/dir"}}, "/no/such/dir/f", "P:\\f"},  // need not exist
  };
  for (const auto& c : cases) {
    ServiceRuntime t;
    ::unsetenv("H_STOS");
    for (const auto& [name, value] : c.env) ::setenv(name, value, 1);
    EXPECT_EQ(H_STPATH(c.path), c.want) << c.path;
    // A leftover Z = "/" would match the later absolute paths and turn the expected "\srv\data\y"
    // into a Z: path.
    for (const auto& [name, value] : c.env) ::unsetenv(name);
  }
}

TEST(FileNameTemplate, DefaultsAndPairs) {
  ServiceRuntime t;
  ::setenv("STATION", "07", 1);
  xb::rt().vars.declare_public("DATAAPPL", xb::Value(xb::Date::from_ymd(2017, 3, 9)));
  xb::eval_text("X_WRITE_XS('xSocObj', {{'SH_NAME', 'Firma'}, {'COD_FISCAL', 'RO 123456'}})");
  // cif takes the digits of COD_FISCAL, aaaa and ll the year and month of DATAAPPL, and ss the
  // STATION variable.
  EXPECT_EQ(H_TRSFFNAME("BIL_cif_aaaall_ss.XML", Substitutions{}), "BIL_123456_201703_07.XML");
  // The four-letter year has to be replaced before the two-letter one, or "aaaa" would come out as
  // "1717".
  EXPECT_EQ(H_TRSFFNAME("aa-xaaaay", Substitutions{}), "17-x2017y");
  // Keys and values are trimmed, and case matters: ' x ' replaces the small x with 1 and leaves
  // the capital X.
  EXPECT_EQ(xb::eval_text("H_TRSFFNAME('N_x_X', {{' x ', ' 1 '}, {'N', 'M'}})").str(), "M_1_X");

  auto bad_list = run_to_end(t, [] { xb::eval_text("H_TRSFFNAME('a', 'x')"); });
  EXPECT_NE(bad_list.console.find("EROARE: tip parametru eronat in h_TrsfFname()"), std::string::npos);
  auto bad_pair = run_to_end(t, [] { xb::eval_text("H_TRSFFNAME('a', {{'a', 1}})"); });
  EXPECT_NE(bad_pair.console.find("EROARE: parametru eronat in h_TrsfFname()"), std::string::npos);
  ::unsetenv("STATION");
}

TEST(Directories, ChainsListingsAndCase) {
  ServiceRuntime t;
  xb::testing::TempDir dir;
  const std::string chain = dir.path + "/t/a/b/c";
  EXPECT_TRUE(H_MD(chain));
  EXPECT_TRUE(H_ISDIR(chain));
  EXPECT_TRUE(H_MD(chain + "/"));  // existing: true
  xb::testing::write_bytes(dir.file("t/f.txt"), "x");
  // A plain file stands in the middle of the chain, so the directory cannot be made.
  EXPECT_FALSE(H_MD(dir.file("t/f.txt/sub")));
  EXPECT_EQ(H_FDEXIST(dir.file("t/f.txt")), "F");
  EXPECT_EQ(H_FDEXIST(dir.file("t/a")), "D");
  EXPECT_EQ(H_FDEXIST(dir.file("t/none")), "");

  // Files first, then each directory followed by its contents.
  xb::testing::write_bytes(dir.file("t/a/g.txt"), "yy");
  std::vector<std::string> paths;
  for (const ListingEntry& e : H_DIRREC(dir.file("t"))) paths.push_back(e.path);
  const std::string base = dir.file("t/");
  EXPECT_EQ(paths, (std::vector<std::string>{base + "f.txt", base + "a", base + "a/g.txt", base + "a/b", base + "a/b/c"}));

  // The upper-case mode touches the last component only.
  EXPECT_EQ(H_SETFILECASE(kCaseUpper, false), 0);  // nothing done
  EXPECT_EQ(cased("/x/abc.dbf"), "/x/abc.dbf");
  // The answer is the mode in force until now; the upper-case mode itself applies from the next
  // name on.
  EXPECT_EQ(H_SETFILECASE(kCaseUpper, true), kCaseAsGiven);
  EXPECT_EQ(cased("/home/u/abc.dbf"), "/home/u/ABC.DBF");

  // New directories get the shared rights on top of what the umask leaves.
  xb::rt().state<platform::Edition>().linux_utility = true;
  ::umask(022);
  ASSERT_TRUE(H_MD(dir.path + "/u/v"));
  struct ::stat st;
  ASSERT_EQ(::stat((dir.path + "/u/v").c_str(), &st), 0);
  // umask 022 leaves 0755 of 0777, and the shared rights add group write, giving 0775.
  EXPECT_EQ(st.st_mode & 0777, 0775u);
  // Upper case is still set from above, but the linux_utility edition takes precedence over it.
  EXPECT_EQ(cased("/x/abc.dbf"), "/x/abc.dbf");  // names as given
}

TEST(Directories, FileOnPath) {
  ServiceRuntime t;
  xb::testing::TempDir dir;
  xb::testing::write_bytes(dir.file("tool.sh"), "");
  const char* old = ::getenv("PATH");
  // Copied at once, because the setenv() below may invalidate the pointer; getenv() gives null
  // when PATH is not set.
  const std::string saved = old ? old : "";
  ::setenv("PATH", ("/nonexistent::" + dir.path).c_str(), 1);
  EXPECT_EQ(H_FILEONPATH("tool.sh"), dir.path + "/tool.sh");
  EXPECT_EQ(H_FILEONPATH("absent.sh"), "");
  EXPECT_EQ(H_FILEONPATH(dir.file("tool.sh")), dir.file("tool.sh"));
  ::setenv("PATH", saved.c_str(), 1);
}

TEST(Directories, ListingKeptInATable) {
  ServiceRuntime t;
  xb::testing::TempDir dir;
  ASSERT_TRUE(H_MD(dir.path + "/files"));
  for (const char* name : {"b.txt", "a.dbf", "longer_name_than_twelve.txt"}) {
    // Each file holds its own name, so the size is known: 5 bytes for b.txt, which MSIZE is
    // checked against below.
    xb::testing::write_bytes(dir.path + "/files/" + name, name);
  }
  const std::string table = dir.file("LIST.DBF");
  // The first argument selects the step: 1 creates the table and leaves it open, 2 adds the
  // entries found, and 3 closes and deletes it.
  ASSERT_TRUE(H_DIRDBF(1, table));
  const xb::Value only_txt = xb::eval_text("{|e| RIGHT(e[1], 4) == '.txt'}");
  // The block sees each entry with its name as element 1 and turns down a.dbf, which leaves two
  // records.
  ASSERT_TRUE(H_DIRDBF(2, dir.path + "/files/*", false, xb::Value(false), "", only_txt));
  EXPECT_EQ(xb::eval_text("LASTREC()").num(), 2);
  EXPECT_EQ(xb::eval_text("MNAME").str(), "b.txt       ");
  EXPECT_EQ(xb::eval_text("MSIZE").num(), 5);
  xb::eval_text("DBSKIP()");
  EXPECT_EQ(xb::eval_text("MNAME").str(), "longer_name_");  // names are cut to the field
  ASSERT_TRUE(H_DIRDBF(3, table));
  EXPECT_FALSE(xb::rt().fs().exists(table));
}

TEST(Directories, ListingLeavesTheCallersTableAlone) {
  ServiceRuntime t;
  xb::testing::TempDir dir;
  const std::string other = dir.file("OTHER.DBF");
  xb::testing::build_table(other, {{"MNAME2", 'C', 5, 0, 0}}, "OTHER", [](xb::table::WorkArea& a) {
    // Three records make a stray append visible: if the listing went into the caller's table,
    // lastrec() would no longer be 3.
    for (int i = 0; i < 3; ++i) a.append();
    a.commit();
  });
  xb::table::WorkAreas& w = xb::table::work_areas();
  EXPECT_FALSE(H_DIRDBF(2, dir.path + "/*"));  // no listing open
  ASSERT_TRUE(xb::testing::use(other, "OTHER"));
  const int other_area = w.current_number();
  xb::testing::write_bytes(dir.file("f.txt"), "f");
  const std::string table = dir.file("LIST.DBF");
  ASSERT_TRUE(H_DIRDBF(1, table));
  EXPECT_NE(w.current_number(), other_area);
  w.select(other_area);  // the caller goes back to its own table
  // The listing table is not the selected one here, so step 2 has to find it by itself and then
  // leave the caller's area selected.
  ASSERT_TRUE(H_DIRDBF(2, dir.path + "/*.txt"));
  EXPECT_EQ(w.current_number(), other_area);
  EXPECT_EQ(w.find(other_area)->lastrec(), 3u);
  ASSERT_TRUE(H_DIRDBF(3, table));
  ASSERT_NE(w.find(other_area), nullptr);
  EXPECT_EQ(w.find(other_area)->lastrec(), 3u);
  EXPECT_FALSE(xb::rt().fs().exists(table));
}

}  // namespace
}  // namespace services
