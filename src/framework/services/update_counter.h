// The save rule every table's record screen follows, built on the update
// counter NB_UPD (a numeric field 0-999 of every edited table, raised by one
// on each save and wrapping from 999 to 0): a save is refused when the
// counter changed since the record was read, so a change another station
// made in between is never overwritten.
//
//   read:   read_stable() reads the record into the edit buffer until the
//           counter is the same before and after.
//   edit:   save_edit() locks the record, the related records and the event
//           log (in that order), compares the counter, writes with the
//           counter + 1 between the log entries "<" and ">", and releases in
//           reverse order.
//   add:    add_record() locks the related records and the log, appends,
//           and writes with counter 0 when the key is new and the related
//           check passes. For a table with a unique key the key is sought
//           again after writing: when another live record holds it, ours is
//           deleted (two stations adding the same key at the same moment may
//           both give up, never both keep it).
//   delete: delete_record() locks the record and deletes it when the
//           counters agree.
// A changed counter, a deleted record or a key already there shows the
// "Modificari de alt utilizator. ... ABANDONATA !" message and waits for a
// key; a lock that fails ends the save through its own Reluare/Abandon
// question, without that message. Locks taken are released on every path,
// also when a step throws.
//
// A table's own steps run with every lock held, in this order:
//   checks        before the counter compare (for an add: after the append,
//                 before the key look-up); a check that fails shows its own
//                 message and the save ends Refused, an appended record
//                 deleted again;
//   before_write  once the compare passed, before the fields are written;
//   after_write   once the record is written and committed (for an add:
//                 once the key stood its re-check).
//
// A save may also run inside a journal transaction (`journal`, the
// transaction's name; `journal_alias` the table's catalog alias): it begins
// before any lock (a pending one ends the save with "Tranzactia " + name +
// " neterminata ! " + "... ABANDONATA"), the record's image (an edit or a
// delete) or the appended record's number (an add) is journalled before the
// change, and the transaction ends, committed, before the locks are
// released; on every other way out (a refusal, a changed counter, a lock
// given up, a step that throws) it is rolled back, so the table is as it
// was. Two verifications belong with it:
//   verify_before once the compare passed, before anything is written; false:
//                 refused, nothing written;
//   verify_after  once the record is written; false: refused, the change
//                 rolled back from the journal (without a journal the write
//                 stays: give both or neither).
// With `lock_file_for_add` an add takes the table's file lock before the
// others and appends under it (always so with a journal).
//
// All of them work on the current work area, which stays current.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "xbase/value.h"

namespace services {

// What a table adds to the rule. Every member may stay empty.
struct SaveSteps {
  std::function<bool()> lock_related;    // locks the related records (false: gave up)
  std::function<void()> unlock_related;
  std::function<bool()> related_check;   // the table's check of its related records
  bool logged = true;                    // take the event-log lock and write its entries
  std::string log_text;
  std::function<bool()> checks;          // false: refused, its message shown
  std::function<void()> before_write;
  std::function<void()> after_write;
  std::string journal;
  std::string journal_alias;
  std::function<bool()> verify_before;
  std::function<bool()> verify_after;
  bool lock_file_for_add = false;
};

// Saved; Changed: the counter, the record or the key moved on (message
// shown); NotLocked: a lock was given up; Refused: a check said no.
enum class SaveResult { Saved, Changed, NotLocked, Refused };

// The counter of the current record, 0 when the table has none.
int record_counter();
// The counter after a save: +1, and 999 becomes 0.
int next_counter(int counter);

// Reads the current record with `read_fields` until its counter is stable;
// returns the counter read.
int read_stable(const std::function<void()>& read_fields);

SaveResult save_edit(int buffer_counter, const std::function<void()>& write_fields, const SaveSteps& steps = {});

// The key a new record must not share: the index order that holds it and
// the key value as sought there.
struct UniqueKey {
  int order = 1;
  xb::Value key;
};

// `key_exists` answers whether the key is there already (the table's lookup);
// it runs with the appended blank record current.
SaveResult add_record(const std::function<bool()>& key_exists, const std::function<void()>& write_fields,
                      const SaveSteps& steps = {}, const std::optional<UniqueKey>& unique = std::nullopt);

SaveResult delete_record(int buffer_counter, const SaveSteps& steps = {});

}  // namespace services
