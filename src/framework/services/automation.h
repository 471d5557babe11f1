// Automation objects for stored expressions: H_CREATEOBJECT makes one by
// class name (CREATEOBJECT of the runtime); H_OLEEXEC runs a script of
// expressions over such objects.
//
// H_OLEEXEC: the script must be text (else the program ends with
// "OleExec() -nu s-a transmis o secventa de comenzi valide !"). Lines are
// read at width 254; a statement gathers lines while they end in ";" (the
// ";" dropped), "//" lines are skipped, an empty line ends a statement.
// Each statement is compiled and evaluated with errors caught: a statement
// that does not compile or fails records the automation error {code, text}
// (0 and "" after one that worked), shows its text as an error message and
// stops the script. True in every case.
//
// The Linux utility edition offers no automation: both routines show
// "Pentru aceasta operatie utilizati versiunea Windows a programului !" and
// give false (the object NIL).
#pragma once

#include <string>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace services {

struct AutomationError {
  int code = 0;
  std::string text;
};

// The last automation error, {0, ""} after a statement that worked.
const AutomationError& last_automation_error();

// False and NIL, silently, for a class that cannot be made.
bool H_CREATEOBJECT(const std::string& class_name, xb::Value& object);
bool H_OLEEXEC(const xb::Value& script, const std::string& mode);

void register_automation_functions(xb::Registry& r);

}  // namespace services
