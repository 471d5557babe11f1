// The browse on the headless 80x25 screen, driven by key scripts: the frame
// and the geometry, typed filters, the end of the set, the signals.
#include <gtest/gtest.h>

#include "browse_support.h"
#include "framework/ui/browse/layout.h"
#include "framework/ui/browse/loop.h"
#include "framework/ui/browse/paint.h"
#include "framework/ui/palette.h"
#include "framework/ui/ui_support.h"
#include "xbase/term/keys.h"

namespace ui::browse {
namespace {

using xb::Value;

struct Browse {
  ui::testing::Console c;
  xb::testing::TempDir dir;
  bool colours = [this] {
    testing::load_colours(dir);
    H_SETPALETTE(Value(1));
    return true;
  }();
  Layout layout = browse_layout(testing::codes_columns(), true, false, 2, std::nullopt, std::nullopt,
                                std::nullopt, 24, 79);
  BrowseModel model{testing::codes_table(dir), testing::codes_columns(), layout.data_lines};

  bool run() {
    paint_frame(model, layout, "");
    model.refresh(-1);
    const xb::Value result = run_browse_keys(model, layout, [](int key) -> std::optional<Value> {
      if (key == xb::key::kEsc) return Value(false);
      if (key == xb::key::kEnter) return Value(true);
      return std::nullopt;
    });
    return result.logical();
  }
  std::string row(int r) const { return c.row_text(r); }
};

TEST(BrowseScreen, GeometryAndATypedFilter) {
  Browse b;
  EXPECT_EQ(b.layout.data_lines, 15);
  EXPECT_EQ(b.layout.left, 27);  // (79 - 26) / 2 rounded half away from zero
  EXPECT_EQ(b.layout.right, 53);
  b.c.script().keys("2").key("Down").key("Esc");
  EXPECT_FALSE(b.run());
  const int client = 28;
  EXPECT_EQ(b.row(3).substr(client, 26), "Cod \xB3NAME                \xB3");
  EXPECT_EQ(b.row(5).substr(client, 25), "2001 NUME 2001           ");
  EXPECT_EQ(b.row(19).substr(client, 4), "2015");
  EXPECT_NE(b.c.attr(6, client), b.c.attr(5, client));  // the second line is current
  EXPECT_EQ(b.c.at(20, client), 0x1E);                  // the order marker over CODE
  EXPECT_EQ(b.c.at(20, client + 5), 0xC4);
  EXPECT_EQ(b.row(21).substr(client, 4), "2   ");
  EXPECT_EQ(b.c.tones(150), 0);
}

// Columns wider than the screen: the window runs from column 0 to the
// last; a value and a filter text are cut to their heading's width, and
// the wide column's heading, values and filter stop before the right frame.
TEST(BrowseScreen, ColumnsPastTheScreenAreClippedAndValuesCutToTheirHeading) {
  ui::testing::Console c;
  xb::testing::TempDir dir;
  testing::load_colours(dir);
  H_SETPALETTE(Value(1));
  xb::table::WorkArea& area = testing::codes_table(dir);
  std::vector<Column> columns = testing::codes_columns();
  columns[0].heading = "Nm";                  // NAME under a 2-wide heading
  columns[0].value = testing::field_value("NAME");
  columns[0].order.reset();
  columns[1].heading = std::string(90, 'H');  // CODE under a 90-wide one
  columns[1].value = testing::field_value("CODE");
  columns[1].text = std::string(90, 'X');     // under a predicate that passes all
  columns[1].predicate = Value(xb::make_block([](std::span<const Value>) { return Value(true); }));
  const Layout l = browse_layout(columns, true, false, 2, std::nullopt, std::nullopt, std::nullopt, 24, 79);
  EXPECT_EQ(std::pair(l.left, l.right), std::pair(0, 79));
  BrowseModel m(area, columns, l.data_lines);
  paint_frame(m, l, "");
  m.refresh(-1);
  c.script().keys("NUME 1").key("Esc");  // into NAME's filter, shown cut to "NU"
  run_browse_keys(m, l, [](int key) -> std::optional<Value> {
    return key == xb::key::kEsc ? std::optional<Value>(Value(false)) : std::nullopt;
  });
  EXPECT_EQ(c.row_text(3).substr(0, 5), "\xB3Nm\xB3H");
  EXPECT_EQ(c.row_text(3).substr(78, 2), "H\xB3");
  EXPECT_EQ(c.row_text(5).substr(0, 8), "\xB3NU 1001");  // "NUME 1001" cut to "NU"
  EXPECT_EQ(c.row_text(21).substr(0, 4), "\xB3NU ");
  EXPECT_EQ(c.row_text(21).substr(4, 75), std::string(75, 'X'));
  EXPECT_EQ(c.at(21, 79), 0xB3);
}

TEST(BrowseScreen, TheEndOfTheSetAndTheSignals) {
  Browse b;
  b.c.script().keys("10015").key("Ctrl+Y").key("End").key("Down").key("Ctrl+Right").keys("zz").key("Up").key("Esc");
  EXPECT_FALSE(b.run());
  EXPECT_EQ(b.c.tones(150), 3);  // the fifth code character, Down at the end, Up in an empty set
  for (int r = 5; r <= 19; ++r) EXPECT_EQ(b.row(r).substr(28, 25), std::string(25, ' ')) << r;
  EXPECT_EQ(b.row(21).substr(28, 26), "     ZZ                  \xB3");
}

TEST(BrowseScreen, DeletedRecordsMarkedOrHidden) {
  Browse b;
  xb::table::WorkArea& a = b.model.area();
  a.go_to(17);  // 2002
  a.remove();
  a.flush();
  b.c.script().keys("2").key("Esc");
  b.run();
  EXPECT_EQ(b.row(6).substr(28, 10), "2002*NUME ");
  EXPECT_EQ(b.row(5).substr(28, 10), "2001 NUME ");

  xb::rt().settings.deleted = true;
  b.c.script().key("Esc");  // the filter "2" stays in the model
  b.run();
  EXPECT_EQ(b.row(6).substr(28, 10), "2003 NUME ");
}

}  // namespace
}  // namespace ui::browse
