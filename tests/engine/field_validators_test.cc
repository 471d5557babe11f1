// The field form's checks as tables of cases: the message each value gets
// (or none), as the form would show it.
#include "engine/field_validators.h"

#include <gtest/gtest.h>

#include "support/test_runtime.h"
#include "xbase/compile.h"

namespace engine {
namespace {

// Ids are judged at their stored width of six, trailing blanks included. Blanks may only trail:
// "J_A B " is refused, as are lower case letters, a hyphen, another file's prefix and a seventh
// character.
TEST(FieldValidators, FieldIds) {
  struct Case {
    const char* id;
    // Whether the id is already in the catalog is passed in by the caller, so the check itself
    // needs no table.
    bool exists;
    const char* message;
  } const cases[] = {
      {"J_01  ", false, ""},
      {"J_A_9 ", false, ""},
      {"J_    ", false, ""},  // the bare code: the row-type field
      {"      ", false, "Cimp vid!"},
      {"J_A B ", false, "Cod cimp eronat !"},
      {"J_A-B ", false, "Cod cimp eronat !"},
      {"J_a1  ", false, "Cod cimp eronat !"},
      {"K_01  ", false, "Cod cimp eronat !"},
      {"J_12345", false, "Cod cimp eronat !"},
      {"J_01  ", true, "Cimp EXISTENT !"},
  };
  for (const Case& c : cases) EXPECT_EQ(field_id_message(c.id, "J_", c.exists), c.message) << "'" << c.id << "'";
}

TEST(FieldValidators, WidthsAndDecimalsByType) {
  struct Case {
    char type;
    int width, decimals;
    // The width the dictionary prescribes, or none. With 6 given, a C field must be exactly 6
    // wide, while a T field may be wider: 5 is refused and 8 accepted.
    std::optional<int> rubric;
    const char* width_message;
    // A warning is separate from a refusal: an N field of width 16 has an empty message and only a
    // warning, whereas 20 is refused outright.
    const char* warning;
    // For N the decimals must leave room for a digit and the point, so 10.8 passes and 10.9 does
    // not. For M the second number is the height of the text window, with 3 as the least accepted;
    // C must have none.
    const char* decimals_message;
  } const cases[] = {
      {'N', 0, 0, {}, "Latime eronata, latime numere [1-15] cifre !", "", ""},
      {'N', 16, 0, {}, "", "Latime numar > 15 caractere !", ""},
      {'N', 20, 0, {}, "Latime eronata, latime numere [1-15] cifre !", "", ""},  // wider than a column can be
      {'N', 10, 9, {}, "", "", "Numar zecimale eronat !"},
      {'N', 10, 8, {}, "", "", ""},
      {'N', 1, 1, {}, "", "", "Numar zecimale eronat !"},
      {'N', 1, 0, {}, "", "", ""},
      {'C', 5, 0, 6, "Latime cimp trebuie sa fie cf. dictionarului (=  6) !", "", ""},
      {'C', 6, 0, 6, "", "", ""},
      {'C', 51, 0, {}, "Latime eronata, latime cod [1-50] caractere !", "", ""},
      {'C', 5, 2, {}, "", "", "Numar zecimale eronat !"},
      {'T', 5, 0, 6, "Latime cimp trebuie sa fie cf. dictionarului (>=  6) !", "", ""},
      {'T', 8, 0, 6, "", "", ""},
      {'T', 251, 0, {}, "Latime eronata, latime text [1-250] caractere !", "", ""},
      {'F', 0, 0, {}, "Latime eronata, latime text [1-250] caractere !", "", ""},
      {'F', 250, 0, {}, "", "", ""},
      {'D', 8, 0, {}, "Latime eronata, latime data calendaristica 10 caractere !", "", ""},
      {'D', 10, 0, {}, "", "", ""},
      {'M', 0, 10, {}, "Latime eronata !", "", ""},
      {'M', 78, 2, {}, "", "", "Eroare lungime fereastra text !"},
      {'M', 78, 3, {}, "", "", ""},
  };
  // All three texts are compared for every row, so a wrong width must not bring a decimals message
  // along: M 0.10 fails on its width only.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.type) + " " + std::to_string(c.width) + "." + std::to_string(c.decimals));
    const WidthCheck w = width_check(c.type, c.width, c.rubric);
    EXPECT_EQ(w.message, c.width_message);
    EXPECT_EQ(w.warning, c.warning);
    EXPECT_EQ(decimals_message(c.type, c.width, c.decimals), c.decimals_message);
  }
}

TEST(FieldValidators, TypeAndItsChange) {
  EXPECT_EQ(type_message('Z'), "Tastati: N-numar, D-Data, C-cod, T-text, F-formula, M-memo !");
  // A type that was never filled in gets the same message as an unknown letter.
  EXPECT_EQ(type_message('\0'), "Tastati: N-numar, D-Data, C-cod, T-text, F-formula, M-memo !");
  for (char t : std::string("CTFNDM")) EXPECT_EQ(type_message(t), "") << t;
  struct Case {
    char from, to;
    int width, decimals;
    // What the form should take over after the change. C 8.0 turned into N becomes 12.0, and M
    // 60.5 turned into T keeps its 60 but loses the decimals. Turning N into M sets 78.10 and
    // clears the window marks; M left as M keeps its own 60.5 and its marks.
    TypeChange expected;
  } const cases[] = {
      {'C', 'N', 8, 0, {12, 0, false, true, false}},
      {'N', 'N', 8, 2, {8, 2, false, true, false}},
      {'N', 'M', 8, 2, {78, 10, true, false, false}},
      {'M', 'M', 60, 5, {60, 5, false, false, false}},
      {'M', 'T', 60, 5, {60, 0, false, true, true}},
      {'N', 'C', 12, 2, {12, 0, false, true, true}},
      {'C', 'D', 6, 0, {10, 0, false, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.from) + "->" + c.to);
    // The results are compared one by one, so a failure names the member that differs.
    const TypeChange t = type_change(c.from, c.to, c.width, c.decimals);
    EXPECT_EQ(t.width, c.expected.width);
    EXPECT_EQ(t.decimals, c.expected.decimals);
    EXPECT_EQ(t.clear_window_marks, c.expected.clear_window_marks);
    EXPECT_EQ(t.window_marks_typed, c.expected.window_marks_typed);
    EXPECT_EQ(t.reference_offered, c.expected.reference_offered);
  }
}

TEST(FieldValidators, ConditionField) {
  struct Case {
    const char* condition;
    // The type and width of the field found under that id, or nothing when there is none. A blank
    // condition is valid without any field.
    std::optional<ConditionField> found;
    const char* message;
  } const cases[] = {
      {"      ", {}, ""},
      {"J_02  ", ConditionField{'C', 6}, ""},
      {"J_02  ", ConditionField{'C', 30}, ""},
      {"J_09  ", {}, "Cimp conditie inexistent !"},
      {"K_02  ", ConditionField{'C', 6}, "Cimp conditie inexistent !"},  // another file's field
      {"J_02  ", ConditionField{'N', 6}, "Cimp conditie trebuie sa fie de tip C !"},
      {"J_02  ", ConditionField{'C', 31}, "Lungime cimp conditie sa fie <= 30 !"},
  };
  // Being found is not enough: K_02 is reported as missing because its prefix is not J_. The width
  // limit includes 30, and 31 is refused.
  for (const Case& c : cases) EXPECT_EQ(condition_message(c.condition, "J_", c.found), c.message) << c.condition;
}

TEST(FieldValidators, ValidationFormulaJoinsAtTheOperatorsEnd) {
  xb::testing::TestRuntime t;
  // The compiler is passed in as a function; try_compile gives null for text that does not
  // compile.
  const CompilesCheck compiles = [](const std::string& text) { return xb::try_compile(text) != nullptr; };
  // A non-empty formula needs a joining operator at its start or its end, in either letter case,
  // and the rest must compile. "J_01>0" has no operator, ".AND. J_01>" has a broken rest, "LAND."
  // lacks the opening dot, and a doubled .AND. leaves one too many.
  struct Case {
    const char* text;
    const char* message;
  } const cases[] = {
      {"", ""},
      {"J_01>0 .AND.", ""},
      {"J_01>0 .or.", ""},
      {".AND. J_01>0", ""},
      {".Or. J_01>0", ""},
      {"J_01>0", "Formula eronata !"},
      {".AND. J_01>", "Formula eronata !"},
      {"J_01>0 LAND.", "Formula eronata !"},
      {"J_01>0 .AND. .AND.", "Formula eronata !"},
  };
  for (const Case& c : cases) EXPECT_EQ(validation_formula_message(c.text, compiles), c.message) << c.text;
}

TEST(FieldValidators, MarkStrings) {
  struct Case {
    // The same letter can be right in one string and wrong in another: M is refused for windows
    // but accepted for screens. Blanks pass in all three, and a lower case "x" is refused for
    // screens.
    MarkString which;
    const char* marks;
    const char* message;
  } const cases[] = {
      {MarkString::Windows, "X  X", ""},
      {MarkString::Windows, "X M ", "Marcati ferestrele in care apare cu X !"},
      {MarkString::Screens, "XMC ", ""},
      {MarkString::Screens, "x", "Marcati ferestrele in care apare cu: X, M sau C !"},
      {MarkString::Lists, "XTU12= ", ""},
      {MarkString::Lists, "XQ", "Marcati listele in care apare cu: X, =, T, U, 1 sau 2 !"},
  };
  for (const Case& c : cases) EXPECT_EQ(marks_message(c.which, c.marks), c.message) << c.marks;
}

TEST(FieldValidators, NomenclatorAliases) {
  // Answers yes for every alias except "cont", so the refusals of "abcd", "sectx" and the empty
  // alias must come from NOMOK itself. Upper case and a trailing blank do not matter, as "SECT"
  // and "per " show.
  const auto declared_but_cont = [](std::string_view alias) { return alias != "cont"; };
  struct Case {
    const char* alias;
    bool ok;
  } const cases[] = {{"l_", true}, {"SECT", true}, {"per ", true}, {"cont", false}, {"abcd", false},
                     {"", false},  {"sectx", false}};
  for (const Case& c : cases) EXPECT_EQ(NOMOK(c.alias, declared_but_cont), c.ok) << c.alias;
}

}  // namespace
}  // namespace engine
