// Getting back from a journal a crash left behind: at start-up, and when a
// journalled save begins.
//
// A journal left pending is the before-images of a save whose process died
// (its mutex is free again), so the next start rolls it back, and so does
// the next journalled save of any station, before it begins. Rolling back an
// "A" entry deletes the record number it names, which is right only while
// no other station appended since the crash: that is why recovery comes
// this early.
#pragma once

#include <optional>
#include <string>

namespace services {

// Begins a journalled save: H_BEGTRANSACTION; when it answers false and
// this process has no transaction open, the pending journal belongs to a
// dead run: H_ROLLBACKTRANSACTION, and on true one more begin. Answers as
// H_BEGTRANSACTION does (a damaged journal ends the program as
// H_ROLLBACKTRANSACTION does).
std::optional<bool> begin_journalled_save(const std::string& name);

// Start-up recovery, after the login and before the menu: the pending
// journal "JUR_" + application code is rolled back, with "Asteptati !" on
// the help row. In consultation regime, or when the rollback cannot lock a
// table or finds the journal damaged, the error message "Tranzactia JUR_" +
// code + " neterminata !" is shown and the journal kept. A journal never
// stops a start: without a "jrn" catalog entry, a journal file or a free
// mutex, nothing is done.
void recover_pending_journal();

}  // namespace services
