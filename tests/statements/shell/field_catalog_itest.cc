// The demo's field catalog of the notes (" Configurare " -> "Notite" ->
// "Descriere: cimpuri"), headless. With "M": a field added becomes a blank
// column of every note at its catalog place, shown at once by the notes'
// browse and record screen it is marked for; deleting a field named by a
// record screen's formula or an index key is refused with the place named;
// closing a field blanks its column; a rename carries the values and the
// formulas. Without "M" the catalog only shows:
// an add signals an invalid key and writes nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "statements/shell/program_support.h"
#include "xbase/table/table_fixtures.h"

namespace shell {
namespace {

// The keys to the catalog window, from the main menu.
constexpr const char* kToFieldCatalog = "wait 0.3\nLeft\nLeft\nwait 0.2\nEnd\nEnter\nwait 0.3\nEnd\nUp\nEnter\nwait 0.5\n";

struct FieldCatalogDemo {
  FieldCatalogDemo() { EXPECT_TRUE(testing::make_demo(demo)); }
  testing::Run run(const std::string& keys, bool maintenance = true) const {
    std::vector<std::string> args = {demo};
    if (maintenance) args.push_back("M");
    return testing::run_headless(testing::varmolt_binary(), args, std::string(kToFieldCatalog) + keys);
  }
  // The notes' columns, then one column's values, read with dbfread.
  std::string notes(const std::string& column) const {
    const std::string cmd = "/usr/bin/python3 -c \"import dbfread,sys\nt=dbfread.DBF(sys.argv[1])\n"
                            "print(','.join(t.field_names))\nprint('|'.join(repr(r[sys.argv[2]]) for r in t))\" " +
                            testing::quoted(demo + "/J_.DBF") + " " + column + " 2>&1";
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

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(FieldCatalog, AddDeleteAndCloseKeepTheNotesInStep) {
  FieldCatalogDemo d;
  const std::string catalog = xb::testing::read_bytes(d.demo + "/CMPS.DBF");
  const testing::Run read_only = d.run("Right\nRight\nRight\nEnter\nwait 0.2\nEnter\nwait 0.3\n", false);
  EXPECT_TRUE(has(read_only.dump, "Cimpuri / Notite")) << read_only.dump;
  EXPECT_FALSE(has(read_only.dump, "ADAUGARE CIMP")) << read_only.dump;
  EXPECT_EQ(xb::testing::read_bytes(d.demo + "/CMPS.DBF"), catalog);

  const testing::Run added =
      d.run("Right\nRight\nRight\nEnter\nwait 0.2\nEnter\nwait 0.3\n\"J_07\"\nEnter\n\"Responsabil\"\nEnter\n\"C\"\nEnter\n"
            "\"20\"\nEnter\nEnter\nEnter\nEnter\nEnter\nEnter\nF1\nwait 0.5\nEnter\nwait 0.3\nEnter\nF1\nDown\n"
            "\"X\"\nDown\nF1\nCtrl+W\nwait 0.5\n");
  // Browse window 01 marked through F1 on the mark string (its pick list),
  // record screen 01 typed; F1 fills both titles with the name.
  EXPECT_TRUE(has(added.dump, "J_07   Responsabil                    X           X")) << added.dump;
  const std::string column = d.notes("SJ_07");
  EXPECT_TRUE(has(column, "SJ_06,SJ_07,SJ_A1")) << column;
  EXPECT_TRUE(has(column, "''|''|''")) << column;
  EXPECT_FALSE(has(column, "Error")) << column;
  // At once the notes' browse shows the column and screen 01 the field.
  const testing::Run browse = testing::run_headless(testing::varmolt_binary(), {d.demo}, "Ctrl+F1\nwait 0.3\n");
  EXPECT_TRUE(has(browse.dump, "│   Cost   │    Responsabil     │")) << browse.dump;
  const testing::Run screen = testing::run_headless(testing::varmolt_binary(), {d.demo},
                                                    "Ctrl+F1\nwait 0.3\nRight\nEnter\nwait 0.2\nEnter\nwait 0.3\n");
  EXPECT_TRUE(has(screen.dump, "│Ore                 :     1.00")) << screen.dump;
  EXPECT_TRUE(has(screen.dump, "│Responsabil         :      ")) << screen.dump;

  struct Refusal {
    const char* keys;
    const char* message;
  } const refusals[] = {
      {"Right\nRight\nRight\nRight\nDown\nDown\nDown\nDown\nDown\nDown\nDown\nwait 0.2\nEnter\nwait 0.3\n\"D\"\nwait 0.3\n",
       "J_A1 referit din ARTICOL 01"},
      {"Right\nRight\nRight\nRight\nDown\nDown\nDown\nwait 0.2\nEnter\nwait 0.3\n",
       "Cimp referit din expresiile cheilor de index !"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.message);
    const testing::Run run = d.run(r.keys);
    EXPECT_TRUE(has(run.dump, "STERGERE CIMP / Notite")) << run.dump;
    EXPECT_TRUE(has(run.dump, r.message)) << run.dump;
  }
  EXPECT_TRUE(has(d.notes("SJ_A1"), "Inchiderea lunii"));

  // "Modificare" / "Cod cimp" J_05 -> J_08: the values move and J_06's
  // cost formula reads J_08.
  const std::string hours = d.notes("SJ_05");
  const testing::Run renamed = d.run(
      "Down\nDown\nDown\nDown\nwait 0.2\nRight\nRight\nwait 0.2\nEnter\nwait 0.2\nDown\nDown\nEnter\nwait 0.3\n\"J_08\"\n"
      "Enter\nwait 0.2\n\"D\"\nwait 0.8\n");
  EXPECT_TRUE(has(renamed.dump, "J_08   Ore")) << renamed.dump;
  const std::string moved = d.notes("SJ_08");
  EXPECT_TRUE(has(moved, "SJ_02C,SJ_08,SJ_06")) << moved;
  EXPECT_EQ(moved.substr(moved.find('\n')), hours.substr(hours.find('\n')));
  EXPECT_TRUE(has(xb::testing::read_bytes(d.demo + "/CMPF.DBF"), "J_08*50"));

  const testing::Run closed = d.run("Right\nRight\nRight\nRight\nRight\nDown\nDown\nDown\nDown\nDown\nDown\nDown\nwait 0.2\nEnter\nwait 0.5\n");
  EXPECT_FALSE(has(closed.dump, "J_A1   Subiect")) << closed.dump;  // closed fields are filtered out
  const std::string subjects = d.notes("SJ_A1");
  EXPECT_FALSE(has(subjects, "Inchiderea lunii")) << subjects;
  EXPECT_TRUE(has(subjects, "''|''|''")) << subjects;
}

}  // namespace
}  // namespace shell
