// The data table of an engine file following its catalog, over a fixture
// file of four records (one deleted) with a memo and an index: each change
// read back with python3-dbfread (columns, values, record order, deletion
// flags, memos) and the index sought after; the refusals leave the files
// byte for byte as they were.
#include "engine/field_restructure.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/engine_files.h"
#include "engine_fixture.h"
#include "framework/services/table_access.h"

namespace engine {
namespace {

using testing::cmps_row;
using xb::Value;

struct RestructureFixture {
  RestructureFixture() {
    testing::EngineCatalogs c;
    c.cmps = {cmps_row("J_01", 'C', 5), cmps_row("J_02", 'N', 6, 2), cmps_row("J_03", 'M', 10, 3),
              cmps_row("J_04", 'C', 3)};
    std::vector<testing::FixtureRow> rows;
    for (int n = 1; n <= 4; ++n) {
      rows.push_back({{"SJ_01", Value("a" + std::to_string(n))},
                      {"SJ_02", Value(n * 11.25)},
                      {"SJ_03", Value("memo " + std::to_string(n))},
                      {"SJ_04", Value("k" + std::to_string(5 - n))}});
    }
    make_engine_files(dir.path + "/", c, {{"J_", "Notite", "Nota", {"SJ_04"}, rows, {}}});
    host.declare(dir.path + "/", {"J_"});
    // Record 2 deleted.
    services::TableUse data;
    EXPECT_TRUE(data.open(Value("j_"), "E"));
    xb::table::WorkArea& a = *xb::table::work_areas().find("j_");
    a.go_to(2);
    a.remove();
    a.commit();
    data.close();
    EXPECT_TRUE(catalogs.open(Value("cmps"), "E"));
  }
  // One line per record: the deletion flag, then the fields given, "/".
  std::string read_back(const std::string& fields) const {
    const std::string cmd =
        std::string("/usr/bin/python3 -c \"import dbfread,sys\nt=dbfread.DBF(sys.argv[1], load=True)\n"
        "print(','.join(t.field_names))\nrows=[(r,'*') for r in t.deleted]+[(r,' ') for r in t.records]\n"
        "rows=[(r,f) for r,f in rows]\nfor r,f in sorted(rows, key=lambda x: x[0].get('SJ_04') or ''):\n"
        "  print(f+'/'.join(str(r.get(n)).strip() for n in sys.argv[2].split(',')))\" ") +
        "'" + dir.path + "/J_.DBF'" + " " + fields + " 2>&1";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
      char buf[4096];
      std::size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      ::pclose(p);
    }
    return out;
  }
  std::string bytes() const {
    return xb::testing::read_bytes(dir.path + "/J_.DBF") + xb::testing::read_bytes(dir.path + "/J_.DBT") +
           xb::testing::read_bytes(dir.path + "/J_1.NTX");
  }
  // The record the index finds for a key, 0 when none.
  std::uint32_t seek(const std::string& key) {
    services::TableUse data;
    if (!data.open(Value("j_"), "R")) return 0;
    xb::table::WorkArea& a = *xb::table::work_areas().find("j_");
    return a.seek(Value(key)) ? a.recno() : 0;
  }
  xb::testing::TempDir dir;
  testing::EngineHost host;
  services::TableUse catalogs;
};

FieldShape shape(const char* id, char type, int width, int decimals = 0) { return {id, type, width, decimals}; }

DataTableChange to_fields(std::vector<FieldShape> fields) { return {std::move(fields), "", ""}; }

TEST(FieldRestructure, AddWidenRenameAndCloseKeepTheRecords) {
  struct Case {
    const char* name;
    DataTableChange change;
    const char* fields;
    std::string header;
    std::string rows;
  } const cases[] = {
      {"a new numeric field in the middle",
       to_fields({shape("J_01", 'C', 5), shape("J_015", 'N', 10, 2), shape("J_02", 'N', 6, 2), shape("J_03", 'M', 10, 3),
                  shape("J_04", 'C', 3)}),
       "SJ_01,SJ_015,SJ_03",
       "SJ_01,SJ_015,SJ_02,SJ_03,SJ_04,NB_UPD\n",
       " a4/0.0/memo 4\n a3/0.0/memo 3\n*a2/0.0/memo 2\n a1/0.0/memo 1\n"},
      {"a character field widened",
       to_fields({shape("J_01", 'C', 8), shape("J_02", 'N', 6, 2), shape("J_03", 'M', 10, 3), shape("J_04", 'C', 3)}),
       "SJ_01,SJ_02",
       "SJ_01,SJ_02,SJ_03,SJ_04,NB_UPD\n",
       " a4/45.0\n a3/33.75\n*a2/22.5\n a1/11.25\n"},
      {"a numeric field narrowed where its values fit",
       to_fields({shape("J_01", 'C', 5), shape("J_02", 'N', 5, 2), shape("J_03", 'M', 10, 3), shape("J_04", 'C', 3)}),
       "SJ_02",
       "SJ_01,SJ_02,SJ_03,SJ_04,NB_UPD\n",
       " 45.0\n 33.75\n*22.5\n 11.25\n"},
      {"a rename keeps the place and the values",
       {{shape("J_02", 'N', 6, 2), shape("J_03", 'M', 10, 3), shape("J_04", 'C', 3), shape("J_09", 'C', 5)}, "J_01",
        "J_09"},
       "SJ_09,SJ_03",
       "SJ_09,SJ_02,SJ_03,SJ_04,NB_UPD\n",
       " a4/memo 4\n a3/memo 3\n*a2/memo 2\n a1/memo 1\n"},
      {"a field deleted",
       to_fields({shape("J_01", 'C', 5), shape("J_03", 'M', 10, 3), shape("J_04", 'C', 3)}),
       "SJ_01",
       "SJ_01,SJ_03,SJ_04,NB_UPD\n",
       " a4\n a3\n*a2\n a1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RestructureFixture f;
    EXPECT_EQ(CMPS_SALSTR("J_", c.change), "");
    EXPECT_EQ(f.read_back(c.fields), c.header + c.rows);
    EXPECT_EQ(f.seek("k3"), 2u);  // the index rebuilt over the same record numbers
  }
}

// The table's present order is kept; a renamed column stays where it was,
// a new one follows its nearest catalog predecessor.
TEST(FieldRestructure, ColumnsKeepTheTablesOrder) {
  const std::vector<std::string> table = {"SJ_09", "SJ_02", "SJ_04", "NB_UPD"};  // J_09 renamed from J_01 earlier
  struct Case {
    const char* name;
    std::vector<std::string> columns;
    DataTableChange change;
    const char* order;
  } const cases[] = {
      {"catalog order when the table follows it", {"SJ_01", "SJ_02", "NB_UPD"},
       to_fields({shape("J_01", 'C', 5), shape("J_02", 'N', 6)}), "J_01,J_02,"},
      {"a rename at the old place", {"SJ_01", "SJ_02", "SJ_03", "NB_UPD"},
       {{shape("J_02", 'N', 6), shape("J_03", 'C', 1), shape("J_09", 'C', 5)}, "J_01", "J_09"}, "J_09,J_02,J_03,"},
      {"a new field after its catalog predecessor", table,
       to_fields({shape("J_02", 'N', 6), shape("J_03", 'C', 1), shape("J_04", 'C', 3), shape("J_09", 'C', 5)}),
       "J_09,J_02,J_03,J_04,"},
      {"a new first field and a new last one", table,
       to_fields({shape("J_00", 'N', 6), shape("J_02", 'N', 6), shape("J_04", 'C', 3), shape("J_09", 'C', 5),
                  shape("J_10", 'D', 10), shape("J_11", 'D', 10)}),
       "J_00,J_09,J_10,J_11,J_02,J_04,"},
      {"a field dropped", table, to_fields({shape("J_04", 'C', 3), shape("J_09", 'C', 5)}), "J_09,J_04,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string order;
    for (const FieldShape& f : restructured_order(c.columns, c.change)) order += f.id + ",";
    EXPECT_EQ(order, c.order);
  }
}

// The period field's position is taken from the rewritten table.
TEST(FieldRestructure, ThePeriodPositionFollowsTheTable) {
  RestructureFixture f;
  const int n = find_file("J_");
  ASSERT_GT(n, 0);
  EXPECT_EQ(CMPS_SALSTR("J_", to_fields({shape("J_00", 'D', 10), shape("J_01", 'C', 5), shape("J_02", 'N', 6, 2),
                                         shape("J_03", 'M', 10, 3), shape("J_04", 'C', 3)})),
            "");
  EXPECT_EQ(file_entry(n).period_field(), 1);
  EXPECT_EQ(CMPS_SALSTR("J_", {{shape("J_00", 'D', 10), shape("J_02", 'N', 6, 2), shape("J_03", 'M', 10, 3),
                                shape("J_04", 'C', 3), shape("J_09", 'C', 5)},
                               "J_01",
                               "J_09"}),
            "");
  EXPECT_EQ(f.read_back("SJ_09"), "SJ_00,SJ_09,SJ_02,SJ_03,SJ_04,NB_UPD\n a4\n a3\n*a2\n a1\n");
  EXPECT_EQ(CMPS_SALSTR("J_", to_fields({shape("J_02", 'N', 6, 2), shape("J_03", 'M', 10, 3), shape("J_04", 'C', 3),
                                         shape("J_09", 'C', 5)})),
            "");
  EXPECT_EQ(file_entry(n).period_field(), 0);
}

TEST(FieldRestructure, RefusalsLeaveTheFilesAsTheyWere) {
  RestructureFixture f;
  const std::string before = f.bytes();
  // N 6.2 holds 45.00: 4.2 cannot hold it, nor 6.4.
  for (const DataTableChange& narrowed :
       {to_fields({shape("J_01", 'C', 5), shape("J_02", 'N', 4, 2), shape("J_03", 'M', 10, 3), shape("J_04", 'C', 3)}),
        to_fields({shape("J_01", 'C', 5), shape("J_02", 'N', 6, 4), shape("J_03", 'M', 10, 3), shape("J_04", 'C', 3)})}) {
    EXPECT_EQ(CMPS_SALSTR("J_", narrowed), "Valori existente prea mari pentru latimea noua !");
    EXPECT_EQ(f.bytes(), before);
  }
  // Held open elsewhere (another area of this run, as a screen would hold
  // it): the exclusive open fails.
  {
    services::TableUse held;
    ASSERT_TRUE(held.open(Value("j_"), "R"));
    EXPECT_EQ(CMPS_SALSTR("J_", to_fields({shape("J_01", 'C', 9)})), "Fisierul Notite nu poate fi deschis !");
    EXPECT_EQ(blank_field_column("J_", "J_01"), "Fisierul Notite nu poate fi deschis !");
  }
  EXPECT_EQ(f.bytes(), before);
  EXPECT_EQ(CMPS_SALSTR("X_", to_fields({shape("X_01", 'C', 9)})), "Fisierul  nu poate fi deschis !");
}

TEST(FieldRestructure, CloseBlanksTheColumnAndTheCatalogGivesTheStructure) {
  RestructureFixture f;
  EXPECT_EQ(blank_field_column("J_", "J_04"), "");
  EXPECT_EQ(blank_field_column("J_", "J_02"), "");
  EXPECT_EQ(blank_field_column("J_", "J_77"), "");  // no such column: nothing to blank
  // The sort key blanked: the deleted record first, then the others in
  // record order.
  EXPECT_EQ(f.read_back("SJ_01,SJ_02"), "SJ_01,SJ_02,SJ_03,SJ_04,NB_UPD\n*a2/0.0\n a1/0.0\n a3/0.0\n a4/0.0\n");
  EXPECT_EQ(f.seek("k3"), 0u);  // the index followed the blanked keys
  const std::vector<xb::dbf::Field> s = CMPS_BLDSTR("J_", shape("J_99", 'D', 10));
  std::string names;
  for (const xb::dbf::Field& field : s) names += field.name + ",";
  EXPECT_EQ(names, "SJ_01,SJ_02,SJ_03,SJ_04,SJ_99,NB_UPD,");
}

}  // namespace
}  // namespace engine
