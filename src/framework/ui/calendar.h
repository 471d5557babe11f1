// The month calendar (window kind "N", 11 rows by 24 columns): the month of
// the selected date under its Romanian name and year, Monday first, today
// in colour slot 6 and the selected day in slot 3 (no holidays are marked).
// Arrows move by a day or a week, PgUp/PgDn by a month and Ctrl PgUp/Ctrl
// PgDn by a year keeping the anchor day (31 January -> 29 February -> 31
// March), Home goes to today; a move past the runtime's dates (years 1 to
// 9999) gives the invalid-key signal. Today comes from the runtime's clock.
//
// H_CALENDAR types the chosen date into the date field of the form that
// called it (Ctrl Y and the date as DTOC writes it); H_HCALENDAR types it in
// a date template ("aaaa.ll.zz"), or its year or year and month with the
// buttons "An" and "Lu". Both remember their place; both refuse re-entry
// with the invalid-key signal. H_CALENDAR's first place is top 0, left
// MAXCOL() - 23.
#pragma once

#include <optional>
#include <string>

#include "framework/ui/records.h"
#include "xbase/date.h"

namespace ui {

// The date `months` months after `anchor`'s month (before when negative)
// on the anchor's day or the month's last day; the empty date past the
// runtime's dates.
xb::Date calendar_month_move(xb::Date anchor, int months);

// The text H_HCALENDAR types for a date, a template and the button that
// accepted ('a' year, 'l' month, anything else the whole template).
std::string calendar_template_text(xb::Date d, const std::string& templ, char button);

// H_NEWCALENDAR(type, top, left, -, -, -, palette, state {today, selected}).
Value H_NEWCALENDAR(const std::string& type, const Value& top, const Value& left, const Value& palette,
                    const Value& state);
// H_CALENDAR(top, left, date): the chosen date, or NIL.
Value H_CALENDAR(const Value& top = Value(), const Value& left = Value(), const Value& date = Value());
// H_HCALENDAR(top, left, value, template): the chosen date, or NIL.
Value H_HCALENDAR(const Value& top, const Value& left, const Value& value, const std::string& templ);

}  // namespace ui
