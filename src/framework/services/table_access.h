// Opening and closing catalog tables by alias, with what was already open
// put back as it was.
//
// H_USEALIAS opens each alias in its slot's work area. A table that is
// already open is not opened again: its order, filter and record are noted
// in the caller's open-state record, as {alias, order, filter text, record,
// filter block}, and it is switched to its first index. A table this call
// opens is noted as {alias}. H_CLOSEALIAS walks that record newest first:
// it closes what the opening call opened and gives a table that was already
// open its order, filter (the same block with its text) and record back.
//
// Mode letters: "E" exclusive, "S" shared, "R" read-only, "W" read-write.
// Without "W" or "R" the request gets "R" when the global regime or the
// slot is read-only, else "W"; an explicit "W" on a read-only slot becomes
// "R". The table is opened with H_NETUSE (its retries and question), then
// each index file with the same retry discipline, waiting through the key
// reader; giving up on an index closes the table again, so nothing stays
// open without its indexes.
//
// An alias the catalog does not know ends the program ("Fisierul: alias nu
// este definit !").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace services {

// H_USEALIAS: `aliases` is a text or an array of texts; `open_state` may be
// null; `wait` NIL means 10 seconds. True when every alias is open; on a
// failure the tables opened before stay open and noted.
bool H_USEALIAS(const xb::Value& aliases, const xb::ArrayPtr& open_state, std::string_view modes = {},
                const xb::Value& wait = {});
// H_CLOSEALIAS: `aliases` NIL means every entry of the record (or, without
// a record, the current work area). The work area current on entry is
// selected again at the end.
void H_CLOSEALIAS(const xb::Value& aliases, const xb::ArrayPtr& open_state);

// H_NEWSELECT: selects and returns the first unused work area above the
// catalog's, from 201 on.
int H_NEWSELECT();

// Opens a table shared for writing in a scratch area and closes it again:
// true when that works, false when access is refused (the table is read-only
// for this run). Other failures go through the error block as usual.
bool probe_writable(const std::string& file);

// The tables a C++ routine opens: H_USEALIAS with its own open-state record
// and H_CLOSEALIAS when it ends (close() on the normal path; the destructor
// closes quietly what is left, also while an exception unwinds through it,
// and makes the caller's work area current again, never throwing).
class TableUse {
 public:
  TableUse();
  ~TableUse();
  TableUse(const TableUse&) = delete;
  TableUse& operator=(const TableUse&) = delete;

  bool open(const xb::Value& aliases, std::string_view modes = {}, const xb::Value& wait = {});
  void close();
  const xb::ArrayPtr& record() const { return record_; }

 private:
  xb::ArrayPtr record_;
  int entry_area_;
};

void register_table_access_functions(xb::Registry& r);

}  // namespace services
