// A work area over one open table and its memo file: the record buffer,
// keys, moving, appending and locks, the filter and LOCATE. Its orders are in
// workarea_orders.cc, its whole-table rebuilds in workarea_rebuild.cc.
#include "xbase/table/workarea.h"

#include <algorithm>
#include <cstring>

#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/dbt_format.h"
#include "xbase/table/errors.h"
#include "xbase/table/ntx_key.h"

namespace xb::table {

namespace {

bool truthy(const Value& v) { return v.is_logical() ? v.logical() : true; }

}  // namespace

WorkArea::WorkArea(WorkAreas& owner, int number, std::string alias, std::unique_ptr<Dbf> dbf, std::unique_ptr<Dbt> dbt,
                   OpenMode mode)
    : owner_(owner),
      number_(number),
      alias_(std::move(alias)),
      dbf_(std::move(dbf)),
      dbt_(std::move(dbt)),
      mode_(mode),
      locks_(dbf_->file()) {
  buffer_.assign(static_cast<std::size_t>(dbf_->record_length()), ' ');
  current_ = buffer_.data();
  recno_ = dbf_->record_count() + 1;
}

WorkArea::~WorkArea() { close(true); }

template <class Fn>
auto WorkArea::in_area(Fn&& fn) {
  struct Restore {
    WorkAreas& owner;
    int previous;
    ~Restore() { owner.make_current(previous); }
  } restore{owner_, owner_.make_current(number_)};
  return fn();
}

void WorkArea::close(bool quiet) {
  if (closed_) return;
  if (quiet) {
    // From a destructor: write what is pending if that can be done, but an
    // error here must not escape (the program is already unwinding or ending).
    try {
      flush();
    } catch (const ErrorException&) {
    } catch (const Break&) {
    } catch (const ProgramEnd&) {
      // The program is ending already; the error was shown by its handler.
    }
  } else {
    flush();
  }
  closed_ = true;
  // A killed writer's appends are keyed in every order this area opened.
  if (keyed_after_crash_) dbf_->appends_keyed(order_files());
  if (built_after_crash_ && !mode_.readonly) dbf_->rebuild_done(order_files());
  tell_orders_file_held(false);
  locks_.unlock_all();
  dbf_->set_file_held(false);
  orders_.clear();
  dbt_.reset();
  // dbf_ stays: its descriptor closes with the area, dropping its locks.
}

std::uint32_t WorkArea::lastrec() {
  if (fresh_reads()) dbf_->refresh_count();
  return dbf_->record_count();
}

// ---- Record buffer ---------------------------------------------------------------

void WorkArea::load(std::uint32_t recno) {
  loaded_ = false;
  recno_ = recno;
  eof_ = false;
  dirty_ = false;
}

void WorkArea::to_phantom() {
  std::fill(buffer_.begin(), buffer_.end(), ' ');
  current_ = buffer_.data();
  loaded_ = true;
  recno_ = dbf_->record_count() + 1;
  eof_ = true;
  dirty_ = false;
  drop_positions();
}

void WorkArea::drop_positions() {
  for (auto& o : orders_) o->positioned = false;
}

bool WorkArea::visible() {
  if (rt().settings.deleted && deleted()) return false;
  if (!filter_) return true;
  return in_area([&] { return truthy(filter_->call({})); });
}

Value WorkArea::get(int index) {
  ensure_loaded();
  const dbf::Field& f = fields().at(static_cast<std::size_t>(index));
  if (f.type == 'M') {
    const std::uint32_t block = dbf::decode_memo_block(f, current_);
    return Value(dbt_ && block ? dbt_->read(block) : std::string());
  }
  return dbf::decode(f, current_);
}

void WorkArea::ensure_writable() {
  if (mode_.readonly) raise_fatal(table_error(ErrorCode::ReadOnly, sub::kReadOnly, path(), "Table is read-only"));
  if (mode_.shared && !eof_ && !locks_.holds_record(recno_))
    raise_fatal(table_error(ErrorCode::Unlocked, sub::kUnlocked, path(), "Record not locked"));
}

void WorkArea::ensure_exclusive(const char* operation) {
  if (mode_.readonly) raise_fatal(table_error(ErrorCode::ReadOnly, sub::kReadOnly, path(), "Table is read-only"));
  if (mode_.shared) {
    Error e = table_error(ErrorCode::Shared, sub::kShared, path(), "Exclusive use required");
    e.operation = operation;
    raise_fatal(std::move(e));
  }
}

void WorkArea::put(int index, const Value& value) {
  const dbf::Field& f = fields().at(static_cast<std::size_t>(index));
  ensure_writable();
  if (eof_) return;  // the phantom record takes no values
  own();
  keep_original();
  if (f.type == 'M') {
    const Value& v = value.deref();
    if (!v.is_string()) data_error(false, path(), f.name);
    if (!dbt_) corrupt(path(), "memo field without memo file");
    // The text goes to fresh blocks now; the record points to them once it
    // is written (flush), so until then every reader sees the old memo.
    std::uint32_t block = 0;
    if (mode_.shared) {
      // Memo blocks are handed out under the header lock.
      while (!locks_.lock_header(rt().clock())) {
        if (!raise_retry(table_error(ErrorCode::Lock, sub::kLock, path(), "Lock failure"))) {
          owner_.neterr = true;
          return;
        }
      }
      struct Unlock {
        TableLocks& l;
        ~Unlock() { l.unlock_header(); }
      } unlock{locks_};
      block = dbt_->write(v.str());
    } else {
      block = dbt_->write(v.str());
    }
    dbf::encode(f, Value(block), buffer_.data());
  } else {
    switch (dbf::encode(f, value, buffer_.data())) {
      case dbf::EncodeResult::Ok: break;
      case dbf::EncodeResult::WrongType: data_error(false, path(), f.name);
      case dbf::EncodeResult::TooWide: data_error(true, path(), f.name);
    }
  }
  dirty_ = true;
}

void WorkArea::put_raw(int index, std::string_view bytes) {
  char* to = field_to_write(index);
  if (!to) return;
  const std::size_t width = static_cast<std::size_t>(fields()[static_cast<std::size_t>(index)].length);
  const std::size_t taken = std::min(width, bytes.size());
  std::memmove(to, bytes.data(), taken);  // bytes may be this record's own
  std::memset(to + taken, ' ', width - taken);
}

char* WorkArea::field_to_write(int index) {
  const dbf::Field& f = fields().at(static_cast<std::size_t>(index));
  if (f.type == 'M') data_error(false, path(), f.name);
  ensure_writable();
  if (eof_) return nullptr;
  own();
  keep_original();
  dirty_ = true;
  return buffer_.data() + f.offset;
}

void WorkArea::remove() {
  ensure_writable();
  if (eof_) return;
  own();
  keep_original();
  buffer_[0] = dbf::kDeleted;
  dirty_ = true;
}

void WorkArea::recall() {
  ensure_writable();
  if (eof_) return;
  own();
  keep_original();
  buffer_[0] = dbf::kLive;
  dirty_ = true;
}

void WorkArea::add_new_keys_or_none(const std::vector<KeyChange>& changes, std::uint32_t recno) {
  std::size_t done = 0;
  try {
    for (; done < changes.size(); ++done) add_new_keys({changes[done]}, recno);
  } catch (...) {
    // The index that failed is as it was (its update is one write); take
    // the new entries out of the others again.
    while (done-- > 0) {
      const KeyChange& c = changes[done];
      if (!c.new_in) continue;
      try {
        Ntx::Access a(*c.order->ntx, true);
        c.order->ntx->remove(c.new_key, recno);
      } catch (...) {
        // Left for the index's own checks, which report it.
      }
    }
    drop_positions();
    throw;
  }
}

void WorkArea::flush() {
  if (closed_) return;
  if (batching_ && (batch_staged_ || !batch_queue_.empty())) {
    flush_batch();
    return;
  }
  if (unkeyed_) {
    flush_append();
    return;
  }
  if (!dirty_) return;
  dirty_ = false;
  // Every key first: one that cannot be evaluated or stored leaves the
  // record as it was, written nowhere. Then the new index entries (so the
  // record is always found under its key), the record in one write, and the
  // old entries out. New entries that cannot be added (a full disk) leave
  // the indexes and the record as they were.
  //
  // A record that leaves one key for another is announced in the intent
  // file first: then each index takes the new entry and lets the old one go
  // in one update, before the record is written, and the announcement goes
  // once it is (a kill in between is completed by the next writable open,
  // and readers step over the record meanwhile; in exclusive use it goes
  // with the next announcement or the close). Without a slot for the
  // announcement, the longer way above.
  std::vector<KeyChange> changes;
  bool announced = false;
  try {
    changes = key_changes(original_.data(), buffer_.data());
    dbf_->prepare_write(recno_);
    if (write_watch_) write_watch_(*this, recno_, std::string_view(buffer_.data(), buffer_.size()));
    announced = moves_keys(changes) && dbf_->announce_key_change(recno_, order_set(order_files()));
    if (announced) {
      move_keys_or_none(changes, recno_);
    } else {
      add_new_keys_or_none(changes, recno_);
    }
  } catch (...) {
    if (announced) dbf_->end_key_change();
    buffer_ = original_;
    current_ = buffer_.data();
    throw;
  }
  dbf_->write(recno_, buffer_.data());
  if (announced) {
    dbf_->end_key_change(true);
  } else {
    remove_old_keys(changes, recno_);
  }
}

void WorkArea::flush_append() {
  // Every move flushes first: the buffer is still the appended record's.
  // As any write: the keys first (while the append is announced, so a kill
  // here is completed by the next writable open), then the record, in one
  // write (which may use the intent file's slot for a record that crosses a
  // page), then the announcement goes.
  const std::uint32_t recno = unkeyed_;
  const bool dirty_before = dirty_;
  const bool write = dirty_ || unwritten_;
  dirty_ = false;
  try {
    const std::vector<KeyChange> changes = key_changes(nullptr, buffer_.data());
    if (write) {
      dbf_->prepare_write(recno);
      // The blank record was shown to the watcher when it was appended.
      if (write_watch_ && dirty_before) write_watch_(*this, recno, std::string_view(buffer_.data(), buffer_.size()));
    }
    add_new_keys_or_none(changes, recno);
  } catch (...) {
    // Nothing was written: the record stays blank, as it is on file, and is
    // keyed so at the next flush.
    if (dirty_before) {
      buffer_ = original_;
      current_ = buffer_.data();
    }
    throw;
  }
  unkeyed_ = 0;
  if (write) dbf_->write(recno, buffer_.data());
  unwritten_ = false;
  if (unkeyed_announced_) {
    if (chain_append_) {
      stale_append_ = true;  // append() ends it unless its next one takes the slot
    } else {
      dbf_->end_append();
    }
  }
  unkeyed_announced_ = false;
}

void WorkArea::commit() {
  flush();
  dbf_->sync();
  if (dbt_) dbt_->sync();
  for (const auto& o : orders_) o->ntx->sync();
}

// ---- Keys ----------------------------------------------------------------------------

std::string WorkArea::encode_key(const Order& o, const Value& value) const {
  return index_key(o.ntx->header(), o.type, o.ntx->path(), value);
}

std::string WorkArea::search_key(const Order& o, const Value& value) const { return seek_key(o.ntx->header(), value); }

std::string WorkArea::key_of(Order& o) {
  return encode_key(o, in_area([&] { return o.key->call({}); }));
}

bool WorkArea::condition_of(Order& o) {
  if (!o.condition) return true;
  return in_area([&] { return truthy(o.condition->call({})); });
}

std::string WorkArea::current_key(int n) {
  if (n < 1 || n > order_count()) return {};
  return key_of(*orders_[static_cast<std::size_t>(n - 1)]);
}

std::uint32_t WorkArea::check_recno(const Order& o, std::uint32_t recno) {
  if (recno == 0 || recno > dbf_->record_count()) {
    if (fresh_reads()) dbf_->refresh_count();
    if (recno == 0 || recno > dbf_->record_count())
      corrupt(o.ntx->path(), "record " + std::to_string(recno) + " past the end of the table");
  }
  return recno;
}

// ---- Moving --------------------------------------------------------------------------

void WorkArea::go_to(std::uint32_t recno) {
  flush();
  found_ = false;
  bof_ = false;
  drop_positions();
  if (fresh_reads()) dbf_->drop_cache();  // a new look at the table: nothing read ahead
  if (fresh_reads() && recno > dbf_->record_count()) dbf_->refresh_count();
  if (recno >= 1 && recno <= dbf_->record_count()) {
    load(recno);
  } else {
    to_phantom();
  }
}

bool WorkArea::place_cursor(Order& o, bool& exact) {
  return o.ntx->seek_entry(o.cursor, key_of(o), recno_, exact);
}

bool WorkArea::order_step(Order& o, bool forward) {
  bool on = false;
  if (eof_) {
    on = !forward && o.ntx->last(o.cursor);
  } else if (!o.positioned) {
    bool exact = false;
    on = place_cursor(o, exact);
    if (forward) {
      if (on && exact) on = o.ntx->next(o.cursor);
    } else {
      on = on ? o.ntx->prev(o.cursor) : o.ntx->last(o.cursor);
    }
  } else {
    on = forward ? o.ntx->next(o.cursor) : o.ntx->prev(o.cursor);
  }
  while (on) {
    load(check_recno(o, o.cursor.recno));
    o.positioned = true;
    if (check_entry(o) && visible()) return true;
    on = forward ? o.ntx->next(o.cursor) : o.ntx->prev(o.cursor);
  }
  o.positioned = false;
  return false;
}

bool WorkArea::step(bool forward) {
  if (Order* o = controlling()) return order_step(*o, forward);
  std::uint32_t r = recno_;
  for (;;) {
    if (forward) {
      ++r;
      if (r > dbf_->record_count() && fresh_reads()) dbf_->refresh_count();
      if (r > dbf_->record_count()) return false;
    } else {
      if (r > dbf_->record_count() + 1) r = dbf_->record_count() + 1;
      if (r <= 1) return false;
      --r;
    }
    load(r);
    if (visible()) return true;
  }
}

void WorkArea::go_top() {
  flush();
  found_ = false;
  bof_ = false;
  eof_ = false;
  drop_positions();
  if (fresh_reads()) dbf_->drop_cache();
  if (Order* o = controlling()) {
    bool on = o->ntx->first(o->cursor);
    while (on) {
      load(check_recno(*o, o->cursor.recno));
      o->positioned = true;
      if (check_entry(*o) && visible()) return;
      on = o->ntx->next(o->cursor);
    }
  } else {
    recno_ = 0;
    if (step(true)) return;
  }
  to_phantom();
  bof_ = true;
}

void WorkArea::go_bottom() {
  flush();
  found_ = false;
  bof_ = false;
  eof_ = false;
  drop_positions();
  if (fresh_reads()) dbf_->drop_cache();
  if (fresh_reads()) dbf_->refresh_count();
  if (Order* o = controlling()) {
    bool on = o->ntx->last(o->cursor);
    while (on) {
      load(check_recno(*o, o->cursor.recno));
      o->positioned = true;
      if (check_entry(*o) && visible()) return;
      on = o->ntx->prev(o->cursor);
    }
  } else {
    recno_ = dbf_->record_count() + 1;
    if (step(false)) return;
  }
  to_phantom();
  bof_ = true;
}

void WorkArea::skip(long n) {
  flush();
  found_ = false;
  if (n == 0) {
    // Re-reads the current record (another station may have changed it).
    if (!eof_) {
      if (fresh_reads()) {
        dbf_->refresh_count();
        dbf_->drop_cache();
      }
      load(recno_);
    }
    return;
  }
  if (n > 0) {
    bof_ = false;
    for (long i = 0; i < n && !eof_; ++i) {
      if (!step(true)) {
        to_phantom();
        break;
      }
    }
    return;
  }
  eof_ = eof_ && dbf_->record_count() == 0;
  bool from_phantom = recno_ > dbf_->record_count();
  for (long i = 0; i < -n; ++i) {
    if (from_phantom) eof_ = true;  // the order cursor starts from the end
    from_phantom = false;
    const bool moved = step(false);
    eof_ = false;
    if (!moved) {
      go_top();
      bof_ = true;
      return;
    }
  }
  bof_ = false;
}

bool WorkArea::seek(const Value& key, bool soft, bool last) {
  flush();
  Order* o = controlling();
  if (!o) raise_fatal(table_error(ErrorCode::NoOrder, sub::kNoOrder, path(), "Work area not indexed"));
  const std::string k = search_key(*o, key);
  bof_ = false;
  found_ = false;
  drop_positions();
  bool on = last ? o->ntx->seek_last(o->cursor, k) : o->ntx->seek(o->cursor, k);
  while (on) {
    load(check_recno(*o, o->cursor.recno));
    o->positioned = true;
    if (check_entry(*o) && visible()) break;
    on = last ? o->ntx->prev(o->cursor) : o->ntx->next(o->cursor);
  }
  if (on) {
    found_ = o->cursor.key.compare(0, k.size(), k) == 0;
    if (found_ || soft) return found_;
  }
  to_phantom();
  return false;
}

// ---- Appending and locks ------------------------------------------------------------

bool WorkArea::append(bool release_locks) {
  if (batching_) return batch_append();
  // In exclusive use the announcement of the append before goes only when
  // this one does not take its slot over (one write less an append; a kill
  // in between leaves an announcement of an append already whole, which
  // the next open finds keyed).
  chain_append_ = exclusive();
  struct Unchain {
    WorkArea& a;
    ~Unchain() {
      a.chain_append_ = false;
      if (a.stale_append_) a.dbf_->end_append();
      a.stale_append_ = false;
    }
  } unchain{*this};
  flush();
  chain_append_ = false;
  owner_.neterr = false;
  if (mode_.readonly) raise_fatal(table_error(ErrorCode::ReadOnly, sub::kReadOnly, path(), "Table is read-only"));
  if (mode_.shared) {
    if (release_locks) {
      for (std::uint32_t r : locks_.records()) locks_.unlock_record(r);
    }
    for (;;) {
      if (locks_.lock_header(rt().clock())) {
        struct Unlock {
          TableLocks& l;
          ~Unlock() { l.unlock_header(); }
        } unlock{locks_};
        const std::uint32_t next = dbf_->refresh_count() + 1;
        if (locks_.lock_record(next)) {
          try {
            add_record(next);
          } catch (...) {
            locks_.unlock_record(next);
            throw;
          }
          return true;
        }
      }
      if (!raise_retry(table_error(ErrorCode::AppendLock, sub::kAppendLock, path(), "Append lock failed"))) {
        owner_.neterr = true;
        return false;
      }
    }
  }
  add_record(dbf_->record_count() + 1);
  return true;
}

void WorkArea::add_record(std::uint32_t recno) {
  // The blank record's keys first (they may read RECNO()): a key that cannot
  // be evaluated adds nothing. Then the record and its count; the indexes
  // take its keys at the next flush (flush_append).
  const std::uint32_t was_recno = recno_;
  const bool was_eof = eof_;
  buffer_.assign(buffer_.size(), ' ');
  current_ = buffer_.data();
  loaded_ = true;
  dirty_ = false;
  recno_ = recno;
  eof_ = false;
  bof_ = false;
  found_ = false;
  drop_positions();
  // With orders open the append is announced in the intent file until its
  // keys are in (at the next flush): a kill in between is completed by the
  // next writable open.
  std::vector<KeyChange> changes;
  bool announced = false;
  try {
    changes = key_changes(nullptr, buffer_.data());
    if (write_watch_) write_watch_(*this, recno, std::string_view(buffer_.data(), buffer_.size()));
    announced = !orders_.empty() && dbf_->announce_append(recno, order_set(order_files()));
    if (announced) stale_append_ = false;  // the slot holds this append now
    // In exclusive use an append keyed at the next flush stays marked
    // deleted until that flush writes it whole (nobody reads it before).
    unwritten_ = exclusive() && !changes.empty();
    dbf_->append(buffer_.data(), unwritten_);
  } catch (...) {
    unwritten_ = false;
    if (announced) dbf_->end_append();
    back_to(was_recno, was_eof);
    throw;
  }
  // The keys go in at the next flush, for what the record holds then.
  if (changes.empty()) {
    if (announced) dbf_->end_append();
    return;
  }
  unkeyed_ = recno;
  unkeyed_announced_ = announced;
}

void WorkArea::back_to(std::uint32_t recno, bool eof) {
  if (!eof && recno >= 1 && recno <= dbf_->record_count()) {
    load(recno);
  } else {
    to_phantom();
  }
}

void WorkArea::refresh_after_lock() {
  if (mode_.shared) {
    dbf_->drop_cache();
    dbf_->refresh_count();
    if (!eof_ && recno_ <= dbf_->record_count()) load(recno_);
    drop_positions();
  }
}

bool WorkArea::lock_record(std::uint32_t recno, bool release_others) {
  flush();
  if (recno == 0) recno = recno_;
  if (release_others) {
    for (std::uint32_t r : locks_.records()) {
      if (r != recno) locks_.unlock_record(r);
    }
  }
  if (!locks_.lock_record(recno)) return false;
  dbf_->recover(recno);
  if (recno != recno_) return true;
  if (mode_.shared && !eof_ && recno_ <= dbf_->record_count()) {
    // The record as it stands now. Held, it is written by nobody else (a
    // writer holds the record or the whole file): no transfer guard, and
    // no look at the count, which only appends move.
    dbf_->drop_cache();
    current_ = dbf_->view_held(recno_);
    loaded_ = true;
    ++records_read_;
    drop_positions();
  } else {
    refresh_after_lock();
  }
  return true;
}

bool WorkArea::lock_file() {
  flush();
  if (!locks_.lock_file()) return false;
  // From here until the lock goes no other station writes a record, appends
  // (the count is read without its transfer guard) or changes an index.
  dbf_->set_file_held(true);
  // The station holding the whole file completes what a killed writer left:
  // record writes, and appends whose keys never went in (into this area's
  // orders, at once).
  const bool keys = !mode_.readonly && !orders_.empty();
  dbf_->recover(0, keys);
  refresh_after_lock();
  if (keys) key_claimed_appends();
  tell_orders_file_held(true);
  return true;
}

void WorkArea::tell_orders_file_held(bool held) {
  for (auto& o : orders_) o->ntx->set_table_held(held);
}

std::vector<std::string> WorkArea::order_files() const {
  std::vector<std::string> out;
  for (const auto& o : orders_) out.push_back(o->ntx->path());
  return out;
}

void WorkArea::key_claimed_appends() {
  const std::vector<std::uint32_t> claimed = dbf_->unkeyed_appends();
  if (claimed.empty()) return;
  const std::uint32_t was = recno_;
  const bool was_eof = eof_;
  const bool was_bof = bof_;
  for (const std::uint32_t r : claimed) {
    if (r > dbf_->record_count()) continue;
    for (const auto& o : orders_) {
      load(r);
      key_into(*o, r);
    }
    keyed_after_crash_ = true;
  }
  back_to(was, was_eof);
  bof_ = was_bof;
  drop_positions();
}

void WorkArea::unlock(std::uint32_t recno) {
  flush();
  if (recno == 0) {
    tell_orders_file_held(false);
    locks_.unlock_all();
    dbf_->set_file_held(false);
  } else {
    locks_.unlock_record(recno);
  }
}

// ---- Filter and LOCATE -----------------------------------------------------------------

void WorkArea::set_filter(BlockPtr block, std::string text) {
  filter_ = std::move(block);
  filter_text_ = std::move(text);
}

void WorkArea::clear_filter() {
  filter_.reset();
  filter_text_.clear();
}

bool WorkArea::locate(BlockPtr condition, BlockPtr while_condition, bool rest) {
  locate_ = std::move(condition);
  locate_while_ = std::move(while_condition);
  if (!rest) go_top();
  found_ = false;
  while (!eof_) {
    if (locate_while_ && !in_area([&] { return truthy(locate_while_->call({})); })) break;
    if (!locate_ || in_area([&] { return truthy(locate_->call({})); })) {
      found_ = true;
      return true;
    }
    skip(1);
  }
  if (!eof_) to_phantom();
  return false;
}

bool WorkArea::continue_locate() {
  if (!locate_) return false;
  skip(1);
  BlockPtr w = locate_while_;
  return locate(locate_, w, true);
}

// ---- Reading a block over a record image ------------------------------------------

Value WorkArea::value_on(const BlockPtr& block, const std::vector<char>& image) {
  const char* saved = current_;
  const bool saved_loaded = loaded_;
  const bool saved_eof = eof_;
  struct Restore {
    WorkArea& a;
    const char* current;
    bool loaded, eof;
    ~Restore() {
      a.current_ = current;
      a.loaded_ = loaded;
      a.eof_ = eof;
    }
  } restore{*this, saved, saved_loaded, saved_eof};
  current_ = image.data();
  loaded_ = true;
  eof_ = true;
  return in_area([&] { return block->call({}); });
}

}  // namespace xb::table
