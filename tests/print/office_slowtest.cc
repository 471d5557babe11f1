// The spreadsheet XML and the templates read by the office program: a sheet
// with every byte in its texts, groups and totals converted to XLS and read
// back with python3-xlrd; a template through TDOCTOXML, the word processor
// (open and save as Word 2003 XML) and XMLTOTDOC.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../framework/services/service_fixture.h"
#include "platform/spreadsheet_convert.h"
#include "print/tdoc.h"
#include "print/xlsxml.h"
#include "xbase/blanks.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"

namespace print {
namespace {

using xb::Value;

Value arr(std::vector<Value> v) { return Value(xb::make_array(std::move(v))); }

// Prints the sheet name, then one line per row with the cells joined by "|". The unicode_escape
// step turns line breaks and non-ASCII characters into ASCII escapes, so a cell cannot split its
// row over two lines; a "|" inside a text is left as it is. Numbers go through repr, which gives
// the shortest digits that read back to the same double.
const char* kReadXls = R"(import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
s = b.sheet_by_index(0)
print('sheet', s.name)
for r in range(s.nrows):
    out = []
    for c in range(s.ncols):
        cell = s.cell(r, c)
        v = cell.value
        if cell.ctype == xlrd.XL_CELL_DATE:
            v = '%04d-%02d-%02d' % xlrd.xldate_as_tuple(v, b.datemode)[:3]
        elif cell.ctype == xlrd.XL_CELL_NUMBER:
            v = repr(v)
        out.append(str(v).encode('unicode_escape').decode('ascii'))
    print('|'.join(out))
)";

// The echo runs only after a successful import, so a missing module cannot produce the expected
// "yes". The office program is asked first, and Python is not started without it.
bool office_here() {
  return platform::office_available() && xb::testing::run_command("/usr/bin/python3 -c 'import xlrd' && echo yes") == "yes\n";
}

// The table goes through the step calls of H_EXPXLSXML into XML, through the office program into
// XLS, and through the Python script back into text lines, which are compared by position.
TEST(OfficeReadsTheSheet, FiguresTextsDatesAndTotals) {
  if (!office_here()) GTEST_SKIP() << "no office program or python3-xlrd";
  services::testing::ServiceRuntime t;
  xb::testing::TempDir dir;
  std::string every;
  // Starts at 1 because zero is left out; the remaining 255 values fill the 255-character NAME
  // field exactly.
  for (int c = 1; c < 256; ++c) every += static_cast<char>(c);
  xb::testing::build_table(dir.file("T.DBF"), {{"NAME", 'C', 255, 0, 0}, {"AMOUNT", 'N', 18, 2, 0}, {"DAY", 'D', 8, 0, 0}},
                           "MK", [&](xb::table::WorkArea& a) {
                             // The literal after "\xc7" is split because a hex escape takes every
                             // hex digit that follows, and the "a" would become part of it. The
                             // first amount has three decimals and AMOUNT keeps two, so .567 is
                             // read back as .57.
                             const std::vector<std::pair<std::string, double>> rows = {
                                 {every, 12345678901234.567}, {"\xc7" "a & <b>", -2.5}, {"x", 0.1}};
                             for (const auto& [name, amount] : rows) {
                               a.append();
                               a.put(0, Value(name));
                               a.put(1, Value(amount));
                               a.put(2, Value(xb::Date::from_ymd(2024, 3, 5)));
                             }
                           });
  ASSERT_TRUE(xb::testing::use(dir.file("T.DBF"), "T"));
  // The last element of each column decides its total cell: a text is printed as it stands, true
  // adds the column up, and an empty value leaves the cell blank, as in "Total|0.1|".
  const Value columns =
      arr({arr({arr({Value("Nume")}), Value("F"), Value("NAME"), {}, Value(30), {}, {}, {}, Value("Total")}),
           arr({arr({Value("Suma")}), Value("F"), Value("AMOUNT"), {}, {}, {}, {}, {}, Value(true)}),
           arr({arr({Value("Data")}), Value("F"), Value("DAY"), {}, {}, {}, {}, {}, {}})});
  const std::string xml = dir.file("Foaie.xml");
  std::string message;
  // One call per step: "<" and ">" enclose the sheet, "[" and "]" a group, and "-" writes the
  // current record. This makes a group of two records and a group of one.
  for (const char* step : {"<", "[", "-", "-", "]", "[", "-", "]", ">"}) {
    ASSERT_TRUE(H_EXPXLSXML(Value(step), arr({arr({Value("Firma"), Value("C")})}), columns, Value(xml), message))
        << step << message;
    // The pointer moves only after a record is written, so each "]" runs when the area already
    // stands past the group it closes, and the last one at the end of the table.
    if (std::string(step) == "-") xb::table::current_table().skip(1);
  }
  platform::OfficeResult r = platform::run_office_conversion(
      {xml, "MS Excel 2003 XML", "xls", dir.path, dir.file("profile"), 120});
  ASSERT_TRUE(r.ok) << r.first_error;
  xb::testing::write_bytes(dir.file("read.py"), kReadXls);
  // Standard error is merged into the output, so a Python traceback shows up in the message of the
  // line count check below.
  const std::string out = xb::testing::run_command("/usr/bin/python3 " + dir.file("read.py") + " " + r.output + " 2>&1");
  std::vector<std::string> lines;
  // Keeps the text before each line feed; print ends every line with one, so no row is lost at the
  // end.
  for (std::size_t from = 0, at; (at = out.find('\n', from)) != std::string::npos; from = at + 1) {
    lines.push_back(out.substr(from, at - from));
  }
  // One line for the sheet name and eleven rows. Rows 7 and 10 are counted here but their content
  // is not compared.
  ASSERT_EQ(lines.size(), 1u + 11) << out;
  EXPECT_EQ(lines[0], "sheet Foaie");
  EXPECT_EQ(lines[1], "Firma||") << out;
  EXPECT_EQ(lines[2], "Nume|Suma|Data");
  EXPECT_EQ(lines[3], "Total||");
  // Every byte: the markup and controls gone, TAB and LF kept, the rest
  // as the code page's characters.
  EXPECT_EQ(lines[4].rfind("\\t\\n !\"#$%&'()*+,-./0123456789:;<=>?@ABC", 0), 0u) << lines[4];
  // The bytes 80, 81 and 82 hex are read as code page 852, which gives C7, FC and E9 in Unicode.
  // The text's own "|" appears here too, so this row cannot be split into cells at the first bar.
  EXPECT_NE(lines[4].find("xyz{|}~\\x7f\\xc7\\xfc\\xe9"), std::string::npos) << lines[4];
  EXPECT_NE(lines[4].find("\\u0103"), std::string::npos) << lines[4];
  EXPECT_NE(lines[4].find("|12345678901234.57|2024-03-05"), std::string::npos) << lines[4];
  EXPECT_EQ(lines[5].substr(lines[5].find('|')), "|-2.5|2024-03-05");
  // The first group alone: 12345678901234.57 - 2.5 = 12345678901232.07. Doubles of this size lie
  // about 0.002 apart, so two decimals still survive.
  EXPECT_EQ(lines[6], "Total|12345678901232.07|");
  EXPECT_EQ(lines[8], "x|0.1|2024-03-05");
  // The group sum starts again from zero, so the second group shows 0.1 by itself.
  EXPECT_EQ(lines[9], "Total|0.1|");
  // The sheet's total spans both groups: 12345678901232.07 + 0.1 = 12345678901232.17.
  EXPECT_EQ(lines[11], "Total|12345678901232.17|");
}

// The Romanian letters in code page 852: "ăâîşţ ĂÂÎŞŢ".
constexpr const char* kTemplateLetters = "\xC7\x83\x8C\xAD\xEE \xC6\xB6\xD7\xB8\xDD";

// A realistic template: a body with a table of placeholders and "#"-lines
// holding "<", leading blanks and Romanian letters (in code page 852, in
// the markup and in a template line).
std::string realistic_template() {
  const std::string w = "http://schemas.microsoft.com/office/word/2003/wordml";
  // The "#" lines differ on purpose in where their blanks stand, before or after the "#". The #IF
  // line also holds "<", "&" and a second "#" as an operator, characters that XML or a careless
  // line scan could mistake. The last line has no line break.
  return "#INCEPUT\r\n"
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
         "<?mso-application progid=\"Word.Document\"?>\r\n"
         "<w:wordDocument xmlns:w=\"" + w + "\" xmlns:wx=\"http://schemas.microsoft.com/office/word/2003/auxHint\">\r\n"
         "<w:body>\r\n"
         "<w:p><w:r><w:t>Situatia {DENUMIRE} " + kTemplateLetters + "</w:t></w:r></w:p>\r\n"
         "#FOR I := 1 TO NR\r\n"
         "#   X := \"" + kTemplateLetters + "\"\r\n"
         "   #IF VAL(I) < 3 .AND. X # \"&\"\r\n"
         "<w:tbl><w:tblPr><w:tblW w:w=\"5000\" w:type=\"pct\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"4000\"/>"
         "<w:gridCol w:w=\"4000\"/></w:tblGrid><w:tr><w:tc><w:tcPr><w:tcW w:w=\"4000\" w:type=\"dxa\"/></w:tcPr>"
         "<w:p><w:r><w:t>{COD}</w:t></w:r></w:p></w:tc><w:tc><w:tcPr><w:tcW w:w=\"4000\" w:type=\"dxa\"/></w:tcPr>"
         "<w:p><w:r><w:t>{VALOARE}</w:t></w:r></w:p></w:tc></w:tr></w:tbl>\r\n"
         "   #ENDIF\r\n"
         "#NEXT\r\n"
         "<w:p><w:r><w:t>Total: {TOTAL}</w:t></w:r></w:p>\r\n"
         "<w:sectPr/>\r\n"
         "</w:body>\r\n"
         "</w:wordDocument>\r\n"
         "#SFIRSITFORMULAR";
}

// Picks the lines whose first non-blank character is "#", with leading blanks kept and trailing
// ones cut. The markup is left out of the comparison because the word processor is free to rewrite
// it.
std::vector<std::string> template_lines(const std::string& t) {
  std::vector<std::string> out;
  for (std::size_t from = 0, at; from < t.size(); from = at + 2) {
    at = t.find("\r\n", from);
    // A last line without CR LF runs to the end of the text; `from` then passes the size and the
    // loop stops.
    if (at == std::string::npos) at = t.size();
    const std::string line = xb::rtrim(t.substr(from, at - from));
    // The npos test must come first, since a blank line has no character to look at.
    if (line.find_first_not_of(' ') != std::string::npos && line[line.find_first_not_of(' ')] == '#') out.push_back(line);
  }
  return out;
}

// The document saved again by the word processor, or "" when it failed.
std::string through_writer(const xb::testing::TempDir& dir, const std::string& name, const std::string& xml) {
  const std::string in = dir.file(name + ".xml");
  xb::testing::write_bytes(in, xml);
  // Input and output share the name and the extension, so the output needs a directory of its own
  // or it would land on the input.
  std::filesystem::create_directories(dir.file(name + "-out"));
  const platform::OfficeResult r = platform::run_office_conversion(
      {in, "MS Word 2003 XML", "xml:MS Word 2003 XML", dir.file(name + "-out"), dir.file("profile"), 120});
  return r.ok ? xb::testing::read_bytes(r.output) : std::string();
}

TEST(OfficeKeepsTheTemplate, ThroughTheWordProcessorAndBack) {
  if (!platform::office_available()) GTEST_SKIP() << "no office program";
  xb::testing::TempDir dir;
  const std::string original = realistic_template();
  const std::string sent = TDOCTOXML(original);
  // What the word processor gets is UTF-8, as the document declares.
  EXPECT_NE(sent.find("Situatia {DENUMIRE} \xC4\x83\xC3\xA2\xC3\xAE\xC5\x9F\xC5\xA3 \xC4\x82\xC3\x82\xC3\x8E\xC5\x9E\xC5\xA2"),
            std::string::npos);
  // An empty result means the conversion failed, so the checks after it would have nothing to
  // read.
  const std::string saved = through_writer(dir, "first", sent);
  ASSERT_FALSE(saved.empty());
  std::vector<std::string> errors;
  const std::string back = XMLTOTDOC(saved, &errors);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(template_lines(back), template_lines(original)) << back;
  // The letters of the markup come back in code page 852 too.
  EXPECT_NE(back.find(std::string("{DENUMIRE} ") + kTemplateLetters), std::string::npos) << back;
  // Every placeholder whole inside one run's text.
  for (const std::string p : {"{DENUMIRE}", "{COD}", "{VALOARE}", "{TOTAL}"}) {
    // A placeholder that the word processor had divided between two runs would have tags inside
    // it, and this search would not find it.
    const std::size_t at = back.find(p);
    ASSERT_NE(at, std::string::npos) << p;
    // The nearest "<" before the placeholder must open a text element. Four characters are
    // compared, so a tag with attributes passes as well; the next "<" after it must be the closing
    // tag.
    const std::size_t open = back.rfind('<', at);
    EXPECT_EQ(back.compare(open, 4, "<w:t"), 0) << p;
    EXPECT_EQ(back.compare(back.find('<', at), 6, "</w:t>"), 0) << p;
  }
  // Converted again, the word processor opens it with the same text.
  const std::string again = through_writer(dir, "second", TDOCTOXML(back));
  ASSERT_FALSE(again.empty());
  // Compared with the first template and not with `back`, so a change made in either pass shows
  // up.
  EXPECT_EQ(template_lines(XMLTOTDOC(again)), template_lines(original));
}

}  // namespace
}  // namespace print
