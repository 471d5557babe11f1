#include "framework/ui/list_window.h"

#include <gtest/gtest.h>

#include "framework/ui/drivers.h"
#include "framework/ui/ui_support.h"
#include "framework/ui/window.h"
#include "xbase/compile.h"

namespace ui {
namespace {

using testing::Console;

// A list of `count` elements "el<n>" with a numbered column (picture "999")
// and a name column; `evaluations` counts the value blocks run.
struct NumberedList {
  NumberedList(int count, int top, int bottom) : state(make_record({Value(1), Value(1), Value(count)})) {
    const auto counter = [this](std::function<Value(int)> f) {
      return native([this, f](std::span<const Value> a) {
        ++evaluations;
        return f(static_cast<int>(a[0].num()));
      });
    };
    const Value columns = make_record({
        H_NEWLCOLUMN(Value(" Nr"), counter([](int i) { return Value(i); }), Value("999")),
        H_NEWLCOLUMN(Value("Nume      "), counter([](int i) { return Value("el" + std::to_string(i)); })),
    });
    window = Window(H_NEWLISTWINDOW("", Value(top), Value(), Value(bottom), Value(), Value(), columns, state));
  }
  int current() const { return static_cast<int>(element(state, 1).num()); }
  int row() const { return static_cast<int>(element(state, 2).num()); }
  Value state;
  Window window{Value()};
  int evaluations = 0;
};

// The text of a data row showing element n.
std::string row_of(int n) {
  std::string number = std::to_string(n);
  std::string name = "el" + number;
  return std::string(3 - number.size(), ' ') + number + " " + name + std::string(10 - name.size(), ' ');
}

TEST(ListWindow, GeometryHeadingsAndState) {
  Console c;
  NumberedList list(25, 2, 15);
  Window& w = list.window;
  H_CREATEWINDOW(w.value());
  // Columns 3 and 10 wide: offsets 0 and 4, 15 columns in all, centred.
  EXPECT_EQ(w.left(), 32);
  EXPECT_EQ(w.right(), 47);
  EXPECT_EQ(visible_rows(w), 10);
  EXPECT_EQ(first_data_row(w), 5);
  EXPECT_EQ(c.bytes(3, 33, 14), " Nr\xB3Nume      ");
  EXPECT_EQ(c.at(2, 36), 0xC2);  // the vertical line meets the top border
  EXPECT_EQ(c.bytes(4, 32, 16), "\xC3\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB4");
  EXPECT_EQ(c.bytes(5, 33, 14), row_of(1));
  EXPECT_EQ(c.bytes(14, 33, 14), row_of(10));

  // Normalising a state that is not one.
  struct {
    Value state;
    int current, row, count;
  } cases[] = {
      {make_record({Value(), Value(), Value("x")}), 0, 0, 0},
      {make_record({Value(-3), Value(), Value(4)}), 1, 1, 4},
      {make_record({Value(3), Value(9), Value(4)}), 3, 3, 4},
      {Value(xb::make_array()), 0, 0, 0},
  };
  for (auto& k : cases) {
    Window n(H_NEWLISTWINDOW("", Value(2), Value(), Value(15), Value(), Value(), w.items(), k.state));
    H_CREATEWINDOW(n.value());
    EXPECT_EQ(ListState(n.state()).current(), k.current);
    EXPECT_EQ(ListState(n.state()).row(), k.row);
    EXPECT_EQ(ListState(n.state()).count(), k.count);
  }
}

TEST(ListWindow, MovesFollowTheTable) {
  Console c;
  NumberedList list(25, 2, 15);
  const Value w = list.window.value();
  H_CREATEWINDOW(w);
  struct Step {
    bool (*move)(const Value&);
    int current, row;
  } steps[] = {{HL_PGDN, 10, 1}, {HL_PGDN, 19, 1}, {HL_PGDN, 25, 7}, {HL_PGUP, 10, 1},
               {HL_END, 25, 9},  {HL_HOME, 1, 1},  {HL_UP, 1, 1}};
  for (const Step& s : steps) {
    s.move(w);
    EXPECT_EQ(list.current(), s.current);
    EXPECT_EQ(list.row(), s.row);
  }
  EXPECT_EQ(c.tones(150), 1);  // Up on the first element
  EXPECT_EQ(c.bytes(5, 33, 14), row_of(1));

  for (int i = 0; i < 24; ++i) HL_DOWN(w);
  EXPECT_EQ(list.current(), 25);
  EXPECT_EQ(list.row(), 10);
  EXPECT_EQ(c.bytes(14, 33, 14), row_of(25));
  EXPECT_TRUE(HL_DOWN(w));  // scrolls once, leaving a blank row
  EXPECT_EQ(list.row(), 9);
  EXPECT_EQ(c.bytes(13, 33, 14), row_of(25));
  EXPECT_EQ(c.bytes(14, 33, 14), std::string(14, ' '));
  EXPECT_FALSE(HL_DOWN(w));
  EXPECT_EQ(c.tones(150), 2);

  NumberedList twenty(20, 2, 15);
  twenty.state.arr().items[0] = Value(11);
  H_CREATEWINDOW(twenty.window.value());
  HL_PGDN(twenty.window.value());  // the page ends exactly at the last element
  EXPECT_EQ(twenty.current(), 20);
  EXPECT_EQ(twenty.row(), 9);
}

TEST(ListWindow, AMoveEvaluatesOnlyTheCellsOnTheScreen) {
  Console c;
  NumberedList list(100000, 2, 15);
  const Value w = list.window.value();
  H_CREATEWINDOW(w);
  const int cells = 10 * 2;
  for (bool (*move)(const Value&) : {HL_END, HL_PGUP, HL_HOME, HL_PGDN, HL_DOWN, HL_UP}) {
    list.evaluations = 0;
    move(w);
    EXPECT_LE(list.evaluations, cells);
  }
  list.evaluations = 0;
  HL_DOWN(w);  // a step within the page: two rows
  EXPECT_EQ(list.evaluations, 4);
}

TEST(ListWindow, RunWithKeysAndTheEmptyList) {
  Console c;
  NumberedList list(25, 2, 15);
  c.script().key("Down").key("Down").key("x").key("Enter");
  EXPECT_TRUE(H_POPUPWINDOW(list.window.value()).logical());
  EXPECT_EQ(list.current(), 3);
  EXPECT_EQ(c.tones(150), 1);  // "x" means nothing here

  NumberedList empty(0, 2, 15);
  c.script().key("Down").key("End").key("PgUp").key("Enter");
  EXPECT_TRUE(H_POPUPWINDOW(empty.window.value()).logical());
  EXPECT_EQ(empty.current(), 0);
  EXPECT_EQ(c.tones(150), 4);

  c.script().key("Esc");
  EXPECT_FALSE(H_POPUPWINDOW(list.window.value()).logical());
}

TEST(ListWindow, MouseClicksAndTheBottomBar) {
  Console c;
  c.mouse_on();
  NumberedList list(25, 2, 15);
  // A click on the fourth data row, then a double click on the sixth.
  c.script().click(8, 40).double_click(10, 40);
  EXPECT_TRUE(H_POPUPWINDOW(list.window.value()).logical());
  EXPECT_EQ(list.current(), 6);
  EXPECT_EQ(list.row(), 6);
  c.script().wheel(false, 10, 40).wheel(false, 10, 40).key("Esc");
  EXPECT_FALSE(H_POPUPWINDOW(list.window.value()).logical());
  EXPECT_EQ(list.current(), 8);
}

TEST(ListWindow, DraggingMovesOneLinePerPoll) {
  Console c;
  c.mouse_on();
  NumberedList list(25, 2, 15);
  // Pressed on the second data row, dragged below the list, released later.
  c.script().press(6, 40).at(0.5).move(18, 40).at(1).release(18, 40).key("Enter");
  EXPECT_TRUE(H_POPUPWINDOW(list.window.value()).logical());
  EXPECT_GT(list.current(), 12);  // it scrolled on while held below the rows
  EXPECT_EQ(list.row(), 10);
}

TEST(ListWindow, StoredExpressionsBuildAndRunLists) {
  Console c;
  xb::rt().vars.declare_public("APAR", xb::eval_text("{2, 2, 3}"));
  c.script().key("Up").key("Enter");
  const Value r = xb::eval_text(
      "H_POPUPWINDOW(H_NEWLISTWINDOW('', 3, , 12, , 'Lista', , "
      "{H_NEWLCOLUMN('Cod  ', {|n| STR(n, 2)}), H_NEWLCOLUMN(6, {|n| 'x' + LTRIM(STR(n))})}, APAR))");
  EXPECT_TRUE(r.logical());
  EXPECT_EQ(xb::eval_text("APAR[1]").num(), 1);
}

}  // namespace
}  // namespace ui
