// Copying one statement between a package and the statement tables: the
// group cases of an import crossed with compatible and incompatible
// periods, the export's structure checks, the rows found wherever they lie
// in the package, and the widened PRIM.
#include "linux/transfer.h"

#include <gtest/gtest.h>

#include "linux/group_periods.h"
#include "package_fixture.h"
#include "xbase/blanks.h"
#include "xbase/table/table_fixtures.h"

namespace utility {
namespace {

using testing::PackageContents;
using testing::PackageRow;
using xb::Value;

// Builds one group record from its code and its periods. The periods go into the fields that
// X_FLDNAME names from 1 upwards, so {"2024", "2025"} sets fields 1 and 2 and no others. An empty
// list leaves a group with only a code and a name.
PackageRow group_row(const char* code, std::vector<std::string> periods) {
  PackageRow g{{"COD", Value(code)}, {"DENUMIRE", Value(std::string("Grupa ") + code)}};
  for (std::size_t i = 0; i < periods.size(); ++i) g[X_FLDNAME(static_cast<int>(i + 1))] = Value(periods[i]);
  return g;
}

// P1 to P15, none equal to the 2024 and 2025 of the package's group. A group filled with them has
// no room for the periods an import brings.
std::vector<std::string> fifteen_periods() {
  std::vector<std::string> p;
  for (int i = 1; i <= 15; ++i) p.push_back(std::string("P").append(std::to_string(i)));
  return p;
}

// A statement with two rows and one correlation.
void add_statement(PackageContents& c, const char* code, const char* name) {
  // The name is stored again as TITLU of both rows and as ST of the correlation, so a test can
  // tell from the title alone which side a row came from.
  c.statements.push_back({{"COD", Value(code)}, {"DENUM", Value(name)}});
  for (const char* row : {"0010", "0020"}) {
    c.rows.push_back({{"CODS", Value(code)}, {"CODR", Value(row)}, {"TITLU", Value(name)}, {"PRIM", Value("12")}});
  }
  c.correlations.push_back({{"CODS", Value(code)}, {"CODC", Value("K1")}, {"ST", Value(name)}});
}

// The eight tables open: the package's and the database's.
struct TransferTables {
  // All files are written before the first one is opened. The digit in the file name is also the
  // index in pkg and db: 0 groups, 1 statements, 2 rows, 3 correlations. The tests rely on these
  // indexes.
  TransferTables(const PackageContents& package, const PackageContents& database) {
    write(dir.path + "/P_", package);
    write(dir.path + "/D_", database);
    for (std::size_t i = 0; i < 4; ++i) {
      pkg[i] = open(dir.path + "/P_" + std::to_string(i) + ".DBF");
      db[i] = open(dir.path + "/D_" + std::to_string(i) + ".DBF");
    }
  }
  // Runs before the members are destroyed, so the tables are closed while the directory and the
  // runtime still exist. The next case of a loop then starts with no open areas.
  ~TransferTables() { xb::table::work_areas().close_all(); }
  static void write(const std::string& base, const PackageContents& c) {
    testing::write_package_table(base + "0.DBF", c.group_fields, c.groups);
    testing::write_package_table(base + "1.DBF", c.statement_fields, c.statements);
    testing::write_package_table(base + "2.DBF", c.row_fields, c.rows);
    testing::write_package_table(base + "3.DBF", c.correlation_fields, c.correlations);
  }
  static xb::table::WorkArea* open(const std::string& path) {
    xb::table::UseSpec spec;
    spec.path = path;
    // Each table gets an area of its own, because the pointers kept in pkg and db must stay valid
    // side by side.
    spec.new_area = true;
    // EXPECT rather than ASSERT, since an ASSERT can only stand in a function returning void. A
    // failed open is reported, but the function still returns the current area.
    EXPECT_TRUE(xb::table::work_areas().use(spec));
    return xb::table::work_areas().current();
  }
  // The live records of a side's table as "field=value" of one field.
  static std::vector<std::string> live(xb::table::WorkArea* t, const char* field) {
    // The entries are the bare trimmed values, in the order the table is walked. The expected
    // lists depend on that order. The walk leaves the table at its end.
    std::vector<std::string> out;
    const int i = t->field_index(field);
    for (t->go_top(); !t->eof(); t->skip(1)) {
      if (!t->deleted()) out.push_back(xb::trim(t->get(i).str_or()));
    }
    return out;
  }
  // Joins the filled periods of the first live record with this code, for example "2023,2024". A
  // group without periods gives an empty string, which differs from "absent" for no live group at
  // all.
  std::string periods_of_group(const char* code) {
    xb::table::WorkArea* t = db[0];
    for (t->go_top(); !t->eof(); t->skip(1)) {
      if (t->deleted() || xb::trim(t->get(t->field_index("COD")).str_or()) != code) continue;
      std::string s;
      for (const std::string& p : period_names(*t)) {
        if (!p.empty()) s.append(s.empty() ? "" : ",").append(p);
      }
      return s;
    }
    return "absent";
  }
  // Declared first, so the runtime exists before the constructor body opens tables and is
  // destroyed last.
  xb::testing::TestRuntime runtime;
  xb::testing::TempDir dir;
  StatementSide pkg{}, db{};
};

// Code X is the first character of X001. An import as Q001 therefore has to carry the periods of
// group X over to group Q.
PackageContents package_with_x001() {
  PackageContents c;
  c.groups = {group_row("X", {"2024", "2025"})};
  add_statement(c, "X001", "Din pachet");
  return c;
}

// Imports X001 as Q001. If no other statement uses group Q, the package's periods replace the old
// ones: 2020 becomes 2024,2025. If others do, the periods are merged: 2023,2024 with 2024,2025
// gives 2023,2024,2025. Fifteen periods leave no room for two more, so the import is refused.
TEST(Transfer, ImportGroupCasesCrossedWithPeriods) {
  struct Case {
    const char* what;
    std::vector<PackageRow> groups;
    std::vector<const char*> statements;  // of the database, each with its rows
    std::optional<std::string> refusal;
    std::string periods_after;                  // of group Q
    std::vector<std::string> statements_after;  // live codes of SITB
  } cases[] = {
      {"group absent", {}, {}, std::nullopt, "2024,2025", {"Q001"}},
      {"group absent, statements of it left", {}, {"Q500"}, "Baza de date incoerenta!", "absent", {"Q500"}},
      {"group without statements", {group_row("Q", {"2020"})}, {}, std::nullopt, "2024,2025", {"Q001"}},
      {"group with statements, room", {group_row("Q", {"2023", "2024"})}, {"Q500"}, std::nullopt, "2023,2024,2025",
       {"Q500", "Q001"}},
      {"group with statements, no room", {group_row("Q", fifteen_periods())}, {"Q500"}, "Incompatibilitate de grupa",
       "P1,P2,P3,P4,P5,P6,P7,P8,P9,P10,P11,P12,P13,P14,P15", {"Q500"}},
      {"overwrite the only statement", {group_row("Q", fifteen_periods())}, {"Q001"}, std::nullopt, "2024,2025",
       {"Q001"}},
      {"overwrite one of several, room", {group_row("Q", {"2023"})}, {"Q001", "Q500"}, std::nullopt, "2023,2024,2025",
       {"Q500", "Q001"}},
      {"overwrite one of several, no room", {group_row("Q", fifteen_periods())}, {"Q001", "Q500"},
       "Incompatibilitate de grupa", "P1,P2,P3,P4,P5,P6,P7,P8,P9,P10,P11,P12,P13,P14,P15", {"Q001", "Q500"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PackageContents database;
    database.groups = c.groups;
    for (const char* code : c.statements) add_statement(database, code, "Din BD");
    TransferTables t(package_with_x001(), database);
    // Taken before the transfer, to compare with after a refusal. Titles are used because a
    // replaced row would keep the code Q001 but change from "Din BD" to "Din pachet".
    const std::vector<std::string> rows_before = TransferTables::live(t.db[2], "TITLU");
    const std::optional<std::string> refusal =
        transfer_statement({TransferDirection::import_to_database, "BIL", "X001", "Q001"}, t.pkg, t.db);
    EXPECT_EQ(refusal, c.refusal);
    EXPECT_EQ(t.periods_of_group("Q"), c.periods_after);
    EXPECT_EQ(TransferTables::live(t.db[1], "COD"), c.statements_after);
    if (refusal) {
      EXPECT_EQ(TransferTables::live(t.db[2], "TITLU"), rows_before);
      continue;
    }
    // The new statement's rows and correlation are the package's.
    std::vector<std::string> new_rows;
    // Two separate walks over an unchanged table, so the same index in both lists means the same
    // record.
    const std::vector<std::string> codes = TransferTables::live(t.db[2], "CODS");
    const std::vector<std::string> titles = TransferTables::live(t.db[2], "TITLU");
    for (std::size_t i = 0; i < codes.size(); ++i) {
      if (codes[i] == "Q001") new_rows.push_back(titles[i]);
    }
    // Exactly two titles: an old "Din BD" row left under Q001 by an overwrite would make the
    // comparison fail.
    EXPECT_EQ(new_rows, (std::vector<std::string>{"Din pachet", "Din pachet"}));
  }
}

TEST(Transfer, ImportTakesRowsWhereverTheyLieAndWidensPrim) {
  PackageContents package = package_with_x001();
  package.row_fields = statements::drdb_fields();
  // Only the package's PRIM is set to 12; the database table keeps its default fields.
  for (auto& f : package.row_fields) {
    if (f.name == "PRIM") f.length = 12;
  }
  add_statement(package, "X002", "Alta");
  // A third row of X001 after X002's rows.
  package.rows.push_back({{"CODS", Value("X001")}, {"CODR", Value("0030")}, {"PRIM", Value("1 2")}});
  TransferTables t(package, PackageContents{});
  ASSERT_EQ(transfer_statement({TransferDirection::import_to_database, "BIL", "X001", "Z001"}, t.pkg, t.db),
            std::nullopt);
  // X002's rows lie between those of X001 and must not come along, else 0010 and 0020 would appear
  // twice.
  EXPECT_EQ(TransferTables::live(t.db[2], "CODR"), (std::vector<std::string>{"0010", "0020", "0030"}));
  // PRIM arrives with 15 characters, blanks turned to zeros: "12" gains 13 zeros, and "1 2"
  // becomes "102" followed by 12 zeros.
  EXPECT_EQ(TransferTables::live(t.db[2], "PRIM"),
            (std::vector<std::string>{"120000000000000", "120000000000000", "102000000000000"}));
}

// Exports A001 as W001 into packages that differ from the default in one respect each. An empty
// change leaves the package as it is, the case that must succeed.
TEST(Transfer, ExportChecksThePackageStructureFirst) {
  struct Case {
    const char* what;
    std::function<void(PackageContents&)> change;
    std::optional<std::string> refusal;
  } cases[] = {
      {"package as the database", nullptr, std::nullopt},
      {"twelve columns",
       [](PackageContents& c) {
         // The names are compared as text, which works because the column numbers have two digits.
         // C13, C14 and C15 go, and the numbering stays without a gap.
         std::erase_if(c.row_fields, [](const xb::dbf::Field& f) { return f.name >= "C13" && f.name <= "C15"; });
       },
       "Nu poate fi copiat, pachetul destinatie nu are coloane suficiente !"},
      {"a gap in the columns",
       [](PackageContents& c) { std::erase_if(c.row_fields, [](const xb::dbf::Field& f) { return f.name == "C07"; }); },
       "Er.structura: pdrd- campul C nu este numerotat continuu !"},
      {"narrow TR",
       [](PackageContents& c) {
         for (auto& f : c.row_fields) {
           if (f.name == "TR") f.length = 10;
         }
       },
       "Nu poate fi copiat. Lungime camp TR sau PRIM insuficienta !"},
      {"group in the package without statements",
       [](PackageContents& c) { c.groups.push_back(group_row("W", {})); }, "Pachet incoerent!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PackageContents package, database;
    if (c.change) c.change(package);
    database.groups = {group_row("A", {"2023"})};
    add_statement(database, "A001", "Din BD");
    TransferTables t(package, database);
    EXPECT_EQ(transfer_statement({TransferDirection::export_to_package, "BIL", "A001", "W001"}, t.pkg, t.db),
              c.refusal);
    // After a refusal the package's statement table must still be empty, so the checks have to
    // come before the statement is written.
    EXPECT_EQ(TransferTables::live(t.pkg[1], "COD"),
              c.refusal ? std::vector<std::string>{} : std::vector<std::string>{"W001"});
  }
}

}  // namespace
}  // namespace utility
