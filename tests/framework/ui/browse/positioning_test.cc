// The filtered positioning routines as stored expressions call them: over
// the codes 2001..2009 (order column "Cod " bounded by "2", NAME holding
// "00"), the work area and its order put back after each call.
#include <gtest/gtest.h>

#include <functional>

#include "browse_support.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/records.h"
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
    area.set_order(0);
    const Value r = k.run();
    if (k.result != -99) {
      EXPECT_EQ(r.num_or(-100), k.result);
    }
    EXPECT_EQ(xb::eval_text("CODE").str(), k.code);
    EXPECT_EQ(area.order(), 0);
  }
  call("HF_GOTOP");
  EXPECT_FALSE(call("HF_EOF").logical_or(true));
  EXPECT_FALSE(call("HF_BOF").logical_or(true));
}

}  // namespace
}  // namespace ui::browse
