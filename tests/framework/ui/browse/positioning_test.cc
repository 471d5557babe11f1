// The filtered positioning routines as stored expressions call them: over
// the codes 2001..2009 (order column "Cod " bounded by "2", NAME holding
// "00"), the work area and its order put back after each call.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "browse_support.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/records.h"
#include "framework/ui/window.h"
#include "xbase/compile.h"
#include "xbase/registry.h"
#include "xbase/runtime.h"

namespace ui::browse {
namespace {

using xb::Value;

TEST(BrowsePositioning, FilteredMovesThroughTheRegistry) {
  ui::testing::Console c;
  xb::testing::TempDir dir;
  xb::table::WorkArea& area = testing::codes_table(dir);
  testing::load_colours(dir);
  const Value code = xb::eval_text("H_NEWFCOLUMN('Cod ', {|| CODE}, '', '', {|v, t| H_FDOT(v, t)}, '2', 1)");
  const Value name = xb::eval_text("H_NEWFCOLUMN('NAME                ', {|| NAME}, , , {|v, t| H_FNAME(v, t)}, '00')");
  const Value w =
      H_NEWFILEWINDOW("", Value(2), Value(), Value(), Value(), Value(), Value(), make_record({code, name}), Value());
  // The window goes last, after the routine's own arguments, so HF_SKIP receives (3, w). args is a
  // copy, so windows do not pile up from call to call.
  const auto call = [&w](const char* fn, std::vector<Value> args = {}) {
    args.push_back(w);
    return xb::call(fn, args);
  };
  struct Case {
    const char* what;
    std::function<Value()> run;
    double result;  // HF_SKIP's count, or -99 when not asked
    const char* code;
  };
  // Nine records are in the set, so from 2009 only eight steps back exist and a request for -20
  // answers -8. From 2015, the area's last record, one step back enters the set at its end and
  // counts as -1. Each case finds its own starting record, so their order does not matter.
  const Case cases[] = {
      {"HF_GOTOP", [&] { return call("HF_GOTOP"); }, -99, "2001"},
      {"HF_GOBOTTOM", [&] { return call("HF_GOBOTTOM"); }, -99, "2009"},
      {"HF_SKIP 3 from the top", [&] { call("HF_GOTOP"); return call("HF_SKIP", {Value(3)}); }, 3, "2004"},
      {"HF_SKIP past the end stays on the last", [&] { call("HF_GOBOTTOM"); return call("HF_SKIP", {Value(5)}); }, 0,
       "2009"},
      {"HF_SKIP back past the start", [&] { call("HF_GOBOTTOM"); return call("HF_SKIP", {Value(-20)}); }, -8, "2001"},
      {"HF_SKIP back from 2015 (outside the set)",
       [&] { area.go_bottom(); return call("HF_SKIP", {Value(-1)}); }, -1, "2009"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The order is set to 0 before the run, so the check below shows whether the routine put it
    // back.
    area.set_order(0);
    const Value r = k.run();
    // A result that is no number becomes -100, which matches no expected count and so fails.
    if (k.result != -99) {
      EXPECT_EQ(r.num_or(-100), k.result);
    }
    EXPECT_EQ(xb::eval_text("CODE").str(), k.code);
    EXPECT_EQ(area.order(), 0);
  }
  call("HF_GOTOP");
  // A result that is not a logical counts as true here and fails as well.
  EXPECT_FALSE(call("HF_EOF").logical_or(true));
  EXPECT_FALSE(call("HF_BOF").logical_or(true));
}

// HF_DEHILITE paints the current line plain, HF_HILITE highlighted again;
// the other lines keep their colours.
TEST(BrowsePositioning, HiliteAndDehiliteTheCurrentLine) {
  ui::testing::Console c;
  xb::testing::TempDir dir;
  testing::codes_table(dir);
  testing::load_colours(dir);
  const Value code = xb::eval_text("H_NEWFCOLUMN('Cod ', {|| CODE}, '', '', {|v, t| H_FDOT(v, t)}, '', 1)");
  const Value w =
      H_NEWFILEWINDOW("", Value(2), Value(), Value(), Value(), Value(), Value(), make_record({code}), Value());
  H_CREATEWINDOW(w);
  const std::optional<int> row = current_line_row(w);
  ASSERT_TRUE(row.has_value());
  xb::Screen& s = xb::screen();
  // A row's colour comes from its first character that is neither a blank nor 0xB0 or above, where
  // the frame characters lie, so the border is skipped. A row without one answers with column 1.
  const auto attr = [&s](int r) {
    for (int col = 0; col <= s.max_col(); ++col) {
      if (s.cell(r, col).ch != ' ' && s.cell(r, col).ch < 0xB0) return s.cell(r, col).attr;
    }
    return s.cell(r, 1).attr;
  };
  // Both colours are taken before any call, the plain one from the line below the current one. If
  // they were equal, the checks below would pass even with nothing repainted.
  const xb::Attr lit = attr(*row), plain = attr(*row + 1);
  ASSERT_NE(lit, plain);
  xb::call("HF_DEHILITE", {w});
  EXPECT_EQ(attr(*row), plain);
  EXPECT_EQ(attr(*row + 1), plain);
  xb::call("HF_HILITE", {w});
  EXPECT_EQ(attr(*row), lit);
  EXPECT_EQ(attr(*row + 1), plain);
  H_DESTROYWINDOW(w);
}

}  // namespace
}  // namespace ui::browse
