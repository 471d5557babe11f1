// The undo journal: before a record of a multi-record change is written,
// its old image goes to a journal file, and the change is then committed
// (the journal erased) or rolled back (the old images written back, newest
// first). A journal a crash left behind is rolled back by the next run.
//
// The catalog entry "jrn" names the journal directory. A transaction has a
// name ("JUR_B" for the file engine); in that directory the table of that
// name is its mutex (holding it open exclusively, alias "jrn", owns the
// transaction) and name + ".JUR" is the journal file:
//   header (29 bytes): workstation id padded to 15, application code,
//                      "dd/mm/yy", "hh:mm"
//   records: an 18-byte head (data length right-aligned in 6, "     0" for
//            "A" and "D"; alias padded to 4; record number right-aligned in
//            7; the operation "E", "A" or "D") followed, for "E", by the
//            deletion flag and every field at its width (dates "aaaallzz",
//            logicals "T"/"F", numbers as STR, memos as 10 blanks)
//   the end mark: a head position holding "#"; every write leaves 18 "#"
//            after the last record, and a head is written last, so a reader
//            that stops at the first "#" never sees half a record.
// Every write opens, writes and closes the file, so each step is on disk
// before the next.
#pragma once

#include <optional>
#include <string>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace services {

// H_BEGTRANSACTION: true begun; false a journal of that name is pending
// (roll it back first); nothing when the mutex table could not be taken.
std::optional<bool> H_BEGTRANSACTION(const std::string& name);
// H_WRITETRANSACTION: journals one record of a table (by alias) before it
// changes: "E" its image, "A" the number an appended record will get, "D"
// a record about to be deleted.
void H_WRITETRANSACTION(const std::string& alias, std::uint32_t recno, const std::string& op);
// H_ENDTRANSACTION: commits.
void H_ENDTRANSACTION();
// H_ROLLBACKTRANSACTION: restores what the journal holds (the open
// transaction's, or the named one's): true restored or nothing to restore,
// false a table could not be opened or locked (the journal is kept),
// nothing when the mutex is held by another workstation.
std::optional<bool> H_ROLLBACKTRANSACTION(const std::string& name);
// H_EXISTTRANSACTION: whether a journal of that name is pending, with its
// header {workstation, application code, date, time}; nothing when another
// workstation holds the mutex.
std::optional<bool> H_EXISTTRANSACTION(const std::string& name, xb::Value* header = nullptr);

void register_journal_functions(xb::Registry& r);

}  // namespace services
