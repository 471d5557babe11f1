// The demo's catalog of operations, windows and lists of the notes
// (" Configurare " -> "Notite" -> "operatii/ferestre/liste"), headless.
// Without "M" it only shows: an add signals an invalid key and nothing is
// written. With "M": a record screen numbered past 20 is refused with the
// numbers allowed; an empty list 07 is added and list 03 moved onto it, the
// fields' list marks following from 3 to 7; the listing shows the
// definitions grouped by kind with their characteristics; deleting list 07
// blanks the marks at 7.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "statements/shell/program_support.h"
#include "xbase/table/table_fixtures.h"

namespace shell {
namespace {

// The keys to the catalog window, from the main menu.
constexpr const char* kToTflCatalog = "wait 0.3\nLeft\nLeft\nwait 0.2\nEnd\nEnter\nwait 0.3\nEnd\nEnter\nwait 0.5\n";
// "Adaugare" / the n-th kind (0 hooks ... 5 lists).
std::string tfl_add_kind(int n) {
  std::string keys = "Right\nRight\nRight\nEnter\nwait 0.2\n";
  for (int i = 0; i < n; ++i) keys += "Down\n";
  return keys + "Enter\nwait 0.3\n";
}

struct TflCatalogDemo {
  TflCatalogDemo() { EXPECT_TRUE(testing::make_demo(demo)); }
  testing::Run run(const std::string& keys, bool maintenance = true) const {
    std::vector<std::string> args = {demo};
    if (maintenance) args.push_back("M");
    return testing::run_headless(testing::varmolt_binary(), args, std::string(kToTflCatalog) + keys);
  }
  // "value|value|..." of one column of a catalog, read with dbfread; rows
  // filtered on `where` = value when given.
  std::string column(const std::string& table, const std::string& name, const std::string& where = "",
                     const std::string& value = "") const {
    const std::string cmd =
        "/usr/bin/python3 -c \"import dbfread,sys\nt=dbfread.DBF(sys.argv[1])\n"
        "print('|'.join(str(r[sys.argv[2]]).rstrip() for r in t\n"
        "  if not sys.argv[3] or r[sys.argv[3]]==sys.argv[4]))\" " +
        testing::quoted(demo + "/" + table + ".DBF") + " " + name + " " + testing::quoted(where) + " " +
        testing::quoted(value) + " 2>&1";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
      char buf[4096];
      std::size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      ::pclose(p);
    }
    return out;
  }
  xb::testing::TempDir root;
  std::string demo = root.path + "/demo";
};

bool shows(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(TflCatalog, KindsNumbersMoveAndListing) {
  TflCatalogDemo d;
  const std::string definitions = xb::testing::read_bytes(d.demo + "/TFL.DBF");
  const testing::Run read_only = d.run(tfl_add_kind(5) + "wait 0.3\n", false);
  EXPECT_TRUE(shows(read_only.dump, "Operatii, ferestre si liste / Notite")) << read_only.dump;
  EXPECT_FALSE(shows(read_only.dump, "ADAUGARE TIP LISTA")) << read_only.dump;
  EXPECT_EQ(xb::testing::read_bytes(d.demo + "/TFL.DBF"), definitions);

  const testing::Run past = d.run(tfl_add_kind(4) + "\"21\"\nEnter\nwait 0.3\n");
  EXPECT_TRUE(shows(past.dump, "ADAUGARE TIP FEREASTRA ARTICOL / Notite")) << past.dump;
  EXPECT_TRUE(shows(past.dump, "Valori admise: 01, ..., 20 !")) << past.dump;

  // An empty list 07 (its kind stays blank), saved.
  const testing::Run added = d.run(tfl_add_kind(5) + "\"07\"\nEnter\nCtrl+W\nwait 0.3\nEnter\nwait 0.5\n");
  EXPECT_TRUE(shows(added.dump, "LISTA    07")) << added.dump;
  EXPECT_EQ(d.column("TFL", "NR", "ORD", "5"), "01|02|03|04|07\n");
  const std::string marks = d.column("CMPS", "LL");
  EXPECT_EQ(marks, "X X|X|XX1|X|||TT2|TT2|\n");

  // "Operatii" / "Mutare" of list 03 onto 07.
  const testing::Run moved = d.run(
      "End\nUp\nUp\nwait 0.2\nRight\nRight\nwait 0.2\nEnter\nwait 0.2\nDown\nwait 0.2\nEnter\nwait 0.3\n\"07\"\n"
      "Enter\nwait 0.5\n");
  EXPECT_TRUE(shows(moved.dump, "LISTA    07  Fise notite")) << moved.dump;
  EXPECT_EQ(d.column("TFL", "DENUM", "ORD", "5"), "Lista notite|Sumar pe tipuri||Comanda J_L04|Fise notite\n");
  EXPECT_EQ(d.column("CMPS", "LL"), "X     X|X|XX    1|X|||TT    2|TT    2|\n");

  // "Stergere" of list 07: its marks blanked, the row gone.
  const testing::Run deleted =
      d.run("End\nwait 0.2\nRight\nRight\nRight\nRight\nwait 0.2\nEnter\nwait 0.3\nEnter\nwait 0.5\n");
  EXPECT_FALSE(shows(deleted.dump, "LISTA    07")) << deleted.dump;
  EXPECT_EQ(d.column("TFL", "NR", "ORD", "5"), "01|02|03|04\n");
  EXPECT_EQ(d.column("CMPS", "LL"), "X|X|XX|X|||TT|TT|\n");

  // "Listare sel." on the screen: grouped by kind, with the
  // characteristics and the expressions.
  const testing::Run listed =
      d.run("Right\nRight\nRight\nRight\nRight\nEnter\nwait 0.5\nDown\nEnter\nwait 0.3\nCtrl+W\nwait 1.0\nPgDn\nwait "
            "0.3\nPgDn\nwait 0.3\n");
  for (const char* part : {" TIP:ARTICOL", " 01 Nota", "Se utilizeaza in adaugare", " TIP:LISTA",
                           "Grupa1:  J_02C  Salt de pg: Nu", "FILT.-CIMP:"}) {
    EXPECT_TRUE(shows(listed.dump, part)) << part << "\n" << listed.dump;
  }
}

}  // namespace
}  // namespace shell
