// Work on a package's entries from the package screen: deleting a statement
// and reorganising the four files.
//
// delete_from_package: the statement, its rows and correlations (CODS equal
// to its code, anywhere in the files) are deleted, and its group row when no
// other statement of the group is left. A package without the group row of
// the statement is damaged: "Fisierul B_" + name + "_G.DBF distrus" and
// nothing is deleted.
//
// reorganise_package: each file in turn (_G, _S, _R, _C) is written with its
// live records in key order (COD; COD; CODS + CODR; CODS + CODC) to a new
// file of the package directory (name + workstation id + "_GRP.DBF" for the
// groups, + "_SIT.DBF" for the others), which then replaces the package file
// by rename; a failure at any point leaves that package file as it was,
// removes the new file and gives "Reorganizarea nu s-a efectuat pentru " +
// file name + " !". The four files must be closed.
#pragma once

#include <optional>
#include <string>

#include "linux/transfer.h"

namespace utility {

std::optional<std::string> delete_from_package(const StatementSide& package, const std::string& name,
                                               const std::string& code);

std::optional<std::string> reorganise_package(const std::string& dir, const std::string& name,
                                              const std::string& station);

}  // namespace utility
