// Look-ups of the statement tables by key (VF_<table>), and the title row
// that governs a row description (SR_TDRDB).
//
// A look-up works on the table's open work area (aliases "grsd", "grsi",
// "sitb", "drdb", "rndb", "corb"), in its order 1, and leaves the current
// work area and the table's order as they were. A key shorter than the
// table's matches the first record whose key begins with it ("A" finds the
// first statement of group A; pass keys padded for exact matches). When
// the key is found, or when SET SOFTSEEK is on, the table stays on the
// record reached and its name and counter are returned; otherwise it goes
// back to the record it stood on and the name is blank (the name field's
// width) with counter 0. A table without an index is searched from the top
// for the first live record whose key begins with the given one.
//
// A seek that lands on a record whose key does not begin with the sought
// key, or on a deleted record, means the index is damaged: the program ends
// (H_END code 1, "Indecsii fisierului " + the table's user name + " distrusi
// !").
#pragma once

#include <string>
#include <string_view>

#include "statement_tables/layouts.h"

namespace statements {

struct Lookup {
  bool found = false;
  std::string name;  // DENUMIRE, DENUM or TITLU as stored; "" for grsi, rndb, corb
  int counter = 0;   // NB_UPD
};

// The look-up shape shared by the six tables. Raises the runtime's "alias
// does not exist" error when the table is not open.
Lookup lookup(const StatementTable& table, std::string_view key);

Lookup VF_GRSD(std::string_view code);
Lookup VF_GRSI(std::string_view code);
Lookup VF_SITB(std::string_view code);
Lookup VF_DRDB(std::string_view key);  // CODS + CODR + TIP
Lookup VF_RNDB(std::string_view key);  // CODS + CODR
Lookup VF_CORB(std::string_view key);  // CODS + CODC

// SR_TDRDB: whether a title row governs the row (the nearest title row at
// or before it in key order, within the statement; a title row governs
// itself and the data row of the same code). On success "drdb" stays on that
// title row, otherwise on the record it stood on. Statement and row are
// padded to four characters.
bool SR_TDRDB(std::string_view statement, std::string_view row);

// DRDB_TITLU of the current row description of "drdb".
std::string current_row_title();

}  // namespace statements
