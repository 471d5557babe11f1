// SET(n [, value]) with the classic setting numbers, and the routines that
// read or change one setting each (__SETCENTURY, SETCANCEL, READEXIT,
// READINSERT). The values live in rt().settings; the few numbers Settings
// does not hold are kept here for SET to read back.
#pragma once

#include <string_view>

#include "xbase/value.h"

namespace xb::io {

// The classic setting numbers.
enum SetNumber : int {
  kSetExact = 1,
  kSetFixed = 2,
  kSetDecimals = 3,
  kSetDateFormat = 4,
  kSetEpoch = 5,
  kSetPath = 6,
  kSetDefault = 7,
  kSetExclusive = 8,
  kSetSoftseek = 9,
  kSetUnique = 10,
  kSetDeleted = 11,
  kSetCancel = 12,
  kSetDebug = 13,
  kSetTypeahead = 14,
  kSetColor = 15,
  kSetCursor = 16,
  kSetConsole = 17,
  kSetAlternate = 18,
  kSetAltfile = 19,
  kSetDevice = 20,
  kSetExtra = 21,
  kSetExtrafile = 22,
  kSetPrinter = 23,
  kSetPrintfile = 24,
  kSetMargin = 25,
  kSetBell = 26,
  kSetConfirm = 27,
  kSetEscape = 28,
  kSetInsert = 29,
  kSetExit = 30,
  kSetIntensity = 31,
  kSetScoreboard = 32,
  kSetDelimiters = 33,
  kSetDelimchars = 34,
  kSetWrap = 35,
  kSetMessage = 36,
  kSetMcenter = 37,
  kSetScrollbreak = 38,
};

// SET(n): the value of setting n (NIL for an unknown number). With a new
// value, sets it and returns the previous one. A logical setting also takes
// "ON"/"OFF" (any case); a value of the wrong type changes nothing.
// A date format with "yyyy" turns the century on, one without it off.
// SET PRINTER TO (24) opens the printer device on the name ("" closes it),
// appending when `additive`.
Value set_value(int number, const Value* new_value = nullptr, bool additive = false);

// SET CENTURY: turns the year of the date format to four digits or two.
void set_century(bool on);

// "ON"/"OFF" (any case, blanks around ignored) or a logical, as a logical;
// false in `ok` for anything else.
bool on_off(const Value& v, bool& ok);

}  // namespace xb::io
