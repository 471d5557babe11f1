/*
 * Builds demo directories and reads them back through the services a program would use: the
 * catalog, tables opened by alias, xBase expressions evaluated on the open records, and
 * parameters. The tests create the runtime first, then the demo, then call load_catalog, since
 * aliases and parameters are looked up in the loaded catalog. One test opens a table by its path
 * instead, before the catalog is loaded. The last test applies the same steps to the full demo
 * with its statement group.
 */
#include "mkdemo/demo_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "framework/services/catalog.h"
#include "framework/services/catalog_fixture.h"
#include "framework/services/params.h"
#include "framework/services/service_fixture.h"
#include "framework/services/table_access.h"
#include "framework/services/text_tools.h"
#include "xbase/compile.h"
#include "xbase/table/table_fixtures.h"

namespace mkdemo {
namespace {

using services::testing::ServiceRuntime;

// A plain demo without a password, for tests that only read it. A constructor cannot use
// ASSERT_EQ, so the outcome is kept in `error`, and a test must assert that it is empty before it
// relies on the files. `dir` is the path without a closing slash and `data` the same path with
// one, ready for a file name to be appended.
struct Demo {
  Demo() {
    ::unsetenv("H_FIL0");
    dir = root.path + "/demo";
    error = make_demo_directory(dir);
    data = dir + "/";
  }
  xb::testing::TempDir root;
  std::string dir, data, error;
};

TEST(Mkdemo, RefusesADirectoryThatIsNotEmpty) {
  ServiceRuntime t;
  xb::testing::TempDir root;
  // A file already there must make the call fail; the count of entries below then shows that the
  // refusal came before any writing.
  xb::testing::write_bytes(root.file("keep.txt"), "mine");
  const std::string error = make_demo_directory(root.path);
  EXPECT_NE(error.find("is not empty"), std::string::npos);
  std::vector<xb::DirEntry> entries;
  ASSERT_EQ(xb::rt().fs().list(root.path, entries), 0);
  EXPECT_EQ(entries.size(), 1u);  // nothing written
  // An empty directory that exists is fine.
  const std::string empty = root.path + "/empty";
  ASSERT_EQ(xb::rt().fs().mkdir(empty, 0777), 0);
  EXPECT_EQ(make_demo_directory(empty), "");
}

TEST(Mkdemo, EveryCatalogTableOpensWithItsIndexes) {
  ServiceRuntime t;
  Demo d;
  ASSERT_EQ(d.error, "");
  services::testing::answer_contention_quietly();
  services::load_catalog(d.data, kApplicationCode);
  for (const CatalogRow& row : demo_catalog()) {
    const int slot = services::slot_of(row.alias);
    ASSERT_NE(slot, 0) << row.alias;
    // A catalog row without a file name stands for a directory, so its path is checked and there
    // is no table to open.
    if (row.name.empty()) {
      EXPECT_TRUE(xb::rt().fs().is_dir(services::catalog_entry(slot)->path)) << row.alias;
      continue;
    }
    xb::ArrayPtr st = xb::make_array();
    // The same array goes to the open and to the matching H_CLOSEALIAS, so the tables are visited
    // one at a time.
    ASSERT_TRUE(services::H_USEALIAS(xb::Value(row.alias), st, "", xb::Value(0))) << row.alias;
    xb::table::WorkArea& a = xb::table::current_table();
    EXPECT_EQ(a.order_count(), static_cast<int>(row.indexes.size())) << row.alias;
    // Orders are numbered from 1 and the keys from 0: keys[0] is compared with order 1.
    for (std::size_t i = 0; i < row.keys.size(); ++i) EXPECT_EQ(a.order_key(static_cast<int>(i + 1)), row.keys[i]);
    services::H_CLOSEALIAS(xb::Value(), st);
  }
  // The records start-up reads.
  ASSERT_TRUE(services::H_USEALIAS(xb::eval_text("{'apl', 'comp'}"), nullptr, "R"));
  EXPECT_EQ(xb::eval_text("APL->CODE").str(), "B");
  EXPECT_EQ(xb::eval_text("LEFT(APL->V, 5)").str(), "V 3.3");
  // An empty password is not stored as a blank field to be read directly: the field is decoded
  // first, and gives ten spaces.
  EXPECT_EQ(services::H_DECODE(xb::eval_text("APL->PW1").str()), std::string(10, ' '));  // no password
  EXPECT_EQ(xb::eval_text("TRIM(APL->COLOR)").str(), "CULORI");
  EXPECT_EQ(xb::eval_text("COMP->(LASTREC())").num(), 2);
  // The list in parentheses is evaluated from left to right in COMP's area and yields its last
  // value: DBGOTO(2) moves to the second record, then TRIM reads the fiscal code there.
  EXPECT_EQ(xb::eval_text("COMP->(DBGOTO(2), TRIM(COD_FISCAL))").str(), "RO 11223344");
  EXPECT_FALSE(xb::eval_text("EMPTY(COMP->LG_NAME)").logical());
}

TEST(Mkdemo, AGivenPasswordIsStoredForTheLogin) {
  ServiceRuntime t;
  ::unsetenv("H_FIL0");
  xb::testing::TempDir root;
  ASSERT_EQ(make_demo_directory(root.path + "/demo", "secret"), "");
  services::testing::answer_contention_quietly();
  services::load_catalog(root.path + "/demo/", kApplicationCode);
  ASSERT_TRUE(services::H_USEALIAS(xb::eval_text("{'apl'}"), nullptr, "R"));
  // The password is stored in upper case and padded to ten characters before encoding: "secret"
  // becomes "SECRET" and four spaces. The second password stays blank, as the next check shows.
  EXPECT_EQ(xb::eval_text("APL->PW1").str(), services::H_ENCODE("SECRET    "));
  EXPECT_EQ(services::H_DECODE(xb::eval_text("APL->PW2").str()), std::string(10, ' '));
}

TEST(Mkdemo, ColourTableAndParameters) {
  ServiceRuntime t;
  Demo d;
  ASSERT_EQ(d.error, "");
  ASSERT_TRUE(xb::testing::use(d.data + "CULORI.DBF", "COL", true, true));
  std::vector<std::string> names;
  // The field names given to eval_text resolve on the current record of the selected area, which
  // is the one `a` refers to, so each skip changes what the next expressions read.
  for (xb::table::WorkArea& a = xb::table::current_table(); !a.eof(); a.skip(1)) {
    EXPECT_TRUE(xb::eval_text("ACTIVE").logical());
    names.push_back(xb::eval_text("TRIM(PALETTE)").str());
    for (const char* field : {"NORMAL", "HELP", "ERROR"}) {
      EXPECT_FALSE(xb::eval_text(std::string("EMPTY(") + field + ")").logical());
    }
  }
  for (const char* wanted : {"BACKGROUND", "MENU", "HELP", "GET", "ERROR", "WARNING", "FILE"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << wanted;
  }
  EXPECT_GE(std::count(names.begin(), names.end(), ""), 2);  // unnamed palettes for the rotation
  // The colour table was opened by path, outside the catalog; it is closed before the catalog
  // services take over.
  xb::table::work_areas().close_all();

  services::testing::answer_contention_quietly();
  services::load_catalog(d.data, kApplicationCode);
  // In these calls the third argument differs from the expected result, such as 0 against 10 or
  // "D" against "NU", so a service that merely handed it back would fail the check.
  EXPECT_FALSE(services::XPARAM_GDANU("JURNAL_OPERATII", "JRN_VIEWPRINT", xb::Value("DA")));
  EXPECT_EQ(services::XPARAM_V("BILANT", "NR_PASI_CALCUL", xb::Value(0)).num(), 10);
  EXPECT_EQ(services::XPARAM_V("CALCUL", "NR_PASI_CALCUL", xb::Value(0)).num(), 10);
  EXPECT_EQ(services::XPARAM_V("CONT", "DESCH_EXCLUSIVA_CONT", xb::Value("D")).str(), "NU");
  EXPECT_EQ(services::XPARAM_V("CALENDAR", "ZILE_NELUC", xb::Value()).arr().size(), 2u);
  EXPECT_EQ(services::XPARAM_V("ZOVA2", "HLP_2COL", xb::Value()).str(), "P_,N_,");
  EXPECT_TRUE(services::XPARAM_V("CURS_SCHIMB", "BNRDATAMIN", xb::Value()).is_date());
}

}  // namespace
}  // namespace mkdemo

#include "mkdemo/full_demo.h"
#include "statement_tables/layouts.h"

namespace mkdemo {
namespace {

// Opens six statement tables by alias in turn, then follows one stored period to its database,
// which shows that the group's rows point at files that exist.
TEST(Mkdemo, TheFullDemoCataloguesTheStatementGroupAndItsDatabases) {
  ServiceRuntime t;
  xb::testing::TempDir root;
  ::unsetenv("H_FIL0");
  const std::string data = root.path + "/demo/";
  ASSERT_EQ(make_full_demo(root.path + "/demo"), "");
  services::testing::answer_contention_quietly();
  services::load_catalog(data, kApplicationCode);
  for (const char* alias : {"grsd", "grsi", "sitb", "drdb", "rndb", "corb"}) {
    xb::ArrayPtr st = xb::make_array();
    ASSERT_TRUE(services::H_USEALIAS(xb::Value(alias), st, "R", xb::Value(0))) << alias;
    services::H_CLOSEALIAS(xb::Value(), st);
  }
  ASSERT_TRUE(services::H_USEALIAS(xb::Value("sitb"), nullptr, "R"));
  EXPECT_EQ(xb::eval_text("SITB->(LASTREC())").num(), 3);  // the three demo statements
  // The group's periods read databases inside the data directory.
  ASSERT_TRUE(services::H_USEALIAS(xb::Value("grsi"), nullptr, "R"));
  // P02 may hold a path relative to the data directory or one usable as it stands, so both forms
  // are tried; the trimming matters because the field is padded with spaces.
  const std::string current = xb::eval_text("TRIM(GRSI->P02)").str();
  EXPECT_TRUE(xb::rt().fs().exists(data + current + "/FILES.DBF") || xb::rt().fs().exists(current + "/FILES.DBF"))
      << current;
}

}  // namespace
}  // namespace mkdemo
