// Filling a table nobody else sees yet (a rewrite's staging table, made
// and thrown away by one writer): records are built in a buffer and written
// a block at a time, without the per-record crash bookkeeping of
// WorkArea::append (intent, count and date written for every record).
//
// The table must be open exclusively and writable in `to`, with no order
// open (its indexes are built after the fill, from what it holds). Each
// record starts blank; put()/put_raw()/remove() shape it and append()
// queues it. Blocks of about 1 MB go to the file through Dbf::append_block
// (records behind the end mark, the count, then the records whole: a kill
// leaves them uncounted or counted and marked deleted, never half a record
// counted live). Memo texts go to fresh blocks of the memo file when put,
// as WorkArea::put writes them. finish() writes what is queued; the area
// then counts every record appended. A value that does not fit raises the
// same data error as WorkArea::put; a write that fails (a full disk) cuts
// the table back to its last whole block and raises the I/O failure.
// Records still queued when the object goes without finish() are dropped
// (the fill was abandoned: the caller throws the table away).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "xbase/table/workarea.h"
#include "xbase/value.h"

namespace xb::table {

class BulkFill {
 public:
  explicit BulkFill(WorkArea& to);
  BulkFill(const BulkFill&) = delete;
  BulkFill& operator=(const BulkFill&) = delete;

  // The field `index` of the record being built: a value (memo texts
  // included), or its stored bytes (cut or blank-padded to the width; not
  // for memo fields).
  void put(int index, const Value& value);
  void put_raw(int index, std::string_view bytes);
  // The record being built is marked deleted.
  void remove();
  // The record being built is queued; the next one starts blank.
  void append();
  // Writes every queued record.
  void finish();
  // Records appended so far (queued ones included).
  std::uint32_t appended() const { return appended_; }

 private:
  void write_queued();

  WorkArea& to_;
  std::vector<char> record_;
  std::vector<char> queued_;
  std::uint32_t appended_ = 0;
};

}  // namespace xb::table
