// The interruptible repaint of a browse window: keys that arrive while the
// lines are rebuilt (the script delivers them at the polls of the rebuild).
// Up and Down are kept and applied afterwards, PgDn breaks the rebuild off
// and is taken next, and with Ctrl N only Esc stops a rebuild while other
// keys give the invalid-key signal and are dropped.
#include <gtest/gtest.h>

#include <functional>

#include "browse_support.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/drivers.h"
#include "framework/ui/window.h"
#include "xbase/compile.h"
#include "xbase/term/keys.h"

namespace ui::browse {
namespace {

using xb::Value;

struct Case {
  const char* name;
  std::function<void(xb::KeyScript&)> keys;
  int tones;
  const char* record;  // CODE of the current record at the end
  int line;
};

TEST(BrowseRepaint, KeysArrivingDuringARebuild) {
  const Case cases[] = {
      {"three Downs during the rebuild are applied after it",
       [](auto& s) { s.keys("1").key("Down").key("Down").key("Down").wait(0.1).key("Esc"); }, 0, "1004", 4},
      {"PgDn breaks the rebuild off and is taken next",
       [](auto& s) { s.key("End").wait(0.1).keys("1").key("PgDn").wait(0.1).key("Esc"); }, 0, "1015", 15},
      {"with Ctrl N the PgDn is refused and dropped",
       [](auto& s) { s.key("Ctrl+N").wait(0.1).keys("1").key("PgDn").wait(0.1).key("Esc"); }, 1, "1001", 1},
      {"with Ctrl N Esc still stops the rebuild and ends",
       [](auto& s) { s.key("Ctrl+N").wait(0.1).keys("2").key("Esc"); }, 0, nullptr, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ui::testing::Console c;
    xb::testing::TempDir dir;
    testing::codes_table(dir);
    testing::load_colours(dir);
    const Value code = xb::eval_text("H_NEWFCOLUMN('Cod ', {|| CODE}, '', '', {|v, t| H_FDOT(v, t)}, '', 1)");
    const Value w =
        H_NEWFILEWINDOW("", Value(2), Value(), Value(), Value(), Value(), Value(), make_record({code}), Value());
    k.keys(c.script());
    EXPECT_FALSE(H_POPUPWINDOW(w).logical_or(true));
    EXPECT_EQ(c.tones(150), k.tones);
    if (!k.record) continue;
    xb::table::current_table().go_to(static_cast<std::uint32_t>(Window(w).data_at(11).num_or(0)));
    EXPECT_EQ(xb::eval_text("CODE").str(), k.record);
    EXPECT_EQ(Window(w).state_at(3).num_or(0), k.line);
  }
}

}  // namespace
}  // namespace ui::browse
