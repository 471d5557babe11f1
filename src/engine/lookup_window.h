// The lookup windows over another engine file, typed into the field that
// opened them, and the checks of fields that refer to a table.
//
// lookup_engine_file (HLP_SAL(code, top, left, bottom, lEnter, columns)):
//   a pick list (ui::browse::run_pick_list) over engine file `code`, titled
//   with its catalog name; opened with F1 it stands on the key nearest the
//   caller's value (not for "T_"). Columns (lookup_columns.h): the
//   caller's, each a field id or a table {CAMP id, ATRIB flags, FILTRU
//   filter, NINDEX order, CHEIE .T. for the column whose value is
//   returned}; without them the built-in sets of "L_", "P_", "N_", "N1",
//   "G_" (the key, then the name) and "T_". The second column is current
//   for the codes of the parameter HLP_2COL (section ZOVA2, "P_,N_," by
//   default; a parameter table that cannot be read ends the program with
//   "Citire din Parametri nereusita !"), the positioned record on line 4.
//   "T_": the third column current, the filters started from the calling
//   file's fields, the line the last "T_" lookup ended on (4 the first
//   time) when the record passes them, else the first record that does on
//   line 1; only a form's input receives a choice, by which input it is
//   (another input: a beep). F10 is the file's view screens (SAL_X_F10).
//   False for an undeclared code, a file without built-in columns and no
//   caller's, or nothing chosen.
//
// reference_lookup / reference_check: the F1 lookup and the check of a
//   field whose FISN names a table: "l_", "p_", "n_", "n1" look up and must
//   exist in that engine file ("<singular> inexistent[a] !"); "t_", "g_"
//   look up only; "n2" looks up N2 by N205 and N2051; the host's tables
//   ("firm", "sect", "cont", ...) through the host's HLP_ and VF_ routines
//   by name (not registered: no lookup, no check). A reference to an engine
//   file that is not declared has neither. reference_check gives the error
//   text, "" when the value passes.
#pragma once

#include <string>

#include "engine/field_descriptor.h"
#include "xbase/value.h"

namespace engine {

bool lookup_engine_file(const std::string& code, const xb::Value& top, const xb::Value& left, const xb::Value& bottom,
                        const xb::Value& enter, const xb::Value& columns);

// NIL when the field has no lookup; `typing` false from a browse column.
xb::Value reference_lookup(const FieldDescriptor& d, bool typing = true);
std::string reference_check(const FieldDescriptor& d, const xb::Value& value);

}  // namespace engine
