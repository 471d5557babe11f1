// Moving records between a table and other files: COPY TO / APPEND FROM a
// fixed-field text file (SDF) or delimited text, and TOTAL ON a key into a
// new table.
//
// Text files: one record a line ending CR LF, a final 0x1A. SDF lines hold
// each field at its width as the table stores it (dates yyyymmdd, logicals
// T/F); delimited lines hold character fields trimmed between delimiters
// (default '"'; "BLANK": no delimiters, fields separated by one blank),
// other fields trimmed, separated by commas. Memo fields are never copied.
// Reading accepts LF or CR LF line ends and stops at 0x1A.
//
// A scope picks the records, as the classic commands do: all (from the top),
// the rest (from here), the next n, or one record, each filtered by FOR and
// ended by WHILE. Blocks are evaluated with the table's area current.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "xbase/table/workarea.h"

namespace xb::table {

struct Scope {
  BlockPtr for_condition;
  BlockPtr while_condition;
  long next = 0;             // 0: no count limit
  std::uint32_t record = 0;  // one record only
  bool rest = false;         // from the current record instead of the top
};

struct TextFormat {
  bool delimited = false;
  std::string delimiter = "\"";  // delimited only; "BLANK" for none
  std::vector<std::string> fields;  // empty: every field but memos
};

// Writes the records in scope to a text file. False when the error block
// gave up creating the file.
bool copy_to_text(WorkArea& area, const std::string& path, const TextFormat& format, const Scope& scope);
// Appends a record for every line of a text file (scopes do not apply to
// the lines). False when the error block gave up opening the file.
bool append_from_text(WorkArea& area, const std::string& path, const TextFormat& format);
// TOTAL ON key TO path: a new table of the same structure (memos left
// out) with one record per run of equal keys: the run's first record with
// the listed numeric fields summed over the run.
bool total_to(WorkArea& area, const std::string& path, const BlockPtr& key, const std::vector<std::string>& fields,
              const Scope& scope);

// Runs `fn` on each record of the scope.
void for_each_in_scope(WorkArea& area, const Scope& scope, const std::function<void()>& fn);

}  // namespace xb::table
