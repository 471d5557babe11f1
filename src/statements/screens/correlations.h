// The correlations: their entry OP_CORB, the correlations window CORB_ALL
// (a menu bar over a browse of "corb"), the correlation screen on the form
// "CORELATIE" for view, edit, add ("r" blank, "o" copy of the current one)
// and delete, the selective delete of what the browse shows and its list.
//
// The edit buffer is the RecordScreen of "corb" (CORB_CODS ... CORB_NB_UPD)
// with CORB_COND (the condition edited as one text, corb_checks.h),
// SITB_DENUM and SITB_NB_UPD. A save splits CORB_COND into CST, CREL and
// CDR, unless the stored condition was too long to be edited: then those
// three are written back as they were read. Saves go through the statement
// tables' save rule with the statement record as parent.
//
// CORB_SDELETE locks the whole "corb" file before its question and keeps
// it until the end; the records it deletes are those the browse shows (its
// typed filters), from its first; Esc waiting in the keyboard stops it with
// "Stergere intrerupta !" (the Esc is taken, keys behind it stay), and what
// was deleted stays deleted. The browse is repainted from its top.
//
// CORB_PRINT hands a print object of the browse's records to the list
// driver X_LIST (called by name; "Operatie indisponibila" without it). Its
// headings are boxed: "Sit." and "Cor." each in its box, the left term
// (37), the operator (3) and the right term (36) under one "Corelatii", a
// blank column (4), the condition's three parts (26, 3, 25) under one
// "Conditie (Daca)"; the terms wrap at blanks and + - * /. The closing
// line is " Total corelatii: " + the number listed.
#pragma once

#include <string>
#include <string_view>

#include "print/print_object.h"
#include "xbase/registry.h"
#include "xbase/value.h"

namespace statements::screens {

bool OP_CORB(const xb::Value& operation, const xb::Value& sub_operation);
bool CORB_ALL();
bool CORB_VIEW();
bool CORB_EDIT();
bool CORB_ADD(std::string_view sub_operation);
bool CORB_DELETE();
bool CORB_SDELETE(const xb::Value& browse);
bool CORB_PRINT(const xb::Value& browse);

// The print object of the correlation list (columns, count and closing
// line), over the current record of "corb".
::print::PrintObject correlation_list_object();

void register_correlation_functions(xb::Registry& r);

}  // namespace statements::screens
