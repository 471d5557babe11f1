/*
 * Loads catalog tables into numbered slots and checks how aliases, paths, indexes and access modes
 * come out. load_catalog() turns rows into slots, slot_of() gives the number of an alias, or 0
 * when it has none, and catalog_entry() gives what the slot holds. Expression text sees the same
 * slots through arrays such as h_FileNames and variables such as fil_grsd, so a change made there
 * shows in the C++ calls too. H_FIL0 or a fil0 row can lay a local catalog over the main one.
 */
#include "framework/services/catalog.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "framework/services/catalog_fixture.h"
#include "framework/services/netuse.h"
#include "framework/services/service_fixture.h"
#include "xbase/compile.h"
#include "xbase/table/table_fixtures.h"

namespace services {
namespace {

using testing::CatalogRow;
using testing::make_catalog;
using testing::run_to_end;
using testing::ServiceRuntime;

// A data directory and a second one, x, that DATA2 names. Construct it before load_catalog(): it
// also clears H_FIL0, which could otherwise bring in a local catalog from the environment.
struct CatalogDirs {
  CatalogDirs() {
    data = root.path + "/data/";
    ::mkdir(data.c_str(), 0777);
    ::mkdir((root.path + "/x").c_str(), 0777);
    ::setenv("DATA2", (root.path + "/x/").c_str(), 1);
    ::unsetenv("H_FIL0");
  }
  // The environment belongs to the process; an H_FIL0 left set would point the next test at a
  // directory already removed.
  ~CatalogDirs() {
    ::unsetenv("DATA2");
    ::unsetenv("H_FIL0");
  }
  xb::testing::TempDir root;
  std::string data;
};

// For application B these nine rows fill five slots, and with the catalog itself in slot 1 that
// makes six. Dropped are the second grsd row, xapp (open to X alone), the deleted row and the one
// without name and path. The order matters: grsd, as the first row, gets slot 2, which the tests
// use as a number.
const std::vector<CatalogRow> kRows = {
    {"grsd", "GRSD", "", "Grupe de situatii", "", {"GRSD1"}, {"COD"}},
    {"grsd", "OTHER", "", "second row of an alias", "", {}, {}},
    {"xapp", "XAPP", "", "another application's", "X", {}, {}},
    {"gone", "GONE", "", "deleted row", "", {}, {}, true},
    {"envr", "ENVR", "%DATA2%sub", "mapped", "", {"E1", "E2"}, {"K1", "K2"}},
    {"none", "", "", "no name, no path", "", {}, {}},
    {"appb", "APPB", "", "for A and B", "AB", {}, {}},
    {"prn", "LPT1", "", "printer device", "", {}, {}},
    {"prn2", "OUT.TXT", "../print", "printer file under the data", "", {}, {}},
};

// An entry holds eight index names whatever the row gives, so the expected list is padded with
// empty ones.
std::vector<std::string> indexes(std::initializer_list<std::string> given) {
  std::vector<std::string> v(given);
  v.resize(8);
  return v;
}

TEST(CatalogLoad, RowsBecomeSlots) {
  ServiceRuntime t;
  CatalogDirs d;
  make_catalog(d.data + "FILES.DBF", kRows);
  load_catalog(d.data, "B");

  EXPECT_EQ(slot_of("file"), 1);
  const CatalogEntry files = *catalog_entry(1);
  EXPECT_EQ(files.name, d.data + "FILES");
  EXPECT_EQ(files.user_name, "CATALOG FISIERE");
  EXPECT_EQ(files.key, "ALIAS");

  const int grsd = slot_of("grsd");
  ASSERT_EQ(grsd, 2);
  const CatalogEntry g = *catalog_entry(grsd);
  // The first row of an alias wins, so this is GRSD and not OTHER.
  EXPECT_EQ(g.name, d.data + "GRSD");
  EXPECT_EQ(g.path, d.data);
  EXPECT_EQ(g.indexes, indexes({d.data + "GRSD1"}));
  EXPECT_EQ(g.key, "COD");
  EXPECT_EQ(g.mode, "W");
  EXPECT_EQ(g.user_name, "Grupe de situatii");
  EXPECT_TRUE(g.log_key.is_nil());

  const CatalogEntry e = *catalog_entry(slot_of("envr"));
  // DATA2 ends in x/, so %DATA2%sub becomes x/sub, and a final separator is added; the index names
  // get the same directory.
  EXPECT_EQ(e.path, d.root.path + "/x/sub/");
  EXPECT_EQ(e.indexes, indexes({d.root.path + "/x/sub/E1", d.root.path + "/x/sub/E2"}));
  EXPECT_EQ(e.key, "K1");

  EXPECT_EQ(slot_of("xapp"), 0);
  EXPECT_EQ(slot_of("gone"), 0);
  EXPECT_EQ(slot_of("none"), 0);
  EXPECT_NE(slot_of("appb"), 0);
  // A printer device stays as it is; a printer file under the data joins it.
  EXPECT_EQ(catalog_entry(slot_of("prn"))->name, "LPT1");
  EXPECT_EQ(catalog_entry(slot_of("prn"))->path, "");
  // The relative path is joined as written; the .. is not resolved.
  EXPECT_EQ(catalog_entry(slot_of("prn2"))->name, d.data + "../print/OUT.TXT");
  EXPECT_EQ(catalog_size(), 6);
  // Stored expressions see the same arrays.
  EXPECT_EQ(xb::eval_text("h_FileNames[fil_grsd]").str(), d.data + "GRSD");
  EXPECT_EQ(xb::eval_text("LEN(h_IndexFiles[fil_grsd])").num(), 8);
  // The catalog table is closed again.
  EXPECT_EQ(xb::table::work_areas().find(1), nullptr);
}

TEST(CatalogLoad, LocalCatalogOverridesRemovesAndAdds) {
  ServiceRuntime t;
  CatalogDirs d;
  make_catalog(d.data + "FILES.DBF", kRows);
  const std::string local = d.root.path + "/local/";
  ::mkdir(local.c_str(), 0777);
  // A row with neither name nor path removes an alias, a known alias is replaced, and an unknown
  // one is added.
  make_catalog(local + "FILES.DBF", {
                                        {"grsd", "", "", "", "", {}, {}},
                                        {"envr", "ENV2", "loc", "local one", "", {"L1"}, {"LK"}},
                                        {"new", "NEW", "", "added", "", {}, {}},
                                        {"arch", "ARH", "arh", "archive", "", {}, {}},
                                        {"fil0", "SELF", "", "ignored", "", {}, {}},
                                    });
  ::setenv("H_FIL0", local.c_str(), 1);
  load_catalog(d.data, "B");

  EXPECT_TRUE(xb::rt().vars.get("fil_grsd").is_nil());
  const CatalogEntry emptied = *catalog_entry(2);  // the slot keeps its number
  EXPECT_EQ(emptied.name, "");
  EXPECT_EQ(emptied.indexes, indexes({}));

  const CatalogEntry e = *catalog_entry(slot_of("envr"));
  EXPECT_EQ(e.path, local + "loc/");
  EXPECT_EQ(e.name, local + "loc/ENV2");
  // The local row replaces the index list as a whole, so E2 of the main row is gone.
  EXPECT_EQ(e.indexes, indexes({local + "loc/L1"}));
  EXPECT_EQ(e.user_name, "local one");
  EXPECT_EQ(catalog_entry(slot_of("new"))->name, local + "NEW");
  EXPECT_EQ(catalog_entry(slot_of("arch"))->name, d.data + "arh/ARH");  // archives stay under the data

  const CatalogEntry f0 = *catalog_entry(slot_of("fil0"));
  // fil0 stands for the local catalog's own table, so the SELF of its row has no effect.
  EXPECT_EQ(f0.name, local + "FILES");
  EXPECT_EQ(f0.user_name, "Catalogul fisierelor local");
}

TEST(CatalogLoad, NoLocalCatalogWhenSwitchedOff) {
  ServiceRuntime t;
  CatalogDirs d;
  const std::string local = d.root.path + "/local/";
  ::mkdir(local.c_str(), 0777);
  std::vector<CatalogRow> rows = kRows;
  // This row alone would bring in the local catalog, whose empty grsd row removes the alias. The
  // grsd slot therefore tells whether the local catalog was read.
  rows.push_back({"fil0", "FILES", local, "local catalog row", "", {}, {}});
  make_catalog(d.data + "FILES.DBF", rows);
  make_catalog(local + "FILES.DBF", {{"grsd", "", "", "", "", {}, {}}});
  ::setenv("H_FIL0", "NUL", 1);
  load_catalog(d.data, "B");
  EXPECT_NE(slot_of("grsd"), 0);
  EXPECT_TRUE(xb::rt().vars.get("fil_fil0").is_nil());

  // Without H_FIL0 the row names the local catalog.
  ServiceRuntime other;
  ::unsetenv("H_FIL0");
  load_catalog(d.data, "B");
  EXPECT_EQ(slot_of("grsd"), 0);
}

TEST(CatalogLoad, MissingCatalogEndsTheProgram) {
  ServiceRuntime t;
  CatalogDirs d;
  auto ending = run_to_end(t, [&] { load_catalog(d.data, "B"); });
  EXPECT_EQ(ending.code, 1);
  EXPECT_NE(ending.console.find("EROARE: Acces nereusit la FILES.DBF"), std::string::npos);

  // A local catalog held exclusively by another station: the open retries,
  // the user abandons, and the program ends the same way.
  make_catalog(d.data + "FILES.DBF", kRows);
  const std::string local = d.root.path + "/local/";
  ::mkdir(local.c_str(), 0777);
  make_catalog(local + "FILES.DBF", {});
  ::setenv("H_FIL0", local.c_str(), 1);
  // Two runtimes play two stations: holder keeps the local catalog open, and second, built after
  // it, does the loading and meets the refusal.
  ServiceRuntime holder;
  ASSERT_TRUE(xb::testing::use(local + "FILES.DBF", "HELD", false));
  ServiceRuntime second;
  // Makes the refused open fail quietly, so that the service retries; Esc comes later on the
  // script's clock and abandons the wait.
  testing::answer_contention_quietly();
  second.terminal->script().at(30).key("Esc");
  auto abandoned = run_to_end(second, [&] { load_catalog(d.data, "B"); });
  EXPECT_EQ(abandoned.code, 1);
  EXPECT_NE(abandoned.console.find("EROARE: Acces nereusit la FILES.DBF"), std::string::npos);
}

TEST(CatalogLoad, AnUndefinedEnvironmentReferenceEndsTheProgram) {
  ServiceRuntime t;
  CatalogDirs d;
  ::unsetenv("NOSUCHDATA");
  make_catalog(d.data + "FILES.DBF", {{"bad", "BAD", "%NOSUCHDATA%x", "bad path", "", {}, {}}});
  auto ending = run_to_end(t, [&] { load_catalog(d.data, "B"); });
  EXPECT_EQ(ending.code, 1);
  EXPECT_NE(ending.console.find("EROARE: variabila de mediu: NOSUCHDATA nu este definita !"), std::string::npos);
}

TEST(CatalogTuples, SaveRestoreAndDelete) {
  ServiceRuntime t;
  CatalogDirs d;
  make_catalog(d.data + "FILES.DBF", kRows);
  load_catalog(d.data, "B");
  const int grsd = slot_of("grsd");
  // A slot number gives one tuple; a list of aliases, further down, gives pairs of alias and
  // tuple, with nil for an alias without a slot.
  const xb::Value tuple = X_SAVE_FILE(xb::Value(grsd));
  ASSERT_TRUE(tuple.is_array());
  EXPECT_EQ(tuple.arr().at1(1).str(), d.data);
  EXPECT_EQ(tuple.arr().at1(5).str(), "W");  // the mode comes before the key
  EXPECT_EQ(tuple.arr().at1(6).str(), "COD");

  // Two fields are changed, one through the C++ setter and one through the array in expression
  // text, and the tuple must undo both.
  set_slot_mode(grsd, "R");
  xb::eval_text("h_FileNames[fil_grsd] := 'elsewhere'");
  X_REST_FILE(xb::Value("grsd"), tuple);
  EXPECT_EQ(slot_mode(grsd), "W");
  EXPECT_EQ(slot_file_name(grsd), d.data + "GRSD");

  const xb::Value listed = X_SAVE_FILE(xb::Value(xb::make_array({xb::Value("grsd"), xb::Value("zz")})));
  EXPECT_EQ(listed.arr().size(), 2u);
  EXPECT_TRUE(listed.arr().at1(2).arr().at1(2).is_nil());  // no slot: nothing

  // A nothing tuple removes the alias; the slot number stays used.
  X_REST_FILE(xb::Value(xb::make_array({xb::Value(xb::make_array({xb::Value("grsd"), xb::Value()}))})), xb::Value());
  EXPECT_TRUE(xb::rt().vars.get("fil_grsd").is_nil());
  EXPECT_TRUE(xb::eval_text("h_FileNames[2]").is_nil());
  // Keeping the count means that the numbers of later slots do not shift.
  EXPECT_EQ(catalog_size(), 6);

  for (const char* bad : {"X_SAVE_FILE(.T.)", "X_REST_FILE(12)"}) {
    auto ending = run_to_end(t, [&] { xb::eval_text(bad); });
    EXPECT_EQ(ending.code, 1) << bad;
  }
  EXPECT_NE(run_to_end(t, [] { xb::eval_text("X_SAVE_FILE(.T.)"); }).console.find("x_save_file() -parametrii eronati!"),
            std::string::npos);
}

TEST(CatalogNewAlias, RegistersAndReRegisters) {
  ServiceRuntime t;
  CatalogDirs d;
  make_catalog(d.data + "FILES.DBF", kRows);
  load_catalog(d.data, "B");

  // A new alias takes the next number, which is then also the catalog size. With no index names
  // the missing key is accepted.
  const int slot = H_NEWALIAS("tmpx", "/t", "TMPX", xb::Value("Temporar"), xb::Value(), xb::Value(), xb::Value(),
                              xb::Value());
  EXPECT_EQ(slot, catalog_size());
  EXPECT_EQ(slot_of("tmpx"), slot);
  CatalogEntry e = *catalog_entry(slot);
  EXPECT_EQ(e.name, "/t/TMPX");
  EXPECT_EQ(e.path, "/t/");
  EXPECT_EQ(e.mode, "W");
  EXPECT_EQ(e.indexes, indexes({}));

  // Ten index names are cut to eight; the log key defaults to the record key.
  xb::Value many = xb::eval_text("{'1','2','3','4','5','6','7','8','9','10'}");
  // The same alias keeps its slot and is filled anew; the nil in fourth place leaves the user name
  // alone.
  H_NEWALIAS("tmpx", "/u", "TMPY", xb::Value(), many, xb::Value("CODE"), xb::Value(), xb::Value());
  e = *catalog_entry(slot);
  EXPECT_EQ(e.indexes.size(), 8u);
  EXPECT_EQ(e.indexes[7], "8");
  EXPECT_EQ(e.key, "CODE");
  EXPECT_EQ(e.log_key.str(), "CODE");
  EXPECT_EQ(e.user_name, "Temporar");  // kept when not given

  struct {
    const char* expr;
    const char* message;
  } fatal[] = {
      {"H_NEWALIAS('', '/t', 'X')", "h_NewAlias(...) cu parametrii eronati"},
      {"H_NEWALIAS('a1', '', 'X')", "h_NewAlias(...) cu parametrii eronati"},
      {"H_NEWALIAS('a2', '/t', 'X', , {'I1'})", "h_NewAlias(...) fara cheia primara !"},
  };
  for (const auto& f : fatal) {
    auto ending = run_to_end(t, [&] { xb::eval_text(f.expr); });
    EXPECT_EQ(ending.code, 1) << f.expr;
    EXPECT_NE(ending.console.find(f.message), std::string::npos) << ending.console;
  }
  // The slot arrays must be equally long. Growing one of them by hand makes the next registration
  // end the program.
  xb::eval_text("AADD(h_FileNames, 'one too many')");
  auto incoherent = run_to_end(t, [] { xb::eval_text("H_NEWALIAS('a3', '/t', 'X')"); });
  EXPECT_NE(incoherent.console.find("Incoerenta in tabela sistem descriptoare de fisiere !"), std::string::npos);
}

TEST(CatalogAccessModes, ProbeOnDisk) {
  ServiceRuntime t;
  CatalogDirs d;
  make_catalog(d.data + "FILES.DBF", {{"grsd", "GRSD", "", "Grupe", "", {}, {}},
                                      {"ro", "RO", "", "read only", "", {}, {}},
                                      {"abs", "ABSENT", "", "absent", "", {}, {}}});
  // The tables are built before the faulty file system goes in, and abs gets no file on purpose,
  // to produce mode A.
  testing::make_coded_table(d.data + "GRSD", "", {"A"});
  testing::make_coded_table(d.data + "RO", "", {"A"});
  auto fs = std::make_unique<xb::FaultyFileSystem>();
  fs->fail("/RO.DBF", EACCES, true);
  xb::rt().set_fs(std::move(fs));
  load_catalog(d.data, "B");
  H_GETACCESMODE({slot_of("grsd"), slot_of("ro"), slot_of("abs")});
  EXPECT_EQ(slot_mode(slot_of("grsd")), "W");
  EXPECT_EQ(slot_mode(slot_of("ro")), "R");
  EXPECT_EQ(slot_mode(slot_of("abs")), "A");
  EXPECT_EQ(xb::table::work_areas().open_areas().size(), 0u);  // the probes closed their scratch areas

  // Each call returns the regime it replaces: W, then R, then R again, the last showing that x was
  // stored as R.
  EXPECT_EQ(H_SETACCESMODE("R"), "W");
  EXPECT_EQ(access_regime(), 'R');
  EXPECT_EQ(H_SETACCESMODE("x"), "R");  // anything else only reads
  EXPECT_EQ(H_SETACCESMODE("W"), "R");
}

}  // namespace
}  // namespace services
