/*
 * Shows a month in a popup window and lets the user pick a day, for a date field (H_CALENDAR) or
 * as text in a date template (H_HCALENDAR). Both go through run_calendar, which builds a new
 * window, runs it with calendar_run and reports the selected day and whether it was accepted. The
 * selection lives in the window's state, and select_day changes it and repaints the month.
 * CalendarModule keeps what outlasts a window: its place, H_CALENDAR's last day, the anchor of
 * month moves and the accepting button. An accepted day reaches its field as queued keystrokes.
 */
#include "framework/ui/calendar.h"

#include <algorithm>

#include "framework/services/date_tools.h"
#include "framework/ui/drivers.h"
#include "framework/ui/form/state.h"
#include "framework/ui/help_index.h"
#include "framework/ui/input.h"
#include "framework/ui/key_help.h"
#include "framework/ui/keys.h"
#include "framework/ui/kind_support.h"
#include "framework/ui/messages.h"
#include "framework/ui/mouse.h"
#include "framework/ui/palette.h"
#include "framework/ui/text.h"
#include "framework/ui/tool_run.h"
#include "framework/ui/window.h"
#include "xbase/clock.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/dates.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace ui {
namespace {

constexpr int kCalendarRows = 11;
constexpr int kCalendarCols = 24;
constexpr const char* kCalendarHeading = "  L  M  M  J  V  S  D";
constexpr const char* kCalendarEscHelp = "Esc        - Revenire fara selectie";
constexpr const char* kCalendarEnterHelp = "Enter      - Revenire cu data selectata";

struct CalendarModule {
  bool running = false;
  // False until the first run sets the default corner; afterwards top and left hold the place of
  // the last calendar.
  bool placed = false;
  int top = 0, left = 0;
  // Where the next H_CALENDAR starts; H_HCALENDAR neither reads nor changes it.
  xb::Date remembered;
  // The day that month and year moves count from. Arrows, clicks and Home set it; moves by month
  // or year leave it alone.
  xb::Date anchor;
  char accepted_by = 0;  // the button that accepted: 'S', 'a', 'l', 'z', or 0 for a key
};

CalendarModule& calendar_module() { return xb::rt().state<CalendarModule>(); }

xb::Date today() { return xb::rt().clock().today(); }

xb::Attr calendar_attr(int slot) {
  // Selecting a slot changes the current colour, so the former one is put back once the attribute
  // is read.
  const int previous = H_SETCOLOR(slot);
  const xb::Attr a = xb::screen().attr();
  H_SETCOLOR(previous);
  return a;
}

// An item that is not a date gives the empty date, so callers need no type test of their own.
xb::Date state_date(const Window& w, std::size_t i) {
  const Value v = w.state_at(i);
  return v.is_date() ? v.date() : xb::Date{};
}

std::string calendar_title(xb::Date d) {
  std::string year = std::to_string(d.year());
  // Pads the year to 5 places: 2024 gets one blank before it, 987 two. The min keeps the unsigned
  // subtraction from wrapping.
  return services::H_CMONTH(d) + std::string(5 - std::min<std::size_t>(5, year.size()), ' ') + year;
}

Value calendar_geometry(std::span<const Value> args) {
  Window w(args[0]);
  const xb::Screen& s = xb::screen();
  // Without a numeric position the window is centred: a last row of 24 gives (24 - 11) / 2 = 6, a
  // last column of 79 gives (79 - 23) / 2 = 28.
  int top = w.at(Window::kTop).is_number() ? w.top() : (s.max_row() - 11) / 2;
  int left = w.at(Window::kLeft).is_number() ? w.left() : (s.max_col() - 23) / 2;
  // The limit leaves one row free under the window: with a last row of 24, top is at most 13 and
  // the bottom row 23.
  top = std::clamp(top, 0, std::max(0, s.max_row() - kCalendarRows));
  // Pulls in a position too far right, such as the last column that run_calendar asks for at
  // first: 79 becomes 56 and the window ends at 79.
  left = std::clamp(left, 0, std::max(0, s.max_col() - (kCalendarCols - 1)));
  w.set_rect(top, left, top + kCalendarRows - 1, left + kCalendarCols - 1);
  return Value();
}

// The month of the selected date, its day zones and the bottom bar.
void paint_month(Window w) {
  xb::Screen& s = xb::screen();
  const xb::Date now = state_date(w, 1);
  const xb::Date selected = state_date(w, 2);
  const int top = w.top(), left = w.left();
  w.put(Window::kTitle, Value(calendar_title(selected)));
  s.put(top + 1, left + 1, H_PADC(Value(calendar_title(selected)), kCalendarCols - 2), calendar_attr(kTitleColor));
  const xb::Attr normal = calendar_attr(kNormal);
  // Wipes the day rows, as the month shown before may have filled cells that this one leaves
  // empty.
  for (int r = top + 3; r <= w.bottom() - 1; ++r) s.put(r, left + 1, std::string(kCalendarCols - 2, ' '), normal);
  s.put(top + 3, left + 1, kCalendarHeading, calendar_attr(kBright));
  // Day zones carry the dates of the month shown, so the old ones must go before the new ones are
  // added.
  w.put(Window::kZones, Value(xb::make_array()));
  const Value zones = w.zones();
  const xb::Date first = xb::Date::from_ymd(selected.year(), selected.month(), 1);
  int row = top + 4;
  // Steps by serial day number until the month changes. Six rows are enough: 31 days starting in
  // the seventh column fill rows top + 4 to top + 9, just above the bottom edge.
  for (xb::Date d = first; d.month() == selected.month() && !d.empty(); d = xb::Date{d.day + 1}) {
    const int weekday = services::H_DOW(d);
    // weekday runs from 1 to 7 and a day takes 3 columns, so weekday 3 starts at left + 8, under
    // its letter in the heading.
    const int col = left + 2 + (weekday - 1) * 3;
    const int dd = d.day_of_month();
    const std::string text{static_cast<char>('0' + dd / 10), static_cast<char>('0' + dd % 10)};
    // The selection takes precedence over the mark for today.
    const xb::Attr a = d == selected ? calendar_attr(kSelected) : d == now ? calendar_attr(kLocked) : normal;
    s.put(row, col, text, a);
    zones.arr().items.push_back(MouseZone::make("C", row, col, row, col + 1, Value(d)).value());
    if (d == selected) {
      w.set_data_at(1, Value(row));
      w.set_data_at(2, Value(col - 1));
      s.set_pos(row, col);
    }
    if (weekday == 7) ++row;
  }
  const std::string letters = w.data_at(3).str_or();
  std::vector<std::pair<const char*, const char*>> buttons = {{"?", "Help"}, {"f", "Fx"}, {"D", "<<"},
                                                              {"d", "<"},    {"H", "Home"}, {"u", ">"},
                                                              {"U", ">>"}};
  // This list fixes the order of the buttons, whatever the order in letters. E appears under the
  // id "S", which calendar_run takes as acceptance.
  for (auto [id, label] : {std::pair{"E", "Enter"}, std::pair{"a", "An"}, std::pair{"l", "Lu"}, std::pair{"z", "Zi"}}) {
    if (letters.find(id[0]) != std::string::npos) buttons.emplace_back(id[0] == 'E' ? "S" : id, label);
  }
  buttons.emplace_back("x", "Esc");
  auto bar = xb::make_array();
  for (auto [id, label] : buttons) bar->items.push_back(make_record({Value(id), Value(label)}));
  H_BLD24MZONES(zones, Value(bar));
  add_close_mark_zone(w);
}

Value calendar_paint(std::span<const Value> args) {
  paint_month(Window(args[0]));
  return Value();
}

void calendar_help() {
  auto pages = xb::make_array();
  const Value w = active_window();
  if (w.deref().is_array()) pages->items.push_back(H_HLPEXITKEYS(w));
  pages->items.push_back(key_lines_page(
      "Taste de navigare in calendar",
      {"\x1b         - ziua precedenta", "\x1a         - ziua urmatoare", "\x18         - saptamina precedenta",
       "\x19         - saptamina urmatoare", "PgUp      - luna precedenta", "PgDn      - luna urmatoare",
       "Ctrl PgUp - anul precedent", "Ctrl PgDn - anul urmator", "Home      - revenire la data de azi"}));
  if (w.deref().is_array()) pages->items.push_back(H_HLPFUNCKEYS(w));
  show_help_index(Value(pages), "calendar");
}

// Selects a date (nothing past the runtime's dates); `anchor` moves too.
bool select_day(Window& w, xb::Date d, bool anchor) {
  // Callers pass the empty date for a move out of range; it is refused before the state changes,
  // so the selection and the month stay.
  if (d.empty() || d.year() < 1 || d.year() > 9999) {
    H_BEEPKEY(false);
    return false;
  }
  w.set_state_at(2, Value(d));
  if (anchor) calendar_module().anchor = d;
  paint_month(w);
  return true;
}

Value calendar_run(std::span<const Value> args) {
  Window w(args[0]);
  CalendarModule& m = calendar_module();
  DocContext doc(w, "wcalndr");
  Hover hover;
  // run_calendar has already set the anchor; this serves a calendar window run by another way
  // while none is set.
  if (m.anchor.empty()) m.anchor = state_date(w, 2);
  for (;;) {
    const int key = next_loop_key(w, 0.0);
    const xb::Date selected = state_date(w, 2);
    const std::string button = is_click(key) ? bar_button_at_mouse(w) : std::string();
    if ((is_click(key) && on_close_mark(w)) || button == "x") return Value(false);
    if (button == "f") {
      H_FX(w.value());
    } else if (button == "?") {
      calendar_help();
    } else if (button == "S" || button == "a" || button == "l" || button == "z") {
      // Kept for H_HCALENDAR, which cuts the typed text to the part that the button names.
      m.accepted_by = button[0];
      return Value(true);
    } else if (is_click(key) && H_MZONE(w.value(), "C")) {
      select_day(w, H_MZONE(w.value(), "C")->zone.cargo().date(), true);
      if (key == xb::key::kLeftDouble) {
        // A double click accepts through the Enter exit key, so in a calendar without that key it
        // only selects.
        if (const Key enter = find_key(w.exit_keys(), xb::key::kEnter); enter.valid()) {
          m.accepted_by = 0;
          return xb::eval(enter.action(), {});
        }
      }
    } else if (key == xb::key::kUp || key == xb::key::kDown || key == xb::key::kLeft || key == xb::key::kRight) {
      const int by = key == xb::key::kUp ? -7 : key == xb::key::kDown ? 7 : key == xb::key::kLeft ? -1 : 1;
      const xb::Date d{selected.day + by};
      // Outside the years 1 to 9999 the empty date is passed on, so that select_day gives the
      // signal.
      select_day(w, d.year() >= 1 && d.year() <= 9999 ? d : xb::Date{}, true);
    } else if (key == xb::key::kPgUp || key == xb::key::kPgDn || key == xb::key::kCtrlPgUp ||
               key == xb::key::kCtrlPgDn || button == "d" || button == "u" || button == "D" || button == "U") {
      const bool back = key == xb::key::kPgUp || key == xb::key::kCtrlPgUp || button == "d" || button == "D";
      const bool year = key == xb::key::kCtrlPgUp || key == xb::key::kCtrlPgDn || button == "D" || button == "U";
      const int months = (year ? 12 : 1) * (back ? -1 : 1);
      // Counts from the anchor and not from the day shown, so a short month does not lose the day:
      // from 31 January, PgDn gives the last day of February, and a second PgDn, with 1 + 1 months
      // from the anchor, gives 31 March.
      const int from_anchor = (selected.year() - m.anchor.year()) * 12 + selected.month() - m.anchor.month();
      select_day(w, calendar_month_move(m.anchor, from_anchor + months), false);
    } else if (key == xb::key::kHome || button == "H") {
      select_day(w, today(), true);
    } else if (const Key exit = find_key(w.exit_keys(), key); exit.valid()) {
      // No button accepted, so the text later typed follows the whole template.
      m.accepted_by = 0;
      return exit.has_action() ? xb::eval(exit.action(), {}) : Value();
    } else if (key == xb::key::kLeftDown && xb::keyboard().left_down() && H_MOVERW(w.value())) {
      H_MOVEWINDOW(w.value());
    } else if (key == xb::key::kMouseMove) {
      hover.on_move(w);
    } else {
      H_BEEPKEY(false);
    }
  }
}

// chosen is filled in even when accepted is false.
struct CalendarOutcome {
  bool accepted = false;
  xb::Date chosen;
};

// Runs a calendar from `start` at the place asked or remembered.
CalendarOutcome run_calendar(const Value& top, const Value& left, xb::Date start, const std::string& letters,
                             bool with_enter) {
  CalendarModule& m = calendar_module();
  if (!m.placed) {
    m.top = 0;
    m.left = xb::screen().max_col();
    m.placed = true;
  }
  const Value w_value = H_NEWCALENDAR("O", top.is_number() ? top : Value(m.top), left.is_number() ? left : Value(m.left),
                                      Value("CALENDAR"), make_record({Value(today()), Value(start)}));
  Window w(w_value);
  // Must be set before the popup opens, since paint_month reads the letters to choose the buttons.
  w.set_data_at(3, Value(letters + (with_enter ? "E" : "")));
  if (with_enter) {
    Key(element(w.exit_keys(), 1)).set_help(kCalendarEscHelp);
    // The E letter above only draws the button; this entry makes the key itself and the double
    // click accept.
    w.exit_keys().arr().items.push_back(
        Key::make(Value(xb::key::kEnter), kCalendarEnterHelp, returning(Value(true))).value());
  }
  // Set anew for each run, as an anchor left by an earlier calendar would send the first month
  // move to a wrong date.
  m.anchor = start;
  m.accepted_by = 0;
  const Value result = H_POPUPWINDOW(w_value);
  // Read back after the run because the user may have dragged the window; the next calendar opens
  // there unless it is given a position.
  m.top = w.top();
  m.left = w.left();
  CalendarOutcome out;
  out.chosen = state_date(w, 2);
  out.accepted = result.logical_or(false);
  return out;
}

}  // namespace

// Counts months from year 0: 31 January 2024 plus 1 is 2024 * 12 + 0 + 1 = 24289, which splits
// into year 2024 and month 2, and the day is cut to 29. Index 12 is January of year 1 and 120000
// January of year 10000, hence the limits; outside them the result is empty.
xb::Date calendar_month_move(xb::Date anchor, int months) {
  if (anchor.empty()) return {};
  const long index = static_cast<long>(anchor.year()) * 12 + (anchor.month() - 1) + months;
  if (index < 12 || index >= 10000L * 12) return {};
  const int year = static_cast<int>(index / 12);
  const int month = static_cast<int>(index % 12) + 1;
  return xb::Date::from_ymd(year, month, std::min(anchor.day_of_month(), xb::days_in_month(year, month)));
}

// Cuts the template to its leading part before formatting: of "aaaa.ll.zz" button 'a' leaves
// "aaaa" and 'l' "aaaa.ll", while 'z' or 0 keeps it whole. A template that does not begin with the
// part looked for is also used whole.
std::string calendar_template_text(xb::Date d, const std::string& templ, char button) {
  const std::string lowered = lower(templ);
  std::string part = templ;
  if (button == 'a') {
    part = lowered.rfind("aaaa.", 0) == 0 ? "aaaa" : lowered.rfind("aa.", 0) == 0 ? "aa" : templ;
  } else if (button == 'l') {
    if (lowered.rfind("aaaa.ll", 0) == 0) {
      part = "aaaa.ll";
    } else if (lowered.rfind("aa.ll", 0) == 0) {
      part = "aa.ll";
    } else if (lowered.rfind("ll", 0) == 0) {
      part = "ll";
    }
  }
  return services::H_DTOC(d, part);
}

Value H_NEWCALENDAR(const std::string& type, const Value& top, const Value& left, const Value& palette,
                    const Value& state) {
  const std::string kind_type = type.find('N') == std::string::npos ? type + "N" : type;
  Window w(H_NEWWINDOW(kind_type, top, left, Value(), Value(), Value(""), palette, Value(), state,
                       native(calendar_run)));
  Key(element(w.exit_keys(), 1)).set_help("Esc        - Revenire");
  // Items 1 and 2 receive the row of the selected day and the column just left of it from
  // paint_month; item 3 holds the button letters.
  w.put(Window::kKindData, make_record({Value(0), Value(0), Value("")}));
  w.put(Window::kCreate1, native(calendar_geometry));
  w.put(Window::kCreate2, native(calendar_paint));
  return w.value();
}

// The starting day is the active date field's value if it has one, else the date passed, else the
// remembered day, else today.
Value H_CALENDAR(const Value& top, const Value& left, const Value& date) {
  CalendarModule& m = calendar_module();
  const ToolRun run(m.running);
  if (run.refused()) return Value();
  if (date.is_date() && !date.date().empty()) m.remembered = date.date();
  if (m.remembered.empty()) m.remembered = today();
  const xb::Get* g = form::active_get();
  const bool from_form = g && g->type_letter() == 'D';
  xb::Date start = m.remembered;
  if (from_form) {
    const Value v = g->var_get();
    if (v.is_date() && !v.date().empty()) start = v.date();
  }
  // Acceptance by Enter is offered only over a date field; elsewhere the calendar opens without
  // that key and button.
  const CalendarOutcome out = run_calendar(top, left, start, "", from_form);
  // Stored before the test of accepted, so a calendar left with Esc opens next time on the day
  // last selected.
  m.remembered = out.chosen;
  if (!out.accepted) return Value();
  if (from_form) {
    xb::keyboard().put(xb::key::kCtrlY);
    xb::keyboard().put_text(xb::dtoc(out.chosen));
  }
  return Value(out.chosen);
}

// Shares the running flag with H_CALENDAR, so neither starts while the other runs; both use the
// one anchor and accepted_by.
Value H_HCALENDAR(const Value& top, const Value& left, const Value& value, const std::string& templ) {
  CalendarModule& m = calendar_module();
  const ToolRun run(m.running);
  if (run.refused()) return Value();
  xb::Date start;
  if (value.is_date()) start = value.date();
  if (value.is_string()) start = services::H_CTOD(value.str(), templ);
  if (start.empty()) start = today();
  const std::string lowered = lower(templ);
  std::string letters;
  // "aa." is also found inside "aaaa.", so both year forms get the button; "aaaa.ll.zz" gives the
  // letters "alz".
  if (lowered.find("aa.") != std::string::npos) letters += 'a';
  if (lowered.find("ll") != std::string::npos) letters += 'l';
  if (lowered.find(".zz") != std::string::npos) letters += 'z';
  const CalendarOutcome out = run_calendar(top, left, start, letters, true);
  if (!out.accepted) return Value();
  xb::keyboard().put(xb::key::kCtrlY);
  // Only the typed text is cut to the button's part; the value returned is the full date.
  xb::keyboard().put_text(calendar_template_text(out.chosen, templ, m.accepted_by));
  return Value(out.chosen);
}

}  // namespace ui
