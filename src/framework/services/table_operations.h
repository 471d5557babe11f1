// Operations of a table offered as general commands: the commands whose
// code begins with a prefix + the table's suffix (upper-cased) become
// pull-down items named by their names (X_READIEF10), shown in the F10
// operations window (X_EXECIEF10).
//
// Choosing an item runs its command: X_OPER = "O"; the command made current
// (with its confirmation when it has an explanation line); when the event
// log can be locked, "<" with "Executare comanda generala: " + code, the
// lock released, the command run, ">" under a record lock of the log; the
// command finished. When the log cannot be locked the command does not run.
// A command that cannot be found: code + " - comanda generala inexistenta
// sau inchisa !".
#pragma once

#include <string>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace services {

// The items; with `separator` first a line of box characters as wide as the
// longest name, which only beeps.
xb::Value X_READIEF10(const std::string& prefix, const std::string& suffix, bool separator);
// Without items: "Nu exista operatii definite pentru " + the current
// table's user name. True.
bool X_EXECIEF10(const std::string& prefix, const std::string& suffix);
// Runs one table command as above.
void run_table_command(const std::string& code);
// X_VIEWCOL: with a table open and the general command "X_CAMP" defined,
// runs it (the screen put back afterwards); otherwise the invalid-key
// signal. True.
bool X_VIEWCOL();

void register_table_operation_functions(xb::Registry& r);

}  // namespace services
