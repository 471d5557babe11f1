// The undo journal: before a record of a multi-record change is written,
// its old image goes to a journal file, and the change is then committed
// (the journal erased) or rolled back (the old images written back, newest
// first). A journal a crash left behind is rolled back by the next start or
// the next journalled save (journal_recovery.h).
//
// The catalog entry "jrn" names the journal directory. A transaction has a
// name ("JUR_B" for the file engine); in that directory the table of that
// name is its mutex (holding it open exclusively, alias "jrn", owns the
// transaction) and name + ".JUR" is the journal file (journal_file.h holds
// its layout and its crash-safe write order). Each step of the journal is
// synced to the disk before the change it protects is made, and a commit
// syncs every open table (records, memos and indexes) before the journal
// is erased.
//
// At most one transaction per process: a begin while one is open answers
// false and leaves it alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace services {

// H_BEGTRANSACTION: true begun; false a journal of that name is pending
// (roll it back first) or this process has a transaction open already;
// nothing when the mutex table could not be taken.
std::optional<bool> H_BEGTRANSACTION(const std::string& name);
// H_WRITETRANSACTION: journals one record of a table (by its catalog
// alias, at most 4 characters) before it changes: "E" its image, "D" a
// record about to be deleted, "A" the number an appended record will get,
// LASTREC() + 1. For "A" the caller must hold the table's file lock from
// before this call until the append, so that no other station appends in
// between.
void H_WRITETRANSACTION(const std::string& alias, std::uint32_t recno, const std::string& op);
// Journals `count` appends to a table the caller holds exclusively (opened
// exclusive, or file-locked, from before this call until the transaction
// ends, so that no other station appends meanwhile),
// numbers first, first + 1, ...: all in one durable write. A number never
// reached (fewer records appended than journalled) undoes nothing.
void journal_exclusive_appends(const std::string& alias, std::uint32_t first, std::uint32_t count);
// H_ENDTRANSACTION: commits.
void H_ENDTRANSACTION();
// H_ROLLBACKTRANSACTION: restores what the journal holds (the open
// transaction's, or the named one's): true restored or nothing to restore,
// false a table could not be opened or locked (the journal is kept),
// nothing when the mutex is held by another workstation. A damaged journal
// (cut short, not ours, or journalled with another record width than the
// table's today) restores nothing and ends the program ("Fisier jurnal
// distrus"). Tables that were open before stay open and file-locked.
std::optional<bool> H_ROLLBACKTRANSACTION(const std::string& name);
// H_EXISTTRANSACTION: whether a journal of that name is pending, with its
// header {workstation, application code, date, time}; nothing when another
// workstation holds the mutex. Tries the mutex once; while this process
// holds it, answers from its own journal.
std::optional<bool> H_EXISTTRANSACTION(const std::string& name, xb::Value* header = nullptr);

// The rollback without ending the program on a damaged journal.
enum class Rollback { Restored, NotLocked, Damaged, Busy };
Rollback roll_back(const std::string& name);
// Whether this process has a transaction open.
bool transaction_open();

void register_journal_functions(xb::Registry& r);

}  // namespace services
