// The package dialog "IMPORT/EXPORT DESCRIERE SITUATII" (rows 4 to 17,
// columns 12 to 68): the directory ("  - Catalog: ", 100 characters shown
// 40 wide, default TMPB under the catalog's "tmp" directory, F1 the file
// manager) and the name ("  - Nume:    ", four upper-case characters, F1
// the packages of the directory, PACKHELP).
//
//   X_PATHVALID(path, message)  the trimmed path is well formed ("Cale de
//                  acces + nume fisier incorect !") and, without its trailing
//                  separator, an existing directory ("Catalog inexistent !").
//
// Accepted: the package is checked for use. A package of the name with only
// some of its files asks "Pachet incomplet. Se recreaza ? [D/N]: " (N stays
// in the dialog; D keeps the old files as .BAK and makes the four files);
// none of them makes the four files without asking; a package whose files
// are all there but fail the package check shows "Pachet eronat: ..." and
// stays in the dialog. Then the four aliases (pgrs, psit, pdrd, pcor) are
// registered for the files and {directory, name} given. Esc clears the four
// aliases and gives nothing.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "xbase/table/dbf_format.h"

namespace utility {

struct PackageChoice {
  std::string dir;   // absolute, no trailing separator
  std::string name;  // trimmed, upper case
};

bool X_PATHVALID(const std::string& path, std::string& message);

// Registers the four package aliases over the files (empty: clears them).
void register_package_aliases(const std::string& dir, const std::string& name);

// The structures of the statement tables as the database has them.
bool database_structures(std::array<std::vector<xb::dbf::Field>, 4>& out);

std::optional<PackageChoice> package_dialog();

}  // namespace utility
