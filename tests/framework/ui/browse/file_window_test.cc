// The browse window built by stored expressions and run as a pop-up:
// typed filters, the state kept between runs, a new start when the table's
// own filter changed, and the wrong column argument.
#include <gtest/gtest.h>

#include "browse_support.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/drivers.h"
#include "framework/ui/keys.h"
#include "framework/ui/palette.h"
#include "framework/ui/ui_support.h"
#include "framework/ui/window.h"
#include "framework/ui/records.h"
#include "xbase/compile.h"
#include "xbase/term/keys.h"

namespace ui::browse {
namespace {

using xb::Value;

struct Fixture {
  ui::testing::Console c;
  xb::testing::TempDir dir;
  xb::table::WorkArea& area = testing::codes_table(dir);
  Value window;

  Fixture() {
    testing::load_colours(dir);
    const Value code = xb::eval_text("H_NEWFCOLUMN('Cod ', {|| CODE}, '', '', {|v, t| H_FDOT(v, t)}, '', 1)");
    const Value name = xb::eval_text("H_NEWFCOLUMN('NAME                ', {|| NAME}, , , {|v, t| H_FNAME(v, t)})");
    window = H_NEWFILEWINDOW("", Value(2), Value(), Value(), Value(), Value(), Value(), make_record({code, name}),
                             Value());
  }
  Value run() { return H_POPUPWINDOW(window, Value()); }

  // F9 ends a run with false after taking a picture of the screen.
  std::vector<std::string> rows;
  std::vector<xb::Attr> first_column;
  void snapshot_on_f9() {
    Window(window).exit_keys().arr().items.push_back(
        Key::make(Value(xb::key::f_key(9)), "", native([this](std::span<const Value>) {
          rows.clear();
          first_column.clear();
          for (int r = 0; r < 25; ++r) {
            rows.push_back(c.row_text(r));
            first_column.push_back(c.attr(r, 28));
          }
          return Value(false);
        })).value());
  }
  std::string row(int r) const { return rows.at(static_cast<std::size_t>(r)); }
  bool lit(int r) const { return first_column.at(static_cast<std::size_t>(r)) != first_column.at(4 + 15); }
};

constexpr int kClient = 28;

TEST(FileWindow, TypedFilterAndTheStateKeptBetweenRuns) {
  Fixture f;
  f.snapshot_on_f9();
  f.c.script().keys("2").key("Down").key("F9");
  EXPECT_FALSE(f.run().logical_or(true));
  EXPECT_EQ(f.row(3).substr(kClient, 26), "Cod \xB3NAME                \xB3");
  EXPECT_EQ(f.row(5).substr(kClient, 4), "2001");
  EXPECT_EQ(f.row(21).substr(kClient, 1), "2");
  EXPECT_EQ(element(element(Window(f.window).items(), 1), 6).str(), "2");  // the text stays in the column

  f.c.script().key("F9");
  f.run();
  EXPECT_EQ(f.row(5).substr(kClient, 4), "2001");
  EXPECT_TRUE(f.lit(6));  // 2002 still current on line 2
  EXPECT_FALSE(f.lit(5));
  EXPECT_EQ(f.row(21).substr(kClient, 1), "2");

  f.area.set_filter(xb::compile("CODE <> '2001'"), "CODE <> '2001'");
  f.c.script().key("F9");
  f.run();
  EXPECT_EQ(f.row(5).substr(kClient, 4), "2002");
  EXPECT_TRUE(f.lit(5));  // a new start: the first line is current
  EXPECT_FALSE(f.lit(6));
}

// A function key's action that moves the table and repositions the browse
// at once: the next function key, typed straight after, works on the new
// record; marked only, the browse refuses it until it has repainted.
TEST(FileWindow, ARepositioningAtOnceLetsTheNextFunctionKeyWork) {
  for (bool now : {true, false}) {
    SCOPED_TRACE(now ? "at once" : "marked");
    Fixture f;
    std::string seen, row;
    H_SETFUNCKEY(f.window, H_NEWKEY(Value(xb::key::f_key(8)), "", native([&](std::span<const Value>) {
                                      f.area.go_top();
                                      f.area.skip(19);  // 2005
                                      HF_REFRPOS(active_window(), f.area.recno(), now);
                                      return Value();
                                    })));
    H_SETFUNCKEY(f.window, H_NEWKEY(Value(xb::key::f_key(7)), "", native([&](std::span<const Value>) {
                                      seen = xb::eval_text("CODE").str();
                                      row = f.c.row_text(5);
                                      return Value();
                                    })));
    f.c.script().key("F8").key("F7").wait(0.5).key("Esc");
    f.run();
    if (now) {
      EXPECT_EQ(seen, "2005");
      EXPECT_EQ(row.substr(kClient, 4), "2005");  // painted on its line
      EXPECT_EQ(f.c.tones(150), 0);
    } else {
      EXPECT_EQ(seen, "");
      EXPECT_EQ(f.c.tones(150), 1);
    }
  }
}

TEST(FileWindow, AWrongColumnArgumentEndsTheProgram) {
  ui::testing::Console c;
  c.script().key("Enter");
  EXPECT_EQ(ui::testing::exit_code_of([] { xb::eval_text("H_NEWFCOLUMN('Cod ', 'CODE')"); }), 2);
}

}  // namespace
}  // namespace ui::browse
