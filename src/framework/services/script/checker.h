// The structure checker: walks a script's blocks with the line reader and
// runs nothing.
//
// #WHILE must end with #ENDDO; #IF with #ENDIF, or with #ELSE and then
// #ENDIF (#ELSEIF lines are accepted inside); a #RETURN inside either is a
// missing terminator, as it is when the script runs. Every non-empty field
// of an #EXECUTA line and the first field of #IF, #ELSEIF and #WHILE lines
// must compile as the body of a block. #DO, #SDO, #RETURN at the top level,
// #EXIT, #LOOP and #DECLARE are accepted; stray terminators at the top level
// are passed over.
//
// Faults, the first one found (line numbers in 4 columns):
//   "model, trebuia sa urmeze #ENDDO linia:" + line
//   "model, trebuia sa urmeze #ENDIF linia:" + line
//   "de sintaxa. Linia:" + line + ", expresia:" + field number (from 1)
// Constructs nested deeper than the interpreter allows raise the recursion
// error as a run would.
#pragma once

#include <string>

namespace services::script {

// The first fault of the text, or "" when there is none.
std::string script_fault(const std::string& text);

// TDOC_VFPSINTAX: true when the text has no fault; else shows "EROARE: " +
// the fault as an error message (waiting for a key) and answers false.
bool TDOC_VFPSINTAX(const std::string& text);

}  // namespace services::script
