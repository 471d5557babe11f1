/*
 * Checks the pop-up calendar from its date arithmetic up to the keys it types. Month moves and
 * template texts are called as plain functions, while the window is either painted once and read
 * off the screen or run with scripted keys. The keys must be queued before the call that runs the
 * calendar, since that call returns only when the calendar ends. Results come back through the
 * window's state, the return value, a form variable or the pending keys. The clock is set wherever
 * today's date matters to the expected result.
 */
#include "framework/ui/calendar.h"

#include <gtest/gtest.h>

#include "framework/services/date_tools.h"
#include "framework/ui/form/form_support.h"
#include "framework/ui/ui_support.h"
#include "framework/ui/window.h"
#include "xbase/stdlib/dates.h"
#include "xbase/term/keys.h"

namespace ui {
namespace {

using testing::Console;

xb::Date ymd(int y, int m, int d) { return xb::Date::from_ymd(y, m, d); }

// A day the target month lacks falls back to that month's last day: 31 January 2024 plus one month
// is 29 February. Two months give 31 March, because the move counts from the anchor and not from
// the shortened date. A move out of the years 1 to 9999 gives an empty date.
TEST(PopUpCalendar, MonthMovesKeepTheAnchorDay) {
  const struct {
    xb::Date anchor;
    int months;
    xb::Date want;
  } cases[] = {
      {ymd(2024, 1, 31), 1, ymd(2024, 2, 29)},  {ymd(2024, 1, 31), 2, ymd(2024, 3, 31)},
      {ymd(2023, 1, 31), 1, ymd(2023, 2, 28)},  {ymd(2024, 2, 29), 12, ymd(2025, 2, 28)},
      {ymd(2024, 3, 31), -1, ymd(2024, 2, 29)}, {ymd(2024, 12, 15), 1, ymd(2025, 1, 15)},
      {ymd(1, 1, 10), -1, {}},                  {ymd(9999, 12, 1), 1, {}},  // past the runtime's dates
  };
  for (const auto& c : cases) {
    EXPECT_EQ(calendar_month_move(c.anchor, c.months), c.want) << xb::dtos(c.anchor) << " " << c.months;
  }
}

TEST(PopUpCalendar, TemplateTexts) {
  const struct {
    const char* templ;
    // 0 asks for the whole template; a letter ends the text after that letter's part. With
    // "aaaa.ll.zz", 'l' gives "2024.03", while "ll.aaaa" gives just "03".
    char button;
    const char* text;
  } cases[] = {
      {"aaaa.ll.zz", 0, "2024.03.07"}, {"aaaa.ll.zz", 'a', "2024"}, {"aaaa.ll.zz", 'l', "2024.03"},
      {"aaaa.ll", 'l', "2024.03"},     {"aa.ll", 'l', "24.03"},     {"aa.ll.zz", 'a', "24"},
      {"ll.aaaa", 'l', "03"},          {"zz.ll.aaaa", 'z', "07.03.2024"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(calendar_template_text(ymd(2024, 3, 7), c.templ, c.button), c.text) << c.templ << " " << c.button;
  }
}

// The calendar as it runs: its title, the selected day and today.
TEST(PopUpCalendar, KeysMoveTheSelectedDate) {
  Console c;
  c.clock->set(ymd(2024, 1, 31), 9 * 3600.0);
  const struct {
    std::vector<std::string> keys;
    xb::Date want;
  } cases[] = {
      {{"PgDn"}, ymd(2024, 2, 29)},
      {{"PgDn", "PgDn"}, ymd(2024, 3, 31)},  // the anchor stays on the 31st
      {{"Ctrl+PgDn"}, ymd(2025, 1, 31)},
      {{"Ctrl+PgUp"}, ymd(2023, 1, 31)},
      {{"Up"}, ymd(2024, 1, 24)},
      {{"Right"}, ymd(2024, 2, 1)},
      {{"Left", "Left"}, ymd(2024, 1, 29)},  // 29 January 2024 is a Monday
      {{"Left", "Left", "Left"}, ymd(2024, 1, 28)},  // Left from a Monday: the Sunday before
      {{"PgDn", "Home"}, ymd(2024, 1, 31)},
  };
  for (const auto& k : cases) {
    for (const std::string& key : k.keys) c.script().key(key);
    // Esc ends the run after the moves, and the selected date stays readable in the window's
    // state.
    c.script().key("Esc");
    xb::Date shown_at_end;
    const Value w = H_NEWCALENDAR("O", Value(2), Value(10), Value(), make_record({Value(ymd(2024, 1, 31)), Value(ymd(2024, 1, 31))}));
    H_POPUPWINDOW(w);
    EXPECT_EQ(Window(w).state_at(2).date(), k.want) << k.keys.back();
  }
}

TEST(PopUpCalendar, PaintsTheMonthWithRomanianNames) {
  Console c;
  c.clock->set(ymd(2024, 2, 14), 9 * 3600.0);
  // Creating the window is enough to paint it, so no keys are needed, and each month's window is
  // destroyed before the next one is made.
  for (int month = 1; month <= 12; ++month) {
    const xb::Date d = ymd(2024, month, 1);
    const Value w = H_NEWCALENDAR("O", Value(2), Value(10), Value(), make_record({Value(ymd(2024, 2, 14)), Value(d)}));
    H_CREATEWINDOW(w);
    // The window stands at row 2, column 10, so its inside begins at row 3, column 11.
    const std::string title = c.bytes(3, 11, 22);
    EXPECT_NE(title.find(services::H_CMONTH(d) + " 2024"), std::string::npos) << title;
    // Each day takes three columns, Monday first, which makes 21 for the week.
    EXPECT_EQ(c.bytes(5, 11, 21), "  L  M  M  J  V  S  D");
    H_DESTROYWINDOW(w);
  }
  // February 2024 begins on a Thursday; the 14th is today (slot 6), the 1st selected (slot 3).
  const Value w = H_NEWCALENDAR("O", Value(2), Value(10), Value(), make_record({Value(ymd(2024, 2, 14)), Value(ymd(2024, 2, 1))}));
  H_CREATEWINDOW(w);
  // Thursday is slot 3, counted from 0: 11 + 3 * 3 is column 20, and the two digits follow one
  // blank, at 21.
  EXPECT_EQ(c.bytes(6, 21, 2), "01");
  EXPECT_EQ(c.bytes(8, 18, 2), "14");  // a Wednesday
  EXPECT_EQ(Window(w).data_at(1).num(), 6);  // the selected day's row and column - 1
  EXPECT_EQ(Window(w).data_at(2).num(), 20);
  H_DESTROYWINDOW(w);
}

TEST(PopUpCalendar, TypesTheChosenDate) {
  Console c;
  c.clock->set(ymd(2024, 1, 31), 9 * 3600.0);
  // With confirm on, a filled field waits for Enter. The first Enter in the script chooses the
  // date and the second leaves the field.
  xb::rt().settings.confirm = true;
  xb::rt().settings.century = true;
  // F1 on a date field: the field's date is the start; PgDn and Enter type 29.02.
  form::testing::Form f({{"D", Value(ymd(2024, 1, 31)), "", form::kValid, ""}});
  f.cargo(0).set_f1_block(native([](std::span<const Value>) { return H_CALENDAR(); }));
  c.script().key("F1").key("PgDn").key("Enter").key("Enter");
  EXPECT_TRUE(f.run().logical_or(false));
  EXPECT_EQ(form::testing::var("D").date(), ymd(2024, 2, 29));

  // H_HCALENDAR types the template's text; Esc types nothing.
  c.script().key("Right").key("Enter");
  // The start is read from the text, 7 March, and Right moves it to the 8th. The date is returned,
  // and its text is left as pending keys.
  EXPECT_EQ(H_HCALENDAR(Value(0), Value(0), Value("2024.03.07"), "aaaa.ll.zz").date(), ymd(2024, 3, 8));
  ASSERT_GE(xb::keyboard().pending(), 1u);
  EXPECT_EQ(xb::keyboard().pending_at(0), xb::key::kCtrlY);
  std::string typed;
  // Key 0 is the Ctrl Y checked above, so the text starts at 1.
  for (std::size_t i = 1; i < xb::keyboard().pending(); ++i) typed += static_cast<char>(xb::keyboard().pending_at(i));
  EXPECT_EQ(typed, "2024.03.08");
  // Without this the keys of the first call would still be pending and spoil the check for 0
  // below.
  xb::keyboard().clear();
  c.script().key("Esc");
  EXPECT_TRUE(H_HCALENDAR(Value(0), Value(0), Value("nu e data"), "aaaa.ll").is_nil());
  EXPECT_EQ(xb::keyboard().pending(), 0u);
}

TEST(PopUpCalendar, FirstPlaceAndReentry) {
  Console c;
  // The starting text is not nil, so a nil afterwards proves that the inner call ran and was
  // refused.
  Value inner = Value("not called");
  // The inner call comes at 0.5, while the outer calendar is still open, as its Esc arrives only
  // at 1.
  c.clock->at(0.5, [&] { inner = H_CALENDAR(); });
  c.script().at(1).key("Esc");
  EXPECT_TRUE(H_CALENDAR().is_nil());
  EXPECT_TRUE(inner.is_nil());
  EXPECT_EQ(c.tones(150), 1);
  // Top 0, left MAXCOL() - 23: the box's corner stands there.
  c.clock->after(0.5, [&] { EXPECT_EQ(c.at(0, 79 - 23), 0xDA); });
  c.script().key("Esc");
  H_CALENDAR();
}

}  // namespace
}  // namespace ui
