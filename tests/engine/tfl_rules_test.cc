// The window-type catalog's rules as tables of cases: numbers, operation
// letters, list and export kinds, the computed field count and width and
// how the catalog window shows them.
#include "engine/tfl_rules.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Calls the catalog's rules directly with plain values, so no table or fixture is needed. The
// checking functions answer with the message to show, and an empty string means the value is
// accepted. TFL_REFR computes a definition's field count and width from the marks, widths and
// titles of the fields, and TFL_AFNCOL and TFL_AFLAT turn such numbers into the text of a catalog
// column. The kind character picks the rule in most of these: 2 is a browse window, 3 a record
// screen, 5 a list.
TEST(TflRules, NumbersByKind) {
  struct Case {
    char kind;
    const char* number;
    bool exists;
    const char* message;
  } const cases[] = {
      {'2', "21", false, "Valori admise: 01, ..., 20 !"},
      {'2', "20", false, ""},
      {'3', "00", false, "Valori admise: 01, ..., 20 !"},
      {'7', "0K", false, "Valori admise: 01, ..., 09 sau 0A, ..., 0J !"},
      {'7', "0A", false, ""},
      {'7', "0J", false, ""},
      {'7', "10", false, "Valori admise: 01, ..., 09 sau 0A, ..., 0J !"},
      {'0', "04", false, "Valori admise: 01, ..., 03 !"},
      {' ', "03", false, "Valori admise: 01, 02 !"},
      {' ', "02", false, ""},
      {'1', "00", false, "Valori admise: 01, ..., 99 !"},
      {'1', "1 ", false, "Valori admise: 01, ..., 99 !"},
      {'5', "99", false, ""},
      {'2', "05", true, "FISIER / 05 - existent !"},
  };
  // Kind 7 goes on with letters after 09, so 0A to 0J are accepted where "10" is refused. "1 "
  // fails because both places must be filled. A number within range is still refused when it
  // exists already.
  for (const Case& c : cases) {
    EXPECT_EQ(VAL_NR(c.kind, c.number, "FISIER  ", c.exists), c.message) << "'" << c.kind << "' " << c.number;
  }
}

TEST(TflRules, OperationLetters) {
  struct Case {
    char kind;
    const char* letters;
    const char* message;
  } const cases[] = {
      {'3', "Mm   ", "Operatii eronate !"},
      {'3', "VMAS ", ""},
      {'3', "VMAS#", ""},
      {'3', "a#   ", ""},
      {'3', "VR   ", "Operatii eronate !"},
      {'1', "FA   ", "Operatiile \"F\" si \"A\" se exclud reciproc !"},
      {'1', "DN   ", "Operatiile \"D\" si \"N\" se exclud reciproc !"},
      {'1', "RR   ", "Operatii eronate !"},
      {'1', "R-FD ", ""},
      {'1', "rf   ", "Operatii eronate !"},
      {'1', "     ", ""},
  };
  // The letters allowed depend on the kind and on case: R is refused on a record screen, and small
  // r and f on an operation. A repeated R is refused too, while blanks alone are accepted.
  for (const Case& c : cases) EXPECT_EQ(TFL_VERO(c.kind, c.letters), c.message) << c.kind << " " << c.letters;
}

TEST(TflRules, ListExportDensityAndColumnKinds) {
  // A kind needs a name beside it: L without one is refused, but a blank name with a blank kind
  // passes.
  EXPECT_EQ(list_kind_message("", 'L'), "Valoare eronata !");
  EXPECT_EQ(list_kind_message("   ", ' '), "");
  EXPECT_EQ(list_kind_message("Balanta", 'X'), "Valoare eronata !  Introduceti: L, C, E sau P");
  EXPECT_EQ(list_kind_message("Balanta", 'D'), "Valoare eronata !  Introduceti: L, C, E sau P");
  // The third argument admits D, and the message then names it among the choices.
  EXPECT_EQ(list_kind_message("Balanta", 'D', true), "");
  EXPECT_EQ(list_kind_message("Balanta", 'X', true), "Valoare eronata !  Introduceti: L, C, E, D sau P");
  for (char k : std::string("LCEP")) EXPECT_EQ(list_kind_message("Balanta", k), "") << k;
  EXPECT_EQ(export_kind_message("", 'A'), "Valoare eronata !");
  EXPECT_EQ(export_kind_message("Export", 'C'), "");
  EXPECT_EQ(export_kind_message("Export", 'X'), "Valoare eronata !  Introduceti: \"A\" - articol, sau \"C\" - cimp");
  EXPECT_EQ(density_message('7'), "Tastati 6, 8 sau \" \" !");
  for (char d : std::string(" 68")) EXPECT_EQ(density_message(d), "") << d;
  EXPECT_EQ(screen_columns_message('m'), "");
  EXPECT_EQ(screen_columns_message('M'), "\" \"-coloane simple/duble in corespondenta cu inaltimea ferestrei, m-mixte");
}

CountedField counted(char type, int width, std::string marks_at_3) {
  CountedField f;
  f.type = type;
  f.width = width;
  // The same marks go to all three kinds, so a case's kind alone decides which string is read.
  f.window_marks = f.screen_marks = f.list_marks = std::move(marks_at_3);
  return f;
}

TEST(TflRules, ComputedCountAndWidth) {
  // As list 03 these give 40 * 10 + 40 + 11 = 451, as a browse window 40 * 10 + 40 + 1 = 441.
  std::vector<CountedField> forty(40, counted('N', 10, "  X"));
  // The first field widens from 10 to 17 by its window title, or to 15 by its longest list title.
  // The T field counts its full 80 in a window but 50 in a list.
  std::vector<CountedField> titled = {counted('N', 10, "  X"), counted('T', 80, "  X"), counted('C', 4, "X")};
  titled[0].window_title = "  Un titlu mai lung  ";  // 17 when trimmed
  titled[0].list_titles = {"Suma", "totala de plata", "", ""};
  titled[2].list_titles = {std::string(30, 'x')};  // not marked at 3
  struct Case {
    const char* name;
    char kind;
    const char* number;
    char list_kind;
    const std::vector<CountedField>* fields;
    DefinitionCounts expected;
  } const cases[] = {
      {"a list of 40 fields of width 10", '5', "03", 'L', &forty, {40, 451}},
      {"a card list has no width", '5', "03", 'E', &forty, {40, 0}},
      {"lists above 15 are not counted", '5', "16", 'L', &forty, {7, 7}},
      {"a record screen counts only", '3', "03", ' ', &forty, {40, 0}},
      {"a browse window", '2', "03", ' ', &forty, {40, 441}},
      {"the window title counts when longer", '2', "03", ' ', &titled, {2, 17 + 80 + 2 + 1}},
      {"list titles, T at most 50", '5', "03", 'L', &titled, {2, 15 + 50 + 2 + 11}},
      {"nothing marked", '2', "05", ' ', &forty, {0, 0}},
      {"operations are zero", '1', "03", ' ', &forty, {0, 0}},
      {"other kinds keep theirs", '7', "03", 'A', &forty, {7, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The last argument holds the counts from before. Starting from 7 and 7 tells a definition
    // left alone, such as list 16, from one computed as zero.
    const DefinitionCounts got = TFL_REFR(c.kind, c.number, c.list_kind, *c.fields, {7, 7});
    EXPECT_EQ(got.ncol, c.expected.ncol);
    EXPECT_EQ(got.lat, c.expected.lat);
  }
}

TEST(TflRules, CountAndWidthAsShown) {
  struct Case {
    char kind;
    int count, width;
    const char* count_shown;
    const char* width_shown;
  } const cases[] = {
      {'5', 40, 451, "  40  ", " 451 ?"},
      {'5', 40, 272, "  40  ", " 272  "},
      {'3', 39, 0, "  39 ?", "   -  "},
      {'3', 38, 0, "  38  ", "   -  "},
      {'2', 12, 81, "  12  ", "  81 ?"},
      {'2', 0, 80, "   -  ", "  80  "},
      {'7', 100, 9999, " 100  ", "9999  "},
  };
  for (const Case& c : cases) {
    // Each text is six characters: the number right-aligned in four, a blank, then a question mark
    // when it is too large for its kind. A record screen passes with 38 fields and is marked at
    // 39; a browse window passes at width 80 and is marked at 81. Zero shows as a dash.
    EXPECT_EQ(TFL_AFNCOL(c.kind, c.count), c.count_shown) << c.kind << " " << c.count;
    EXPECT_EQ(TFL_AFLAT(c.kind, c.width), c.width_shown) << c.kind << " " << c.width;
  }
}

}  // namespace
}  // namespace engine
