#include "print/print_object.h"

#include <gtest/gtest.h>

#include "print/job.h"
#include "print/markup.h"
#include "support/test_runtime.h"
#include "xbase/compile.h"

namespace print {
namespace {

using xb::Value;

TEST(PrintObject, ConstructionDefaults) {
  xb::testing::TestRuntime t;
  PrintObject o = H_NEWPRINT();
  EXPECT_EQ(o.array()->items.size(), 41u);
  EXPECT_EQ(o.code(), "");
  EXPECT_EQ(o.name(), "");
  EXPECT_EQ(o.width(), 0);
  EXPECT_EQ(o.bottom_margin(), 1);
  EXPECT_EQ(o.left_odd(), 10);
  EXPECT_EQ(o.left_even(), 10);
  EXPECT_EQ(o.font(), 1);
  EXPECT_EQ(o.array()->items[33].arr().items[0].num(), 6);   // lines per inch
  EXPECT_EQ(o.array()->items[34].arr().items[0].num(), 10);  // characters per inch
  EXPECT_EQ(o.time(), "  :  ");
  EXPECT_EQ(o.printer_type(), std::string(10, ' '));
}

TEST(PrintObject, CodesAreUpperCasedCutAndFiltered) {
  const struct {
    const char* given;
    const char* kept;
  } rows[] = {{"ab/c?12345", "AB_C_123"}, {" a001 ", "A001"}, {"$%'_@{}!", "$%'_@{}!"}, {"a.b c", "A_B_C"}};
  for (const auto& r : rows) EXPECT_EQ(list_code(r.given), r.kept) << r.given;
}

TEST(PrintObject, StoredExpressionsMayLeaveAnythingInTheSlots) {
  xb::testing::TestRuntime t;
  PrintObject o(xb::make_array({Value("D"), Value(5)}));  // short, with a number for the code
  EXPECT_EQ(o.array()->items.size(), 41u);
  EXPECT_EQ(o.code(), "");
  EXPECT_EQ(o.bottom_margin(), 1);
  EXPECT_EQ(o.left_odd(), 10);
  EXPECT_EQ(o.font(), 1);
  EXPECT_EQ(o.font_sequence(3), "");
  EXPECT_FALSE(o.toggle(0).on);
  EXPECT_TRUE(o.to_disk());
  o.array()->items[32] = Value(xb::make_array({Value(9), Value(true)}));  // font 9, sequences of the wrong type
  EXPECT_EQ(o.font(), 1);
  EXPECT_EQ(o.font_sequence(1), "");
}

TEST(PrintObject, ColumnsTakeTheirCaptionWidthFromTheEvenMargin) {
  xb::testing::TestRuntime t;
  NewPrint p;
  p.left_even = Value(4);
  p.columns = Value(xb::make_array({Value(H_NEWPCOLUMN(Value("Cod  "), Value(), Value(), Value())),
                                    Value(H_NEWPCOLUMN(Value(xb::make_array({Value("Den"), Value("umire ")})),
                                                       Value(xb::make_array({Value(), Value()})), Value(), Value()))}));
  PrintObject o = H_NEWPRINT(p);
  std::vector<PrintColumn> c = o.columns();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].width(), 5);
  EXPECT_EQ(c[0].print_column(), 4);
  EXPECT_EQ(c[1].width(), 6);
  EXPECT_EQ(c[1].print_column(), 9);
  EXPECT_EQ(o.width(), 11);
  EXPECT_EQ(o.array()->items[10].num(), 2);  // lines per record
}

// The printer of these cases: bold ESC E / ESC F, italic ESC 4 / ESC 5,
// underline ESC - 1 / ESC - 0, fonts "<1>".."<4>", chosen font 2.
Markup sample_markup(std::string table = {}) {
  Markup m;
  m.table = std::move(table);
  m.fonts = {"<1>", "<2>", "<3>", "<4>"};
  m.chosen_font = 2;
  m.toggles[0] = {false, "\x1B" "E", "\x1B" "F"};
  m.toggles[1] = {false, "\x1B" "4", "\x1B" "5"};
  m.toggles[2] = {false, "\x1B-1", "\x1B-0"};
  return m;
}

TEST(Markup, TogglesFontsAndTheConversionTable) {
  std::string table(128, '?');
  table[0xC6 - 128] = 'A';  // a letter of a printer without it
  const struct {
    std::string text;
    std::string bytes;
    bool with_table;
  } rows[] = {
      {"a\x0F" "b\x0F" "c", "a\x1B" "Eb\x1B" "Fc", false},
      {"\x0E" "i\x0E", "\x1B" "4i\x1B" "5", false},
      {"\x11" "u\x11", "\x1B-1u\x1B-0", false},
      {"\x15" "3x", "<3>x", false},
      {"\x15" "Ax", "<2>Ax", false},
      {"\x15" "5", "<2>5", false},
      {"end\x15", "end<2>", false},
      {"\xC6\xB3", "\xC6\xB3", false},  // no table: unchanged
      {"\xC6\xB3", "A?", true},
      {"\x0F\xC6", "\x1B" "EA", true},  // a sequence is never translated
  };
  for (const auto& r : rows) {
    Markup m = sample_markup(r.with_table ? table : std::string());
    EXPECT_EQ(translate_markup(r.text, m), r.bytes) << r.text;
  }
  Markup m = sample_markup();
  translate_markup("\x0F" "on", m);
  EXPECT_TRUE(m.toggles[0].on);
  EXPECT_EQ(translate_markup("\x0F", m), "\x1B" "F");
  EXPECT_FALSE(m.toggles[0].on);
}

TEST(Markup, BoxCharactersOnThePrintersCodePage) {
  const std::string box = "\xB3\xB4\xBF\xC0\xC1\xC2\xC3\xC4\xC5\xD9\xDA";
  // No conversion table: the CP852 box bytes pass unchanged.
  Markup plain = sample_markup();
  EXPECT_EQ(translate_markup(box, plain), box);
  // A code-page-437 printer: its box pieces lie at the same codes, while the
  // 852 letters that are box pieces in 437 (C6 "Ă", B8 "Ş") take the table's
  // bytes.
  std::string cp437(128, 0);
  for (int i = 0; i < 128; ++i) cp437[static_cast<std::size_t>(i)] = static_cast<char>(128 + i);
  cp437[0xC6 - 128] = 'A';
  cp437[0xB8 - 128] = 'S';
  Markup p437 = sample_markup(cp437);
  EXPECT_EQ(translate_markup(box, p437), box);
  EXPECT_EQ(translate_markup("\xC6\xB8", p437), "AS");
  // A printer without box characters: "+", "-", "|".
  std::string ascii(128, '?');
  for (char c : std::string("\xBF\xC0\xC1\xC2\xC3\xC5\xD9\xDA\xB4")) ascii[static_cast<unsigned char>(c) - 128u] = '+';
  ascii[0xC4 - 128] = '-';
  ascii[0xB3 - 128] = '|';
  Markup none = sample_markup(ascii);
  EXPECT_EQ(translate_markup("\x0F" + box + "\x0F", none), "\x1B" "E|++++++-+++\x1B" "F");
  // A table shorter than the byte leaves it as it is.
  Markup shortened = sample_markup(std::string(10, '#'));
  EXPECT_EQ(translate_markup("\x80\x8A\xC4", shortened), "#\x8A\xC4");
}

TEST(DevicePattern, CodesTimesDatesStationAndApplication) {
  const Value day(xb::Date::from_ymd(2025, 3, 7));
  const double at = 13 * 3600 + 4 * 60 + 5;
  const struct {
    const char* file;
    const char* code;
    const char* name;
  } rows[] = {
      {"LSTccc.LST", "BALANTA1", "LSTTA1.LST"},
      {"LSTccc.LST", "AB", "LSTAB.LST"},
      {"Pxxss.PRN", "X", "PBB07.PRN"},
      {"cc_c.PRN", "A001", "01_1.PRN"},
      {"Ltttttt.PRN", "", "L130405.PRN"},
      {"Ltttt.PRN", "", "L0405.PRN"},
      {"aaaallzz.PRN", "", "20250307.PRN"},
      {"aa.PRN", "", "25.PRN"},
      {"PLAIN.PRN", "A", "PLAIN.PRN"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(device_pattern(r.file, r.code, at, day, "07", "B"), r.name) << r.file;
  }
}

}  // namespace
}  // namespace print
