// The XLS export through the office program, read back with python3-xlrd:
// a sheet per statement, rows 1-3 merged and bold, bold grey heading rows,
// every figure; a statement without values gives its red bold line, and
// the kept SpreadsheetML its dark red tab.
#include <gtest/gtest.h>

#include "export_fixture.h"
#include "formula/export_sheet.h"
#include "platform/spreadsheet_convert.h"
#include "xbase/table/table_fixtures.h"

namespace formula {
namespace {

using testing::ExportFixture;

// Prints the workbook as plain text to be compared in one piece. Each filled cell is followed by
// its marks: B for bold, R for a red font, G for the grey background. Line breaks inside a cell
// become "/" so that a sheet row stays one output line. The formatting_info option is needed,
// because without it xlrd gives neither the merged ranges nor the fonts and colours. The raw
// string leaves the backslash escapes to Python.
const char* kRead = R"(import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
print('sheets', ','.join(b.sheet_names()))
for s in b.sheets():
    print('sheet', s.name, 'merged', sorted(s.merged_cells))
    for r in range(s.nrows):
        out = []
        for c in range(s.ncols):
            cell = s.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_EMPTY or cell.ctype == xlrd.XL_CELL_BLANK:
                out.append('')
                continue
            xf = b.xf_list[cell.xf_index]
            font = b.font_list[xf.font_index]
            marks = ''
            if font.weight == 700: marks += 'B'
            if b.colour_map.get(font.colour_index) == (255, 0, 0): marks += 'R'
            if b.colour_map.get(xf.background.pattern_colour_index) == (192, 192, 192): marks += 'G'
            v = cell.value
            if cell.ctype == xlrd.XL_CELL_DATE:
                v = '%04d-%02d-%02d' % xlrd.xldate_as_tuple(v, b.datemode)[:3]
            elif cell.ctype == xlrd.XL_CELL_NUMBER:
                v = repr(v)
            out.append(str(v).replace('\n', '/') + ('{' + marks + '}' if marks else ''))
        print(r + 1, '|'.join(out))
)";

TEST(ExportXlsThroughTheOffice, SheetsFiguresAndTheFailedStatement) {
  // The word yes is echoed only if the import succeeds, so a missing interpreter and a missing
  // module both lead to the skip.
  if (!platform::office_available() ||
      xb::testing::run_command("/usr/bin/python3 -c 'import xlrd' && echo yes") != "yes\n") {
    GTEST_SKIP() << "no office program or python3-xlrd";
  }
  ExportFixture f;
  f.good_statement();
  // A002 has a title row and a data row but no values. Its sheet holds just the failure line, and
  // export_xls still returns true because the workbook itself was made.
  f.title("A002", "0000");
  f.data("A002", "0001", "fara valori");
  StatementExport a = f.request("XLS", "G.XLS");
  StatementExport b = a;
  b.code = "A002";
  b.name = "Cont";
  std::vector<std::string> journal;
  const std::string xls = f.dir.file("G.XLS");
  ASSERT_TRUE(export_xls({a, b}, xls, f.dir.path, "01", journal, true)) << (journal.empty() ? "" : journal[0]);
  EXPECT_EQ(journal, (std::vector<std::string>{"*** A001 rd 0001 col 4: valoare prea mare (*********)",
                                                "*** A002 -situatia nu contine date. Executati Extragere!"}));
  xb::testing::write_bytes(f.dir.file("read.py"), kRead);
  // Error output is joined to the normal output, so a script that breaks shows its message in the
  // comparison below.
  const std::string out = xb::testing::run_command("/usr/bin/python3 " + f.dir.file("read.py") + " " + xls + " 2>&1");
  // The merged ranges count from 0 and exclude their end: (0, 1, 0, 6) is sheet row 1 over the
  // first six columns. The text with "&" and "<" must come back unchanged after its way through
  // XML. The failed sheet has no header rows and no merges.
  const std::string expected =
      "sheets A001,A002\n"
      "sheet A001 merged [(0, 1, 0, 6), (1, 2, 0, 6), (2, 3, 0, 6)]\n"
      "1 Demo SRL, CIF:RO123{B}|||||\n"
      "2 Data:31/12/2024 10:15{B}|||||\n"
      "3 A001 --> Bilant / Anul 2024{B}|||||\n"
      "4 Titlu{BG}|Nr.rd.{BG}|Denumire{BG}|Valoare{BG}|Valoare{BG}|Data{BG}\n"
      "5 Capital/subscris|0001|Firma & <co>|1234.5|*********|2024-03-05\n"
      "6 Rezerve|0002||-2.5||\n"
      "sheet A002 merged []\n"
      "1 *** Situatia nu contine date. Executati Extragere!{BR}\n";
  EXPECT_EQ(out, expected);
  const std::string xml = xb::testing::read_bytes(xls + ".xml");
  // The tab colour is looked up in the SpreadsheetML because the script above does not print it.
  EXPECT_NE(xml.find("<TabColorIndex>16</TabColorIndex>"), std::string::npos);
}

}  // namespace
}  // namespace formula
