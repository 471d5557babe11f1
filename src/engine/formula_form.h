// The record screens of one formula of a field (CMPF_GETS for calculation
// formulas, CMPE_GETS for export formulas) and the operations on them
// (OP_CMPF: view, add, copy, edit, delete), run from the formula browse
// under the field's form (formula_window.h).
//
// Context, from the field editor: CMPS_COMP (the field), X_FISEXP (the kind:
// "  " calculation, else the export code), the condition field of the kind
// in the variable "CMPS_" + the trimmed kind + "COND", and the formula
// browse in CMPF_BROWSE. The screen's variables are CMPF_COMP, CMPF_FEXP,
// CMPF_TIPF, CMPF_FCALC, CMPF_NB_UPD and, for an export, CMPF_1AOPER and
// CMPF_2AOPER (15 operands of 100), CMPF_ATITLE (the 15 long titles) and
// CMPF_NRFEXP (the columns shown).
//
// The condition value (TIPF) is read padded (or cut) to the condition
// field's width when the field exists in CMPS, and is typed only in an add
// of a field that has a condition field (else it stays thirty "~"). An add
// refuses a value that already has a formula of the field and kind
// ("Formula EXISTENTA !"); only "~" over the width means any value;
// otherwise a condition field with a rubric wants one of its terms
// ("Termen inexistent !", F1 lists them). A calculation formula must
// compile or be empty ("Formula eronata !"); an export operand likewise and
// without "}{" or "};{" ("Eroare de sintaxa !"). An export formula whose
// stored text would not fit FCALC keeps its form open with "Eroare formule
// de export: depasire spatiu disponibil !": nothing is locked or appended.
// A stored export text that cannot be read shows empty operands.
//
// Saves follow the update-counter rule with the event log; an add whose
// key another station wrote meanwhile is taken back with "Formula
// existenta. ADAUGARE ABANDONATA !". Every save and delete makes the
// current engine file's field descriptions load again.
#pragma once

#include <string>
#include <string_view>

#include "xbase/value.h"

namespace engine {

inline constexpr std::string_view kFormulaBrowseVariable = "CMPF_BROWSE";

// The field (padded to 6) and the kind (padded to 2) of the context.
std::string formula_field_id();
std::string formula_kind();
// The formula browse of the context, NIL when there is none.
xb::Value formula_browse();
// The current CMPF row is a formula of the context's field and kind.
bool on_context_formula();

bool CMPF_VIEW();
bool CMPF_EDIT();
bool CMPF_ADD(std::string_view sub_operation);
bool CMPF_DELETE();
bool OP_CMPF(const xb::Value& operation, const xb::Value& sub_operation);

}  // namespace engine
