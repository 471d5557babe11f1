// The index side of a work area: the keys of a record evaluated before it is
// written, the index entries put in and taken out around the write, and the
// checks that the indexes agree with the table (an entry landed on holds the
// record's key; the last records are indexed; a whole order against a scan).
#include <fcntl.h>

#include <algorithm>

#include "xbase/runtime.h"
#include "xbase/table/errors.h"
#include "xbase/table/ntx_key.h"
#include "xbase/table/sorter.h"
#include "xbase/table/workarea.h"

namespace xb::table {

namespace {

constexpr std::uint32_t kRecentRecords = 8;
constexpr int kBusyTries = 400;        // x 5 ms: how long another station's write is waited out
constexpr double kBusyWait = 0.005;

// Whether another open holds a lock that covers the record (a record lock
// or the file lock): a write of it may be in progress.
bool busy(const File& dbf, std::uint32_t recno) {
  const std::int64_t at = dbf::kLockBase + recno;
  if (dbf.lock(F_OFD_SETLK, F_RDLCK, at, 1) < 0) return true;
  dbf.lock(F_OFD_SETLK, F_UNLCK, at, 1);
  return false;
}

[[noreturn]] void damaged(const Ntx& ntx, const std::string& what) { corrupt(ntx.path(), what); }

}  // namespace

std::vector<WorkArea::KeyChange> WorkArea::key_changes(const char* before, const char* after) {
  std::vector<KeyChange> out;
  const char* saved = current_;
  const bool saved_loaded = loaded_;
  struct Restore {
    WorkArea& a;
    const char* current;
    bool loaded;
    ~Restore() {
      a.current_ = current;
      a.loaded_ = loaded;
    }
  } restore{*this, saved, saved_loaded};
  loaded_ = true;
  for (auto& op : orders_) {
    Order& o = *op;
    if (o.ntx->header().partial()) continue;
    KeyChange c;
    c.order = &o;
    if (before) {
      current_ = before;
      c.old_in = condition_of(o);
      if (c.old_in) c.old_key = key_of(o);
    }
    current_ = after;
    c.new_in = condition_of(o);
    if (c.new_in) c.new_key = key_of(o);
    if (c.old_in == c.new_in && c.old_key == c.new_key) continue;
    out.push_back(std::move(c));
  }
  return out;
}

void WorkArea::add_new_keys(const std::vector<KeyChange>& changes, std::uint32_t recno) {
  for (const KeyChange& c : changes) {
    if (!c.new_in) continue;
    Ntx& ntx = *c.order->ntx;
    Ntx::Access a(ntx, true);
    // A unique index keeps the first record of a key.
    if (!(ntx.header().unique && ntx.contains_key(c.new_key))) ntx.insert(c.new_key, recno);
  }
  if (!changes.empty()) drop_positions();
}

void WorkArea::remove_old_keys(const std::vector<KeyChange>& changes, std::uint32_t recno) {
  for (const KeyChange& c : changes) {
    if (c.old_in) c.order->ntx->remove(c.old_key, recno);
  }
  if (!changes.empty()) drop_positions();
}

bool WorkArea::check_entry(Order& o) {
  if (o.ntx->header().partial()) return true;
  const std::string what = "record " + std::to_string(recno_) + " holds another key than its index entry";
  // A key the index cannot hold is as wrong as another key.
  auto key_now = [&] { return condition_of(o) ? key_of(o) : std::string(); };
  for (int tries = 0;; ++tries) {
    if (key_now() == o.cursor.key) return true;
    if (!mode_.shared || locks_.holds_record(recno_)) damaged(*o.ntx, what);
    // Another station writes a record between putting its new entries in
    // and taking the old ones out, holding the record all along.
    if (!busy(dbf_->file(), recno_)) {
      Ntx::Cursor c;
      bool exact = false;
      o.ntx->seek_entry(c, o.cursor.key, o.cursor.recno, exact);
      if (!exact) return false;  // that write is over: the entry went away
      dbf_->drop_cache();
      load(recno_);
      if (key_now() == o.cursor.key) return true;
      if (!busy(dbf_->file(), recno_)) damaged(*o.ntx, what);
    }
    if (tries >= kBusyTries) damaged(*o.ntx, what);
    rt().clock().sleep(kBusyWait);
    dbf_->drop_cache();
    load(recno_);
  }
}

void WorkArea::check_recent(Order& o) {
  if (o.ntx->header().partial()) return;
  // The area stays where it stood.
  const std::uint32_t at = recno_;
  const bool at_end = eof_, at_top = bof_, was_found = found_;
  struct Back {
    WorkArea& a;
    std::uint32_t at;
    bool at_end, at_top, was_found;
    ~Back() {
      if (at_end || at > a.dbf_->record_count()) {
        a.to_phantom();
      } else {
        a.load(at);
      }
      a.bof_ = at_top;
      a.found_ = was_found;
    }
  } back{*this, at, at_end, at_top, was_found};
  const std::uint32_t count = dbf_->record_count();
  const std::uint32_t from = count > kRecentRecords ? count - kRecentRecords + 1 : 1;
  for (std::uint32_t r = count; r >= from && r > 0; --r) {
    load(r);
    if (!condition_of(o)) continue;
    const std::string key = key_of(o);
    Ntx::Cursor c;
    bool exact = false;
    o.ntx->seek_entry(c, key, r, exact);
    if (exact || (o.ntx->header().unique && o.ntx->contains_key(key))) continue;
    // Another station's append puts the keys in after the record.
    if (mode_.shared && busy(dbf_->file(), r)) continue;
    damaged(*o.ntx, "record " + std::to_string(r) + " is missing from the index");
  }
}

void WorkArea::verify_order(int n) {
  if (n < 1 || n > order_count()) return;
  flush();
  Order& o = *orders_[static_cast<std::size_t>(n - 1)];
  const ntx::Header& h = o.ntx->header();
  if (h.partial()) return;
  const std::uint32_t count = fresh_reads() ? dbf_->refresh_count() : dbf_->record_count();
  Sorter sorter(static_cast<std::size_t>(h.key_size), o.ntx->path());
  for (std::uint32_t r = 1; r <= count; ++r) {
    load(r);
    if (condition_of(o)) sorter.add(key_of(o), r);
  }
  sorter.finish();
  sorter.rewind();
  Ntx::Cursor c;
  bool on = o.ntx->first(c);
  std::string key, previous;
  std::uint32_t recno = 0;
  bool first = true;
  while (sorter.next(key, recno)) {
    if (h.unique && !first && key == previous) continue;
    first = false;
    previous = key;
    if (!on) damaged(*o.ntx, "record " + std::to_string(recno) + " is missing from the index");
    if (c.key != key || c.recno != recno) {
      if (c.key == key || c.key < key)
        damaged(*o.ntx, "the entry of record " + std::to_string(c.recno) + " does not match the table");
      damaged(*o.ntx, "record " + std::to_string(recno) + " is missing from the index");
    }
    on = o.ntx->next(c);
  }
  if (on) damaged(*o.ntx, "the entry of record " + std::to_string(c.recno) + " does not match the table");
  to_phantom();
}

}  // namespace xb::table
