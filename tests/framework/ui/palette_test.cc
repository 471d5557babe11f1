/*
 * Loads small colour tables from scratch directories and checks how windows and colour slots pick
 * from the resulting palettes. H_LOADCOLORS fills the shared ui_state(), where palettes are
 * numbered from 1 although their vector is indexed from 0. H_SETPALETTE chooses the current one
 * and H_SETCOLOR sends one of its slots to the screen. The Console has to exist before the load,
 * which sets screen colours and, on failure, shows a message that waits for a key.
 */
#include "framework/ui/palette.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "framework/ui/state.h"
#include "framework/ui/ui_support.h"
#include "framework/ui/window.h"
#include "xbase/term/color.h"

namespace ui {
namespace {

using testing::Console;
using testing::PaletteRow;
using testing::ScratchDir;

// The spec must be one that parse_color accepts, as its result is dereferenced directly.
xb::Attr attr_of(const char* spec) { return *xb::parse_color(spec); }

// The colour table of the rotation example: BACKGROUND, "", HELP, "", GET,
// each with its own NORMAL colour.
void load_five(const ScratchDir& dir) {
  testing::make_color_table(dir.file("CULORI"), {{"BACKGROUND", true, "W/B"},
                                                  {"", true, "W/G"},
                                                  {"HELP", true, "W/BG"},
                                                  {"", true, "W/R"},
                                                  {"get", true, "W/RB"},
                                                  {"OFF", false, "W/GR"}});
  H_LOADCOLORS(dir.path, "culori");
}

Value plain(const Value& palette) {
  return H_NEWWINDOW("", Value(2), Value(2), Value(8), Value(30), Value(""), palette, Value(), Value(), Value());
}

// Five of the six rows are active, so OFF gets no number. Index 4 is palette 5, stored as "GET"
// from the table's "get", and the lookup of "help " shows that case and trailing blanks do not
// count.
TEST(Palette, LoadSelectsBackgroundAndSkipsInactiveRows) {
  ScratchDir dir;
  Console c;
  load_five(dir);
  EXPECT_EQ(palette_count(), 5);
  EXPECT_EQ(ui_state().palette, 1);
  EXPECT_EQ(ui_state().palettes[4].name, "GET");
  EXPECT_EQ(c.screen().attr(xb::kStandard), attr_of("W/B"));
  EXPECT_EQ(H_PALETTENUMBER(Value("help ")), 3);
}

// Palettes 2 and 4 are the unnamed ones. From 1 the choice goes to 2, then past HELP to 4, then
// past GET and BACKGROUND round to 2 again. An unknown name and nil ask in the same way as "*".
TEST(Palette, UnnamedPalettesGoRoundToWindowsThatAskForAny) {
  ScratchDir dir;
  Console c;
  load_five(dir);
  std::vector<int> got;
  for (const Value& id : {Value("*"), Value("*"), Value("NOSUCH"), Value()}) {
    const Value w = plain(id);
    H_CREATEWINDOW(w);
    got.push_back(Window(w).num(Window::kPaletteNumber));
    H_DEACTWINDOW();
    H_ACTWINDOW(w);  // the next one is created while this one is remembered
  }
  EXPECT_EQ(got, (std::vector<int>{2, 4, 2, 4}));
  const Value named = plain(Value("HELP")), numbered = plain(Value(9));
  H_DEACTWINDOW();
  H_CREATEWINDOW(named);
  H_CREATEWINDOW(numbered);
  EXPECT_EQ(Window(named).num(Window::kPaletteNumber), 3);
  EXPECT_EQ(Window(numbered).num(Window::kPaletteNumber), 5);  // clamped
}

// Both rows have names, so "*" finds no candidate and gives palette 1. The directory is accepted
// with a trailing slash too.
TEST(Palette, WithoutUnnamedPalettesTheStartIsKept) {
  ScratchDir dir;
  Console c;
  testing::make_color_table(dir.file("C2"), {{"BACKGROUND"}, {"HELP"}});
  H_LOADCOLORS(dir.path + "/", "C2");
  EXPECT_EQ(H_PALETTENUMBER(Value("*")), 1);
}

// H_SETCOLOR returns the slot in force before the call, here already kNormal at the first one.
// Without an argument it just asks: the call after it still gets kErrorColor.
TEST(Palette, ColourSlotsApplyTheirColours) {
  ScratchDir dir;
  Console c;
  load_five(dir);
  H_SETPALETTE(Value(2));
  EXPECT_EQ(H_SETCOLOR(kNormal), kNormal);
  const xb::Screen& s = c.screen();
  EXPECT_EQ(s.attr(xb::kStandard), attr_of("W/G"));
  EXPECT_EQ(s.attr(xb::kEnhanced), attr_of("N/W"));
  EXPECT_EQ(s.attr(xb::kUnselected), attr_of("W/N"));
  EXPECT_EQ(H_SETCOLOR(kErrorColor), kNormal);
  EXPECT_EQ(s.attr(xb::kStandard), attr_of("GR+/R"));
  EXPECT_EQ(s.attr(xb::kEnhanced), attr_of("N/W"));  // a single colour leaves the others
  EXPECT_EQ(H_SETCOLOR(), kErrorColor);
  EXPECT_EQ(H_SETCOLOR(99), kErrorColor);  // no such slot: nothing changes
}

TEST(Palette, SetPaletteGivesTheOldNumberAndACopy) {
  ScratchDir dir;
  Console c;
  load_five(dir);
  Value copy;
  EXPECT_EQ(H_SETPALETTE(Value(3), &copy), 1);
  // The name and its 12 colours make 13 elements. A copy taken along with a change is of the
  // palette being left: the number goes from 1 to 3 and the copy says BACKGROUND.
  ASSERT_EQ(length(copy), 13u);
  EXPECT_EQ(element(copy, 1).str(), "BACKGROUND");
  EXPECT_EQ(element(copy, 2).str(), "W/B");
  EXPECT_EQ(H_SETPALETTE(Value(), &copy), 3);  // only the copy
  EXPECT_EQ(element(copy, 1).str(), "HELP");
  // Zero lies below the first number and ends up as palette 1.
  EXPECT_EQ(H_SETPALETTE(Value(0)), 3);
  EXPECT_EQ(ui_state().palette, 1);
}

// Nothing is loaded here, so the palette number is 0; the window is still drawn, with its corner
// at 2, 2 in the fallback colours.
TEST(Palette, WithoutPalettesColoursAreNoneOnWhiteAndNothingBreaks) {
  Console c;
  EXPECT_EQ(H_PALETTENUMBER(Value("*")), 0);
  EXPECT_EQ(slot_colors(3, kErrorColor), "N/W");
  const Value w = plain(Value("*"));
  H_CREATEWINDOW(w);
  EXPECT_EQ(Window(w).num(Window::kPaletteNumber), 0);
  EXPECT_EQ(c.attr(2, 2), attr_of("N/W"));
}

TEST(Palette, AMissingOrEmptyColourTableEndsTheProgram) {
  struct Case {
    const char* name;
    std::vector<PaletteRow> rows;
    const char* file;
  };
  const std::vector<Case> cases = {
      {"no file", {}, "LIPSA"},
      {"no active row", {{"BACKGROUND", false}}, "GOALA"},
      {"no name", {}, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ScratchDir dir;
    Console c;
    // An empty row list builds no table, which is how the file comes to be missing; "GOALA" does
    // exist, but its single row is inactive.
    if (!k.rows.empty()) testing::make_color_table(dir.file(k.file), k.rows);
    // The error message waits for a key before the program ends, so Enter is queued beforehand.
    c.script().key("Enter");
    EXPECT_EQ(testing::exit_code_of([&] { H_LOADCOLORS(dir.path, k.file); }), 1);
    EXPECT_NE(c.console().find("EROARE: Fisierul Palete de culori absent/eronat !"), std::string::npos);
    // The colour table's work area must not stay open on the way out.
    EXPECT_EQ(xb::table::work_areas().find("col"), nullptr);
  }
}

TEST(Palette, ALocalColourTableComesFirst) {
  ScratchDir general, local;
  Console c;
  testing::make_color_table(general.file("CUL"), {{"BACKGROUND", true, "W/B"}});
  testing::make_color_table(local.file("CUL"), {{"BACKGROUND", true, "W/R"}});
  // The current directory belongs to the whole process, so it is put back before the scratch
  // directories are removed and other tests run.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(local.path);
  H_LOADCOLORS(general.path, "CUL");
  std::filesystem::current_path(previous);
  EXPECT_EQ(c.screen().attr(xb::kStandard), attr_of("W/R"));
}

// The two rows with ACTIVE false turn up at indexes 1 and 2, so in this edition that flag does not
// keep a row out. The four rows give three palettes.
TEST(Palette, TheUtilityEditionReadsTheColourGroups) {
  ScratchDir dir;
  Console c;
  set_linux_edition(true);
  testing::make_color_table(dir.file("GRUP"),
                            {{"BACKGROUND", true, "W/B", "OTHER"},
                             {"BACKGROUND", false, "W/G", "VGA-COLOR"},
                             {"BACKGROUND", true, "W/R", "VGA-COLOR1"},
                             {"", false, "W/RB", "VGA-COLOR"}},
                            true);
  H_LOADCOLORS(dir.path, "GRUP");
  ASSERT_EQ(palette_count(), 3);
  EXPECT_EQ(ui_state().palettes[1].colors[0], "W/G");
  EXPECT_EQ(ui_state().palettes[2].colors[0], "W/RB");
}

}  // namespace
}  // namespace ui
