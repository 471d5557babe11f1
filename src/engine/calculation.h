// Calculating a record of the current engine file from its field
// descriptors, and the record's messages.
//
// During record work each field's value lives in the PRIVATE variable named
// by its id (J_01 for column SJ_01). A field is calculated by the first of
// its formulas that applies: a condition value beginning with "~" applies
// always, another applies when it begins with the current value of the
// field's condition field. A formula giving NIL falls back on the initial
// value, then on the empty value of the field's type. A field that has
// formulas of which none applies gets a no-formula mark, which makes the
// record's message "*** <ids> fara frm. de calcul adecvat".
//
// Error-level fields (type C or T, id = code + "Z" + one digit) carry
// messages: "***" level 3, "**" level 2, "*" level 1 (a warning); a text
// without "*" counts as "*** " + text.
#pragma once

#include <string>
#include <string_view>

namespace engine {

enum class CalcMode : char { AfterField = 'C', NotEntered = 'R' };

// SAL_CALC1: calculates the open fields after `id` (all when it is empty or
// not a field of the file); in NotEntered mode fields the user enters (an
// "M" or "C" anywhere in their screen marks) are skipped.
void calculate_record(CalcMode mode, std::string_view id);
// ART_INIT: the initial values of the open fields that have one.
void initial_values();

// SAL_FLD_NO_FRM: the no-formula marks, one position per descriptor.
void reset_no_formula_marks(int fields);
void set_no_formula_mark(int descriptor, bool marked);
std::string no_formula_marks();

// ART_EROARE: "*** " + the marked ids + " fara frm. de calcul adecvat", or "".
std::string no_formula_message();
// MESAJEROARE: the no-formula message when there is one, else the messages
// of the error-level fields: highest level first, joined by ";"; without
// `all` only the first message of the highest level present.
std::string record_messages(bool all);
// The level of a message text: 3, 2, 1, or 0 for an empty text.
int message_level(std::string_view text);

// The id of the field being calculated ("" when none), for the error handler.
std::string field_being_calculated();

}  // namespace engine
