// Running scripts: PRG_EXEC, H_MB, and the registration of the script
// language's routines for stored expressions (PRG_EXEC, ABANDON,
// TDOC_VFPSINTAX, INITMSG, NEWMSG, PUTMSG, ENDMSG, H_MB).
//
// PRG_EXEC(text, @status) runs a script in a run of its own: PRIVATE V0..V9
// (empty) in a frame that also receives every variable the script creates
// by assignment, no #DO level open, no exit or loop request (an outer run's
// are put back afterwards; one still pending at the end is dropped). When a
// block variable GCMD_VOPT exists it is first evaluated with the text, and
// a non-empty text result ends the program with H_END(1, result).
//
// Result and status: true and "R" when the script ran to its end or to a
// top-level #RETURN; false with the status of an ABANDON ("C" also shows
// "Executie intrerupta"), or false and "" for any other break. Structural
// faults end the program (see executor.h); errors inside expressions go
// through the error block.
#pragma once

#include <string>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace services::script {

bool PRG_EXEC(const std::string& text, std::string& status);

// H_MB: the value of a text evaluated as an expression.
xb::Value H_MB(const std::string& text);

void register_script_functions(xb::Registry& r);

}  // namespace services::script
