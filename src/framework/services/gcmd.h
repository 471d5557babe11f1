// General commands: the command being run and the stack of the commands it
// interrupted. GCMD_BEGIN makes a command current (from the `gcmd` table,
// or from its arguments when the catalog has no such table), GCMD_RUN runs
// it or one of its sections through the script runner (PRG_EXEC), and
// GCMD_END brings back the command it interrupted. GCMD_EXEC does the three.
// A script may run another command; the stack keeps each outer command's
// code, name, explanation lines, text, section, section text and options.
//
// A section of a command's text starts at a line beginning with "#" + name
// (at the start of the text or after CR LF), the name not followed by a
// letter, digit or "_", and runs from just after the name to just before
// the next CR LF + "#SFIRSIT_" (or to the end). Names beginning "PAC_RIND"
// or "DOC_RIND" find "#PAC_RIND" and "#DOC_RIND"; "PAC_URM" and "DOC_URM"
// find "#PAC_URM" and "#DOC_URM".
//
// The Esc-abort flag (initially true) is read by the script runner; every
// GCMD_BEGIN switches it off, and it is not part of the saved state.
//
// Module state lives in the runtime (rt().state<>()), one per workstation.
#pragma once

#include <array>
#include <string>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace services {

struct CommandArgs {
  xb::Value name;         // text, without a `gcmd` table
  xb::Value explanation;  // array of up to four texts, without a table
  xb::Value script;       // text, without a table
  xb::Value confirm;      // false, true, "D" or "E"
  xb::Value wait;         // logical: "Asteptati !" on the help row while it runs
};

// GCMD_BEGIN: true when the command was found (it is then current).
bool GCMD_BEGIN(const std::string& code, const CommandArgs& args = {});
// GCMD_RUN: runs the current command, or its section when one is named.
// Status: "R" after a run (the script's own status), "" when no command is
// current or the confirmation was declined.
bool GCMD_RUN(const std::string& section, std::string& status);
// GCMD_END: the interrupted command becomes current again (or none).
void GCMD_END();
// GCMD_EXEC: begin, run, end. Not found: the error message and false, with
// status " ".
bool GCMD_EXEC(const std::string& code, const std::string& section, std::string& status);

// GCMD_GETSECTION over a text, as the current command's text is searched.
std::string command_section(const std::string& text, const std::string& name);
// GCMD_GETSECTION: the section of the current command ("" without one).
std::string GCMD_GETSECTION(const std::string& name);
// GCMD_EXSECT: true for an empty name, else whether the section has text.
bool GCMD_EXSECT(const std::string& name);
// GCMD_DESCR: {code, name, current section} of the current command.
xb::Value GCMD_DESCR();
// GCMD_ESC: the Esc-abort flag; a logical sets it.
bool GCMD_ESC(const xb::Value& flag = {});

void register_gcmd_functions(xb::Registry& r);

}  // namespace services
