// The window-type catalog window over the field catalog's fixture
// (field_catalog_fixture.h) with a definition of the notes added,
// headless: the F1 list of operation letters puts the letter in at the
// cursor.
#include "engine/tfl_window.h"

#include <gtest/gtest.h>

#include "field_catalog_fixture.h"

namespace engine {
namespace {

bool tfl_window_shows(const std::string& screen, const char* text) {
  return screen.find(text) != std::string::npos;
}

// A definition's column, read from the table as stored.
std::string tfl_window_value(const std::string& kind_nr, const char* column) {
  services::TableUse use;
  EXPECT_TRUE(use.open(xb::Value("tfl"), "R"));
  xb::table::WorkArea& a = xb::table::aliased_table("tfl");
  for (a.go_top(); !a.eof(); a.skip(1)) {
    const std::string key = std::string(a.raw(a.field_index("ORD"))) + std::string(a.raw(a.field_index("NR")));
    if (key == kind_nr) return xb::rtrim(std::string(a.raw(a.field_index(column))));
  }
  return "?";
}

// "Modificare" of the first definition; the cursor on its letters after
// the name and the filter field.
void tfl_window_edit_letters(xb::KeyScript& k) {
  k.wait(0.2).key("Right").key("Enter").wait(0.2).key("Down").key("Down");
}

void tfl_window_press(xb::KeyScript& k, std::string_view names) {
  while (!names.empty()) {
    const std::size_t end = std::min(names.find(' '), names.size());
    k.key(names.substr(0, end));
    names.remove_prefix(std::min(end + 1, names.size()));
  }
}

// F1 on the letters of an operation (R F A D N -) or a record screen
// (V M N m A a # S): the chosen letter goes in at the cursor and the others
// move right; F1 again puts the next one after it. A field with no blank
// left takes none.
TEST(TflWindow, TheOperationLettersGoInAtTheCursor) {
  struct Case {
    char kind;
    const char* stored;
    const char* keys;  // after the cursor reached the letters
    const char* saved;
  } const cases[] = {
      {kTflOperation, "RD", "Right F1 Down Enter F1 Down Down Down Down Down Enter", "RF-D"},
      {kTflOperation, "RD", "Right Right F1 Down Enter", "RDF"},
      {kTflScreen, "VMAS#", "F1 Down Down Enter", "VMAS#"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    testing::TflRow row = testing::tfl_row("J_", c.kind, "05", "Recalculare");
    row.tipf = c.stored;
    testing::FieldCatalogFixture f({row});
    tfl_window_edit_letters(f.keys());
    tfl_window_press(f.keys(), c.keys);
    f.keys().key("Ctrl+W").wait(0.2);
    const std::string screen = f.screen_of([] { OP_TFL(xb::Value("")); });
    EXPECT_TRUE(tfl_window_shows(screen, "Operatii, ferestre si liste / Notite")) << screen;
    EXPECT_EQ(tfl_window_value(std::string(1, c.kind) + "05", "TIPF"), c.saved) << screen;
  }
}

}  // namespace
}  // namespace engine
