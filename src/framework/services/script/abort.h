// Ending a script from inside it: ABANDON, and the break that carries the
// run's status out to PRG_EXEC.
//
// ABANDON(mode, status) closes the message window and, when the mode holds
// "C", every table (area 1 is selected) and the current form format. Inside
// a run it then breaks out to PRG_EXEC with the status (default "R"), which
// ends the run with a false result; outside any run it breaks nothing and
// returns false. The break's value is an object only PRG_EXEC recognises; a
// BEGIN SEQUENCE in between catches it like any other break.
#pragma once

#include <optional>
#include <string>

#include "xbase/value.h"

namespace services::script {

bool ABANDON(const std::string& mode, const std::string& status = "R");

// Breaks out of the current run with the status, closing nothing but the
// message window (an Esc, a misused message window). Outside a run it only
// closes the window.
void abort_run(const std::string& status);

// The status an ABANDON break carries, or nothing for another break value.
std::optional<std::string> abandon_status(const xb::Value& break_value);

}  // namespace services::script
