// The field catalog window over a fixture (field_catalog_fixture.h),
// headless: the column sets of "Fereastra" (typed filters kept); the column
// export's items after their rule and the form with its export condition (a
// field of type C); the F1 fills of the titles and the reference pick
// lists; a reserved width never typed.
#include "engine/field_window.h"

#include <gtest/gtest.h>

#include "engine/field_titles.h"
#include "field_catalog_fixture.h"

namespace engine {
namespace {

bool shows(const std::string& screen, const char* text) { return screen.find(text) != std::string::npos; }

// Key names separated by blanks.
void press_keys(xb::KeyScript& script, const std::string& names) {
  std::size_t at = 0;
  while (at < names.size()) {
    const std::size_t end = std::min(names.find(' ', at), names.size());
    if (end > at) script.key(std::string_view(names).substr(at, end - at));
    at = end + 1;
  }
}

// The catalog window's bar: Fereastra, Vizualiz., Modific., Adaugare,
// Stergere, Desch/inch, Listare sel., Esc.
TEST(FieldWindow, ColumnSetsShowTheirMarkColumns) {
  struct Case {
    const char* keys;
    std::vector<const char*> shown, hidden;
  } const cases[] = {
      {"", {"F.fisier", "F.articol", "Liste", "J_01"}, {}},
      {"Enter Down Enter", {"F.fisier", "Denumire", "J_04"}, {"F.articol", "Liste"}},
      {"Enter Down Down Enter", {"F.articol", "J_01"}, {"F.fisier", "Liste"}},
      {"Enter Down Down Down Enter", {"Liste", "J_02"}, {"F.fisier", "F.articol"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    testing::FieldCatalogFixture f;
    press_keys(f.keys(), c.keys);
    const std::string screen = f.screen_of([] { OP_CMPS(); });
    for (const char* s : c.shown) EXPECT_TRUE(shows(screen, s)) << s << "\n" << screen;
    for (const char* s : c.hidden) EXPECT_FALSE(shows(screen, s)) << s << "\n" << screen;
  }
}

// A filter typed in the browse stays when another column set is chosen:
// the window is built again with the filter of the column of that name.
TEST(FieldWindow, TheTypedFiltersOutliveAColumnSetChange) {
  testing::FieldCatalogFixture f;
  f.keys().wait(0.2).keys("J_03").wait(0.3).key("Enter").key("Down").key("Enter").wait(0.3);
  const std::string screen = f.screen_of([] { OP_CMPS(); });
  EXPECT_TRUE(shows(screen, "F.fisier")) << screen;
  EXPECT_FALSE(shows(screen, "F.articol")) << screen;  // the second set
  EXPECT_TRUE(shows(screen, "┤\n│J_03  ")) << screen;  // the filter row
  EXPECT_TRUE(shows(screen, "│J_03   Camp J_03")) << screen;
  for (const char* other : {"J_01", "J_02", "J_04"}) EXPECT_FALSE(shows(screen, other)) << other << "\n" << screen;
}

// "Modificare" ends with a rule as long as its longest item, then one item
// per column export of the file.
TEST(FieldWindow, ARuleLeadsToTheExportItems) {
  testing::FieldCatalogFixture f;
  f.keys().wait(0.2).key("Right").key("Right").key("Enter").wait(0.3);
  const std::string screen = f.screen_of([] { OP_CMPS(); });
  std::string rule = "│ ";
  for (int i = 0; i < 30; ++i) rule += "─";  // "Atasare cimp la ferestre/liste"
  rule += " │";
  const std::size_t exports = screen.find("│ Exporturi ");
  ASSERT_NE(exports, std::string::npos) << screen;
  const std::size_t line = screen.rfind('\n', exports);
  const std::size_t above = screen.rfind('\n', line - 1);
  ASSERT_NE(above, std::string::npos) << screen;
  EXPECT_NE(screen.substr(above, line - above).find(rule), std::string::npos) << screen;
  EXPECT_TRUE(shows(screen, "│ Atasare cimp la ferestre/liste │")) << screen;
}

// The export's items follow a rule; its edit runs the form with the
// field's formulas of that export under it. J_01's first export formula is
// for the value "A", so its condition field is passed over and stays.
TEST(FieldWindow, TheExportItemsEditTheExportCondition) {
  {
    testing::FieldCatalogFixture f;
    f.keys().key("Right").key("Enter");
    const std::string screen = f.screen_of([] { OP_CMPS(); });
    EXPECT_TRUE(shows(screen, "Cimp")) << screen;
    EXPECT_TRUE(shows(screen, "Exporturi")) << screen;
  }
  testing::FieldCatalogFixture f;
  f.keys().key("Right").key("Right").key("Enter").key("Down").key("Down").key("Down").key("Enter");
  f.keys().key("Enter").key("Ctrl+Y").keys("J_03");
  const std::string screen = f.screen_of([] { OP_CMPS(); });
  EXPECT_TRUE(shows(screen, "MODIFICARE CIMP / Notite")) << screen;
  EXPECT_FALSE(shows(screen, "Fereastra fisier")) << screen;
  EXPECT_TRUE(shows(screen, "Conditia")) << screen;
  EXPECT_TRUE(shows(screen, "Valoare")) << screen;
  EXPECT_EQ(xb::trim(f.cmps_value("J_01", "E1COND")), "J_02");
  EXPECT_EQ(xb::trim(f.cmps_value("J_01", "COND")), "");
}

// J_03's first export formula is for any value, so its export condition can
// be typed: a field that is not of type C is refused and nothing is written.
TEST(FieldWindow, AnExportConditionMustBeATextField) {
  testing::FieldCatalogFixture f;
  f.keys().wait(0.2).key("Down").key("Down").wait(0.2);  // J_03
  f.keys().key("Right").key("Right").key("Enter").key("Down").key("Down").key("Down").key("Enter");
  f.keys().key("Enter").key("Ctrl+Y").keys("J_04").key("Enter");
  const std::string screen = f.screen_of([] { OP_CMPS(); });
  EXPECT_TRUE(shows(screen, "MODIFICARE CIMP / Notite")) << screen;
  EXPECT_TRUE(shows(screen, "Cimp conditie trebuie sa fie de tip C !")) << screen;
  EXPECT_EQ(xb::trim(f.cmps_value("J_03", "E1COND")), "");
}

TEST(FieldTitles, TheNameCutIntoTitles) {
  struct Case {
    const char* name;
    int width;
    std::array<const char*, 4> lines;
  } const cases[] = {
      {"Codul notitei de lucru", 5, {"Codul", "notit", "ei", "de"}},
      {"Ore lucrate", 12, {"Ore lucrate", "", "", ""}},
      {"Numele responsabilului de proiect", 30, {"Numele", "responsabilului de", "proiect", ""}},
      {"Cont-analitic;sursa", 8, {"Cont-", "analitic", ";sursa", ""}},
      {"", 10, {"", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::array<std::string, 4> lines = list_title_lines(c.name, c.width);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(lines[i].size(), 20u);
      EXPECT_EQ(xb::rtrim(lines[i]), c.lines[i]) << i;
    }
  }
  EXPECT_EQ(browse_column_title("Codul notitei", 5), xb::padded("Codul", 20));
  EXPECT_EQ(screen_label("Numele responsabilului de proiect"), "Numele responsabilul");
}

// F1 on the browse title and on a list title fills them from the name; a
// save keeps them.
TEST(FieldWindow, F1FillsTheTitlesFromTheName) {
  testing::FieldCatalogFixture f;
  f.keys().key("Right").key("Right").key("Enter").key("Enter");
  // Name, width, condition, reference kind, reference, formulas, FF, TF.
  for (int i = 0; i < 8; ++i) f.keys().key("Down");
  f.keys().key("F1").key("Down").key("Down").key("Down").key("Down").key("F1").key("Ctrl+W");
  const std::string screen = f.screen_of([] { OP_CMPS(); });
  EXPECT_EQ(xb::rtrim(f.cmps_value("J_01", "TF")), "Codul") << screen;
  EXPECT_EQ(xb::rtrim(f.cmps_value("J_01", "TL1")), "Codul") << screen;
  EXPECT_EQ(xb::rtrim(f.cmps_value("J_01", "TL2")), "notit") << screen;
  EXPECT_EQ(xb::rtrim(f.cmps_value("J_01", "TL4")), "de") << screen;
}

// F1 on the reference: this application's rubrics, or the nomenclators the
// program declares; a new reference kind clears the reference.
TEST(FieldWindow, TheReferencePickLists) {
  struct Case {
    const char* kind;
    std::vector<const char*> shown, hidden;
  } const cases[] = {
      {"", {"TIPNOTA"}, {"ALTA"}},
      {"N", {"cont", "Plan de conturi"}, {"TIPNOTA"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    testing::FieldCatalogFixture f;
    f.keys().wait(0.2).key("Down").key("Down").key("Down").wait(0.2);  // J_04
    f.keys().key("Right").key("Right").key("Enter").key("Enter");
    f.keys().key("Down").key("Down").key("Down");  // the reference kind
    if (*c.kind) f.keys().keys(c.kind).key("Enter");
    else f.keys().key("Down");
    f.keys().key("F1");
    const std::string screen = f.screen_of([] { OP_CMPS(); });
    for (const char* s : c.shown) EXPECT_TRUE(shows(screen, s)) << s << "\n" << screen;
    for (const char* s : c.hidden) EXPECT_FALSE(shows(screen, s)) << s << "\n" << screen;
  }
}

// A reserved width is never typed: after the name comes the condition.
TEST(FieldWindow, AReservedWidthIsNotTyped) {
  testing::FieldCatalogFixture f;
  f.keys().wait(0.2).key("Down").key("Down").wait(0.2);  // J_03, N 8.2 with a reserved width
  f.keys().key("Right").key("Right").key("Enter").key("Enter");
  f.keys().key("Enter").keys("9").key("Ctrl+W");
  const std::string screen = f.screen_of([] { OP_CMPS(); });
  EXPECT_TRUE(shows(screen, "Cimp conditie inexistent !")) << screen;
  EXPECT_EQ(xb::trim(f.cmps_value("J_03", "LGE")), "8");
}

}  // namespace
}  // namespace engine
