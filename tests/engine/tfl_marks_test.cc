// The window-type editor's changes beside its own row: the field marks of
// a copied, moved or emptied definition, and the computed NCOL and LAT
// written into every definition of the file.
#include "engine/tfl_marks.h"

#include <gtest/gtest.h>

#include "engine/catalog_layouts.h"
#include "engine/engine_files.h"
#include "engine_fixture.h"
#include "framework/services/table_access.h"

namespace engine {
namespace {

using testing::cmps_row;
using xb::Value;
using xb::table::WorkArea;

// Runs the mark changes first on bare strings, through mark_string_op, then on a field catalog in
// a temporary directory, through CMPS_OPER. In a mark string the character at position n, counted
// from 1, belongs to definition number n; M moves it, C copies it and G blanks it. CMPS_OPER does
// this for the current file's fields, in LL for lists and FF for windows.
// refresh_definition_counts then works from the marks as those calls left them, so the order of
// the calls decides the expected counts.
TEST(TflMarks, OneMarkStringFollowsTheDefinition) {
  struct Case {
    const char* marks;
    char op;
    int from, to;
    const char* result;
  } const cases[] = {
      {"  X  ", 'M', 3, 5, "    X"},   {"  X  ", 'C', 3, 5, "  X X"}, {"  X  ", 'G', 3, 0, "     "},
      {"  X  ", 'M', 3, 3, "  X  "},   {"XM   ", 'M', 2, 1, "M    "}, {"  X  ", 'M', 3, 16, "  X  "},
      {"  X  ", 'C', 16, 1, "  X  "},  {"  X  ", 'G', 16, 0, "  X  "}, {"", 'M', 1, 2, ""},
      {"  X  ", 'Z', 3, 1, "  X  "},
  };
  // The character itself travels: moving 2 to 1 in "XM" overwrites the X and gives "M". A move
  // onto its own place must not blank the mark, and a number of 16 or an unknown letter changes
  // nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.marks) + " " + c.op);
    EXPECT_EQ(mark_string_op(c.marks, c.op, c.from, c.to), c.result);
  }
}

struct TflMarksFixture {
  TflMarksFixture() {
    testing::EngineCatalogs c;
    c.cmps = {cmps_row("J_01", 'C', 5), cmps_row("J_02", 'N', 6), cmps_row("J_03", 'C', 4), cmps_row("K_01", 'C', 3)};
    c.cmps[0].ff = "X";
    c.cmps[0].fg = "X";
    c.cmps[1].ff = "XX";
    c.cmps[1].ll = "  X";
    c.cmps[2].ff = "X";
    c.cmps[2].open = false;
    c.cmps[3].ll = "  X";
    c.tfl = {testing::tfl_row("J_", kTflWindow, "01", "Toate"), testing::tfl_row("J_", kTflWindow, "02", "Unele"),
             testing::tfl_row("J_", kTflScreen, "01", "Nota"), testing::tfl_row("J_", kTflList, "03", "Lista"),
             testing::tfl_row("K_", kTflWindow, "01", "Alta")};
    make_engine_files(dir.path + "/", c, {{"J_", "Notite", "Nota", {}, {}, {}}, {"K_", "Altele", "Alta", {}, {}, {}}});
    host.declare(dir.path + "/", {"J_", "K_"});
    set_current_file(find_file("J_"));
    EXPECT_TRUE(use.open(Value(xb::make_array({Value("cmps"), Value("tfl")})), "WW"));
  }
  // Joins one column over the records in stored order. Trailing blanks are cut, so a string with
  // no marks reads as a bare bar; a number, which has no string value, is written as an integer.
  // The table's record pointer is left moved.
  static std::string column(const char* alias, const char* name) {
    WorkArea& a = *xb::table::work_areas().find(alias);
    std::string out;
    for (std::uint32_t r = 1; r <= a.lastrec(); ++r) {
      a.go_to(r);
      out += xb::rtrim(a.get(a.field_index(name)).str_or(a.get(a.field_index(name)).is_number()
                                                              ? std::to_string(static_cast<int>(a.get(a.field_index(name)).num()))
                                                              : std::string())) + "|";
    }
    return out;
  }
  xb::testing::TempDir dir;
  testing::EngineHost host;
  CurrentFileGuard current;
  services::TableUse use;
};

TEST(TflMarks, TheFilesFieldsFollowAndTheCountsAreWritten) {
  TflMarksFixture f;
  ASSERT_TRUE(xb::table::work_areas().find("cmps")->lock_file());  // the editor's lock
  EXPECT_EQ(CMPS_OPER('M', kTflList, 3, 7), 1);  // K_01's marks are another file's
  EXPECT_EQ(TflMarksFixture::column("cmps", "LL"), "|      X||  X|");
  EXPECT_EQ(CMPS_OPER('G', kTflWindow, 1, 0), 3);
  EXPECT_EQ(TflMarksFixture::column("cmps", "FF"), "| X|||");
  // The result counts fields whose marks changed: just J_02 has a mark at 2 to copy, turning " X"
  // into "XX".
  EXPECT_EQ(CMPS_OPER('C', kTflWindow, 2, 1), 1);
  EXPECT_EQ(TflMarksFixture::column("cmps", "FF"), "|XX|||");

  ASSERT_TRUE(refresh_definition_counts());
  // Window 01 and 02: J_02 (width 6, title "Camp J_02": 9) + 1 + 1; the
  // closed J_03 not counted. Screen 01: J_01. List 03: emptied by the move.
  // K_'s row untouched.
  EXPECT_EQ(TflMarksFixture::column("tfl", "NCOL"), "1|1|1|0|0|");
  EXPECT_EQ(TflMarksFixture::column("tfl", "LAT"), "11|11|0|0|0|");
  // The refresh writes NCOL and LAT without raising the update counter.
  EXPECT_EQ(TflMarksFixture::column("tfl", "NB_UPD"), "0|0|0|0|0|");
}

}  // namespace
}  // namespace engine
