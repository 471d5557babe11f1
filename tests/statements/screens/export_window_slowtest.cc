// The export of group A from the demo at the keyboard: Operatii curente,
// the group's " Operatii " pull-down, "Export situatii", " Export o
// situatie " / " Excel/Open Office (.XML)" to the proposed EXPORT/A001.XML;
// "RUND" shows the file, which the office program reads back with every
// figure of the values table.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include <pugixml.hpp>

#include "platform/spreadsheet_convert.h"
#include "screens_fixture.h"
#include "statements/screens/entries.h"
#include "xbase/table/table_fixtures.h"

namespace statements::screens {
namespace {

// Reads the converted sheet with xlrd and the values table with dbfread:
// the three header lines, the captions, and for each data row its code and
// every figure of the values record, in column order.
const char* kCompare = R"(import sys, xlrd, dbfread
sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
cells = [[sheet.cell(r, c) for c in range(sheet.ncols)] for r in range(sheet.nrows)]
text = lambda r, c: str(cells[r][c].value)
assert ', CIF:' in text(0, 0) and text(0, 0).startswith('DEMO CONSTRUCT'), text(0, 0)
assert text(1, 0).startswith('Data:'), text(1, 0)
assert text(2, 0) == 'A001 --> Bilant / Anul 2023', text(2, 0)
assert text(3, 0) == 'Titlu' and text(3, 1) == 'Nr.rd.', (text(3, 0), text(3, 1))
captions = [text(3, c) for c in range(2, sheet.ncols) if text(3, c)]
assert captions, 'no captions'
values = sorted((v for v in dbfread.DBF(sys.argv[2] + '/RINDAT.DBF', encoding='cp852') if v['CODS'].strip() == 'A001'),
                key=lambda v: v['CODR'])
data = [r for r in range(4, sheet.nrows) if text(r, 1).strip() and text(r, 1) != 'Nr.rd.']
assert len(data) == len(values), (len(data), len(values))
figures = 0
for r, v in zip(data, values):
    assert text(r, 1).strip() == v['CODR'].strip(), (text(r, 1), v['CODR'])
    want = []
    for c in range(1, 16):
        t = (v.get('C%02d' % c) or '').strip()
        try:
            want.append(round(float(t), 2))
        except ValueError:
            pass
    got = [round(cell.value, 2) for cell in cells[r][2:] if cell.ctype == xlrd.XL_CELL_NUMBER]
    assert got == want, (v['CODR'], got, want)
    figures += len(got)
assert figures > 0
print('ok', figures, 'figures', len(data), 'rows', len(captions), 'captions')
)";

TEST(ExportWindow, GroupAToSpreadsheetXmlFromTheKeyboard) {
  testing::Demo d;
  d.keys("Enter\nRight\nRight\nEnter\nLeft\nEnter\nwait 5\nEsc\nEsc\n");  // group A extracted
  EXPECT_TRUE(OP_GRSD(xb::Value("OP-CRT"), xb::Value()));
  d.keys("Right\nRight\nEnter\n");
  const std::string pull_down = d.screen_when_waiting([] { OP_GRSD(xb::Value("OP-CRT"), xb::Value()); });
  EXPECT_NE(pull_down.find("Export situatii"), std::string::npos) << pull_down;
  // " Operatii ", "Export situatii", " Da "; " Export o situatie ", the first format, the proposed file.
  d.keys("Right\nRight\nEnter\nEnter\nLeft\nEnter\nRight\nEnter\nEnter\nEnter\n");
  const std::string shown = d.screen_when_waiting([] { OP_GRSD(xb::Value("OP-CRT"), xb::Value()); });
  const std::string file = d.dir.path + "/EXPORT/A001.XML";
  EXPECT_NE(shown.find("Fisier: " + file), std::string::npos) << shown;
  ASSERT_TRUE(std::filesystem::exists(file));

  // The row count written in place, padded after its closing quote.
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(file.c_str()));
  const pugi::xml_node table = doc.child("Workbook").child("Worksheet").child("Table");
  const std::size_t rows = std::distance(table.children("Row").begin(), table.children("Row").end());
  EXPECT_EQ(table.attribute("ss:ExpandedRowCount").as_ullong(), rows);
  const std::string text = xb::testing::read_bytes(file);
  const std::string count = "ss:ExpandedRowCount=\"" + std::to_string(rows) + "\"";
  const std::size_t at = text.find(count);
  ASSERT_NE(at, std::string::npos);
  const std::size_t pad = 7 - std::to_string(rows).size();
  EXPECT_EQ(text.substr(at + count.size(), pad), std::string(pad, ' ')) << text.substr(at, 40);

  if (!platform::office_available() ||
      xb::testing::run_command("/usr/bin/python3 -c 'import xlrd, dbfread' && echo yes") != "yes\n") {
    GTEST_SKIP() << "no office program, python3-xlrd or python3-dbfread";
  }
  platform::OfficeResult r = platform::run_office_conversion(
      {file, "MS Excel 2003 XML", "xls", d.dir.path, d.dir.path + "/profile", 120});
  ASSERT_TRUE(r.ok) << r.first_error;
  xb::testing::write_bytes(d.dir.path + "/compare.py", kCompare);
  const std::string out = xb::testing::run_command("/usr/bin/python3 " + d.dir.path + "/compare.py " + r.output + " " +
                                                   d.dir.path + " 2>&1");
  EXPECT_EQ(out.substr(0, 3), "ok ") << out;
}

}  // namespace
}  // namespace statements::screens
