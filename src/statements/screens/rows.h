// The row descriptions' screens: the entry OP_DRDB, the rows browse of the
// statement screen (DRDB_WFILE), the row-descriptions window of the main
// menu (DRDB_ALL), the row screens DRDB_VIEW, DRDB_EDIT, DRDB_ADD and
// DRDB_DELETE, and the list DRDB_PRINT.
//
// A row screen runs inside a statement screen when the PRIVATE SITB_ACT is
// true: the statement is then SITB_COD and cannot be entered. Each screen
// opens what it needs of "drdb", "rndb", "sitb" and "grsd" and puts back
// what was open. `browse` is the browse the screen was opened from (NIL:
// none); the screen moves it to the row shown, saved or added.
//
// Saves go through statements::save_record / add_record / delete_record
// with the statement as parent (its record locked and its counter
// compared). Under that lock a data row's save checks again that a title
// row governs it ("Nu are rind de tip titlu !"), and a title row's
// deletion that no data row follows it.
#pragma once

#include <string_view>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace statements::screens {

bool OP_DRDB(const xb::Value& operation, const xb::Value& sub_operation);
xb::Value DRDB_WFILE();
bool DRDB_ALL();
bool DRDB_VIEW(const xb::Value& browse);
bool DRDB_EDIT(const xb::Value& browse);
bool DRDB_ADD(std::string_view sub_operation, const xb::Value& browse);
bool DRDB_DELETE(const xb::Value& browse);
// The list of the browse's rows: the access test of "P", then X_LIST by
// name with "DRDB" and the browse.
bool DRDB_PRINT(const xb::Value& browse);

// The help texts of the rows browse's keys, by key name ("Alt A", ...).
std::string_view row_key_help(std::string_view key);

void register_row_functions(xb::Registry& r);

}  // namespace statements::screens
