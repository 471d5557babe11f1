// The statement print over the statement tables.
//
// RNDB_PRINT (statement, detailed): operation "P"; nothing when the layout
// cache has no rows or the access test refuses; with no values, the message
// "<code> -situatia nu contine date. Executati Extragere!" and no print;
// otherwise the print object and the body go to the list driver X_LIST
// (called by name: until it is there, "Operatie indisponibila"). The
// statement tables sitb, grsi, drdb and rndb are opened (or noted when
// open) and put back. Returns true.
//
// gather_statement() reads what the print needs: the statement's name,
// unit and operation letters (legal form with "L"), the group's period
// label, the company's long name and fiscal code, and per row of the
// layout cache its title, attributes, XML attribute and stored values. The
// legal form's preparer texts come from the constants and the dictionary
// (COFCT, CODICT) when those routines are registered, else stay empty.
#pragma once

#include <optional>
#include <string>

#include "statements/print/statement_print.h"
#include "xbase/registry.h"

namespace statements::print {

std::optional<StatementPrint> gather_statement(const std::string& statement, bool detailed);
bool has_values(const std::string& statement);
bool RNDB_PRINT(const std::string& statement, bool detailed);

// RNDB_PRINT (detailed, statement code; the current statement of "sitb"
// without one) and ATRT (direction "<"/">", attributes, line) for stored
// expressions.
void register_statement_print_functions(xb::Registry& r);

}  // namespace statements::print
