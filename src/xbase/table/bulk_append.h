// Appending many records to a table whose orders are open, their index keys
// added a batch at a time instead of one append at a time.
//
// While a BulkAppend is alive, WorkArea::append() on its area does not write:
// it queues the record it stood on and stands on a new blank one (numbered
// after the queued ones), which the caller fills with put() as usual. When
// about 1 MB of records is queued, and at every other flush of the area (a
// move, a lock or unlock, commit, close, finish()), the queue is written out
// as one batch:
//   1. every order's key of every queued record is computed (a key that
//      cannot be computed raises here: nothing of the batch is written and
//      its records are dropped);
//   2. the batch is announced in the table's intent file (its first record:
//      every record from there to the end of the table is an append whose
//      keys may not all be in);
//   3. the records go to the table through Dbf::append_block (behind the end
//      mark, the count, then the records whole: a kill leaves them uncounted,
//      which the next open cuts off, or counted and whole or marked deleted);
//   4. each order takes the batch's keys, sorted, in one update (written
//      copy-on-write: a kill leaves the order without any of them or with
//      all of them);
//   5. the announcement goes.
// A kill between 2 and 5 is completed as a killed single append is: the next
// writable open (or the station that next takes the file lock) puts the keys
// of every announced record into its orders; readers that take no lock step
// over them meanwhile, so no open fails on a counted record missing from an
// index. A write that fails in 4 (a full disk) leaves the announcement for
// that repair and raises.
//
// The area must be writable and held: opened exclusively, or shared with the
// file lock held (no other station appends meanwhile, so the queued records'
// numbers hold). LASTREC() counts the records written out so far; RECNO() of
// the record being filled is its number to be. The write watcher (the undo
// journal) sees each record just before its batch is written. A unique order
// keeps the first record of a key, as a single append does.
#pragma once

#include "xbase/table/workarea.h"

namespace xb::table {

class BulkAppend {
 public:
  // Raises a logic error when the area is read-only, or shared without the
  // file lock.
  explicit BulkAppend(WorkArea& area);
  // Writes what is queued, quietly: without finish(), a write that fails
  // drops the queued records (the caller is leaving by an exception).
  ~BulkAppend();
  BulkAppend(const BulkAppend&) = delete;
  BulkAppend& operator=(const BulkAppend&) = delete;

  // Writes what is queued and ends the batching; raises what the write raises.
  void finish();

 private:
  WorkArea& area_;
  bool done_ = false;
};

}  // namespace xb::table
