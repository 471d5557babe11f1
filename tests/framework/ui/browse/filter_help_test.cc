// The filter help windows: the texts as the user reads them (the pattern
// example laid out in its columns, "~" explained only when asked), each
// window's title and result, and H_HELP's own lines.
#include "framework/ui/browse/filter_help.h"

#include <gtest/gtest.h>

#include "framework/ui/ui_support.h"
#include "xbase/compile.h"

namespace ui::browse {
namespace {

using xb::Value;

// Lets an expected row be typed in plain ASCII: each '-' becomes byte 0xC4, the horizontal line of
// the DOS code pages, and other characters, such as the '>' of the arrow, stay. A row with a real
// hyphen must not go through it.
std::string lines(std::string s) {
  for (char& c : s) {
    if (c == '-') c = '\xC4';
  }
  return s;
}

TEST(FilterHelp, ThePatternExampleStandsInItsColumns) {
  const std::vector<std::string> dot = dot_help_lines();
  // An ASSERT, because the rows below are read by index and a shorter text would be read past its
  // end.
  ASSERT_EQ(dot.size(), 10u);
  EXPECT_EQ(dot[0], "    Selecteaza liniile in  care cimpul incepe cu");
  EXPECT_EQ(dot[3], "caracter.                                       ");
  EXPECT_EQ(dot[4], "");
  EXPECT_EQ(dot[5], "Ex.:   AX91C               AX91C    ");
  EXPECT_EQ(dot[6], lines("       XX92C   -------->   AB92C    "));
  EXPECT_EQ(dot[7], "       AB92X                        ");
  EXPECT_EQ(dot[8], lines("                          -------   "));
  EXPECT_EQ(dot[9], "                           A.9.     ");

  // Every example's rows are of one width, the filter under its rule.
  for (const auto& text : {date_help_lines(), num_help_lines(), eqne_help_lines(), code_help_lines(),
                           name_help_lines(), car_help_lines(true)}) {
    const std::string& filter = text.back();
    // The rule is taken as the last row but one, so each text must end with the rule and then the
    // filter.
    const std::string& rule = text[text.size() - 2];
    EXPECT_EQ(filter.size(), rule.size()) << filter;
    const std::size_t at = filter.find_first_not_of(' ');
    // Through unsigned char, since a signed char holding 0xC4 is -60 and would never equal 196.
    EXPECT_EQ(static_cast<unsigned char>(rule[at]), 0xC4) << filter;
  }
}

TEST(FilterHelp, TheLastLevelIsExplainedOnlyWhenAsked) {
  const std::vector<std::string> plain = car_help_lines(false), full = car_help_lines(true);
  // True when some line holds the part anywhere in it, so the checks don't depend on where a line
  // stands.
  auto has = [](const std::vector<std::string>& text, const std::string& part) {
    for (const std::string& l : text) {
      if (l.find(part) != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_FALSE(has(plain, "~"));
  EXPECT_TRUE(has(full, "    ~ - selecteaza cheile de ultimul nivel"));
  EXPECT_TRUE(has(full, "3~"));
  EXPECT_TRUE(has(plain, "302*") && has(plain, "302#"));
  // 302 has sub-codes: "302#" and "3~" leave it out, "302*" keeps it.
  EXPECT_EQ(full[full.size() - 7].substr(0, 22), "Ex.:   301     302    ");
}

TEST(FilterHelp, EachWindowShowsItsTitleAndAnswersTrue) {
  struct Case {
    // An xBase expression, evaluated by name as a stored one would be. In "H_HCAR(, , .T.)" the
    // first two arguments are left out and the third asks for the "~" lines.
    const char* call;
    const char* title;
    const char* line;
  };
  const Case cases[] = {
      {"H_HDOT()", "SELECTARE DUPA MODEL", "A.9."},
      {"H_HCAR(, , .T.)", "SELECTARE DUPA MODEL", "~ - selecteaza"},
      {"H_HDATE()", "SELECTARE DATA", "...../90"},
      {"H_HNUM()", "SELECTARE NUMAR", ">100"},
      {"H_HEQNE()", "SELECTARE DUPA CONDITIE", "=SURUB"},
      {"H_HCODE(2, 3)", "SELECTARE COD SAU NUME", "ALBASTRU"},
      {"H_HNAME()", "SELECTARE NUME", "BUCURESTI"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.call);
    // A new console for each case, so text left by the window before can't satisfy the searches.
    ui::testing::Console c;
    // The key is scripted before the call, as nothing can be typed while the call runs.
    c.script().key("Esc");
    EXPECT_TRUE(xb::eval_text(k.call).logical_or(false));
    const std::string screen = c.term.dump();
    EXPECT_NE(screen.find(k.title), std::string::npos) << screen;
    EXPECT_NE(screen.find(k.line), std::string::npos) << screen;
  }
  ui::testing::Console c;
  c.script().key("Esc");
  // Here the screen alone is checked, not the result. Finding the second row shows that drawing
  // goes on past the array's first element.
  xb::eval_text("H_HELP(3, 4, 'TITLU', {'rind unu', 'rind doi'})");
  const std::string screen = c.term.dump();
  EXPECT_NE(screen.find("rind doi"), std::string::npos) << screen;
  EXPECT_NE(screen.find("TITLU"), std::string::npos) << screen;
}

}  // namespace
}  // namespace ui::browse
