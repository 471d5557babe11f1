// The cell cursor for scripts kept in data: it walks the exported cells of
// a group, a statement or a row, one value per call, reading the row
// descriptions ("drdb") and the values ("rndb") together in key order.
//
// CITPRIMUL(position) starts a walk. The position is a text of
//   1 character     a group: every statement of it
//   2-4 characters  a statement (padded to 4)
//   5-8 characters  one row: statement (4) + row, padded to 8
//   9-10 characters one row from a starting column: characters 9-10 are one
//                   or two digits reading 1 to 12, the place of the column
//                   among the exported columns of the row's title row.
// Anything else ends the program (code 1) with "parametru eronat
// CitPrimul() !"; a position that no row description begins with, or a
// starting column past the row's exported columns, with "parametru eronat
// CitPrimul(), pozitie inexistenta:" + position + " !".
//
// CITURMATORUL() gives the next cell: the next exported column of the row,
// then the next row (a title row takes over the columns, a data row whose
// title begins with "<" is passed over, and a new statement must begin with
// a title row and have values). Called before any CITPRIMUL, or after the
// walk ended, it ends the program with "CitPrimul() nu a fost apelat !".
//
// Each call gives the cell's value (a number for an "N" column, a date for
// "D", the stored text in the column's width otherwise; an "N" text that is
// not a number gives 0 with the message "Valoare nenumerica: " +
// statement/row/column, an empty one 0) with its statement and row codes
// (as stored), the column's own
// number in two digits, the row's CODA and a message; NIL when the walk is
// over or cannot go on (a statement without values: "Situatia " + code +
// " nu a fost extrasa !"), after which it has to be started again.
// Description and values that do not go together end the program with
// "Fisierul RINDAT.DBF este distrus !" (or "Fisierul RINDEF.DBF este
// distrus !" for a statement without its title row).
//
// The cursor opens "drdb" and "rndb" when they are not open and closes them
// when the walk ends or restarts. After every call the caller's work area,
// and the order and record of the tables it had open, are as they were.
// Its state lives in the runtime (one walk per program).
#pragma once

#include <string>
#include <string_view>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace formula {

struct CellRead {
  xb::Value value;        // NIL: the walk is over
  std::string statement;  // CODS as stored
  std::string row;        // CODR as stored
  std::string column;     // two digits
  std::string message;
  std::string coda;
};

CellRead CITPRIMUL(const xb::Value& position);
CellRead CITURMATORUL();

// EXTRAS: whether the statement has values; the values table's record is
// kept (it is opened for the question when it is not open).
bool EXTRAS(std::string_view statement);

// Ends the walk (closing what the cursor opened); nothing when none runs.
void end_cell_walk();

void register_official_cursor_functions(xb::Registry& r);

}  // namespace formula
