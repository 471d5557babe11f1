// The SpreadsheetML emitter's text rules: cleaning, escaping by code page,
// numbers in full, dates, worksheet names, and the row count set in place.
#include "platform/spreadsheet_xml.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "support/test_runtime.h"
#include "xbase/table/table_fixtures.h"

namespace platform::sheetxml {
namespace {

TEST(SheetText, MarkupAndControlCharactersGoLineEndsBecomeLf) {
  struct Case {
    std::string in;
    std::string clean;
  };
  // The literals are split because a hex escape takes in every hex digit after it: "\x0eb" would
  // be one character. The third case gives its length, 6, to keep the NUL byte.
  const Case cases[] = {
      {"a\x0e" "b\x0f" "c\x11" "d", "abcd"},                   // printed-text markup
      {std::string("x\x15") + "3y\x15", "xy"},                 // chr(21) with its digit, and alone
      {std::string("a\0b\x01\x1f" "c", 6), "abc"},             // other controls
      {"l1\r\nl2\rl3\nl4\t", "l1\nl2l3\nl4\t"},                // CR LF, lone CR, LF, TAB
  };
  for (const Case& c : cases) EXPECT_EQ(clean_text(c.in), c.clean) << c.in;
}

TEST(SheetText, EscapesByCodePage) {
  // "ă" (U+0103) is 0xC7 in 852 and 0xE3 in 1250; "é" is 0x82 in 437.
  EXPECT_EQ(escape("a&b<c>\"d\ne", "852"), "a&amp;b&lt;c&gt;&quot;d&#10;e");
  // Characters outside ASCII become decimal references to their Unicode number: 0x0103 is 259 and
  // 0xE9 is 233. The same letter gives the same text from either code page.
  EXPECT_EQ(escape("\xc7", "852"), "&#259;");
  EXPECT_EQ(escape("\xe3", "1250"), "&#259;");
  EXPECT_EQ(escape("\x82", "437"), "&#233;");
}

TEST(SheetText, EveryByteGivesAWellFormedAsciiDocument) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  for (const char* page : {"852", "437", "1250"}) {
    // The text is tried both as an attribute value and as element content. A NUL left in it would
    // end the C string early and make the parse fail.
    const std::string doc = "<a x=\"" + escape(all, page) + "\">" + escape(all, page) + "</a>";
    // The unsigned type matters: as a signed char, a byte above 127 would be negative and pass the
    // comparison.
    for (unsigned char c : doc) EXPECT_LT(c, 128) << page;
    pugi::xml_document d;
    EXPECT_TRUE(d.load_string(doc.c_str())) << page;
  }
}

TEST(SheetText, NumbersInFullRoundedHalfAwayFromZero) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  // 1.005 is held in binary as slightly less than 1.005, so rounding the exact stored value would
  // give 1.00, not 1.01. A negative value that rounds to zero loses its sign, and 1e20 is written
  // without an exponent.
  const Case cases[] = {
      {12345678901234.567, 2, "12345678901234.57"},
      {1.005, 2, "1.01"},
      {-2.5, 0, "-3"},
      {-0.001, 2, "0.00"},
      {1e20, 0, "100000000000000000000"},
      {0.1 + 0.2, 2, "0.30"},
      {7, 0, "7"},
  };
  for (const Case& c : cases) EXPECT_EQ(number_text(c.value, c.decimals), c.text) << c.value;
  EXPECT_EQ(number_format(0), "#,##0");
  EXPECT_EQ(number_format(2), "#,##0.00");
}

TEST(SheetText, DatesAndWorksheetNames) {
  EXPECT_EQ(date_text(xb::Date::from_ymd(2024, 3, 5)), "2024-03-05T00:00:00.000");
  EXPECT_EQ(date_text(xb::Date{}), "");
  // Each of the seven characters that Excel forbids in a sheet name becomes one underscore, so the
  // length stays the same; the next case cuts at 31 characters.
  EXPECT_EQ(worksheet_name("a:b\\c/d?e*f[g]h"), "a_b_c_d_e_f_g_h");
  EXPECT_EQ(worksheet_name(std::string(40, 'x')), std::string(31, 'x'));
  EXPECT_EQ(worksheet_name(""), "Foaie1");
  // These bytes are printed-text markup; once they are cleaned away the name is empty and gets the
  // default.
  EXPECT_EQ(worksheet_name("\x0e\x0f"), "Foaie1");
}

TEST(SheetEmitter, RowCountSetInPlaceKeepsTheLength) {
  xb::testing::TestRuntime t;
  xb::testing::TempDir dir;
  const std::string path = dir.file("t.xml");
  Emitter e("852", "\n");
  ASSERT_TRUE(e.create(path));
  e.head();
  e.styles({{"Default", "Normal", "Center", "Center", false, false, "#000000", "", ""}});
  e.begin_table("t", 1, -1);
  e.column(20);
  for (int i = 0; i < 12; ++i) {
    e.begin_row(15);
    e.cell({"Default", "Number", std::to_string(i), "", 0, 0});
    e.end_row();
  }
  e.end_table({});
  e.end_workbook();
  // The count is known only after the rows are written, so it goes back into the table's opening
  // tag, before close().
  e.set_row_count(12);
  ASSERT_TRUE(e.close());
  const std::string text = xb::testing::read_bytes(path);
  // The blanks after the closing quote are room for a count with more digits, so the text that
  // follows need not move.
  EXPECT_NE(text.find("ss:ExpandedRowCount=\"12\"      x:FullColumns"), std::string::npos);
  pugi::xml_document d;
  ASSERT_TRUE(d.load_file(path.c_str()));
  EXPECT_EQ(std::string(d.child("Workbook").child("Worksheet").child("Table").attribute("ss:ExpandedRowCount").value()),
            "12");
}

}  // namespace
}  // namespace platform::sheetxml
