// Evaluation of the constants and interval functions kept in "cf" and
// "funi", and of the dictionary-based constants' terms, for stored formulas,
// the statement print and the screens. The tables are opened by the caller;
// a table that is not open answers as a code that does not exist, so a
// formula run without them still completes. No routine raises a runtime
// error for the types of its arguments: each answers with its own error text
// and 0, NIL or false. The current work area is left as it was.
//
// Error texts of COFCT and CODICT begin with "Cimp " + the field being
// calculated + ": " when CALC_FLD names one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "xbase/value.h"

namespace xb::table {
class WorkArea;
}

namespace reference {

// COFCT: the value of constant or function `code` for the argument x:
// type C VALOARE; O and D VALCOD as stored (15 characters); F, I, P the
// function's value. Decimals (a number >= 0) round a numeric result; a text
// result stays as it is. After an error the result is 0 and `error` holds
// the text (else it is emptied).
xb::Value COFCT(const xb::Value& code, const xb::Value& x, const xb::Value& decimals, std::string& error);

// CODICT: for a type D constant, the term (cut to the rubric's width or to
// its own trimmed length, whichever is longer) and its name (blanks of DEN's
// width when the term is absent, with an error). Another type gives NIL,
// the name untouched (empty optional), no error. An absent rubric gives VALCOD as stored.
xb::Value CODICT(const xb::Value& code, std::optional<std::string>& name, std::string& error);

// FUNI_DIRCALC: the value of function `code` (12 characters) of `type` for x
// over its intervals in "funi"; "funi" stays on the interval that answered.
// Messages: "apel eronat !", "cod functie eronat !", "argument in afara
// limitelor !".
bool FUNI_DIRCALC(std::string_view code, char type, const xb::Value& x, double& value, std::string& message);

// FUNI_INVCALC: the gross amount of the net amount y under function `code`,
// and the tax (gross - y). Messages as FUNI_DIRCALC's; gross and tax 0 on
// failure.
bool FUNI_INVCALC(const xb::Value& code, const xb::Value& y, double& tax, double& gross, std::string& message);

// CF_NUME: the name of a type letter ("" for any other letter).
std::string CF_NUME(std::string_view type);

// CF_FUNI_PICT: the picture of a numeric field of a table's structure: with
// width w and d decimals, w - d - 1 nines, then for a type other than I a
// point and d nines; with 0 decimals w nines. "" for a field that is not
// there.
std::string CF_FUNI_PICT(xb::table::WorkArea& area, std::string_view field, std::string_view type);

}  // namespace reference
