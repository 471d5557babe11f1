// Total rows per group of a list (FIS_TOTAL) and the centralisation of an
// engine file by a list's key columns (X_CENTRALIZARE, FIS_CENTRALIZARE).
//
// Total rows carry row type "T" in the row-type field (the file code + four
// blanks). FIS_TOTAL first deletes the total rows among the records of the
// operation filter, then appends one per group of GR1-GR3 holding the
// accumulated values and the group and filter fields' values, so a second
// run rebuilds exactly the same rows. Records are gathered before anything
// is appended.
//
// The centralisation replaces the file's records by one record per distinct
// key of the list's "=" columns: accumulated columns hold their totals,
// other marked columns (memos too) the group's first record's value. Total
// rows are not accumulated. The table must be open exclusively (a shared
// file is reopened exclusively and then shared again); the new content is
// written beside the table by the rewrite service, with its memo file and
// indexes, and swapped in only when complete, so the original is intact at
// every stop. A copy of the original stays as MEXP_<station>.DBF (and .DBT)
// in the file's directory until the next centralisation of the station.
#pragma once

#include <string_view>

#include "xbase/value.h"

namespace engine {

// FIS_TOTAL on the current engine file: true when done.
bool file_totals(const xb::Value& list);
// X_CENTRALIZARE: true (messages for a list or file that is not there).
bool centralise(std::string_view code, const xb::Value& list);

}  // namespace engine
