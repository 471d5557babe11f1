// The export of group A from the demo at the keyboard: Operatii curente,
// the group's " Operatii " pull-down, "Export situatii", " Export o
// situatie " / " Excel/Open Office (.XML)" to the proposed EXPORT/A001.XML;
// "RUND" shows the file, which the office program reads back with every
// figure of the values table; and " Excel (.XLS)", single and selective,
// the workbooks read back the same way.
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

// Reads a workbook with xlrd and the values table with dbfread: the sheets
// are the statements named (comma-separated), each with the three header
// lines, the captions, and for each data row its code and every figure of
// the values record, in column order. With "formats" as well: rows 1-3
// merged and bold, the heading rows bold on grey.
const char* kCompare = R"(import sys, xlrd, dbfread
codes = sys.argv[3].split(',')
formats = len(sys.argv) > 4
names = {'A001': 'Bilant', 'A002': 'Contul de profit si pierdere', 'A003': 'Fluxuri de numerar'}
book = xlrd.open_workbook(sys.argv[1], formatting_info=formats)
assert book.sheet_names() == codes, book.sheet_names()
table = list(dbfread.DBF(sys.argv[2] + '/RINDAT.DBF', encoding='cp852'))
figures = rows = 0
for code, sheet in zip(codes, book.sheets()):
    cells = [[sheet.cell(r, c) for c in range(sheet.ncols)] for r in range(sheet.nrows)]
    text = lambda r, c: str(cells[r][c].value)
    assert ', CIF:' in text(0, 0) and text(0, 0).startswith('DEMO CONSTRUCT'), text(0, 0)
    assert text(1, 0).startswith('Data:'), text(1, 0)
    assert text(2, 0) == code + ' --> ' + names[code] + ' / Anul 2023', text(2, 0)
    assert text(3, 0) == 'Titlu' and text(3, 1) == 'Nr.rd.', (text(3, 0), text(3, 1))
    captions = [text(3, c) for c in range(2, sheet.ncols) if text(3, c)]
    assert captions, 'no captions'
    if formats:
        font = lambda r, c: book.font_list[book.xf_list[cells[r][c].xf_index].font_index]
        grey = lambda r, c: book.colour_map.get(book.xf_list[cells[r][c].xf_index].background.pattern_colour_index)
        merged = sorted(m[:3] for m in sheet.merged_cells)
        assert merged[:3] == [(0, 1, 0), (1, 2, 0), (2, 3, 0)], sheet.merged_cells
        assert all(font(r, 0).weight == 700 for r in range(3))
        assert all(font(3, c).weight == 700 and grey(3, c) == (192, 192, 192) for c in range(2 + len(captions)))
    values = sorted((v for v in table if v['CODS'].strip() == code), key=lambda v: v['CODR'])
    data = [r for r in range(4, sheet.nrows) if text(r, 1).strip() and text(r, 1) != 'Nr.rd.']
    assert len(data) == len(values), (code, len(data), len(values))
    for r, v in zip(data, values):
        assert text(r, 1).strip() == v['CODR'].strip(), (code, text(r, 1), v['CODR'])
        want = []
        for c in range(1, 16):
            t = (v.get('C%02d' % c) or '').strip()
            try:
                want.append(round(float(t), 2))
            except ValueError:
                pass
        got = [round(cell.value, 2) for cell in cells[r][2:] if cell.ctype == xlrd.XL_CELL_NUMBER]
        assert got == want, (code, v['CODR'], got, want)
        figures += len(got)
    rows += len(data)
assert figures > 0
print('ok', figures, 'figures', rows, 'rows')
)";

// Whether the office program and the two readers are there.
bool can_read_back() {
  return platform::office_available() &&
         xb::testing::run_command("/usr/bin/python3 -c 'import xlrd, dbfread' && echo yes") == "yes\n";
}

// The comparison above run on a workbook; its output.
std::string compare(const testing::Demo& d, const std::string& workbook, const std::string& codes,
                    bool formats = false) {
  xb::testing::write_bytes(d.dir.path + "/compare.py", kCompare);
  return xb::testing::run_command("/usr/bin/python3 " + d.dir.path + "/compare.py " + workbook + " " + d.dir.path +
                                  " " + codes + (formats ? " formats" : "") + " 2>&1");
}

// Operatii curente, group A extracted.
void extract_group_a(testing::Demo& d) {
  d.keys("Enter\nRight\nRight\nEnter\nLeft\nEnter\nwait 5\nEsc\nEsc\n");
  EXPECT_TRUE(OP_GRSD(xb::Value("OP-CRT"), xb::Value()));
}

TEST(ExportWindow, GroupAToSpreadsheetXmlFromTheKeyboard) {
  testing::Demo d;
  extract_group_a(d);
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

  if (!can_read_back()) GTEST_SKIP() << "no office program, python3-xlrd or python3-dbfread";
  platform::OfficeResult r = platform::run_office_conversion(
      {file, "MS Excel 2003 XML", "xls", d.dir.path, d.dir.path + "/profile", 120});
  ASSERT_TRUE(r.ok) << r.first_error;
  const std::string out = compare(d, r.output, "A001");
  EXPECT_EQ(out.substr(0, 3), "ok ") << out;
}

// The same window's " Excel             (.XLS)", single (A001 to the
// proposed EXPORT/A001.XLS) and selective (the group's three statements to
// the proposed EXPORT/A.XLS, a sheet each): the office program makes the
// workbook, "RUND" shows its path, and every figure reads back equal to the
// values table.
TEST(ExportWindow, GroupAToXlsFromTheKeyboard) {
  if (!can_read_back()) GTEST_SKIP() << "no office program, python3-xlrd or python3-dbfread";
  testing::Demo d;
  extract_group_a(d);
  const struct {
    const char* keys;  // from the groups window to the file accepted
    const char* file;
    const char* sheets;
  } runs[] = {
      {"Right\nRight\nEnter\nEnter\nLeft\nEnter\nRight\nEnter\nDown\nEnter\nEnter\n", "A001.XLS", "A001"},
      {"Right\nRight\nEnter\nEnter\nLeft\nEnter\nRight\nRight\nEnter\nDown\nEnter\nEnter\n", "A.XLS",
       "A001,A002,A003"},
  };
  for (const auto& run : runs) {
    d.keys(run.keys);
    const std::string shown = d.screen_when_waiting([] { OP_GRSD(xb::Value("OP-CRT"), xb::Value()); });
    const std::string file = d.dir.path + "/EXPORT/" + run.file;
    EXPECT_NE(shown.find("Fisier: " + file), std::string::npos) << shown;
    ASSERT_TRUE(std::filesystem::exists(file)) << shown;
    const std::string out = compare(d, file, run.sheets, true);
    EXPECT_EQ(out.substr(0, 3), "ok ") << run.file << "\n" << out;
  }
}

}  // namespace
}  // namespace statements::screens
