// Access rights: whether an operation may run (X_ACCESTEST), the window
// that refuses it (NOOPERATION), and the two passwords of the application
// record (PW1 for the program, PW2 for editing the parameters), each asked
// at most once in the run.
//
// X_ACCESTEST(operation, sub-object), operation "" being the login:
//   1. the first call reads PW1 and PW2 of the application's record (both
//      stored encoded; ten blanks once decoded mean no password); when they
//      cannot be read every test in the run answers false;
//   2. in consultation ("R") the operations E, A, D, EXTRAG, CALCUL, GOLIRE
//      and INIT are refused;
//   3. a table open in the current work area whose catalog slot is
//      read-only refuses E, A, D and O;
//   4. editing the parameters (alias stat, operation E, sub-object S_PARAM)
//      asks " Parola speciala : " once when PW2 is set; later tests compare
//      what was typed, refusing with the window;
//   5. anything else asks "Introduceti parola:" once when PW1 is set; later
//      tests compare what was typed (a mismatch refuses silently).
// Refusals 2-4 show "ACCES INTERZIS".
//
// The utility edition (platform::Edition) refuses nothing for consultation
// or read-only tables, and asks the special password also for operations
// beginning with "IEDESCR".
#pragma once

#include <string>
#include <string_view>

#include "xbase/registry.h"

namespace services {

bool X_ACCESTEST(std::string_view operation = {}, std::string_view sub_object = {});

// The "ACCES INTERZIS" window for an operation, naming the current table
// (or "Toate").
void NOOPERATION(std::string_view operation);

// The word NOOPERATION shows for an operation code.
std::string operation_word(std::string_view operation);

void register_access_functions(xb::Registry& r);

}  // namespace services
