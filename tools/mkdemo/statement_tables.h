// The statement tables of a data directory: groups, group initialisation,
// statements, row descriptions, values and correlations (grsd, grsi, sitb,
// drdb, rndb, corb), each made empty with its index and catalogued in the
// directory's FILES.DBF, so the program opens them by alias.
//
// Runs in the current runtime (xb::rt()); no table is left open and the
// current work area is kept.
#pragma once

#include <string>

namespace mkdemo {

// Creates the six tables in `dir` (with or without its trailing separator),
// replacing files of those names, and appends one catalog row per table to
// dir/FILES.DBF, which must exist (else nothing is made). Throws
// std::runtime_error when a file cannot be written or the catalog is missing.
void make_statement_tables(const std::string& dir);

}  // namespace mkdemo
