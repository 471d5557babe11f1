// Rewriting a table with another structure: a new table (and memo file)
// is written beside the old one, filled, its indexes built, and swapped in.
//
// The table must be open exclusively in `area`. The new files are made in a
// staging directory beside the table (the table's name + ".~rw" + a number).
// The fill step copies every record in physical order by column name, with
// its deletion flag and memo (columns of the same type; a column the old
// table lacks, or whose type changed, stays empty), or is the caller's own;
// the staging table is private until the swap, so the fill writes records a
// block at a time (bulk_fill.h) and a failure there (a full disk) is told.
// Then the indexes listed are built on the new table and the files are
// swapped: the old ones are moved into the staging directory first, then the
// new ones into place, each rename checked; a failure moves everything back.
// The old files are erased only once every rename succeeded.
//
// On any failure before the swap completes, the table and its indexes are
// as they were, reopened in the area as before, and the outcome says what
// went wrong. A process killed during the swap leaves the old files in the
// staging directory, which is kept until then.
//
// The area is reopened on the new files with the same alias and mode, the
// listed indexes controlling in order, at the top.
//
// sweep_rewrite_leftovers(table): the staging directories a killed rewrite
// left beside the table; run it before the table is opened to be rewritten
// (no other process has it open then). A directory still holding a new file that was never moved
// in belongs to a swap that did not complete: each old file ("old-" +
// name) goes back in place of what stands there now, the new files go. A
// directory holding old files only belongs to a swap that completed: they
// are erased. The directory goes when it is empty; false (with the problem)
// when something could not be put back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "xbase/table/dbf_format.h"
#include "xbase/table/workarea.h"

namespace xb::table {

struct RewriteIndex {
  std::string path;  // the .ntx file, as the table's catalog names it
  std::string key;
  std::string condition;
  bool unique = false;
};

struct RewritePlan {
  std::vector<dbf::Field> structure;
  std::vector<RewriteIndex> indexes;
  // Fills the new table `to` (open exclusively, current, no orders) from
  // the old one, through WorkArea::append or a BulkFill; false abandons the
  // rewrite. Empty: the copy by column name.
  std::function<bool(WorkArea& from, WorkArea& to)> fill;
};

struct RewriteOutcome {
  bool done = false;     // the table now has the new structure
  std::string problem;   // what failed (also a leftover the swap could not erase)
};

RewriteOutcome rewrite_table(WorkArea& area, const RewritePlan& plan);
RewriteOutcome sweep_rewrite_leftovers(const std::string& table);

// The default fill: every record of `from` in physical order appended to
// `to`, columns copied by name where the types agree, memos and deletion
// flags included.
bool copy_records_by_name(WorkArea& from, WorkArea& to);

}  // namespace xb::table
