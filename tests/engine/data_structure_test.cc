// The data table of an engine file from its field rows, and the catalog
// layouts' widths the engine relies on.
#include "engine/data_structure.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/catalog_layouts.h"

namespace engine {
namespace {

// Nine of the ten rows give a column, named S plus the id without its blanks, and the counter
// NB_UPD comes last, so ten are expected. D and M rows of width 0 come back as 8 and 10 wide, T, F
// and the unknown Q become C, a C of width 0 is widened to 1, and an N of 40,30 is cut to 19,17.
TEST(DataStructure, OneColumnPerFieldThenTheCounter) {
  const std::vector<FieldShape> rows = {
      {"J_02A ", 'N', 6, 0}, {"J_02B ", 'D', 0, 0}, {"J_02C ", 'C', 3, 0}, {"J_A1  ", 'T', 60, 0},
      {"J_O   ", 'M', 0, 0}, {"J_Z1  ", 'F', 300, 0}, {"J_Q   ", 'Q', 7, 0},  // unknown type: text of its width
      {"J_W   ", 'N', 40, 30}, {"J_V   ", 'C', 0, 0}, {"      ", 'N', 3, 0},   // an empty id gives no column
  };
  struct Col {
    const char* name;
    char type;
    int length, decimals;
  } const expected[] = {{"SJ_02A", 'N', 6, 0}, {"SJ_02B", 'D', 8, 0},  {"SJ_02C", 'C', 3, 0}, {"SJ_A1", 'C', 60, 0},
                        {"SJ_O", 'M', 10, 0},  {"SJ_Z1", 'C', 300, 0}, {"SJ_Q", 'C', 7, 0},   {"SJ_W", 'N', 19, 17},
                        {"SJ_V", 'C', 1, 0},   {"NB_UPD", 'N', 3, 0}};
  const std::vector<xb::dbf::Field> got = data_file_structure(rows);
  // Stops on a count mismatch, because the loop below indexes expected by the size of got.
  ASSERT_EQ(got.size(), std::size(expected));
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].name, expected[i].name);
    EXPECT_EQ(got[i].type, expected[i].type) << expected[i].name;
    EXPECT_EQ(got[i].length, expected[i].length) << expected[i].name;
    EXPECT_EQ(got[i].decimals, expected[i].decimals) << expected[i].name;
  }
}

TEST(CatalogLayouts, WidthsTheEngineReliesOn) {
  // Gives -1 for a name the structure lacks, so that a missing column can be checked in the same
  // way as a width.
  auto width = [](const std::vector<xb::dbf::Field>& fields, const char* name) {
    const auto it = std::find_if(fields.begin(), fields.end(), [&](const xb::dbf::Field& f) { return f.name == name; });
    return it == fields.end() ? -1 : it->length;
  };
  EXPECT_EQ(width(cmps_structure(), "FF"), 20);
  EXPECT_EQ(width(cmps_structure(), "FG"), 20);
  EXPECT_EQ(width(cmps_structure(), "EJCOND"), 6);
  // With false the layout has no EACOND, while E9COND keeps its width of 6.
  EXPECT_EQ(width(cmps_structure(false), "EACOND"), -1);
  EXPECT_EQ(width(cmps_structure(false), "E9COND"), 6);
  EXPECT_EQ(width(cmpf_structure(), "FCALC"), 3100);
  EXPECT_EQ(width(tfl_structure(), "OPER6"), 100);
  EXPECT_EQ(export_codes().size(), 19u);
  EXPECT_EQ(export_codes().back(), "EJ");
  EXPECT_EQ(tfl_kind_label(kTflScreen), "ARTICOL");
  EXPECT_EQ(tfl_kind_label('9'), "");
}

}  // namespace
}  // namespace engine
