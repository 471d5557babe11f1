/*
 * Checks how tables of another application's database are reached in two ways: X_MAPW adds them to
 * our own loaded catalog, and the H_EXTUSE object opens them directly without it. Both are run
 * against a fixture that lays out two sibling directories, each with its own FILES.DBF, where ours
 * points to the other by a relative path. Success is read from the catalog entries and work areas,
 * failure from the message kept by last_mapw_error() or OX:serrmsg. Every route must leave no area
 * open once it has failed or been closed.
 */
#include "framework/services/foreign.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "framework/services/catalog.h"
#include "framework/services/catalog_fixture.h"
#include "framework/services/paths.h"
#include "framework/services/service_fixture.h"
#include "framework/services/table_access.h"
#include "framework/services/table_layouts.h"
#include "xbase/compile.h"
#include "xbase/table/table_fixtures.h"

namespace services {
namespace {

using testing::CatalogRow;
using testing::ServiceRuntime;

// Our data directory names another application's database ("X") beside it.
struct TwoDatabases {
  // Everything is written to disk before load_catalog, which reads our FILES.DBF. Our own
  // application is B, while the other catalog's rows are filtered for X, the code handed to
  // X_MAPW.
  TwoDatabases() {
    ::unsetenv("H_FIL0");
    data = dir.path + "/data/";
    other = dir.path + "/other/";
    ::mkdir(data.c_str(), 0777);
    ::mkdir(other.c_str(), 0777);
    ::mkdir((other + "bal").c_str(), 0777);
    // Y points to a directory that is not created, for the case of a database without a catalog.
    testing::make_catalog(data + "FILES.DBF", {{"X", "", "../other", "Contabilitate", "", {}, {}},
                                               {"Y", "", "../none", "Nimic", "", {}, {}}});
    // "cbal" lies in the subdirectory "bal" and names no application, "cont" has an index, and
    // "xonl" is reserved for Z, so X must not see it.
    testing::make_catalog(other + "FILES.DBF", {
                                                   {"apl", "APL", "", "Aplicatii", "X", {}, {}},
                                                   {"cont", "CONT", "", "Plan de conturi", "X", {"CONT1"}, {"CODE"}},
                                                   {"cbal", "CBAL", "bal", "Balanta", "", {}, {}},
                                                   {"xonl", "XONL", "", "only for Z", "Z", {}, {}},
                                               });
    // This row is what admits X to the database; a later test replaces it with Z to get the
    // refusal.
    testing::make_table(other + "APL.DBF", layouts::apl(), {{{"CODE", xb::Value("X")}}});
    testing::make_coded_table(other + "CONT", other + "CONT1", {"401", "5121"});
    testing::make_coded_table(other + "bal/CBAL", "", {"1"});
    testing::answer_contention_quietly();
    load_catalog(data, "B");
  }
  xb::testing::TempDir dir;
  std::string data, other;
};

TEST(ForeignDatabase, MapsTablesReadOnly) {
  ServiceRuntime t;
  TwoDatabases d;
  // Area 9 is chosen so that the check below can tell that X_MAPW goes back to the caller's area
  // after reading the other catalogs.
  xb::table::work_areas().select(9);
  // A plain name keeps its alias; a pair gives the foreign name and then the local one. So "cbal"
  // is known here only as "bal", and slot_of("cbal") stays 0.
  ASSERT_TRUE(X_MAPW("X", "Contabilitate", xb::eval_text("{'cont', {'cbal', 'bal'}}")));
  EXPECT_EQ(xb::table::work_areas().current_number(), 9);
  EXPECT_EQ(xb::table::work_areas().open_areas().size(), 0u);  // the catalogs are closed again
  const CatalogEntry cont = *catalog_entry(slot_of("cont"));
  // The path is joined and not normalized: the data directory, then "../other/", then the file
  // name.
  EXPECT_EQ(cont.name, d.data + "../other/CONT");
  EXPECT_EQ(cont.mode, "R");
  EXPECT_EQ(cont.key, "CODE");
  EXPECT_EQ(cont.indexes[0], d.data + "../other/CONT1");
  EXPECT_EQ(catalog_entry(slot_of("bal"))->name, d.data + "../other/bal/CBAL");
  EXPECT_EQ(slot_of("cbal"), 0);

  // Mode "R" in the mapped entry is what makes the table open read-only.
  ASSERT_TRUE(H_USEALIAS(xb::Value("cont"), nullptr));
  EXPECT_TRUE(xb::table::current_table().readonly());
  EXPECT_EQ(xb::eval_text("TRIM(CODE)").str(), "401");
}

TEST(ForeignDatabase, FailuresAndTheirMessages) {
  ServiceRuntime t;
  TwoDatabases d;
  // The cases fail at successive depths: a code our catalog lacks, a directory without a catalog,
  // a table reserved for another application, and a table that does not exist. The last two give
  // the same wording.
  struct {
    std::string code;
    xb::Value aliases;
    std::string message;
  } cases[] = {
      {"Q", xb::Value("cont"), "fil_q -nu este definit !"},
      {"Y", xb::Value("cont"), "Nu este o baza de date de tip KEMRO: " + X_FILERIGHT(d.data + "../none/", 35)},
      {"X", xb::Value("xonl"), "xonl - nedefinit in " + X_FILERIGHT(d.data + "../other/", 35)},
      {"X", xb::Value("nope"), "nope - nedefinit in " + X_FILERIGHT(d.data + "../other/", 35)},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(X_MAPW(c.code, "Contabilitate", c.aliases, false)) << c.code;
    EXPECT_EQ(last_mapw_error(), c.message);
    EXPECT_EQ(xb::table::work_areas().open_areas().size(), 0u);
  }
  // The application must be allowed in that database.
  testing::make_table(d.other + "APL.DBF", layouts::apl(), {{{"CODE", xb::Value("Z")}}});
  // The same request succeeds while APL lists X, so only the changed row causes this refusal. The
  // message starts with the description passed in, not with the table's alias.
  EXPECT_FALSE(X_MAPW("X", "Contabilitate", xb::Value("cont"), false));
  EXPECT_EQ(last_mapw_error(), "Contabilitate -aplicatie nepermisa in " + X_FILERIGHT(d.data + "../other/", 35));
  // This path has 50 characters; it is cut to at most 35, with ".../" in front to show the cut.
  EXPECT_EQ(X_FILERIGHT("/a/very/long/directory/name/that/goes/on/and/on/x/", 35).substr(0, 4), ".../");
  EXPECT_LE(X_FILERIGHT("/a/very/long/directory/name/that/goes/on/and/on/x/", 35).size(), 35u);
}

TEST(ForeignDatabase, ExtUseOpensOutsideTheCatalog) {
  ServiceRuntime t;
  TwoDatabases d;
  xb::rt().vars.assign("OX", H_EXTUSE());
  xb::eval_text("OX:Init('" + d.other + "', 'X', 'RS', 0)");
  // The third item repeats the first and is dropped on assignment, which leaves two tables to
  // open.
  xb::eval_text("OX:afis := {'cont', {'cbal', 'BALX'}, 'cont'}");
  EXPECT_EQ(xb::eval_text("LEN(OX:afis)").num(), 2);  // a repeated table once
  ASSERT_TRUE(xb::eval_text("OX:open()").logical()) << xb::eval_text("OX:serrmsg").str();
  EXPECT_EQ(xb::eval_text("ALIAS()").str(), "CONT");  // the first table's area is current
  EXPECT_GE(xb::table::work_areas().current_number(), 201);
  // The index listed in the other catalog is opened along with the table and is in control.
  EXPECT_EQ(xb::eval_text("INDEXORD()").num(), 1);
  EXPECT_EQ(xb::eval_text("BALX->(LASTREC())").num(), 1);
  xb::eval_text("OX:close()");
  EXPECT_EQ(xb::table::work_areas().open_areas().size(), 0u);

  xb::eval_text("OX:afis := 'none'");
  EXPECT_FALSE(xb::eval_text("OX:open()").logical());
  EXPECT_EQ(xb::eval_text("OX:serrmsg").str(), "Fisierul extern nu este definit: none");
  // No such directory was made, so there is no FILES.DBF to read.
  xb::eval_text("OX:Init('" + d.data + "x/', 'X')");
  EXPECT_FALSE(xb::eval_text("OX:open()").logical());
  EXPECT_EQ(xb::eval_text("OX:serrmsg").str(), "Catalogul fisierelor (extern) nu exista!");
  // The catalog exists this time; leaving out the application code is enough to make the opening
  // fail.
  xb::eval_text("OX:Init('" + d.other + "')");
  EXPECT_FALSE(xb::eval_text("OX:open()").logical());
  EXPECT_EQ(xb::eval_text("OX:serrmsg").str(), "h_ExtUse() -cod aplicatie nedefinit!");
}

}  // namespace
}  // namespace services
