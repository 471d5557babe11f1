// A work area: one open table with its memo file, its index orders, filter,
// record buffer and position, and the locks this open holds.
//
// Position follows the classic rules: past the last record the area stands
// on the phantom record LASTREC()+1, whose fields read as blank values of
// full width, with EOF() true; a skip back past the first record leaves the
// area on the first record with BOF() true; an empty set gives both. Moves
// honour SET DELETED and the filter; order 0 is the natural order.
//
// Field writes go to the record buffer and reach the file (and every index)
// when the area moves, commits, unlocks or closes. In shared mode a write
// needs the record or file lock; records are read fresh on every positioning
// and after every lock; the record count is re-read before appends and at the
// end of the table; read-only shared opens follow the same rule, as other
// stations write while they read. Exclusive opens (read-only or not) cache.
//
// Write order: memo text to fresh blocks when the field is set; at flush
// every index key is computed first, then the new index entries go in, the
// record is written in one write, and the old entries go out. A record that
// trades a key for another is announced in the table's intent file first;
// each index then takes the new entry and lets the old one go in one
// update, before the record is written (a kill in between is completed by
// the next writable open; readers step over the record meanwhile). An append
// writes the blank record and its count; its keys go in once, at the next
// flush, for the record as it then stands, before it is written (until then
// the append is announced in the table's intent file, so a kill in between
// is completed by the next writable open, and readers step over it). A key that cannot be
// computed, or a file that cannot grow (a full disk), leaves the table and
// its indexes as before the operation, and the error is raised.
//
// Failures go through the error block (errors.h). Operations that the error
// block may give up quietly (opens, locks, appends) return false then.
// A WorkArea belongs to the WorkAreas of one runtime and is used only while
// that runtime runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/table/dbf.h"
#include "xbase/table/dbt.h"
#include "xbase/table/key_plan.h"
#include "xbase/table/locks.h"
#include "xbase/table/ntx.h"
#include "xbase/value.h"

namespace xb::table {

class WorkAreas;

// How a table is opened.
struct OpenMode {
  bool shared = false;
  bool readonly = false;
};

// What INDEX ON builds.
struct IndexSpec {
  std::string path;        // the .ntx file (extension added when missing)
  std::string key;         // key expression text, stored in the file
  std::string condition;   // FOR expression text, empty for none
  bool unique = false;
  bool additive = false;   // keep the area's other orders open
  BlockPtr key_block;      // evaluated instead of compiling `key`, when given
  BlockPtr condition_block;
};

class WorkArea {
 public:
  WorkArea(WorkAreas& owner, int number, std::string alias, std::unique_ptr<Dbf> dbf, std::unique_ptr<Dbt> dbt,
           OpenMode mode);
  ~WorkArea();
  WorkArea(const WorkArea&) = delete;
  WorkArea& operator=(const WorkArea&) = delete;

  int number() const { return number_; }
  const std::string& alias() const { return alias_; }
  const std::string& path() const { return dbf_->path(); }
  bool shared() const { return mode_.shared; }
  bool readonly() const { return mode_.readonly; }
  // Opened exclusively: nobody else has the table open.
  bool exclusive() const { return !mode_.shared; }
  // Whether reads must go to the file each time: shared opens (read-only
  // ones too) may see other stations' writes. Exclusive opens cache.
  bool fresh_reads() const { return mode_.shared; }
  Dbf& dbf() { return *dbf_; }
  // The memo file (nullptr: the table has none).
  Dbt* memo_file() { return dbt_.get(); }

  // ---- Position ----
  std::uint32_t recno() const { return recno_; }
  std::uint32_t lastrec();
  bool eof() const { return eof_; }
  bool bof() const { return bof_; }
  // Records read from the file since the area was opened (tests and the
  // benchmarks count the reads of an operation with it).
  std::uint64_t records_read() const { return records_read_; }
  bool found() const { return found_; }
  bool deleted() {
    ensure_loaded();
    return current_[0] == dbf::kDeleted;
  }

  void go_to(std::uint32_t recno);
  void go_top();
  void go_bottom();
  void skip(long n = 1);
  // Seeks in the controlling order: character values match as a prefix of
  // the key; numbers and dates are encoded as the order stores them. `soft`
  // leaves the area on the next greater key when there is no match; `last`
  // finds the last match instead of the first. Returns FOUND().
  bool seek(const Value& key, bool soft = false, bool last = false);

  // ---- Fields ----
  const std::vector<dbf::Field>& fields() const { return dbf_->fields(); }
  int field_index(std::string_view name) const { return dbf_->field_index(name); }
  // The field's value in the record buffer (memo text for M fields).
  Value get(int index);
  // The field's bytes as stored in the record buffer.
  std::string_view raw(int index) {
    ensure_loaded();
    const dbf::Field& f = fields().at(static_cast<std::size_t>(index));
    return std::string_view(current_ + f.offset, static_cast<std::size_t>(f.length));
  }
  void put(int index, const Value& v);
  // Puts stored bytes back into a field other than a memo (a before-image
  // kept by the undo journal), cut or padded with blanks to its width.
  void put_raw(int index, std::string_view bytes);
  // The bytes of a field other than a memo in the current record, for the
  // caller to overwrite whole with stored text (checked as put_raw checks;
  // nullptr on the phantom record, which takes no values).
  char* field_to_write(int index);
  void remove();
  void recall();
  // Adds a blank record and stands on it (locked in shared mode; with
  // `release_locks` the area's other record locks go first). False when the
  // error block gave up (NETERR).
  bool append(bool release_locks = true);
  // Writes a changed record buffer to the file and the indexes.
  void flush();
  // flush() and hand the files (table, memo and indexes) to the disk.
  void commit();
  // The current record's bytes as they stand in the record buffer (the
  // deletion flag, then every field), record_length bytes.
  std::string_view record_bytes() {
    ensure_loaded();
    return std::string_view(current_, buffer_.size());
  }
  // Called with the record number and the bytes just before each write of a
  // whole record by this area (an append's blank record, a flush), so that
  // the undo journal can note what an appended record holds before it does.
  // What it raises stops the write. One watcher; an empty one removes it.
  using WriteWatch = std::function<void(WorkArea&, std::uint32_t recno, std::string_view bytes)>;
  void watch_writes(WriteWatch watch) { write_watch_ = std::move(watch); }

  // ---- Batched appends (bulk_append.h says how; BulkAppend runs them) ----
  void begin_batch();
  // Writes what is queued and ends the batching; `quiet` (a destructor):
  // a failure drops the queued records instead of raising.
  void end_batch(bool quiet = false);
  bool batching() const { return batching_; }

  // ---- Orders ----
  int order_count() const { return static_cast<int>(orders_.size()); }
  int order() const { return order_; }
  // 0 = natural order; out of range leaves the order unchanged.
  void set_order(int n);
  // The order whose file name (without extension) matches, 0 when none.
  int order_by_name(std::string_view name) const;
  std::string order_name(int n) const;
  std::string order_key(int n) const;
  std::string order_condition(int n) const;
  // Opens an index file as one more order (the first becomes controlling).
  // Its key expression is compiled from the file unless `key` is given.
  // False when the error block gave up. The newest records are checked to
  // be in it, unless `unchecked` (a rollback that settles them itself).
  bool add_index(const std::string& path, BlockPtr key = nullptr, bool unchecked = false);
  void clear_indexes();
  // INDEX ON: builds the file and makes it the controlling order.
  bool create_index(const IndexSpec& spec);
  // Builds every order anew. In shared use the files are rebuilt in place
  // holding the table's file lock, which is waited for while another
  // station holds it (the error block retries or gives up: nothing is
  // built, NETERR is set).
  void reindex();

  // ---- Filter and LOCATE ----
  void set_filter(BlockPtr block, std::string text);
  void clear_filter();
  const std::string& filter_text() const { return filter_text_; }
  bool has_filter() const { return filter_ != nullptr; }
  // The filter block itself, so a caller can put the same filter back later.
  const BlockPtr& filter_block() const { return filter_; }
  // LOCATE FOR cond [WHILE w]: from the top (or from here with `rest`).
  bool locate(BlockPtr condition, BlockPtr while_condition = nullptr, bool rest = false);
  bool continue_locate();

  // ---- Locks ----
  // Tries once to lock a record (0: the current one); `release_others` =
  // the classic RLOCK, which first drops the area's other record locks.
  bool lock_record(std::uint32_t recno, bool release_others);
  bool lock_file();
  // Releases one record (recno) or everything (0).
  void unlock(std::uint32_t recno = 0);
  bool file_locked() const { return locks_.holds_file(); }
  std::vector<std::uint32_t> locked_records() const { return locks_.records(); }

  // ---- Whole table (exclusive use only) ----
  void zap();
  void pack();

  // Reads the current record's key of order n (1-based), as stored.
  std::string current_key(int n);
  // Compares order n with a scan of the table: every record whose key the
  // order should hold is there under its key, and nothing else. A record
  // missing is reported as a damaged index (corruption error naming the
  // index); an entry left over from an interrupted change of a record that
  // is in the order under its key is dropped (drop_stale_entry). For use
  // after a crash signal; reads the whole table and index.
  void verify_order(int n);
  // Makes every order hold, for each of these records, exactly the entry of
  // its key: entries of the record under another key go, a missing one
  // comes in. A change cut off by a kill between its new index entries and
  // its record (or an append between its count and its keys) leaves such
  // entries; the undo journal's rollback, which writes those records again,
  // settles them. Walks each order once; holds the file lock when shared
  // (taken and given back when the area did not hold it; waited for as
  // REINDEX waits).
  void settle_keys(const std::vector<std::uint32_t>& recnos);

  // Flushes and releases; the area is unusable afterwards. Never throws
  // when `quiet` (used from destructors).
  void close(bool quiet = false);

 private:
  struct Order {
    std::unique_ptr<Ntx> ntx;
    BlockPtr key;
    BlockPtr condition;
    char type = 'C';
    std::string name;
    Ntx::Cursor cursor;
    bool positioned = false;  // the cursor stands on the current record
    KeyPlan plan;             // the key straight from the record, when simple
  };

  // Runs `fn` with this area current.
  template <class Fn>
  auto in_area(Fn&& fn);
  void load(std::uint32_t recno);
  void to_phantom();
  bool visible();
  void ensure_writable();
  void ensure_exclusive(const char* operation);
  std::string key_of(Order& o);
  bool condition_of(Order& o);
  std::string encode_key(const Order& o, const Value& v) const;
  std::string search_key(const Order& o, const Value& v) const;
  std::unique_ptr<Order> open_order(std::unique_ptr<Ntx> ntx, BlockPtr key, BlockPtr condition);
  // A block's value over a record image (the blank record, a record about
  // to be written), with this area current.
  Value value_on(const BlockPtr& block, const std::vector<char>& image);

  // The index side of writing a record (ntx_update.cc). key_changes()
  // evaluates every order's condition and key for the record as it was
  // (`before`; nullptr for a new record) and as it will be written
  // (`after`), and raises before anything is written when a key cannot be
  // evaluated or stored. add_new_keys() puts the new entries in (each index
  // in one update): before writing a changed record, so that it is always
  // found under its key, and after writing an appended one.
  // remove_old_keys() takes the replaced entries out after the record is
  // written.
  struct KeyChange {
    Order* order = nullptr;
    bool old_in = false;
    bool new_in = false;
    std::string old_key;
    std::string new_key;
  };
  std::vector<KeyChange> key_changes(const char* before, const char* after);
  void add_new_keys(const std::vector<KeyChange>& changes, std::uint32_t recno);
  void remove_old_keys(const std::vector<KeyChange>& changes, std::uint32_t recno);
  // add_new_keys() for each index in turn; when one fails, the entries the
  // others took are taken out again and the failure raised.
  void add_new_keys_or_none(const std::vector<KeyChange>& changes, std::uint32_t recno);
  // Whether some index trades an old key of the record for a new one (a
  // change worth announcing, so that each index is updated once).
  static bool moves_keys(const std::vector<KeyChange>& changes);
  // Each index in one update: the new entry in, the old one out (the
  // change announced, the record not written yet). When one index fails,
  // the others are put back as they were and the failure raised.
  void move_keys_or_none(const std::vector<KeyChange>& changes, std::uint32_t recno);
  // Adds a blank record as `recno` (the header lock held in shared use).
  void add_record(std::uint32_t recno);
  void back_to(std::uint32_t recno, bool eof);
  // The entry the order's cursor stands on must hold the loaded record's
  // key; another station's write in progress is waited out (false: the
  // entry went away meanwhile, step on), anything else is a damaged index.
  bool check_entry(Order& o);
  // Whether the loaded record is in the order under the cursor's key.
  bool holds_entry_key(Order& o);
  // check_entry() once the record was seen to hold another key.
  bool wait_out_entry(Order& o);
  // Whether the loaded record is where the order wants it: under its own
  // key (a unique order: some record is), or in no entry when its
  // condition leaves it out.
  bool in_order_as_it_is(Order& o);
  // The entry (key, recno) does not match its record, which is loaded. When
  // the record is in the order as it is, the entry is what a write cut off
  // between putting its new entries in and taking the old ones out left: a
  // writable open drops it (holding the record in shared use; held by
  // another station, it is being written and is left alone), a read-only
  // one steps over it; true then. False when the record is not in the
  // order (damage).
  bool drop_stale_entry(Order& o, const std::string& key, std::uint32_t recno);
  // Makes the order's key plan when its expression is simple and gives the
  // expression's keys on sample records.
  void plan_key(Order& o);
  // The last records of the table must be in the order; checked when an
  // index is opened. An append killed before its keys went in is completed
  // here by a writable open (its announced record, however far back, and
  // the newest records when none is announced: a table left so by a version
  // that did not announce appends); a read-only open steps over them. A
  // record missing before a keyed one is damage.
  void check_recent(Order& o);
  // Shared use: the table's last records (those check_recent() looks at)
  // in one read (Dbf::read_run), made before an index is opened.
  void read_recent();
  // Whether records from..count, as the tail's run (Dbf::read_run) has
  // them, are all in the order or left out by its condition.
  bool recent_all_keyed(Order& o, std::uint32_t from, std::uint32_t count);
  // Puts record `recno`, loaded, into the order under its key when it is
  // not there (the caller holds what a write of the order needs).
  void key_into(Order& o, std::uint32_t recno);
  // Whole-table operations (workarea_rebuild.cc). fill() puts the table's
  // keys of order o into `ntx`, replacing what it held; build() makes
  // order o anew: in exclusive use in a file beside it renamed over it (a
  // kill leaves the old index or the new one), in shared use in place under
  // the index's lock (other stations keep the file open; the caller holds
  // the file lock, see FileHold); install() puts a
  // file built beside `target` in place and makes it the order's.
  void fill(Order& o, Ntx& ntx);
  void build(Order& o);
  void install(Order& o, const std::string& temp, const std::string& target);
  // An order opened after a PACK or ZAP whose indexes were not built again
  // (a killed writer): built anew, in a private scratch file for a read-only
  // open (the file on disk stays as it is), in place under the file lock
  // for a shared one. False when that lock was given up (NETERR set); then,
  // as when the build fails, the rebuild is left to a later open.
  bool build_after_crash(Order& o);
  // The file names of the open orders (what intents name a writer's
  // indexes by).
  std::vector<std::string> order_files() const;
  // Keys the appends a killed writer left, claimed by this area, into each
  // of its orders; the area's position is kept.
  void key_claimed_appends();
  // ZAP's empty memo file, written beside `memo` (raises on failure).
  File empty_memo_beside(const std::string& memo);
  // PACK and ZAP: every order built again after the table was replaced.
  void build_all_after_rewrite();
  Order* controlling() { return order_ > 0 ? orders_[static_cast<std::size_t>(order_ - 1)].get() : nullptr; }
  // Puts the controlling order's cursor on the current record.
  bool place_cursor(Order& o, bool& exact);
  bool step(bool forward);
  bool order_step(Order& o, bool forward);
  std::uint32_t check_recno(const Order& o, std::uint32_t recno);
  void refresh_after_lock();
  void drop_positions();
  // Tells the orders whether this area holds the table's file lock (their
  // reads then trust the index unchanged until it goes).
  void tell_orders_file_held(bool held);
  // In shared use, the table's file lock for a write that changes an index
  // otherwise than through the keys of a record it holds: a REINDEX in
  // place, the rebuild after a killed PACK or ZAP, settling keys. A station
  // holding the file lock reads the index without looking for changes, so
  // these wait for it as other locks are waited for: the error block
  // retries or gives up (held() false, NETERR set). Taken unless the area
  // holds it already, and then released at the end, the records it holds
  // kept. Exclusive use: held, nothing taken.
  class FileHold {
   public:
    explicit FileHold(WorkArea& area);
    ~FileHold();
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;
    bool held() const { return held_; }

   private:
    WorkArea& area_;
    bool held_ = false;
    bool taken_ = false;
  };

  WorkAreas& owner_;
  int number_;
  std::string alias_;
  std::unique_ptr<Dbf> dbf_;
  std::unique_ptr<Dbt> dbt_;
  OpenMode mode_;
  TableLocks locks_;
  std::vector<std::unique_ptr<Order>> orders_;
  int order_ = 0;

  // The record is read when first needed after positioning (a seek or skip
  // that only looks at keys reads no record).
  void ensure_loaded() {
    if (!loaded_) {
      current_ = dbf_->view(recno_);
      loaded_ = true;
      ++records_read_;
    }
  }
  // The record as it was before its first change, for the keys it leaves
  // and to put back on a failed write. A record staged for a batch is new:
  // its batch writes it whole and never reads this.
  void keep_original() {
    if (!dirty_ && !batch_staged_) original_ = buffer_;
  }
  // Makes the record buffer the area's own copy, before a change.
  void own() {
    ensure_loaded();
    if (current_ != buffer_.data()) {
      std::copy(current_, current_ + buffer_.size(), buffer_.begin());
      current_ = buffer_.data();
    }
  }
  // The current record's bytes: the table's cached block while only read,
  // else buffer_.
  const char* current_ = nullptr;
  std::vector<char> buffer_;
  std::vector<char> original_;  // the record as read, while buffer_ has changes
  bool loaded_ = true;
  bool dirty_ = false;
  std::uint32_t recno_ = 1;
  std::uint64_t records_read_ = 0;
  bool eof_ = true;
  bool bof_ = true;
  bool found_ = false;

  WriteWatch write_watch_;
  BlockPtr filter_;
  std::string filter_text_;
  BlockPtr locate_;
  BlockPtr locate_while_;
  bool closed_ = false;
  bool keyed_after_crash_ = false;  // a killed writer's appends were keyed in an order
  bool built_after_crash_ = false;  // an order was built after a killed PACK or ZAP
  // The record this area appended whose keys are not in yet (0: none). Its
  // keys go in once, for what it holds at the next flush (every move,
  // lock, unlock and close flushes), not once blank and again filled.
  std::uint32_t unkeyed_ = 0;
  bool unkeyed_announced_ = false;  // its append is announced in the intent file
  bool unwritten_ = false;  // it is on file blank and marked deleted (exclusive use)
  bool chain_append_ = false;  // flushing for append(), whose append may take the slot over
  bool stale_append_ = false;  // the slot still announces an append already keyed
  // flush() of the record appended last: keyed, then written when changed.
  void flush_append();
  // Batched appends (bulk_append.cc): append() queues the record being
  // filled (batch_staged_) and stands on a new one; flush() writes the
  // queue out as one batch. A batch whose keys failed to go in (a full
  // disk) is keyed again from batch_unkeyed_ before the next one.
  bool batch_append();
  void flush_batch();
  void write_batch();
  void settle_batch();
  bool batching_ = false;
  bool batch_staged_ = false;
  std::vector<char> batch_queue_;
  std::uint32_t batch_unkeyed_ = 0;
};

}  // namespace xb::table
