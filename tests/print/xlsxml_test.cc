// H_EXPXLSXML and H_DBF2XLSXML: the step machine (groups, totals, the row
// count), the cells by type, the columns and header lines, every error
// code, and the work area export; files checked with pugixml.
#include "print/xlsxml.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <pugixml.hpp>

#include <fcntl.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "../framework/services/service_fixture.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/variables.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"

namespace print {
namespace {

using xb::Value;

Value arr(std::vector<Value> v) { return Value(xb::make_array(std::move(v))); }

// A sheet column: captions, source, item, type, width, decimals, format,
// wrap, total, freeze.
Value col(std::vector<Value> captions, const char* source, Value item, Value type = {}, Value width = {},
          Value decimals = {}, Value format = {}, Value wrap = {}, Value total = {}, Value freeze = {}) {
  // The array has ten items however few arguments are given; those left out are passed as NIL. The
  // order matters, as the export reads a column by position.
  return arr({arr(std::move(captions)), Value(source), std::move(item), std::move(type), std::move(width),
              std::move(decimals), std::move(format), std::move(wrap), std::move(total), std::move(freeze)});
}

// One export's surroundings: a runtime, a scratch directory, the sales table and the sheet read
// back. The runtime is declared first, so it is built before the other members and destroyed after
// them.
struct Sheet {
  Sheet() {
    file = dir.file("OUT.XML");
    table = dir.file("SALES.DBF");
  }
  // A table NAME C 20, AMOUNT N 18.2, DAY D, OK L, NOTE M, open and current.
  void make_sales(const std::vector<std::vector<Value>>& rows) {
    // Rows may list fewer values than there are fields. Values are put by position, and the
    // remaining fields keep what append gave them.
    xb::testing::build_table(table,
                             {{"NAME", 'C', 20, 0, 0}, {"AMOUNT", 'N', 18, 2, 0}, {"DAY", 'D', 8, 0, 0},
                              {"OK", 'L', 1, 0, 0}, {"NOTE", 'M', 10, 0, 0}},
                             "MK", [&](xb::table::WorkArea& a) {
                               for (const std::vector<Value>& r : rows) {
                                 a.append();
                                 for (std::size_t i = 0; i < r.size(); ++i) a.put(static_cast<int>(i), r[i]);
                               }
                             });
    ASSERT_TRUE(xb::testing::use(table, "SALES"));
  }
  // Runs the steps; "" when all succeed, else the message of the first
  // failure with the step's position ("3:Cod:140...").
  std::string run(const std::vector<std::string>& steps, const Value& headers, const Value& columns) {
    // Sends one call per step, with the same headers, columns and file each time, and stops at the
    // first refusal. Positions in the result count from 1, so a failure of the very first step
    // starts with "1:".
    for (std::size_t i = 0; i < steps.size(); ++i) {
      std::string message;
      if (!H_EXPXLSXML(Value(steps[i]), headers, columns, Value(file), message)) {
        return std::to_string(i + 1) + ":" + message;
      }
      // The record step writes the current record and leaves the table where it is, so the move to
      // the next one is made here. Without it, each "-" would export the same record.
      if (steps[i] == "-") xb::table::current_table().skip(1);
    }
    return "";
  }
  // The file as first read (nodes stay valid: it is read once).
  pugi::xml_node table_node() {
    // The file is parsed on the first call and then kept, so ask for nodes only once the export
    // has finished. A later export to the same name is not seen through this object.
    if (!loaded) loaded = doc.load_file(file.c_str());
    return doc.child("Workbook").child("Worksheet").child("Table");
  }
  // Header lines, captions, records, group rows and totals all come back in sheet order, indexed
  // from 0. The tests find a row by adding up the rows before it.
  std::vector<pugi::xml_node> rows() {
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node r : table_node().children("Row")) out.push_back(r);
    return out;
  }

  services::testing::ServiceRuntime t;
  xb::testing::TempDir dir;
  std::string file;
  std::string table;
  pugi::xml_document doc;
  pugi::xml_parse_result loaded;
};

// Cells count from 1. A cell without a formula gives an empty string, while a row with too few
// cells gives "?", so a failed comparison tells the two apart.
std::string formula(pugi::xml_node row, int cell) {
  int i = 0;
  for (pugi::xml_node c : row.children("Cell")) {
    if (++i == cell) return c.attribute("ss:Formula").value();
  }
  return "?";
}

TEST(ExpXlsXml, GroupsSubtotalsGrandTotalAndRowCount) {
  Sheet s;
  s.make_sales({{Value("a"), Value(1.5)}, {Value("b"), Value(2.25)}, {Value("c"), Value(4.0)}});
  // Each header line is a text with its alignment letter. The second text holds a line break, to
  // check the row height and the break in the cell.
  const Value headers = arr({arr({Value("Firma SRL"), Value("L")}), arr({Value("Linia 1\r\nLinia 2"), Value("C")})});
  // The total of a column is either a text, shown as a label on the total rows, or true, which
  // sums the column.
  const Value columns = arr({col({Value("Nume")}, "F", Value("NAME"), {}, {}, {}, {}, {}, Value("Total")),
                             col({Value("Suma"), Value("lei")}, "F", Value("AMOUNT"), {}, {}, {}, {}, {}, Value(true))});
  EXPECT_EQ(s.run({"<", "[", "-", "-", "]", "[", "-", "]", ">"}, headers, columns), "");
  const std::vector<pugi::xml_node> rows = s.rows();
  ASSERT_TRUE(s.loaded) << s.loaded.description();
  // 2 header lines, captions, 9 rows of data part (2 groups of 3 and 4... ):
  // [ - - ] [ - ] = 7, then the empty row and the grand total.
  ASSERT_EQ(rows.size(), 2u + 1 + 7 + 2);
  EXPECT_EQ(std::string(s.table_node().attribute("ss:ExpandedRowCount").value()), std::to_string(rows.size()));
  const std::string text = xb::testing::read_bytes(s.file);
  // The raw bytes are read because the parser would hide the spaces that follow the count.
  EXPECT_NE(text.find("ss:ExpandedRowCount=\"12\"      x:FullColumns"), std::string::npos);
  // Three rows come before the data, so index 3 + 3 is the row that closes the first group. Its
  // range reaches back over the opening row and two records; the second group has one record and
  // so reaches back two rows.
  EXPECT_EQ(formula(rows[3 + 3], 2), "=SUBTOTAL(9,R[-3]C:R[-1]C)");
  EXPECT_EQ(formula(rows[3 + 6], 2), "=SUBTOTAL(9,R[-2]C:R[-1]C)");
  // The grand total reaches back eight rows, to the opening row of the first group. The group
  // totals lie inside that range, but SUBTOTAL skips cells that hold SUBTOTAL themselves, so no
  // amount counts twice: 1.5 + 2.25 + 4 = 7.75.
  EXPECT_EQ(formula(rows[3 + 8], 2), "=SUBTOTAL(9,R[-8]C:R[-1]C)");
  EXPECT_STREQ(rows[3 + 8].child("Cell").child("Data").text().get(), "Total");
  EXPECT_STREQ(rows[3 + 8].child("Cell").attribute("ss:StyleID").value(), "TotalS");
  // A row gets 15 points per line of text, so two lines make 30. The caption row has the same
  // height because "Suma" and "lei" are stacked in one column.
  EXPECT_STREQ(rows[1].attribute("ss:Height").value(), "30.00");
  // The attribute counts the cells added to the first one, so 1 spans both columns.
  EXPECT_STREQ(rows[1].child("Cell").attribute("ss:MergeAcross").value(), "1");
  EXPECT_STREQ(rows[1].child("Cell").child("Data").text().get(), "Linia 1\nLinia 2");
  EXPECT_STREQ(rows[2].attribute("ss:Height").value(), "30.00");
  EXPECT_STREQ(rows[4].child("Cell").next_sibling("Cell").child("Data").text().get(), "1.50");
  EXPECT_FALSE(rows[3 + 7].first_child());  // the empty row before the grand total
  pugi::xml_node options = s.doc.child("Workbook").child("Worksheet").child("WorksheetOptions");
  // The frozen rows are the two header lines and the captions.
  EXPECT_STREQ(options.child("SplitHorizontal").text().get(), "3");
  EXPECT_STREQ(options.child("ActivePane").text().get(), "2");
  // The area was moved by the caller only.
  EXPECT_EQ(xb::table::current_table().recno(), 4u);
}

TEST(ExpXlsXml, GroupsWithoutTotalsWriteNoRowsButKeepTheRules) {
  Sheet s;
  s.make_sales({{Value("a")}, {Value("b")}});
  const Value columns = arr({col({Value("Nume")}, "F", Value("NAME"))});
  EXPECT_EQ(s.run({"<", "[", "-", "]", "[", "-", "]", ">"}, arr({}), columns), "");
  // The caption row and two records: with no column totalled, opening and closing a group adds
  // nothing.
  EXPECT_EQ(s.rows().size(), 3u);
  // The first run left the table past its end, so it is moved back before records are exported
  // again. This time the sheet is ended with a group still open, which is refused with 150.
  xb::table::current_table().go_top();
  EXPECT_EQ(s.run({"<", "[", "-", ">"}, arr({}), columns), "4:Cod:150.Erorare secventa de apel h_ExpXlsXml() !");
}

TEST(ExpXlsXml, SequenceErrorsCloseTheSheet) {
  struct Case {
    std::vector<std::string> steps;
    std::string result;
  };
  const std::string seq = ".Erorare secventa de apel h_ExpXlsXml() !";
  // A sheet is grouped or it is not: after a bare record "[" is refused, and after a closed group
  // a bare record is refused. Closing a group that was never opened gives 140 straight after the
  // start, but 150 once a record has been written. The "_" step is accepted inside and outside a
  // group and does not upset the order.
  const Case cases[] = {
      {{"<", "-", "[", "-"}, "3:Cod:140" + seq},
      {{"-"}, "1:Cod:140" + seq},
      {{"<", "<"}, "2:Cod:140" + seq},
      {{"<", "]"}, "2:Cod:140" + seq},
      {{"<", "-", "]"}, "3:Cod:150" + seq},
      {{"<", "[", "]", "-"}, "4:Cod:140" + seq},
      {{"<", "_", "[", "-", "_", "]", "_", ">"}, ""},
      {{"<", ">", ">"}, "3:Cod:140" + seq},
  };
  for (const Case& c : cases) {
    // The export calls carry no handle, so the sheet in progress is remembered between them. Each
    // case starts with its own table and file, but a sheet left open by one case could still
    // disturb the next.
    Sheet s;
    s.make_sales({{Value("a"), Value(1)}, {Value("b"), Value(2)}, {Value("c"), Value(3)}});
    const Value columns = arr({col({Value("S")}, "F", Value("AMOUNT"), {}, {}, {}, {}, {}, Value(true))});
    EXPECT_EQ(s.run(c.steps, arr({}), columns), c.result) << c.steps.size();
    // Whatever happened, the writer is free again: a new sheet starts.
    std::string message;
    EXPECT_TRUE(H_EXPXLSXML(Value("<"), arr({}), columns, Value(s.file), message)) << message;
    EXPECT_TRUE(H_EXPXLSXML(Value(">"), arr({}), columns, Value(s.file), message)) << message;
    // A sheet started and ended without a record must still parse and have its table.
    EXPECT_TRUE(s.table_node()) << s.loaded.description();
  }
}

TEST(ExpXlsXml, ParameterErrors) {
  Sheet s;
  s.make_sales({{Value("a"), Value(1)}});
  // This column is valid in every item, so the cases that use it can fail only on the other
  // parameter they spoil.
  const Value good = col({Value("x")}, "E", Value("NAME"), Value("C"), Value(10), Value(0));
  const std::string p = ".Erorare parametrii!";
  struct Case {
    const char* what;
    Value headers;
    Value columns;
    Value file;
    Value codepage;
    std::string message;
  };
  const std::string missing_dir = s.dir.path + "/nu/OUT.XML";
  // Each case spoils one parameter and names the code expected for it. A column of three items is
  // too short (105), while one of eight passes the length check and fails on its caption (106). A
  // blank expression, one that does not compile and a fixed value of NIL share 108. Decimals are
  // compared with the width, so 4 in a width of 3 gives 111. The last two cases concern the path
  // and have messages of their own.
  const Case cases[] = {
      {"no file name", arr({}), arr({good}), Value(""), {}, "Cod:101" + p},
      {"headers not an array", Value("x"), arr({good}), Value(s.file), {}, "Cod:102" + p},
      {"header of one item", arr({arr({Value("x")})}), arr({good}), Value(s.file), {}, "Cod:103" + p},
      {"no columns", arr({}), arr({}), Value(s.file), {}, "Cod:104" + p},
      {"short column", arr({}), arr({arr({arr({}), Value("V"), Value(1)})}), Value(s.file), {}, "Cod:105" + p},
      {"caption not an array", arr({}), arr({arr({Value("x"), Value("V"), Value(1), Value("N"), Value(5), Value(0), {}, {}})}),
       Value(s.file), {}, "Cod:106" + p},
      {"bad source", arr({}), arr({col({}, "Q", Value("NAME"))}), Value(s.file), {}, "Cod:107" + p},
      {"empty expression", arr({}), arr({col({}, "E", Value(" "), Value("C"), Value(5), Value(0))}), Value(s.file), {},
       "Cod:108" + p},
      {"expression that does not compile", arr({}), arr({col({}, "E", Value("1 +* 2"), Value("N"), Value(5), Value(0))}),
       Value(s.file), {}, "Cod:108" + p},
      {"fixed NIL", arr({}), arr({col({}, "V", {}, Value("C"), Value(5), Value(0))}), Value(s.file), {}, "Cod:108" + p},
      {"no type", arr({}), arr({col({}, "V", Value(1), Value("X"), Value(5), Value(0))}), Value(s.file), {},
       "Cod:109" + p},
      {"no width", arr({}), arr({col({}, "V", Value(1), Value("N"), Value(0), Value(0))}), Value(s.file), {},
       "Cod:110" + p},
      {"decimals above width", arr({}), arr({col({}, "V", Value(1), Value("N"), Value(3), Value(4))}), Value(s.file), {},
       "Cod:111" + p},
      {"missing field", arr({}), arr({col({}, "F", Value("NOPE"))}), Value(s.file), {}, "Cod:112" + p},
      {"bad code page", arr({}), arr({good}), Value(s.file), Value("866"), "Cod:113" + p},
      {"invalid path", arr({}), arr({good}), Value("a?b.xml"), {},
       "Erorare Parametrii h_ExpXlsXml(): Nume fisier eronat !"},
      {"missing directory", arr({}), arr({good}), Value(missing_dir), {},
       "Nu exista catalogul: " + s.dir.path + "/nu/"},
  };
  for (const Case& c : cases) {
    std::string message;
    EXPECT_FALSE(H_EXPXLSXML(Value("<"), c.headers, c.columns, c.file, message, c.codepage)) << c.what;
    EXPECT_EQ(message, c.message) << c.what;
    // Nothing stays open: "-" is out of sequence.
    EXPECT_FALSE(H_EXPXLSXML(Value("-"), c.headers, c.columns, c.file, message)) << c.what;
    EXPECT_EQ(message, "Cod:140.Erorare secventa de apel h_ExpXlsXml() !") << c.what;
  }
  std::string message;
  // The parameters are the valid ones, yet the trailing 4 alone has the call refused. An unknown
  // step gets the same message.
  EXPECT_FALSE(H_EXPXLSXML(Value("<"), arr({}), arr({good}), Value(s.file), message, {}, 4));
  EXPECT_EQ(message, "Erorare Parametrii!!! Cod Eroare:100");
  EXPECT_FALSE(H_EXPXLSXML(Value("x"), arr({}), arr({good}), Value(s.file), message));
  EXPECT_EQ(message, "Erorare Parametrii!!! Cod Eroare:100");
}

TEST(ExpXlsXml, CellsByType) {
  Sheet s;
  std::string three = "unu\r\ndoi\r\ntrei";
  std::string eight;
  for (int i = 0; i < 8; ++i) eight += "rind\r\n";
  // The first record mixes what has to be cleaned or escaped: outer blanks, markup, a control
  // byte, more decimals than the field holds and empty lines before the memo text. The second has
  // an empty date, a letter outside ASCII and a memo of eight lines.
  s.make_sales({{Value("  a&b<c \x0e"), Value(12345678901234.567), Value(xb::Date::from_ymd(2024, 3, 5)), Value(true),
                 Value("\r\n\r\n" + three)},
                {Value("\xc7"), Value(-2.5), Value(xb::Date{}), Value(false), Value(eight)}});
  // The last column is an expression that depends on OK, so it yields NIL for the first record and
  // 1 for the second. The others take their type and width from the field, as none is given.
  const Value columns = arr({
      col({Value("N")}, "F", Value("NAME")),
      col({Value("A")}, "F", Value("AMOUNT")),
      col({Value("D")}, "F", Value("DAY")),
      col({Value("L")}, "F", Value("OK")),
      col({Value("M")}, "F", Value("NOTE")),
      col({Value("E")}, "E", Value("IIF(OK, NIL, 1)"), Value("N"), Value(5), Value(0)),
  });
  EXPECT_EQ(s.run({"<", "-", "-", ">"}, arr({}), columns), "");
  const std::vector<pugi::xml_node> rows = s.rows();
  ASSERT_EQ(rows.size(), 3u);
  auto cells = [](pugi::xml_node row) {
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node c : row.children("Cell")) out.push_back(c);
    return out;
  };
  const std::vector<pugi::xml_node> a = cells(rows[1]);
  const std::vector<pugi::xml_node> b = cells(rows[2]);
  ASSERT_EQ(a.size(), 6u);
  // The blanks on both sides and the control byte are gone, and the markup characters survive the
  // round trip.
  EXPECT_STREQ(a[0].child("Data").text().get(), "a&b<c");
  // The third decimal is rounded away: .567 becomes .57 in a field with two decimals.
  EXPECT_STREQ(a[1].child("Data").text().get(), "12345678901234.57");
  EXPECT_STREQ(a[1].child("Data").attribute("ss:Type").value(), "Number");
  EXPECT_STREQ(a[2].child("Data").text().get(), "2024-03-05T00:00:00.000");
  EXPECT_STREQ(a[2].child("Data").attribute("ss:Type").value(), "DateTime");
  EXPECT_STREQ(a[3].child("Data").text().get(), "1");
  EXPECT_STREQ(a[3].child("Data").attribute("ss:Type").value(), "Boolean");
  EXPECT_STREQ(a[4].child("Data").text().get(), "unu\ndoi\ntrei");  // leading empty lines dropped
  EXPECT_STREQ(rows[1].attribute("ss:Height").value(), "45.00");
  EXPECT_FALSE(a[5].child("Data"));  // NIL: an empty cell with the column's style
  EXPECT_STREQ(a[5].attribute("ss:StyleID").value(), "Column6");
  // The byte C7 becomes code point 259, written as a decimal reference, which the parser turns
  // into the two UTF-8 bytes C4 83.
  EXPECT_STREQ(b[0].child("Data").text().get(), "\xc4\x83");  // "ă" by its reference
  EXPECT_STREQ(b[1].child("Data").text().get(), "-2.50");
  // An empty date leaves the cell without data, as NIL does.
  EXPECT_FALSE(b[2].child("Data"));
  EXPECT_STREQ(b[3].child("Data").text().get(), "0");
  EXPECT_STREQ(b[5].child("Data").text().get(), "1");
  // Eight lines at 15 points would need 120, but the height stops at 75, the room for five lines.
  EXPECT_STREQ(rows[2].attribute("ss:Height").value(), "75.00");
  // The parser resolves references, so only the raw bytes show how the characters were written.
  const std::string text = xb::testing::read_bytes(s.file);
  EXPECT_NE(text.find("&#259;"), std::string::npos);
  EXPECT_NE(text.find("a&amp;b&lt;c"), std::string::npos);
}

TEST(ExpXlsXml, ValueOfTheWrongTypeStopsTheExport) {
  Sheet s;
  s.make_sales({{Value("a"), Value(1)}});
  // The field holds text while the column declares a number. The clash appears only when a record
  // is evaluated, so "<" succeeds and "-" fails.
  const Value columns = arr({col({Value("x")}, "E", Value("NAME"), Value("N"), Value(5), Value(0))});
  EXPECT_EQ(s.run({"<", "-"}, arr({}), columns), "2:Cod:130.Erorare parametrii!");
  std::string message;
  // The failed record has already closed the sheet, so there is nothing left to end.
  EXPECT_FALSE(H_EXPXLSXML(Value(">"), arr({}), columns, Value(s.file), message));
  // A text in a memo column is taken.
  const Value memo = arr({col({Value("x")}, "E", Value("NAME"), Value("M"), Value(5), Value(0))});
  xb::table::current_table().go_top();
  EXPECT_EQ(s.run({"<", "-", ">"}, arr({}), memo), "");
}

TEST(ExpXlsXml, FillerColumnStylesAndFrozenColumn) {
  Sheet s;
  s.make_sales({{Value("a"), Value(1)}});
  // About 300 points of columns under a 60-character header (390 points):
  // a filler column takes the missing points.
  const Value columns = arr({
      col({Value("a")}, "V", Value("x"), Value("C"), Value(300.0 / 6.5 / 2), Value(0)),
      col({Value("b")}, "V", Value(2), Value("N"), Value(300.0 / 6.5 / 2), Value(2), {}, {}, {}, Value(true)),
  });
  // The widths are cut to whole characters: 23 x 6.5 = 149.5 each.
  const Value headers = arr({arr({Value(std::string(60, 'h')), Value("R")})});
  // The filler takes what the columns lack: 60 x 6.5 = 390 points for the header, less 2 x 149.5 =
  // 299, leaves 91.
  EXPECT_EQ(s.run({"<", "-", ">"}, headers, columns), "");
  pugi::xml_node table = s.table_node();
  std::vector<std::string> widths;
  for (pugi::xml_node c : table.children("Column")) widths.push_back(c.attribute("ss:Width").value());
  EXPECT_EQ(widths, (std::vector<std::string>{"149.50", "149.50", "91.00"}));
  // The filler counts as a column and has a style of its own, Column3, though the caller described
  // only two.
  EXPECT_STREQ(table.attribute("ss:ExpandedColumnCount").value(), "3");
  pugi::xml_node options = s.doc.child("Workbook").child("Worksheet").child("WorksheetOptions");
  // The freeze mark is on the second column, so both columns stay in view. The rows that stay are
  // one header line and the captions.
  EXPECT_STREQ(options.child("SplitVertical").text().get(), "2");
  EXPECT_STREQ(options.child("LeftColumnRightPane").text().get(), "2");
  EXPECT_STREQ(options.child("SplitHorizontal").text().get(), "2");
  // With rows and columns both frozen the active pane is 0; with rows alone it is 2, as in the
  // grouped sheet above.
  EXPECT_STREQ(options.child("ActivePane").text().get(), "0");
  std::vector<std::string> panes;
  for (pugi::xml_node p : options.child("Panes").children("Pane")) panes.push_back(p.child("Number").text().get());
  EXPECT_EQ(panes, (std::vector<std::string>{"3", "1", "2", "0"}));
  // Styles: the header styles, right-aligned numbers with their format.
  std::vector<std::string> ids;
  pugi::xml_node column2;
  for (pugi::xml_node st : s.doc.child("Workbook").child("Styles").children("Style")) {
    ids.push_back(st.attribute("ss:ID").value());
    if (ids.back() == "Column2") column2 = st;
  }
  // The comparison covers the order as well as the names, so moving or adding a style breaks it.
  EXPECT_EQ(ids, (std::vector<std::string>{"Default", "captabel", "TotalS", "AntetR", "AntetL", "AntetC", "Column1",
                                           "Column2", "Column3"}));
  EXPECT_STREQ(column2.child("Alignment").attribute("ss:Horizontal").value(), "Right");
  // No format was given for this column; it follows from the type and the two decimals.
  EXPECT_STREQ(column2.child("NumberFormat").attribute("ss:Format").value(), "#,##0.00");
  EXPECT_STREQ(s.rows()[0].child("Cell").attribute("ss:StyleID").value(), "AntetR");
}

TEST(ExpXlsXml, WorksheetNameAndExistingFile) {
  Sheet s;
  s.make_sales({{Value("a"), Value(1)}});
  const std::string file = s.dir.file("my [sheet] a.xml");
  // The name is taken already, so the export has to replace what is there. It also holds blanks
  // and brackets, which the worksheet name must not carry over.
  xb::testing::write_bytes(file, "old contents");
  std::string message;
  const Value columns = arr({col({Value("x")}, "F", Value("NAME"))});
  ASSERT_TRUE(H_EXPXLSXML(Value(""), arr({}), columns, Value(file), message)) << message;
  pugi::xml_document d;
  ASSERT_TRUE(d.load_file(file.c_str()));
  // The extension is dropped, and each blank with the bracket beside it ends up as a single
  // underscore.
  EXPECT_STREQ(d.child("Workbook").child("Worksheet").attribute("ss:Name").value(), "my_sheet_a");
}

// A file system that refuses to erase one file, or to write it (and the
// temporary it is written under, beside it).
class RefusingFileSystem final : public xb::PosixFileSystem {
 public:
  RefusingFileSystem(std::string path, bool writes) : path_(std::move(path)), writes_(writes) {}
  // Only the exact path is refused, and only in the erasing mode. In the writing mode files can
  // still be removed, so the export is able to clear up after itself. Failures are returned as
  // negative error numbers.
  int unlink(const std::string& path) override { return path == path_ && !writes_ ? -EACCES : PosixFileSystem::unlink(path); }
  int open(const std::string& path, int flags, unsigned mode) override {
    const int fd = PosixFileSystem::open(path, flags, mode);
    // The prefix also matches a temporary whose name begins with the target's, so its writes fail
    // like those to the file itself.
    if (path.starts_with(path_) && (flags & O_CREAT)) fd_ = fd;  // the file written, not a second descriptor on it
    return fd;
  }
  long write(int fd, const void* buf, std::size_t n) override {
    return writes_ && fd == fd_ ? -ENOSPC : PosixFileSystem::write(fd, buf, n);
  }

 private:
  std::string path_;
  bool writes_;
  // Until a matching file is created, -1 equals no open descriptor, so other writes go through.
  int fd_ = -1;
};

TEST(ExpXlsXml, FileErrors) {
  // The first round refuses the erasure and expects 201; the second refuses the writes and expects
  // 300.
  for (bool writes : {false, true}) {
    Sheet s;
    s.t.runtime.set_fs(std::make_unique<RefusingFileSystem>(s.file, writes));  // before any file opens
    s.make_sales({{Value("a"), Value(1)}});
    // An old file must exist, or there would be nothing to erase.
    xb::testing::write_bytes(s.file, "old");
    if (!writes) s.t.terminal->script().at(10.01).key("Esc");  // the erasure's retry: Abandon
    const Value columns = arr({col({Value("x")}, "F", Value("NAME"))});
    std::string message;
    EXPECT_FALSE(H_EXPXLSXML(Value(""), arr({}), columns, Value(s.file), message));
    EXPECT_EQ(message, writes ? "Cod:300.Eroare scriere in fisier " + s.file + "!"
                              : "Cod:201.Eroare fisier " + s.file + "!");
    if (writes) {
      // No half file under the name, and no temporary left beside it.
      for (const auto& e : std::filesystem::directory_iterator(s.dir.path)) {
        // The target's own name matches this prefix too, so after a failed write the old contents
        // are gone as well.
        EXPECT_FALSE(e.path().string().starts_with(s.file)) << e.path();
      }
    }
    EXPECT_FALSE(H_EXPXLSXML(Value("-"), arr({}), columns, Value(s.file), message));
  }
}

TEST(Dbf2XlsXml, WholeAreaAndItsErrors) {
  Sheet s;
  s.make_sales({{Value("a"), Value(1.25)}, {Value("b"), Value(2)}, {Value("c"), Value(3)}});
  xb::table::WorkArea& sales = xb::table::current_table();
  // The table is left on record 2 and another area is made current, so the checks after the export
  // can tell that both were put back.
  sales.go_to(2);
  xb::table::work_areas().select(0);  // another area is current
  const int other = xb::table::work_areas().current_number();
  std::string message;
  // The alias and the field names are matched without regard to case, and the columns follow the
  // order of the list rather than that of the table.
  ASSERT_TRUE(H_DBF2XLSXML(Value(s.file), Value("sales"), arr({Value("amount"), Value("NAME")}), message)) << message;
  EXPECT_EQ(sales.recno(), 2u);
  EXPECT_EQ(xb::table::work_areas().current_number(), other);
  const std::vector<pugi::xml_node> rows = s.rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_STREQ(rows[0].child("Cell").child("Data").text().get(), "AMOUNT");
  // The first data row is record 1, although the table stood on record 2: the export covers the
  // whole area.
  EXPECT_STREQ(rows[1].child("Cell").child("Data").text().get(), "1.25");
  EXPECT_STREQ(rows[3].child("Cell").next_sibling("Cell").child("Data").text().get(), "c");
  EXPECT_STREQ(s.table_node().attribute("ss:ExpandedRowCount").value(), "4");

  struct Case {
    std::vector<Value> args;
    std::string message;
  };
  const std::string p = ".Erorare parametrii!";
  // The first case has three arguments, standing for a call without the message. An unknown alias
  // and an area number of 300 both give code 4. A field name that is not text gives 6, and a text
  // that names no field gives 7.
  const Case cases[] = {
      {{Value(s.file), Value("sales"), arr({})}, "Cod:1" + p},
      {{Value(""), Value("sales"), arr({}), Value()}, "Cod:2" + p},
      {{Value(s.file), Value(true), arr({}), Value()}, "Cod:3" + p},
      {{Value(s.file), Value("nope"), arr({}), Value()}, "Cod:4" + p},
      {{Value(s.file), Value(300), arr({}), Value()}, "Cod:4" + p},
      {{Value(s.file), Value("sales"), Value("NAME"), Value()}, "Cod:5" + p},
      {{Value(s.file), Value("sales"), arr({Value(1)}), Value()}, "Cod:6" + p},
      {{Value(s.file), Value("sales"), arr({Value("NOPE")}), Value()}, "Cod:7" + p},
      {{Value(s.file), Value("sales"), arr({}), Value(), Value("999")}, "Cod:8" + p},
  };
  for (const Case& c : cases) {
    const Value at = c.args.size() > 4 ? c.args[4] : Value();
    std::string m;
    // The message always goes in as m, so the fourth item of a case is never passed on; it only
    // makes the case long enough to count as a full call. The last argument is that count, 3 or 5.
    EXPECT_FALSE(H_DBF2XLSXML(c.args[0], c.args[1], c.args[2], m, at, c.args.size() < 4 ? 3 : 5));
    EXPECT_EQ(m, c.message);
  }
}

// Work-area data the sheet must carry without breaking the file: a memo of
// 300 lines holding chr(0), markup bytes, "]]>", "&" and a code-page letter;
// a name with the same; a number of 17 digits; an empty date.
TEST(Dbf2XlsXml, HostileDataKeepsTheFileWellFormed) {
  Sheet s;
  std::string memo;
  // The length of 14 is given because the text contains chr(0), where a plain literal would end.
  // The literal is split before the 3 so that the digit is not read as part of the hexadecimal
  // escape.
  for (int i = 1; i <= 300; ++i) memo += "linie " + std::to_string(i) + std::string(" \0\x0f]]> & \x87\x15" "3\r\n", 14);
  // Here too the length, 10, carries the text past its chr(0).
  s.make_sales({{Value(std::string("a\0b]]>&<\x87\x0e", 10)), Value(123456789012345.67), Value(xb::Date{}),
                 Value(true), Value(memo)}});
  std::string message;
  ASSERT_TRUE(H_DBF2XLSXML(Value(s.file), Value("sales"), Value(), message)) << message;
  ASSERT_TRUE(s.table_node()) << s.loaded.description();
  const std::vector<pugi::xml_node> rows = s.rows();
  ASSERT_EQ(rows.size(), 2u);
  std::vector<pugi::xml_node> cells;
  for (pugi::xml_node c : rows[1].children("Cell")) cells.push_back(c);
  // With NIL for the list of fields, all five are exported.
  ASSERT_EQ(cells.size(), 5u);
  EXPECT_STREQ(cells[0].child("Data").text().get(), "ab]]>&<\xc3\xa7");
  EXPECT_STREQ(cells[1].child("Data").text().get(), "123456789012345.67");
  EXPECT_FALSE(cells[2].child("Data"));
  const std::string note = cells[4].child("Data").text().get();
  // Three hundred lines are parted by 299 breaks, as the line end after the last one is dropped.
  EXPECT_EQ(std::count(note.begin(), note.end(), '\n'), 299) << note.substr(0, 80);
  // The control bytes are gone, and the digit after the byte 15 went with it. The 17 bytes
  // compared include two for the letter and one for the line break.
  EXPECT_EQ(note.substr(0, 17), "linie 1 ]]> & \xc3\xa7\n") << note.substr(0, 40);
  EXPECT_TRUE(note.ends_with("linie 300 ]]> & \xc3\xa7")) << note.substr(note.size() - 40);
}

TEST(ExpXlsXml, StoredExpressionsPassTheMessageByReference) {
  Sheet s;
  s.make_sales({{Value("a"), Value(1)}});
  // Expressions given as text look functions up by name, so they must be registered before the
  // first evaluation.
  register_xlsxml_functions(*xb::process_registry());
  xb::PrivateFrame frame;
  frame.declare("M", Value(""));
  frame.declare("F", Value(s.file));
  // The fallback is the opposite of the expected answer, so a result that is not logical fails the
  // check as well.
  EXPECT_FALSE(xb::eval_text("H_EXPXLSXML('-', {}, {}, F, @M)").logical_or(true));
  EXPECT_EQ(xb::rt().vars.get("M").str(), "Cod:140.Erorare secventa de apel h_ExpXlsXml() !");
  EXPECT_TRUE(xb::eval_text("H_DBF2XLSXML(F, 'SALES', {}, @M)").logical_or(false));
  // The successful export clears the error that the first call left in the variable.
  EXPECT_EQ(xb::rt().vars.get("M").str(), "");
}

}  // namespace
}  // namespace print
