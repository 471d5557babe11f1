// The cell cursor on the demo's group B: walks of a statement, a group and
// a row from a column, the malformed positions, the values that do not go
// with their descriptions, the caller's tables put back, and a general
// command's script walking the group, checked against the values table as
// another DBF reader reads it.
#include "formula/official_cursor.h"

#include <gtest/gtest.h>

#include "framework/services/gcmd.h"
#include "framework/services/table_access.h"
#include "official_fixture.h"
#include "xbase/blanks.h"
#include "xbase/stdlib/numbers.h"

namespace formula {
namespace {

using testing::OfficialDemo;

// One line per cell: "statement|row|column|value|message".
std::string line(const CellRead& c) {
  std::string v = c.value.is_number() ? xb::trim(xb::str_number(xb::Number{c.value.num(), 15, 2}, 20, 2))
                                      : c.value.str_or("?");
  return xb::trim(c.statement) + "|" + xb::trim(c.row) + "|" + c.column + "|" + v + "|" + c.message;
}

std::vector<std::string> walk(const std::string& position) {
  std::vector<std::string> out;
  for (CellRead c = CITPRIMUL(xb::Value(position)); !c.value.is_nil(); c = CITURMATORUL()) out.push_back(line(c));
  return out;
}

// Values for every data row of a statement: row i gets "i.50" and "-i".
std::vector<OfficialDemo::Row> full_values(OfficialDemo& d, const std::string& statement) {
  std::vector<OfficialDemo::Row> rows;
  int i = 0;
  for (const auto& [row, title] : d.data_rows(statement)) {
    ++i;
    rows.push_back({statement, row, {std::to_string(i) + ".50", "-" + std::to_string(i)}});
  }
  return rows;
}

std::vector<std::string> expected_lines(const std::vector<OfficialDemo::Row>& rows) {
  std::vector<std::string> out;
  for (const OfficialDemo::Row& r : rows) {
    out.push_back(r.statement + "|" + xb::trim(r.row) + "|01|" + r.cells[0] + "|");
    out.push_back(r.statement + "|" + xb::trim(r.row) + "|02|" + r.cells[1] + ".00|");
  }
  return out;
}

TEST(CellCursor, WalksAStatementAndEnds) {
  OfficialDemo d;
  const std::vector<OfficialDemo::Row> rows = full_values(d, "B10");
  d.values(rows);
  ASSERT_GT(rows.size(), 50u);
  EXPECT_EQ(walk("B10"), expected_lines(rows));
  // The walk is over: going on ends the program.
  d.keys("Enter\n");
  const auto [code, console] = d.program_end([] { CITURMATORUL(); });
  EXPECT_EQ(code, 1);
  EXPECT_NE(console.find("CitPrimul() nu a fost apelat !"), std::string::npos) << console;
}

TEST(CellCursor, AGroupStopsAtAStatementNeverExtracted) {
  OfficialDemo d;
  const std::vector<OfficialDemo::Row> rows = full_values(d, "B10");
  d.values(rows);
  std::vector<std::string> got;
  CellRead c = CITPRIMUL(xb::Value("B"));
  for (; !c.value.is_nil(); c = CITURMATORUL()) got.push_back(line(c));
  EXPECT_EQ(got, expected_lines(rows));
  EXPECT_EQ(c.message, "Situatia B20  nu a fost extrasa !");
  EXPECT_TRUE(EXTRAS("B10"));
  EXPECT_FALSE(EXTRAS("B20"));
  // Straight on a statement never extracted.
  c = CITPRIMUL(xb::Value("B20"));
  EXPECT_TRUE(c.value.is_nil());
  EXPECT_EQ(c.message, "Situatia B20  nu a fost extrasa !");
}

TEST(CellCursor, ARowFromAColumnAndTextsThatAreNoNumbers) {
  OfficialDemo d;
  std::vector<OfficialDemo::Row> rows = full_values(d, "B10");
  rows[1].cells[0] = "abc";
  d.values(rows);
  const std::string first = rows[0].row, second = rows[1].row;
  // One row from its second exported column.
  EXPECT_EQ(walk("B10 " + first + "02"), (std::vector<std::string>{"B10|" + xb::trim(first) + "|02|-1.00|"}));
  // A text that is no number: 0 and the message; the walk goes on.
  const std::vector<std::string> got = walk("B10 " + second);
  EXPECT_EQ(got, (std::vector<std::string>{"B10|" + xb::trim(second) + "|01|0.00|Valoare nenumerica: B10/" +
                                               xb::trim(second) + "/01",
                                           "B10|" + xb::trim(second) + "|02|-2.00|"}));
}

TEST(CellCursor, MalformedPositionsEndTheProgram) {
  const char* bad = "parametru eronat CitPrimul() !";
  struct Case {
    xb::Value position;
    std::string message;
  } cases[] = {
      {xb::Value(""), bad},
      {xb::Value(12), bad},
      {xb::Value(), bad},
      {xb::Value("B10 010 ab"), bad},
      {xb::Value("B10 010 00"), bad},
      {xb::Value("B10 010 13"), bad},
      {xb::Value("B10 010 0"), bad},
      {xb::Value("B10 010 1x"), bad},
      {xb::Value("B10 010 011"), bad},
      {xb::Value("B10 010 03"), "parametru eronat CitPrimul(), pozitie inexistenta:B10 010 03 !"},
      {xb::Value("B10 999"), "parametru eronat CitPrimul(), pozitie inexistenta:B10 999 !"},
      {xb::Value("Z"), "parametru eronat CitPrimul(), pozitie inexistenta:Z !"},
  };
  OfficialDemo d;
  d.values(full_values(d, "B10"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position.str_or("(not a text)"));
    d.keys("Enter\n");
    const auto [code, console] = d.program_end([&] { CITPRIMUL(c.position); });
    EXPECT_EQ(code, 1);
    EXPECT_NE(console.find(c.message), std::string::npos) << console;
    end_cell_walk();
  }
}

TEST(CellCursor, ValuesThatDoNotGoWithTheirDescriptions) {
  OfficialDemo d;
  std::vector<OfficialDemo::Row> rows = full_values(d, "B10");
  rows.erase(rows.begin() + 2);  // the third row has no values
  d.values(rows);
  d.keys("Enter\n");
  const auto [code, console] = d.program_end([] { walk("B10"); });
  EXPECT_EQ(code, 1);
  EXPECT_NE(console.find("Fisierul RINDAT.DBF este distrus !"), std::string::npos) << console;
  end_cell_walk();
}

// The caller's work area and the order and record of its open tables are
// as they were after every call; the cursor closes what it opened.
TEST(CellCursor, TheCallersTablesArePutBack) {
  OfficialDemo d;
  d.values(full_values(d, "B10"));
  services::TableUse use;
  ASSERT_TRUE(use.open(xb::Value(xb::make_array({xb::Value("drdb"), xb::Value("sitb")}))));
  xb::table::WorkArea& drdb = xb::table::aliased_table("drdb");
  drdb.set_order(0);
  drdb.go_to(7);
  const int current = xb::table::work_areas().current_number();
  CellRead c = CITPRIMUL(xb::Value("B10"));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(xb::table::work_areas().current_number(), current);
    EXPECT_EQ(drdb.order(), 0);
    EXPECT_EQ(drdb.recno(), 7u);
    EXPECT_NE(xb::table::work_areas().find("rndb"), nullptr);  // opened by the cursor
    drdb.go_to(3);  // the caller moves between calls
    c = CITURMATORUL();
    drdb.go_to(7);
  }
  EXPECT_FALSE(c.value.is_nil());
  end_cell_walk();
  EXPECT_EQ(xb::table::work_areas().find("rndb"), nullptr);
  EXPECT_NE(xb::table::work_areas().find("drdb"), nullptr);
  use.close();
}

// A general command's script walks group B through the registry and writes
// every value; the file equals the values table read by python3-dbfread.
TEST(CellCursor, AScriptWalksTheGroupAsAnotherReaderSeesTheValues) {
  OfficialDemo d;
  std::vector<OfficialDemo::Row> rows = full_values(d, "B10");
  for (const OfficialDemo::Row& r : full_values(d, "B20")) rows.push_back(r);
  d.values(rows);
  const std::string out = d.dir.file("walk.txt");
  const std::string script =
      "V9 := ''\r\n"
      "S := '' \r\n R := '' \r\n C := '' \r\n M := '' \r\n A := ''\r\n"
      "V := CITPRIMUL('B', @S, @R, @C, @M, @A)\r\n"
      "#WHILE V <> NIL\r\n"
      "V9 := V9 + TRIM(S) + ',' + TRIM(R) + ',' + C + ',' + LTRIM(STR(V, 20, 2)) + CHR(10)\r\n"
      "V := CITURMATORUL(@S, @R, @C, @M, @A)\r\n"
      "#ENDDO\r\n"
      "MEMOWRIT('" + out + "', V9)\r\n";
  {
    services::TableUse gcmd;
    ASSERT_TRUE(gcmd.open(xb::Value("gcmd")));
    xb::table::WorkArea& a = xb::table::aliased_table("gcmd");
    a.append();
    a.put(a.field_index("COD"), xb::Value("XWALKB"));
    a.put(a.field_index("NUME"), xb::Value("Parcurgere grupa B"));
    a.put(a.field_index("CMD"), xb::Value(script));
    a.put(a.field_index("DESCH"), xb::Value(true));
    a.commit();
    gcmd.close();
  }
  std::string status;
  EXPECT_TRUE(services::GCMD_EXEC("XWALKB", "", status));
  const std::string expected = testing::python(
      "import dbfread\n"
      "rows = [r for r in dbfread.DBF('" + d.dir.file("RINDAT.DBF") + "') if r['CODS'].startswith('B')]\n"
      "rows.sort(key=lambda r: r['CODS'].ljust(4) + r['CODR'].ljust(4))\n"
      "out = ''\n"
      "for r in rows:\n"
      "    for c in ('01', '02'):\n"
      "        out += '%s,%s,%s,%.2f\\n' % (r['CODS'].strip(), r['CODR'].strip(), c, float(r['C' + c]))\n"
      "open('" + d.dir.file("expected.txt") + "', 'w').write(out)\n",
      d.dir);
  EXPECT_EQ(expected, "");
  const std::string got = xb::testing::read_bytes(out);
  EXPECT_EQ(got, xb::testing::read_bytes(d.dir.file("expected.txt")));
  EXPECT_GT(got.size(), 1000u);
}

}  // namespace
}  // namespace formula

namespace formula {
namespace {

// Columns of every type, one not exported (its heading begins with "<"), and
// a hidden data row: numbers, dates and texts by type, each column with its
// own number.
TEST(CellCursor, ValuesByColumnType) {
  OfficialDemo d;
  {
    services::TableUse use;
    ASSERT_TRUE(use.open(xb::Value("drdb")));
    xb::table::WorkArea& a = xb::table::aliased_table("drdb");
    auto row = [&a](const char* code, char type, const char* title, const std::vector<std::string>& cells) {
      a.append();
      a.put(a.field_index("CODS"), xb::Value("B30"));
      a.put(a.field_index("CODR"), xb::Value(code));
      a.put(a.field_index("TIP"), xb::Value(std::string(1, type)));
      a.put(a.field_index("TITLU"), xb::Value(title));
      a.put(a.field_index("CODA"), xb::Value("R1"));
      for (std::size_t i = 0; i < cells.size(); ++i) {
        a.put(a.field_index(statements::numbered_field("C", static_cast<int>(i + 1))), xb::Value(cells[i]));
      }
    };
    auto def = [](const char* heading, char type, int width, int decimals) {
      statements::ColumnDefinition c;
      c.heading = heading;
      c.type = type;
      c.width = width;
      c.decimals = decimals;
      return statements::encode_column_definition(c);
    };
    row("001", ' ', "Titlu", {def("Cod", 'C', 6, 0), def("Data", 'D', 8, 0), def("Text", 'T', 20, 0),
                              def("<Nota", 'N', 10, 0), def("Suma", 'N', 15, 2)});
    row("010", 'D', "Primul", {});
    row("020", 'D', "<ascuns", {});
    row("030", 'D', "Al doilea", {});
    a.commit();
    use.close();
  }
  d.values({{"B30", "010", {"X1", "31/12/2023", "un text", "5", "10.25"}},
            {"B30", "020", {"X2", "01/01/2023", "ascuns", "6", "1"}},
            {"B30", "030", {"X3", "", "alt text", "7", "-3"}}});
  std::vector<std::string> got;
  for (CellRead c = CITPRIMUL(xb::Value("B30")); !c.value.is_nil(); c = CITURMATORUL()) {
    std::string v = c.value.is_date() ? "date " + std::to_string(c.value.date().year()) : line(c);
    got.push_back(xb::trim(c.row) + "/" + c.column + "/" + xb::trim(c.coda) + ": " + v);
  }
  EXPECT_EQ(got, (std::vector<std::string>{
                     "010/01/R1: B30|010|01|X1    |", "010/02/R1: date 2023", "010/03/R1: B30|010|03|un text             |",
                     "010/05/R1: B30|010|05|10.25|", "030/01/R1: B30|030|01|X3    |", "030/02/R1: date 0",
                     "030/03/R1: B30|030|03|alt text            |", "030/05/R1: B30|030|05|-3.00|"}));
}

}  // namespace
}  // namespace formula
