// The window-type catalog window over the field catalog's fixture
// (field_catalog_fixture.h) with a definition of the notes added,
// headless: the F1 list of operation letters puts the letter in at the
// cursor; the view's buttons page through the definitions; a tall form
// covers the catalog browse's bottom border instead of ending just above it.
#include "engine/tfl_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "field_catalog_fixture.h"
#include "framework/ui/state.h"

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

// The column of a button on the bottom bar (-1 when not shown).
int tfl_window_button(const std::string& screen, const std::string& label) {
  const std::size_t last = screen.rfind('\n', screen.size() - 2);
  const std::size_t from = last == std::string::npos ? 0 : last + 1;
  const std::size_t at = screen.find(" " + label + " ", from);
  return at == std::string::npos ? -1 : static_cast<int>(at - from) + 1;
}

// With a mouse the view shows the buttons "<" and ">": a click moves to
// the definition before or after (as PgUp and PgDn do), "Esc" ends it.
TEST(TflWindow, TheViewsButtonsPageThroughTheDefinitions) {
  const auto view = [](const std::function<void(xb::KeyScript&, int back, int next)>& clicks, int back = 0,
                       int next = 0) {
    testing::FieldCatalogFixture f({testing::tfl_row("J_", kTflOperation, "05", "Recalculare")});
    ui::ui_state().mouse = true;
    xb::rt().settings.event_mask = 239;
    f.keys().wait(0.2).key("Enter").wait(0.2);
    clicks(f.keys(), back, next);
    const std::string screen = f.screen_of([] { OP_TFL(xb::Value("")); });
    ui::ui_state().mouse = false;
    return screen;
  };
  const std::string first = view([](xb::KeyScript&, int, int) {});
  EXPECT_TRUE(tfl_window_shows(first, "VIZUALIZARE TIP OPERATIE / Notite")) << first;
  EXPECT_TRUE(tfl_window_shows(first, "Recalculare")) << first;
  const int back = tfl_window_button(first, "<"), next = tfl_window_button(first, ">");
  ASSERT_GT(back, 0) << first;
  ASSERT_GT(next, 0) << first;
  const int bar = static_cast<int>(std::count(first.begin(), first.end(), '\n')) - 1;  // the last row
  const struct {
    const char* label;
    std::vector<std::pair<int, int>> clicks;  // (row, column)
    const char* shows;
  } cases[] = {
      {"next", {{bar, next}}, "VIZUALIZARE TIP LISTA / Notite"},
      {"next and back", {{bar, next}, {bar, back}}, "VIZUALIZARE TIP OPERATIE / Notite"},
      {"next past the last", {{bar, next}, {bar, next}, {bar, next}}, "Operatii, ferestre si liste / Notite"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string screen = view(
        [&c](xb::KeyScript& k, int, int) {
          for (const auto& [row, col] : c.clicks) k.click(row, col).wait(0.2);
        },
        back, next);
    EXPECT_TRUE(tfl_window_shows(screen, c.shows)) << screen;
  }
}

// An operation's form is 23 rows: on a 25-row screen it ends on the row of
// the catalog browse's bottom border (covering it), so the screen shows a
// single bottom border above the help row, not the form's and the
// browse's one under the other.
TEST(TflWindow, ATallFormCoversTheBrowsesBottomBorder) {
  testing::FieldCatalogFixture f({testing::tfl_row("J_", kTflOperation, "05", "Recalculare")});
  f.keys().wait(0.2).key("Enter").wait(0.2);
  const std::string screen = f.screen_of([] { OP_TFL(xb::Value("")); });
  ASSERT_TRUE(tfl_window_shows(screen, "VIZUALIZARE TIP OPERATIE / Notite")) << screen;
  std::vector<std::string> rows;
  for (std::size_t from = 0; from < screen.size();) {
    const std::size_t end = std::min(screen.find('\n', from), screen.size());
    rows.push_back(screen.substr(from, end - from));
    from = end + 1;
  }
  ASSERT_GE(rows.size(), 25u) << screen;
  const auto bottom_border = [](const std::string& row) { return row.starts_with("\u2514"); };
  EXPECT_TRUE(rows[1].starts_with("\u250c")) << screen;  // the form's top, under the top row
  EXPECT_TRUE(bottom_border(rows[23])) << screen;
  EXPECT_FALSE(bottom_border(rows[22])) << screen;
}

}  // namespace
}  // namespace engine
