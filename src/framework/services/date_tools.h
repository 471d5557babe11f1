// Dates the Romanian way: letter templates, month and weekday names,
// differences of dates and of accounting periods ("aaaa.ll"), the Orthodox
// Easter and Pentecost, legal holidays and due dates, and a few time
// helpers. Stored formulas call these by name.
//
// A date template is lowered, then "aaaa" (four-digit year), "aa" (two-digit
// year), "l..l" (the month's Romanian name), "ll" (month) and "zz" (day) are
// replaced in that order; any other character stands as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "xbase/date.h"
#include "xbase/registry.h"
#include "xbase/value.h"

namespace services {

std::string H_DTOC(xb::Date d, std::optional<std::string_view> templ = std::nullopt,
                   std::optional<char> fill = std::nullopt);
// The empty date when the text does not fit the template.
xb::Date H_CTOD(std::string_view text, std::optional<std::string_view> templ = std::nullopt);
std::string H_CMONTH(xb::Date d);
std::string H_CDOW(xb::Date d);
// 1 Monday ... 7 Sunday; 0 for the empty date.
int H_DOW(xb::Date d);
xb::Date H_LDOM(xb::Date d);

struct DateDifference {
  int years = 0, months = 0, days = 0;
};
// H_DIFDATE: whole years, months and days from `earlier` to `later`; the
// last day of a month counts as day 0 of the next. Nothing when a date is
// empty or `later` comes first.
std::optional<DateDifference> H_DIFDATE(xb::Date later, xb::Date earlier);
int H_DIFYEAR(xb::Date later, xb::Date earlier);
int H_DIFMONTH(xb::Date later, xb::Date earlier);
int H_DIFDAY(xb::Date later, xb::Date earlier);

// Accounting periods "aaaa.ll".
bool valid_period(std::string_view period);
// "" when the period is not valid; a text of points alone comes back as is.
std::string H_ADDPERIOADA(std::string_view period, int months);
// Months from the first period to the second; nothing when one is invalid.
std::optional<int> H_DIFPERIOADE(std::string_view first, std::string_view second);

// Easter Sunday (Orthodox) and Pentecost Sunday of a year.
xb::Date easter(int year);
xb::Date pentecost(int year);

// H_ZISARB: a non-working day: its weekday is in `weekdays` (1 Monday ... 7
// Sunday) or it is one of the `holidays` ("ll.zz", or "rusa1", "rusa2",
// "past1", "past2" for Easter and Pentecost Sunday and Monday). Wrong
// arguments end the program.
bool H_ZISARB(const xb::Value& date, const xb::Value& weekdays, const xb::Value& holidays);
// X_INIZISARB: loads the section CALENDAR of the parameters (ZILE_NELUC,
// ZILE_SARB); false with an error message when it cannot be read, and then
// empty lists serve (no second message) until it is called again.
bool X_INIZISARB();
// X_ZISARB: H_ZISARB with the loaded parameters (loaded on first use).
bool X_ZISARB(xb::Date d);
// X_CALCSCAD: the due date: start + days + 1, moved on past non-working days;
// the empty date for an empty start.
xb::Date X_CALCSCAD(const xb::Value& start, const xb::Value& days);

// X_HLUNA: a pick list of the twelve months ("Alegere luna"), starting on
// `month` (its text, default the first); a choice types Ctrl Y and the
// two-digit month into the keyboard buffer, and Enter when `enter`. True
// when a month was chosen.
bool X_HLUNA(const xb::Value& top, const xb::Value& left, const xb::Value& month, bool enter);

// X_LUNA: the month's name (month number or its text); X_LUNAAN: month name
// and year, "Neinitializat !" for the empty date.
std::string X_LUNA(const xb::Value& month);
std::string X_LUNAAN(xb::Date d);

void register_date_tool_functions(xb::Registry& r);

}  // namespace services
