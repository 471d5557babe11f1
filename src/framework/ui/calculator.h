// The desk calculator (window kind "c", 19 rows by 27 columns): an exact
// decimal accumulator (decimal6.h), a pending operator and the number being
// typed, a keypad of mouse buttons, and "R" to read a number off the
// screen. Called from a numeric form field (F1, or F9 over it) it types
// its result into the field: Ctrl Y, the accumulator rounded half away from
// zero to the field's picture and formatted with it, and "."; a value the
// picture cannot show is refused with the invalid-key signal and nothing
// is typed. Called over a browse whose current column has a picture and
// shows a number, it types Ctrl Y and the same text, left-trimmed, into
// that column's filter.
//
// H_CALCULATOR is the calculator of the global key: made once, at its first
// use, in the top-right corner, and kept with its accumulator for the life
// of the runtime; arrows, Home, End, PgUp and PgDn move it. Called again
// while it runs, it gives the invalid-key signal and no result.
#pragma once

#include <optional>
#include <string>

#include "framework/ui/decimal6.h"
#include "framework/ui/records.h"

namespace ui {

struct CalculatorState {
  std::optional<Decimal6> accumulator;
  char op = 0;        // pending operator: + - * / % or 0
  std::string typed;  // the number being typed
};

enum class CalculatorStep { Done, Refused, DivisionByZero };

// One key of the calculator's keys: digits, "." ("," counts as "."),
// Backspace (8), "C"/"c", an operator, Enter (13). Refused keys change
// nothing.
CalculatorStep calculator_key(CalculatorState& s, int key);

// The text the accumulator pastes into a field of that picture (kind 'N');
// "" when the formatted value does not fit the picture.
std::string paste_text(const std::optional<Decimal6>& accumulator, const std::string& picture);
// Decimals of a numeric picture ("999,999.99" 2; "@Z 99999.999999" 6).
int picture_decimals(const std::string& picture);

// The number under a screen cell: digits, "." and "," (commas skipped, a
// second "." stops) to the left and then to the right of it, with a "-"
// directly before them as the sign; more than 6 decimals round. "" when the
// cell is not on a number.
std::string number_at(int row, int col);

// H_NEWCALCULATOR(type, top, left, -, -, title, palette, -, state).
Value H_NEWCALCULATOR(const std::string& type, const Value& top, const Value& left, const Value& title,
                      const Value& palette, const Value& state);
// H_CALCULATOR(accumulator): an argument replaces the kept accumulator.
// Returns the accumulator when it ends (NIL when there is none, or when
// the call was refused as a re-entry).
Value H_CALCULATOR(const Value& accumulator = Value());

// The calculator's accumulator as a runtime number of 6 decimals.
Value accumulator_value(const std::optional<Decimal6>& accumulator);

}  // namespace ui
