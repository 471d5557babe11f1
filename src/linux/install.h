// X_INSTSIT(data directory): the unattended install of the package "BIL" of
// the directory TMP/TMPB under the working directory ("varmoltu DIR /u").
//
// Everything is checked before the first write: the package exists
// ("Pachetul TMP/TMPB/B_BIL nu exista !") and passes the package check; it
// holds no statement twice, no row or correlation of a statement it lacks,
// no statement whose group is neither in it nor in the database; every
// package group the database has already is compatible ("Grupa " + code +
// " exista in BD !"); no package statement is in the database ("Situatia " +
// code + " exista in BD !"). Then, in one undo-journal transaction
// ("JUR_" + application code), existing groups get the missing period
// names, new groups, the statements, rows and correlations are appended
// with codes unchanged, field by field by name (record_copy.h). A failure
// part-way rolls the transaction back; a killed run is rolled back by the
// next start or the next install.
//
// True when the package was installed. A refusal shows its message on the
// last line (no key is awaited), writes it on standard error and answers
// false (exit code 1). Fields of a package
// that could not be carried (same name, other type or decimals) are counted
// on the console: "Campuri necopiate: " + count.
#pragma once

#include <optional>
#include <string>

namespace utility {

inline constexpr const char* kBatchPackageDir = "TMP/TMPB";
inline constexpr const char* kBatchPackageName = "BIL";

// The install itself: the refusal's message, or nothing when installed.
std::optional<std::string> install_package(const std::string& dir, const std::string& name);

bool X_INSTSIT(const std::string& data_dir);

}  // namespace utility
