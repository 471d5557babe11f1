// The reference tables' pick lists on the headless screen: what each types
// into the keyboard buffer for the entry chosen, the dictionary's terms list
// restricted to its rubric, and the rubrics list one entry per rubric.
#include <gtest/gtest.h>

#include <string>

#include "framework/ui/palette.h"
#include "framework/ui/ui_support.h"
#include "reference/constants_pick.h"
#include "reference/dictionary_pick.h"
#include "reference/reference_fixture.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/term/keyboard.h"

namespace reference {
namespace {

using testing::ReferenceTables;
using xb::Value;

struct PickScreen {
  xb::testing::TempDir dir;
  ui::testing::Console c;
  PickScreen() {
    testing::register_reference_once();
    ui::testing::make_color_table(dir.file("CUL"), {{"BACKGROUND"}, {"", true, "W/B"}, {"HELP", true, "W/B"}});
    ui::H_LOADCOLORS(dir.path, "CUL");
    testing::open_reference_tables(dir);
    xb::rt().settings.confirm = false;
  }
  // The keys waiting in the keyboard buffer, Ctrl Y as "^Y", Enter as "\n".
  static std::string typed() {
    std::string out;
    xb::Keyboard& k = xb::keyboard();
    for (std::size_t i = 0; i < k.pending(); ++i) {
      const int code = k.pending_at(i);
      out += code == 537 ? std::string("^Y") : code == 13 ? std::string("\n") : std::string(1, static_cast<char>(code));
    }
    k.clear();
    return out;
  }
};

TEST(ConstantsPick, TypesTheChosenCode) {
  struct Case {
    const char* call;
    const char* keys;  // "D" Down, "E" Enter, "X" Esc
    bool chosen;
    const char* typed;
  };
  const Case cases[] = {
      {"HLP_CF(2, 2, 20, .F.)", "DE", true, "^YTVA         "},
      {"HLP_CF(2, 2, 20, .T.)", "DE", true, "^YTVA         "},  // Enter only into a form
      {"HLP_CF(2, 2, 20)", "DE", true, "TVA"},                  // NIL: trimmed, not cleared
      {"HLP_CF(2, 2, 20, .F.)", "DX", false, ""},
  };
  for (const Case& c : cases) {
    PickScreen s;
    ReferenceTables::constant("A", "C", Value(1));
    ReferenceTables::constant("TVA", "C", Value(19));
    const std::uint32_t z = ReferenceTables::constant("Z", "P");
    xb::table::WorkArea& cf = ReferenceTables::area("cf");
    cf.go_to(z);
    for (const char* k = c.keys; *k; ++k) {
      s.c.script().wait(0.1).key(*k == 'D' ? "Down" : *k == 'E' ? "Enter" : "Esc");
    }
    EXPECT_EQ(xb::eval_text(c.call).logical(), c.chosen) << c.call;
    EXPECT_EQ(PickScreen::typed(), c.typed) << c.call;
    if (!c.chosen) {
      EXPECT_EQ(cf.recno(), z) << c.call;
    }
  }
}

TEST(DictionaryPick, TermsOfOneRubric) {
  PickScreen s;
  ReferenceTables::term("TARA", "RO", 2, "Romania");
  ReferenceTables::term("Moneda", "USD", 3, "Dolar american");
  ReferenceTables::term("Moneda", "EUR", 3, "Euro");
  ReferenceTables::term("ZZZ", "X", 1, "Ultima");
  s.c.script().wait(0.1).key("Down").wait(0.1).key("Enter");
  EXPECT_TRUE(xb::eval_text("HELP_DICT({2, 2, 20, {|t| TRIM(t)}, 'Moneda', '', .T.})").logical());
  EXPECT_EQ(PickScreen::typed(), "^YUSD");
  xb::table::WorkArea& dict = ReferenceTables::area("dict");
  EXPECT_EQ(xb::trim(dict.raw(dict.field_index("TERM"))), "USD");  // stays on the chosen term

  // The list holds only the rubric's terms: End reaches USD, not the last
  // rubric's term; F1 text positions within the rubric.
  s.c.script().wait(0.1).key("End").wait(0.1).key("Enter");
  EXPECT_TRUE(xb::eval_text("HELP_DICT({2, 2, 20, {|t| t}, 'Moneda'})").logical());
  EXPECT_EQ(PickScreen::typed(), "USD");
  s.c.script().wait(0.1).key("Esc");
  dict.go_top();
  const std::uint32_t before = dict.recno();
  EXPECT_FALSE(xb::eval_text("HELP_DICT({2, 2, 20, , 'Moneda'})").logical());  // Esc: back where it stood
  EXPECT_EQ(dict.recno(), before);
  EXPECT_FALSE(xb::eval_text("HELP_DICT({2, 2, 20, {|t| t}, 'LIPSA'})").logical());  // no such rubric
}

TEST(DictionaryPick, OneEntryPerRubric) {
  PickScreen s;
  ReferenceTables::term("B", "x", 20, "text", "B", false);
  ReferenceTables::term("A", "A2", 3, "a2");
  ReferenceTables::term("A", "A1", 3, "a1");
  ReferenceTables::term("A", "A3", 3, "a3");
  const std::vector<RubricEntry> e = dictionary_rubrics(Value());
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].rubric, xb::padded("A", 12));
  EXPECT_EQ(e[0].width, 3);
  EXPECT_TRUE(e[0].code);
  EXPECT_EQ(e[1].rubric, xb::padded("B", 12));
  EXPECT_EQ(e[1].width, 20);
  EXPECT_FALSE(e[1].code);
  EXPECT_EQ(dictionary_rubrics(xb::eval_text("{|| RUB = 'B'}")).size(), 1u);

  s.c.script().wait(0.1).key("Down").wait(0.1).key("Enter");
  EXPECT_TRUE(xb::eval_text("HLP_DICTR(2, 2, 20, .T.)").logical());
  EXPECT_EQ(PickScreen::typed(), "^Y" + xb::padded("B", 12));
}

}  // namespace
}  // namespace reference
