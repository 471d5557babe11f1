// One open DBF table file: its structure, record count and record I/O.
//
// The object owns the descriptor (closing it drops exactly this open's
// locks). Exclusive opens (nobody else has the table open) read consecutive
// records in blocks of 256 KB, so sequential scans cost few system calls,
// keep up to 8 MB of the records read out of sequence in groups of 4 KB
// (walks in index order, seeks), and trust the record count. Shared opens (also read-only ones) read every
// record from the file under its transfer guard (locks.h), so another
// station's write is seen whole or not at all: a record reached otherwise
// than by stepping forward alone, and a forward sweep in runs that grow from
// 8 records to 256 KB, each run under one guard. Records read ahead serve
// the sweep only: for 50 ms at most, and not after drop_cache() or a move
// elsewhere. The caller re-reads the count (refresh_count) where another
// station may have appended.
//
// Write order, so that a process killed between any two writes leaves the
// table as it was or with the change whole: a record in one write, and one
// that crosses a page of the file announced first in the table's intent
// file (intents.h), which the next holder of the record completes; an
// appended record goes in behind the end mark (its first byte kept 0x1A, so
// readers that go by the end mark do not see it), is marked deleted, then
// counted, then given its own first byte (also in exclusive use); the
// header's date of last update with every changed record. A failed append
// (a full disk) cuts the file back to what it was.
//
// Crash debris is dealt with when a writable open starts: bytes past the
// counted records (an append killed before its count) are cut off, and
// intents whose writer is gone are completed or discarded. Either, seen by
// any open, is a crash sign (crash_signs()): the caller checks the indexes.
// A read-only open looks for such intents when first asked (crash_signs(),
// rebuild_pending()) or with its first read_run(), whichever comes first:
// only its index opens ask, and a later look finds all an earlier one would.
// Until a writable station completes an intent, readers that take no lock
// (shared and read-only opens) read the record as the intent has it, never
// half written: a record that crosses a page, read alone or in a run, is
// looked up in the intent file (one read of its first page).
//
// Damaged files (header lying about its length or record count, cut short,
// zero length, unknown version) are reported through the error block naming
// the file; nothing here reads past the end or trusts a length it read, and
// offsets are computed in 64 bits.
#pragma once

#include <cstdint>
#include <functional>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "xbase/table/dbf_format.h"
#include "xbase/table/field_names.h"
#include "xbase/table/file.h"
#include "xbase/table/intents.h"

namespace xb::table {

class Dbf {
 public:
  // Reads and checks the header of an open file. `exclusive`: no other
  // station has the table open, so records are cached and a count past the
  // end of the file is damage at once (in shared use it may be a header
  // being written: it is read again).
  Dbf(File file, bool exclusive);
  Dbf(const Dbf&) = delete;
  Dbf& operator=(const Dbf&) = delete;

  const File& file() const { return file_; }
  const std::string& path() const { return file_.path(); }
  const dbf::Header& header() const { return header_; }
  const std::vector<dbf::Field>& fields() const { return header_.fields; }
  int record_length() const { return header_.record_length; }
  bool has_memo() const;
  // Index of a field by name (case-insensitive; the first of two fields
  // named alike), or -1.
  int field_index(std::string_view name) const { return names_.find(name); }

  std::uint32_t record_count() const { return header_.records; }
  // Re-reads the record count from the header (another station may have
  // appended or zapped) and returns it.
  std::uint32_t refresh_count();

  // Reads record `recno` (1..record_count) into `out` (record_length
  // bytes), from the file.
  void read(std::uint32_t recno, char* out);
  // The bytes of record `recno` (1..record_count), valid until the next
  // view(); served from the block of consecutive records when caching.
  const char* view(std::uint32_t recno);
  // view() of a record this open holds locked, read from the file in
  // shared use: nobody else writes it, so it is read without its transfer
  // guard (and as an intent that a killed writer left has it).
  const char* view_held(std::uint32_t recno);
  // Writes record `recno` in one write; a record that crosses a page of
  // the file is announced in the intent file first (prepare_write()).
  void write(std::uint32_t recno, const char* record);
  // Makes sure write(recno) cannot fail for want of room in the intent
  // file; raises (a full disk) before anything is written.
  void prepare_write(std::uint32_t recno);
  // Completes writes of `recno` (0: of every record) that a killed process
  // left half done. The caller holds the record (or the file, or the table
  // exclusively). With `claim_appends` (the file lock just taken by an area
  // with orders) a killed writer's appends are claimed as a writable open
  // claims them, for the area to key them at once.
  void recover(std::uint32_t recno, bool claim_appends = false);
  // Whether this open found signs of a process killed while writing (see
  // above): the indexes may be out of step with the table.
  bool crash_signs() {
    look_at_open();
    return crash_signs_;
  }
  // Notes a whole-table rebuild (PACK, ZAP) in the intent file until
  // end_rebuild(), so that a kill in between is a crash sign for the next
  // open. Raises on a full disk before anything is changed.
  void begin_rebuild(OrderSet orders);
  void end_rebuild();
  // Announces the append of record `recno` in the intent file until
  // end_append(), so that a kill before its keys are all in is completed by
  // the next writable open. False when it could not be announced (no slot:
  // the append goes on unguarded); raises on a full disk.
  bool announce_append(std::uint32_t recno, OrderSet orders);
  void end_append();
  // announce_append() for a batch: every record from `first` to the end of
  // the table (bulk_append.h). Ended by end_append().
  bool announce_append_batch(std::uint32_t first, OrderSet orders);
  // Announces a change of record `recno`'s keys in the intent file until
  // end_key_change(), made after the record is written: a kill after its
  // index entries moved and before the record was written is completed by
  // the next writable open (the keys of the record as it stands go in).
  // False when it could not be announced (no slot, a write that failed):
  // the caller then keeps the order that needs no announcement.
  bool announce_key_change(std::uint32_t recno, OrderSet orders);
  // `written`: the record is written. In exclusive use the announcement
  // then stays until this open's next intent or its close (a kill between
  // leaves a record already keyed, which the repair finds so).
  void end_key_change(bool written = false);
  // Appends and key changes a killed writer announced and left: the records
  // this writable open claimed at its start (an append marked deleted when
  // it was still the blank record), whose keys, as the record stands, its
  // orders must take in; appends_keyed()
  // clears those whose writer's indexes are all among `index_paths` (the
  // orders that keyed them) and leaves the others to later opens.
  std::vector<std::uint32_t> unkeyed_appends() const;
  void appends_keyed(const std::vector<std::string>& index_paths);
  // Gives back the claim on record `recno`'s append or key change (its
  // keys could not be put in here: another station holds the record or
  // the file): a later open, or the next station to take the file lock,
  // completes it.
  void let_go_append(std::uint32_t recno);
  // Whether record `recno` is announced as appended with its keys not all
  // in, or as changing its keys (by a living writer, or a killed one nobody
  // has completed yet): an index may lack it, or hold its new key while it
  // still holds the old one, without being damaged.
  bool keys_pending(std::uint32_t recno);
  // Whether this open found a PACK or ZAP whose writer was killed before
  // the indexes were built again: the work area builds each order it opens
  // anew (a read-only one privately); rebuild_done() clears the intent when
  // the writer's indexes are all among `index_paths` (the orders built).
  bool rebuild_pending() {
    look_at_open();
    return rebuild_pending_;
  }
  void rebuild_done(const std::vector<std::string>& index_paths);
  // Gives back the claim on the rebuild (the orders could not be built
  // here): a later open builds them. This open still builds each order it
  // opens.
  void let_go_rebuild();
  // Writes `record` after the last record, with the end-of-file mark, then
  // the new count and today's date into the header. Shared callers hold the
  // header lock and have refreshed the count. Returns the new record number.
  // When the record cannot be written the file is cut back and the failure
  // raised. With `left_deleted` the record stays marked deleted (its first
  // byte not written): the caller writes it whole soon after, so that no
  // reader sees it live and blank in between (exclusive use, where none
  // does; a kill in between leaves a blank deleted record, as the repair
  // of an append never filled makes of it).
  std::uint32_t append(const char* record, bool left_deleted = false);
  // Appends `count` records laid back to back, in the write order of
  // append() taken a block at a time: the records behind the end mark, each
  // marked deleted (the first the end mark); the first marked deleted; the
  // new count; then the records whole. A kill leaves them uncounted, or
  // counted with some still marked deleted, never a live record the count
  // does not take in. Four writes a block, for one writer filling a table
  // (a table being made, whose orders are built afterwards). Returns the
  // number of the last record.
  std::uint32_t append_block(const char* records, std::size_t count);
  // Writes the count and today's date into the header.
  void write_header();
  // PACK and ZAP (exclusive use): a new file with this header and the
  // records next() gives (record_length bytes each; nullptr at the end) is
  // written beside the table, held exclusively, and renamed over it; this
  // open goes on with it. A kill leaves the old file or the new one; a
  // failure (a full disk) leaves the old one and is raised.
  void rewrite(const std::function<const char*()>& next);
  void sync() { file_.sync(); }
  // Whether this open holds the table's file lock (shared use). While it
  // does, no other station writes a record or appends (a writer holds the
  // record or the header, both inside the file lock's range) nor starts an
  // intent: reads go without the transfer guard, and once the intent file
  // was found without record images it is not looked at again until the
  // lock goes or this open uses its intents for anything else.
  // A record read while the lock is held is served again from what was
  // read until the lock goes or this open writes.
  void set_file_held(bool held) {
    file_held_ = held;
    held_without_images_ = false;
    held_single_ = 0;
  }
  // Shared use: reads records first..first+count-1 (all counted) in one
  // read under one transfer guard, and serves view() of any of them from
  // it, in any order, until drop_cache() or a view() of another record.
  // For a caller that looks at a few records at once and reads again
  // singly what it needs fresh (the check of the last records at an index
  // open). Exclusive use: nothing (view() reads blocks anyway). True when
  // the records were read.
  bool read_run(std::uint32_t first, std::uint32_t count);
  // Whether a read_run() of exactly these records still serves view().
  bool holds_run(std::uint32_t first, std::uint32_t count) const {
    return run_ && block_count_ == count && block_first_ == first;
  }
  // Forgets cached records (another station may have written them).
  void drop_cache() {
    run_ = false;
    block_count_ = 0;
    drop_groups();
  }

 private:
  // `open_look`: a read-only open's look for a killed writer's intents
  // (recover_at_open) is made with this read when still to be made.
  void load_block(std::uint32_t first, std::uint32_t count, bool open_look = false);
  // view() of the next record of a forward sweep in shared use.
  const char* read_ahead(std::uint32_t recno);
  // view() of a record reached otherwise in exclusive use.
  const char* from_group(std::uint32_t recno);
  // A record written: its group, when kept, takes the new bytes. Groups
  // never hold records past the count they were read at; a table that
  // shrinks forgets them all.
  void update_group(std::uint32_t recno, const char* record);
  void drop_groups();
  // Writes the count and today's date (the caller holds the count's guard).
  void put_header();
  // The header's date of last update made today's, once a day.
  void touch_date();
  // Whether a file of `size` bytes holds `records` whole records.
  bool holds(std::uint64_t records, std::int64_t size) const;
  // Whether a write of the record may be split by a kill.
  bool crosses_page(std::uint32_t recno) const;
  IntentLog& intents();
  // The open's look for crash debris (see the top).
  // `size` is the file's size taken right after the header was read.
  void recover_at_open(std::int64_t size);
  void cut_tail(std::int64_t size);
  void cut_past_count();
  void replay(const Orphan& o);
  // An append intent found at open: claimed for the work area to key it.
  void claim_append(const Orphan& o, bool file_locked = false);
  // Whether this open holds the orphan's slot already (claimed at its open).
  bool holds(const Orphan& o) const;
  // Records first..first+count-1 just read into `records`: one that a
  // writer killed in the middle of its write left half written is replaced
  // by the writer's intent. Shared opens only (an exclusive one completed
  // every intent at open), under the records' transfer guard or the file
  // lock, so that no completion of the intent comes between the read and
  // this look.
  void apply_intents(std::uint32_t first, std::uint32_t count, char* records, bool open_look = false);
  // A read-only open's look for the intents of killed writers (crash signs,
  // a rebuild left undone), made when first needed.
  void look_at_open();
  void note_orphans(const std::vector<Orphan>& gone);

  File file_;
  std::uint64_t identity_ = 0;  // the file's inode, which its intents name
  // Read once, by the constructor, which builds names_ from its fields:
  // nothing else assigns the field list (a structure change opens anew).
  dbf::Header header_;
  FieldNames names_;
  bool exclusive_;
  bool file_held_ = false;
  bool held_without_images_ = false;  // file held, and the intent file had no images
  int date_written_ = 0;  // the day (yyyymmdd) last written into the header
  std::vector<char> block_;
  std::vector<char> single_;  // view() of a record outside the block
  std::uint32_t held_single_ = 0;  // the record single_ holds, read while the file is held
  std::uint32_t block_first_ = 0;
  std::uint32_t block_count_ = 0;
  std::uint32_t last_read_ = 0;
  std::unique_ptr<IntentLog> intents_;
  bool crash_signs_ = false;
  bool open_look_pending_ = false;  // read-only: the open's look not made yet
  bool key_change_announced_ = false;  // this open's slot holds a key change
  std::vector<Orphan> unkeyed_;  // claimed append intents of killed writers
  bool rebuild_pending_ = false;
  std::vector<Orphan> rebuild_;  // the claimed rebuild intent (writable opens)
  std::uint32_t ahead_ = 0;  // records in the last run read ahead (shared)
  bool run_ = false;         // the block is a read_run()'s, served in any order
  double block_time_ = 0;    // when that run was read
  // Exclusive use: groups of records by group number, oldest first in the
  // order, for records reached out of sequence (index order, seeks).
  std::unordered_map<std::uint32_t, std::vector<char>> groups_;
  std::deque<std::uint32_t> group_order_;
};

// Opens the file at `path` (the exact name) for reading, or reading and
// writing. Returns the descriptor, or -errno.
int open_file(FileSystem& fs, const std::string& path, bool writable);

// Creates an empty table (and its memo file when a field is M), replacing
// any file of that name. On failure the error block decides: true = made,
// false = given up quietly.
bool create_table(const std::string& path, std::vector<dbf::Field> fields);

}  // namespace xb::table
