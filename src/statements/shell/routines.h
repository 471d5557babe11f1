// The shell's small routines, and the names stored expressions may call.
//
//   X_OPTLOC(letter)  "R": tables are opened shared (network mode). The
//                     maintenance code "M": true only when the application's
//                     options (apl.OPT) hold it and the program's second
//                     command-line argument is exactly "M". Any other letter:
//                     true. (The utility edition: true for every letter.)
//   X_NRMAXCOL()      lines a record screen shows per column: the smaller of
//                     15 and the last row number minus 12.
//   DATACURENTA()     today (a routine apart from the PUBLIC variable of the
//                     same name).
//   CALC_WIDTH(codes, minimum)  the widest plural name of the engine files
//                     whose code begins with one of the codes ("J_" or a
//                     list "J_;K_"), at least the minimum.
//   PULLDWNFISGEN(items, codes) appends a pull-down command for each enabled
//                     engine file whose code is among the codes.
//
// Look-up and pick-list names that engine catalogs and stored expressions
// may use for codes this program keeps no table of (HLP_PER, VF_PER, ...)
// show "implementat local " + their name + "!" and answer true.
//
// Every name of the list of runtime and framework routines offered to
// stored expressions is registered: what no module provides yet raises the
// run-time "undefined function" error naming the routine (never NIL). The
// console-window routines of the other system are stand-ins here: no title
// is set and no window is found.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/ui/operations.h"
#include "xbase/registry.h"
#include "xbase/value.h"

namespace shell {

// The one-character maintenance code.
inline constexpr std::string_view kMaintenanceCode = "M";

bool X_OPTLOC(std::string_view letter);
int X_NRMAXCOL();
int CALC_WIDTH(std::string_view codes, int minimum);
xb::Value PULLDWNFISGEN(const xb::Value& items, std::string_view codes);

// The second command-line argument, kept for X_OPTLOC.
void remember_second_argument(std::optional<std::string> argument);

// The names offered to stored expressions (the utility edition's list lacks
// the console-window routines and adds X_UPDATE), and the placeholder
// call-backs.
const std::vector<std::string_view>& offered_routines(bool utility = false);
const std::vector<std::string_view>& placeholder_routines();

// Runs the routine a later module registers under a name (the framework's
// call by name, ui::run_operation).
using ui::run_operation;

// `utility`: the utility edition's names (no console-window stand-ins).
void register_shell_functions(xb::Registry& r, bool utility = false);

}  // namespace shell
