// Fields of other engine files inside a formula of the current one.
//
// A formula of file J_ may name a field of another declared file, P_10 say;
// it is read through that file's record key, built from the current file's
// variables of the same suffixes: the key SP_03 of P_ becomes J_03 here, and
// P_10 becomes the call ImpI('P_','J_03','SP_10').
#pragma once

#include <string>
#include <string_view>

#include "xbase/value.h"

namespace engine {

// CVIMPI: the token unchanged when its code is empty or the current file's,
// when no entry has that code, when that file has no catalog slot, or when
// its record key is empty; else the ImpI call text. The current file is put
// back on every path.
std::string import_call(std::string_view token);

// The no-search code of the export writer: while it names a file, IMPI of
// that file gives the column of its current record without any search ("":
// none).
void set_import_no_search_code(std::string code);
const std::string& import_no_search_code();

// IMPI: the value of `column` in the record of file `code` whose order-1
// key is the value of `key_text` (evaluated here, over the caller's
// variables). The record current there is taken when it already has the
// key, else the key is sought in order 1 with soft seek off. Not found: the
// column's empty value, the file back on the record it stood on. NIL when
// the file is not declared, has no slot, is not open or lacks the column.
// The imported file keeps a found record and its order; the caller's work
// area and the current engine file are put back. A hit on a deleted record
// means a damaged index: "Indecsii fisierului <name> distrusi !" ends the
// program.
xb::Value import_value(std::string_view code, std::string_view key_text, std::string_view column);

// The stored text translated for record work: the current file's ids stay
// variable names, other files' ids become ImpI calls.
std::string translate_for_record_work(std::string_view text);
// The stored text translated to column names (filters, keys, conditions).
std::string translate_to_columns(std::string_view text);

}  // namespace engine
