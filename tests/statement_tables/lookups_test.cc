/*
 * Looks up records of the statement tables by key and checks both the answer and the state left
 * behind. A VF_ lookup moves its table to the record found and returns a found flag, a name and
 * the update counter, while the current area and the index order stay as they were. SR_TDRDB finds
 * the title row above a row in the table, and governing_title_row must find the same one in the
 * cached layout. The last test changes a table behind its index and expects the lookup to end the
 * program.
 */
#include "statement_tables/lookups.h"

#include <gtest/gtest.h>

#include "framework/services/catalog.h"
#include "framework/services/end.h"
#include "framework/ui/ui_support.h"
#include "statement_tables/layout_cache.h"
#include "statement_tables/tables_fixture.h"
#include "xbase/runtime.h"

namespace statements {
namespace {

using testing::StatementTables;

// Names come back at full field width, so expected values need trailing blanks. A text longer than
// n would be cut.
std::string padded(const std::string& s, std::size_t n) {
  std::string out = s;
  out.resize(n, ' ');
  return out;
}

// SITB holds A001, A002 and B001; the current area is another table's.
struct ThreeStatements : StatementTables {
  ThreeStatements() {
    a001 = statement("A001", "Bilant", 4);
    a002 = statement("A002", "Cont de profit", 5);
    b001 = statement("B001", "Fluxuri", 6);
    // Standing on A002 gives a failed lookup a known record to return to.
    area("sitb").go_to(a002);
    xb::table::work_areas().select(area("corb").number());
  }
  std::uint32_t a001, a002, b001;
};

TEST(Lookup, PrefixExactAndSoftSeek) {
  struct Case {
    const char* key;
    bool soft;
    bool found;
    const char* name;  // trimmed
    int counter;
    // A pointer to member, because the record numbers exist only once each case has built its own
    // fixture.
    std::uint32_t ThreeStatements::*record;
  };
  // A003 falls between A002 and B001. With soft seek the lookup stays on B001 and returns its name
  // and counter although found is false, so a filled name does not prove a match.
  const Case cases[] = {
      {"A", false, true, "Bilant", 4, &ThreeStatements::a001},  // a group code finds its first statement
      {"A002", false, true, "Cont de profit", 5, &ThreeStatements::a002},
      {"B", false, true, "Fluxuri", 6, &ThreeStatements::b001},
      {"C001", false, false, "", 0, &ThreeStatements::a002},  // not found: back where it stood
      {"A003", false, false, "", 0, &ThreeStatements::a002},
      {"A003", true, false, "Fluxuri", 6, &ThreeStatements::b001},  // soft: stays on the next one
      {"A0", true, true, "Bilant", 4, &ThreeStatements::a001},
  };
  for (const Case& c : cases) {
    ThreeStatements s;
    xb::rt().settings.softseek = c.soft;
    // Order 0 is the natural record order, with no controlling index; the lookup has to leave it
    // selected.
    StatementTables::area("sitb").set_order(0);
    const Lookup got = VF_SITB(c.key);
    EXPECT_EQ(got.found, c.found) << c.key;
    EXPECT_EQ(got.name, padded(c.name, 60)) << c.key;
    EXPECT_EQ(got.counter, c.counter) << c.key;
    EXPECT_EQ(StatementTables::area("sitb").recno(), s.*c.record) << c.key;
    EXPECT_EQ(StatementTables::area("sitb").order(), 0) << c.key;
    EXPECT_EQ(xb::table::work_areas().current_number(), StatementTables::area("corb").number()) << c.key;
  }
}

TEST(Lookup, TheSameAnswersWithoutAnIndex) {
  ThreeStatements s;
  // With no index open, the prefix match, the exact match and the return to the old record must
  // still work.
  StatementTables::area("sitb").clear_indexes();
  EXPECT_TRUE(VF_SITB("A").found);
  EXPECT_EQ(StatementTables::area("sitb").recno(), s.a001);
  EXPECT_TRUE(VF_SITB("B001").found);
  EXPECT_EQ(StatementTables::area("sitb").recno(), s.b001);
  StatementTables::area("sitb").go_to(s.a002);
  const Lookup missing = VF_SITB("C001");
  EXPECT_FALSE(missing.found);
  EXPECT_EQ(missing.name, std::string(60, ' '));
  EXPECT_EQ(StatementTables::area("sitb").recno(), s.a002);
}

TEST(Lookup, NamesPerTable) {
  StatementTables t;
  StatementTables::add("grsd", {{"COD", xb::Value("A")}, {"DENUMIRE", xb::Value("Anuale")}, {"NB_UPD", xb::Value(9)}});
  StatementTables::add("grsi", {{"COD", xb::Value("A")}, {"CP_S", xb::Value("2024")}, {"NB_UPD", xb::Value(2)}});
  StatementTables::add("drdb", {{"CODS", xb::Value("A001")},
                                {"CODR", xb::Value("0010")},
                                {"TIP", xb::Value("D")},
                                {"TITLU", xb::Value("Active imobilizate")},
                                {"NB_UPD", xb::Value(3)}});
  StatementTables::add("rndb", {{"CODS", xb::Value("A001")}, {"CODR", xb::Value("0010")}, {"NB_UPD", xb::Value(1)}});
  StatementTables::add("corb", {{"CODS", xb::Value("A001")}, {"CODC", xb::Value("C1")}, {"NB_UPD", xb::Value(7)}});

  const Lookup grsd = VF_GRSD("A");
  EXPECT_EQ(grsd.name, padded("Anuale", 50));
  EXPECT_EQ(grsd.counter, 9);
  // A failed lookup gives blanks at the field's width, not an empty string.
  EXPECT_EQ(VF_GRSD("B").name, std::string(50, ' '));
  const Lookup grsi = VF_GRSI("A");
  EXPECT_TRUE(grsi.found);
  // Found, but without a name: for grsi, as for corb below, the name is an empty string and only
  // the counter is read from the record.
  EXPECT_EQ(grsi.name, "");
  EXPECT_EQ(grsi.counter, 2);
  // The key joins CODS, CODR and TIP: "A001" + "0010" + "D". A title row has a blank in the last
  // place, which is why the key ending in a blank finds nothing below.
  const Lookup drdb = VF_DRDB("A0010010D");
  EXPECT_TRUE(drdb.found);
  EXPECT_EQ(drdb.name, padded("Active imobilizate", 200));
  EXPECT_EQ(VF_DRDB("A0010010 ").name, std::string(200, ' '));  // no title row 0010
  EXPECT_EQ(VF_RNDB("A0010010").counter, 1);
  EXPECT_EQ(VF_CORB("A001C1").counter, 7);
  EXPECT_EQ(VF_CORB("A001C1").name, "");
  EXPECT_FALSE(VF_CORB("A001C2").found);
}

// Statement S001: D0005 (before any title row), T0010, D0010, D0020,
// T0030, T0040, D0040; statement S000 before it ends with title rows.
struct GoverningTitles : StatementTables {
  GoverningTitles() {
    title_row("S000", "0001");
    data_row("S000", "0001");
    // In key order this title row comes directly before S001's first row, so a backward search
    // that ignored the statement code would wrongly take it for row 0005.
    title_row("S000", "0090");
    d0005 = data_row("S001", "0005");
    t0010 = title_row("S001", "0010");
    data_row("S001", "0010");
    data_row("S001", "0020");
    t0030 = title_row("S001", "0030");
    t0040 = title_row("S001", "0040");
    data_row("S001", "0040");
    title_row("S002", "0001");
  }
  std::uint32_t d0005, t0010, t0030, t0040;
};

TEST(GoverningTitleRow, TheTableAndTheCacheAgree) {
  GoverningTitles g;
  READ_DRDBSTR("S001");
  const xb::ArrayPtr rows = layout_rows();
  ASSERT_EQ(rows->size(), 7u);
  struct Case {
    const char* row;
    std::uint32_t GoverningTitles::*title;  // nullptr: none
    int cached;                             // position in the cache
  };
  // Positions count from 1 in key order, where a title sorts before the data row of the same code:
  // D0005 is 1, T0010 is 2, T0030 is 5 and T0040 is 6. Row 0025 does not exist, yet the last title
  // at or before it is T0010, so it gives 2. A title row governs itself, and 0 means none.
  const Case cases[] = {
      {"0005", nullptr, 0},
      {"0010", &GoverningTitles::t0010, 2},
      {"0020", &GoverningTitles::t0010, 2},
      {"0025", &GoverningTitles::t0010, 2},
      {"0030", &GoverningTitles::t0030, 5},
      {"0035", &GoverningTitles::t0030, 5},
      {"0040", &GoverningTitles::t0040, 6},
      {"0099", &GoverningTitles::t0040, 6},
  };
  xb::table::WorkArea& drdb = StatementTables::area("drdb");
  for (const Case& c : cases) {
    // Row 0005 has no title, and its case must leave drdb on this record.
    drdb.go_to(g.d0005 + 1);
    const bool governed = SR_TDRDB("S001", c.row);
    EXPECT_EQ(governed, c.title != nullptr) << c.row;
    EXPECT_EQ(drdb.recno(), c.title ? g.*c.title : g.d0005 + 1) << c.row;
    EXPECT_EQ(governing_title_row(*rows, c.row), c.cached) << c.row;
  }
}

// A table changed behind its index: the record under the sought key holds
// another key, or is deleted.
TEST(Lookup, ADamagedIndexEndsTheProgram) {
  struct Case {
    const char* change;
    bool deleted_visible;
    const char* user_name;  // in the catalog's slot, "" for none
    const char* message;
  };
  const Case cases[] = {
      {"key", false, "", "Indecsii fisierului Situatii distrusi !"},
      {"key", false, "Catalog situatii", "Indecsii fisierului Catalog situatii distrusi !"},
      {"delete", true, "", "Indecsii fisierului Situatii distrusi !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    ui::testing::Console console;
    xb::testing::TempDir dir;
    testing::open_statement_tables(dir);
    StatementTables::statement("A001", "Bilant");
    StatementTables::statement("A002", "Cont de profit");
    // With a catalog declared, the message names the table by the user name in its slot instead of
    // the built-in one.
    if (*c.user_name) {
      services::declare_catalog();
      for (const StatementTable& table : statement_tables()) {  // slots 1..6 as the areas
        services::CatalogEntry entry;
        entry.name = std::string(table.file);
        entry.user_name = table.alias == "sitb" ? c.user_name : std::string(table.user_name);
        services::append_entry(entry);
      }
    }
    // The table opened with its index, then changed without it.
    xb::table::WorkAreas& w = xb::table::work_areas();
    // Area 3 is sitb's; it is reopened with its index named explicitly.
    w.close(3);
    w.select(3);
    xb::table::UseSpec spec;
    spec.path = dir.file("SITB.DBF");
    spec.alias = "sitb";
    spec.indexes = {dir.file("SITB.NTX")};
    ASSERT_TRUE(w.use(spec));
    // Record 2 is A002. The index still leads that key to it, but the record now holds Z999 or, in
    // the other case, the deletion mark '*'.
    if (std::string(c.change) == "key") {
      xb::testing::write_behind(dir.file("SITB.DBF"), 2, "COD", "Z999");
    } else {
      xb::testing::write_behind(dir.file("SITB.DBF"), 2, "", "*");
    }
    // Without this, record contents read earlier could hide the change made in the file.
    xb::table::current_table().dbf().drop_cache();
    // Deleted records must be visible for the seek to reach the marked one.
    xb::rt().settings.deleted = !c.deleted_visible;
    EXPECT_TRUE(VF_SITB("A001").found);  // an undamaged key still works
    services::set_framework_started();
    // Queued beforehand, since the error message waits for a key before the program ends.
    console.script().key("Enter");
    EXPECT_EQ(ui::testing::exit_code_of([] { VF_SITB("A002"); }), 1);
    EXPECT_NE(console.row_text(24).find(c.message), std::string::npos) << console.row_text(24);
  }
}

}  // namespace
}  // namespace statements
