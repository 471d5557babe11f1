// The browse window built by stored expressions and run as a pop-up:
// typed filters, the state kept between runs, a new start when the table's
// own filter changed, and the wrong column argument.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <tuple>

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
  int client = 28;  // the column whose colour tells the current line
  void snapshot_on_f9() {
    Window(window).exit_keys().arr().items.push_back(
        Key::make(Value(xb::key::f_key(9)), "", native([this](std::span<const Value>) {
          rows.clear();
          first_column.clear();
          for (int r = 0; r < 25; ++r) {
            rows.push_back(c.row_text(r));
            first_column.push_back(c.attr(r, client));
          }
          return Value(false);
        })).value());
  }
  // The left button pressed, moved while held `hold` seconds, let go; then
  // F9 (mouse on, the screen noted).
  void drag_then_f9(int from_row, int from_col, int to_row, int to_col, double hold) {
    c.mouse_on();
    snapshot_on_f9();
    c.script().press(from_row, from_col).wait(0.5).move(to_row, to_col).wait(hold).release(to_row, to_col).wait(0.5).key(
        "F9");
  }
  std::string row(int r) const { return rows.at(static_cast<std::size_t>(r)); }
  int plain_row = 4 + 15;  // the last data line, never current in these tests
  bool lit(int r) const {
    return first_column.at(static_cast<std::size_t>(r)) != first_column.at(static_cast<std::size_t>(plain_row));
  }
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

// A function key's action stepping the browse works on the set the user
// sees: with "2" typed there is nothing before 2001 (1015 lies outside),
// and the step after it is 2002.
TEST(FileWindow, AStepFromAFunctionKeyKeepsToTheTypedFilter) {
  Fixture f;
  std::vector<std::optional<std::uint32_t>> steps;
  for (const auto& [key, n] : {std::pair{8, -1}, std::pair{7, 1}}) {
    H_SETFUNCKEY(f.window, H_NEWKEY(Value(xb::key::f_key(key)), "", native([&steps, n](std::span<const Value>) {
                                      steps.push_back(step_browse(active_window(), n));
                                      return Value();
                                    })));
  }
  f.c.script().keys("2").wait(0.5).key("F8").key("F7").wait(0.5).key("Esc");
  f.run();
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_FALSE(steps[0].has_value());
  ASSERT_TRUE(steps[1].has_value());
  f.area.go_to(*steps[1]);
  EXPECT_EQ(xb::eval_text("CODE").str(), "2002");
}

// Where a zone of the browse lies: its first row and column (for a
// bottom-bar button, the row of the help text and the first letter of its
// label).
std::pair<int, int> zone_of(const Value& window, const std::string& id) {
  for (const Value& z : Window(window).zones().arr().items) {
    const MouseZone zone(z);
    if (zone.id() != id) continue;
    return zone.on_bottom_bar(24) ? std::pair{24, zone.left() + 1} : std::pair{zone.top(), zone.left()};
  }
  ADD_FAILURE() << "no zone " << id;
  return {0, 0};
}

// Each column's F1 block notes the column's heading.
void note_f1(const Value& window, std::string& seen) {
  for (const Value& column : Window(window).items().arr().items) {
    const std::string heading = element(column, 1).str();
    column.deref().arr().items[7] = Value(xb::make_block([&seen, heading](std::span<const Value>) {
      seen += "[" + heading.substr(0, 4) + "]";
      return Value();
    }));
  }
}

TEST(FileWindow, TheMouseOnTheLinesTheFilterCellsAndTheBottomBar) {
  Fixture f;
  f.c.mouse_on();
  f.snapshot_on_f9();
  std::string f1, f10;
  note_f1(f.window, f1);
  H_SETFUNCKEY(f.window, H_NEWKEY(Value(xb::key::f_key(10)), "", native([&](std::span<const Value>) {
                                    f10 += xb::eval_text("CODE").str();
                                    return Value();
                                  })));
  // The painted run builds the zones: "L" over the 15 lines, "F" over each
  // filter cell with the separator and the border, the bar's buttons.
  f.c.script().wait(0.5).key("F9");  // after the repaint
  f.run();
  const Window w(f.window);
  int filters = 0;
  for (const Value& z : w.zones().arr().items) {
    const MouseZone zone(z);
    if (zone.id() == "L") {
      EXPECT_EQ(std::tuple(zone.top(), zone.bottom(), zone.left()), std::tuple(5, 19, kClient));
    }
    if (zone.id() != "F") continue;
    ++filters;
    EXPECT_EQ(std::pair(zone.top(), zone.bottom()), std::pair(20, 22));
    if (zone.cargo().num() == 1) {
      EXPECT_EQ(std::pair(zone.left(), zone.right()), std::pair(kClient, kClient + 3));
    }
  }
  EXPECT_EQ(filters, 2);
  EXPECT_NE(f.row(24).find("F1"), std::string::npos) << f.row(24);  // with a filter row
  EXPECT_NE(f.row(24).find("Enter"), std::string::npos) << f.row(24);

  const auto click = [&f](const std::string& id) {
    const auto [row, col] = zone_of(f.window, id);
    f.c.script().wait(0.5).click(row, col);  // apart: two clicks at once make a double click
  };
  // A click on the fourth line, the wheel, the bar's ">" and ">|", then
  // "|<" and "<" (the signal at the top).
  f.c.script().click(8, 40).wait(0.5).wheel(false, 8, 40);
  click("d");
  f.c.script().wait(0.5).key("F9");  // after the repaint
  f.run();
  EXPECT_TRUE(f.lit(10));
  EXPECT_EQ(f.row(10).substr(kClient, 4), "1006");
  click("Z");
  f.c.script().wait(0.5).key("F9");  // after the repaint
  f.run();
  EXPECT_EQ(f.row(18).substr(kClient, 4), "2015");
  EXPECT_TRUE(f.lit(18));
  click("A");
  click("u");
  f.c.script().wait(0.5).key("F9");  // after the repaint
  f.run();
  EXPECT_TRUE(f.lit(5));
  EXPECT_EQ(f.row(5).substr(kClient, 4), "1001");
  EXPECT_EQ(f.c.tones(150), 1);

  // A press on NAME's filter cell makes it current: typed text filters it;
  // a right press on a line runs F10; a right press on the other cell moves
  // there and runs that column's F1 block, "h" the current one's.
  f.c.script().click(21, 40).keys("1015").wait(0.5).click(5, 40, xb::InputEvent::kRight);
  f.c.script().wait(0.5).click(22, kClient + 1, xb::InputEvent::kRight);
  click("h");
  f.c.script().wait(0.5).key("F9");  // after the repaint
  f.run();
  EXPECT_EQ(f.row(5).substr(kClient, 4), "1015");
  EXPECT_EQ(f.row(6).substr(kClient, 4), "    ");
  EXPECT_EQ(f10, "1015");
  EXPECT_EQ(f1, "[Cod ][Cod ]");
  EXPECT_EQ(w.state_at(2).num(), 1);
  EXPECT_EQ(f.c.tones(150), 1);
}

// Pressed on the second line and dragged below the lines: one line on per
// poll while held, to the last record and no further (no signal).
TEST(FileWindow, DraggingTheLines) {
  Fixture f;
  f.drag_then_f9(6, 40, 21, 40, 3);
  f.run();
  EXPECT_EQ(f.row(18).substr(kClient, 4), "2015");
  EXPECT_TRUE(f.lit(18));
  EXPECT_EQ(f.c.tones(150), 0);
}

// A press held on the top border and moved two rows up and ten columns
// left: the window follows; the lines, the filter row and their zones are
// at the new place, which the next run keeps. With "*" in its type (as
// under the menu bar) the browse stays and the press gives the signal.
TEST(FileWindow, DraggingTheWindow) {
  Fixture f;
  f.drag_then_f9(2, 40, 0, 30, 0.5);
  f.run();
  const Window w(f.window);
  EXPECT_EQ(std::tuple(w.top(), w.left(), w.bottom(), w.right()), std::tuple(0, 17, 20, 43));
  EXPECT_EQ(f.row(0).substr(17, 3), "\xDA\xC4\xC4");
  EXPECT_EQ(f.row(1).substr(18, 26), "Cod \xB3NAME                \xB3");
  EXPECT_EQ(f.row(3).substr(18, 4), "1001");
  EXPECT_EQ(f.row(21).substr(kClient, 10), std::string(10, ' '));  // the old place is bare
  EXPECT_EQ(f.row(5).substr(45, 5), std::string(5, ' '));
  EXPECT_EQ(f.c.tones(150), 0);

  // At the new place: typed filter text on its row, a click on the third
  // line, a press on NAME's filter cell; the next run starts there too.
  f.client = 18;
  f.plain_row = 17;
  f.c.script().keys("2").wait(0.5).click(5, 30).wait(0.5).click(19, 30).wait(0.5).key("F9");
  f.run();
  EXPECT_EQ(f.row(19).substr(18, 1), "2");
  EXPECT_EQ(f.row(3).substr(18, 4), "2001");
  EXPECT_TRUE(f.lit(5));
  EXPECT_FALSE(f.lit(3));
  EXPECT_EQ(w.state_at(2).num(), 2);  // NAME current
  EXPECT_EQ(f.c.tones(150), 0);

  Fixture g;
  Window(g.window).put(Window::kType, Value(Window(g.window).type() + "*"));
  g.drag_then_f9(2, 40, 0, 30, 0.5);
  g.run();
  EXPECT_EQ(Window(g.window).top(), 2);
  EXPECT_EQ(g.row(5).substr(kClient, 4), "1001");
  EXPECT_EQ(g.c.tones(150), 1);
}

TEST(FileWindow, ClicksThatEndTheRun) {
  Fixture f;
  f.c.mouse_on();
  f.c.script().key("Esc");
  f.run();  // the zones built
  Window(f.window).exit_keys().arr().items.push_back(
      Key::make(Value(xb::key::kEnter), "", xb::compile("CODE")).value());
  Key(element(Window(f.window).exit_keys(), 1)).set_action(xb::compile("'esc'"));
  const auto click = [&f](const std::string& id) {
    const auto [row, col] = zone_of(f.window, id);
    f.c.script().wait(0.5).click(row, col);  // apart: two clicks at once make a double click
  };
  struct Case {
    std::string what;
    std::function<void()> script;
    std::string expected;
  };
  const Case cases[] = {
      {"the close mark runs Esc's action", [&] { click("X"); }, "esc"},
      {"the Esc button runs Esc's action", [&] { click("x"); }, "esc"},
      {"Enter's button ends with true", [&] { click("S"); }, "true"},
      {"a double click runs Enter's action on its line", [&] { f.c.script().double_click(7, 40); }, "1003"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.script();
    const Value r = f.run();
    EXPECT_EQ(r.is_string() ? r.str() : (r.logical_or(false) ? "true" : "other"), c.expected);
  }
}

// Characters typed at once past the filter's length: what fits is taken,
// the rest dropped with one signal, and Enter acts on the first record of
// the filtered set. On an empty set Enter acts on no record: it only gives
// the signal, and Esc still leaves.
TEST(FileWindow, TypingPastTheFilterAndTheEmptySet) {
  struct Case {
    const char* what;
    std::function<void(xb::KeyScript&)> keys;
    const char* result;
    int tones;
    int line = 1;  // the state's current line at the end
  };
  const Case cases[] = {
      {"a code and one character too many, typed at once, from the last record",
       [](auto& s) { s.key("End").wait(0.2).keys("10019").key("Enter"); }, "1001", 1},
      {"three characters too many give one signal",
       [](auto& s) { s.keys("2002XYZ").key("Enter"); }, "2002", 1},
      {"a code that fits exactly gives none",
       [](auto& s) { s.key("End").wait(0.2).keys("1003").key("Enter"); }, "1003", 0},
      {"an empty set: Esc leaves without a signal",
       [](auto& s) { s.keys("3").wait(0.2).key("Esc"); }, "esc", 0, 0},
      {"an empty set: Enter only signals, Esc leaves",
       [](auto& s) { s.keys("3").wait(0.2).key("Enter").wait(0.2).key("Esc"); }, "esc", 1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Fixture f;
    Window(f.window).exit_keys().arr().items.push_back(
        Key::make(Value(xb::key::kEnter), "", xb::compile("CODE")).value());
    Key(element(Window(f.window).exit_keys(), 1)).set_action(xb::compile("'esc'"));
    k.keys(f.c.script());
    const Value r = f.run();
    EXPECT_EQ(r.is_string() ? r.str() : "other", k.result);
    EXPECT_EQ(f.c.tones(150), k.tones);
    EXPECT_EQ(Window(f.window).state_at(3).num_or(-1), k.line);
  }
}

TEST(FileWindow, AWrongColumnArgumentEndsTheProgram) {
  ui::testing::Console c;
  c.script().key("Enter");
  EXPECT_EQ(ui::testing::exit_code_of([] { xb::eval_text("H_NEWFCOLUMN('Cod ', 'CODE')"); }), 2);
}

// Down with Enter typed straight after it: the choice is the record the
// Down reached (the Enter, read while the step tested records, broke the
// step off and the Down was lost), also under a preset filter of a hidden
// column.
TEST(FileWindow, EnterTypedAheadOfADownTakesTheRecordReached) {
  for (bool filtered : {false, true}) {
    SCOPED_TRACE(filtered ? "filtered" : "plain");
    ui::testing::Console c;
    xb::testing::TempDir dir;
    testing::load_colours(dir);
    xb::table::WorkArea& area = testing::codes_table(dir);
    std::vector<Value> columns;
    if (filtered) {
      columns.push_back(xb::eval_text("H_NEWFCOLUMN('Blk', {|| LEFT(CODE, 1)}, '', 'N', {|v, t| H_FDOT(v, t)}, '2')"));
    }
    columns.push_back(xb::eval_text("H_NEWFCOLUMN('Cod ', {|| CODE}, '', '', {|v, t| H_FDOT(v, t)}, '', 1)"));
    columns.push_back(xb::eval_text("H_NEWFCOLUMN('NAME                ', {|| NAME}, , , {|v, t| H_FNAME(v, t)})"));
    const Value state(xb::make_array({Value("T"), Value(1), Value(1), Value()}));
    const Value w = H_NEWFILEWINDOW("", Value(2), Value(), Value(), Value(), Value(), Value(),
                                    Value(xb::make_array(std::move(columns))), state);
    area.set_order(1);
    area.seek(Value(filtered ? "2001" : "1001"), true);
    HF_REFRPOS(w, area.recno());
    H_SETEXITKEY(w, H_NEWKEY(Value(xb::key::kEnter), "", returning(Value(true))));
    c.script().wait(0.3).key("Down").key("Enter");
    EXPECT_TRUE(H_POPUPWINDOW(w, Value()).logical_or(false));
    EXPECT_EQ(xb::trim(area.get(area.field_index("CODE")).str()), filtered ? "2002" : "1002");
  }
}

}  // namespace
}  // namespace ui::browse
