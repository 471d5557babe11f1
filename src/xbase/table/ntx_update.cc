// The index side of a work area: the keys of a record evaluated before it is
// written, the index entries put in and taken out around the write, and the
// checks that the indexes agree with the table (an entry landed on holds the
// record's key; the last records are indexed; a whole order against a scan).
#include <fcntl.h>

#include <algorithm>

#include "xbase/runtime.h"
#include "xbase/table/errors.h"
#include "xbase/table/key_plan.h"
#include "xbase/table/ntx_key.h"
#include "xbase/table/sorter.h"
#include "xbase/table/workarea.h"

namespace xb::table {

namespace {

constexpr std::uint32_t kRecentRecords = 8;
constexpr int kBusyTries = 400;        // x 5 ms: how long another station's write is waited out
constexpr double kBusyWait = 0.005;
constexpr int kRecheckTries = 3;       // reads of a record found missing while nobody holds it

// Whether another open holds a lock that covers the record (a record lock
// or the file lock): a write of it may be in progress. Only asks: a lock
// placed here, however briefly, could make that station's lock fail. A
// file system that cannot tell has no station holding anything.
bool busy(const File& dbf, std::uint32_t recno) {
  LockHeld held;
  return dbf.lock_held(F_RDLCK, dbf::kLockBase + recno, 1, held) > 0;
}

[[noreturn]] void damaged(const Ntx& ntx, const std::string& what) { corrupt(ntx.path(), what); }

// A record held for a repair of its keys in shared use: no other station
// writes it meanwhile, nor reads the index trusting it unchanged (a holder
// of the file lock). Tried once; a hold the area has already is kept.
class KeyRepairHold {
 public:
  KeyRepairHold(TableLocks& locks, std::uint32_t recno, bool shared) : locks_(locks), recno_(recno) {
    if (!shared || locks.holds_record(recno)) {
      held_ = true;
    } else {
      held_ = taken_ = locks.lock_record(recno);
    }
  }
  ~KeyRepairHold() {
    if (taken_) locks_.unlock_record(recno_);
  }
  KeyRepairHold(const KeyRepairHold&) = delete;
  KeyRepairHold& operator=(const KeyRepairHold&) = delete;
  bool held() const { return held_; }

 private:
  TableLocks& locks_;
  std::uint32_t recno_;
  bool held_ = false;
  bool taken_ = false;
};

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

bool WorkArea::moves_keys(const std::vector<KeyChange>& changes) {
  return std::any_of(changes.begin(), changes.end(), [](const KeyChange& c) { return c.old_in && c.new_in; });
}

void WorkArea::move_keys_or_none(const std::vector<KeyChange>& changes, std::uint32_t recno) {
  // What each index took and gave up, to put it back.
  struct Moved {
    bool inserted = false;
    bool removed = false;
  };
  std::vector<Moved> moved;
  moved.reserve(changes.size());
  try {
    for (const KeyChange& c : changes) {
      Ntx& ntx = *c.order->ntx;
      Moved m;
      {
        Ntx::Access a(ntx, true);
        // Announced: a kill between its two leaves is repaired as any other.
        ntx.write_leaves_apart();
        // A unique index keeps the first record of a key.
        if (c.new_in && !(ntx.header().unique && ntx.contains_key(c.new_key))) {
          ntx.insert(c.new_key, recno);
          m.inserted = true;
        }
        if (c.old_in) m.removed = ntx.remove(c.old_key, recno);
      }
      moved.push_back(m);
    }
  } catch (...) {
    // The index that failed is as it was (its update is one write); the
    // others get their old entries back in one update each (into the
    // pages their own update freed, which this open keeps).
    while (!moved.empty()) {
      const KeyChange& c = changes[moved.size() - 1];
      const Moved m = moved.back();
      moved.pop_back();
      try {
        Ntx::Access a(*c.order->ntx, true);
        if (m.removed) c.order->ntx->insert(c.old_key, recno);
        if (m.inserted) c.order->ntx->remove(c.new_key, recno);
      } catch (...) {
        // Left for the index's own checks, which report it.
      }
    }
    drop_positions();
    throw;
  }
  if (!changes.empty()) drop_positions();
}

void WorkArea::remove_old_keys(const std::vector<KeyChange>& changes, std::uint32_t recno) {
  for (const KeyChange& c : changes) {
    if (c.old_in) c.order->ntx->remove(c.old_key, recno);
  }
  if (!changes.empty()) drop_positions();
}

bool WorkArea::holds_entry_key(Order& o) {
  // A key the index cannot hold is as wrong as another key.
  if (!condition_of(o)) return false;
  if (o.plan.usable()) {
    ensure_loaded();
    if (o.plan.key(current_, o.ntx->header(), o.type, o.ntx->path()) == o.cursor.key) return true;
  }
  return key_of(o) == o.cursor.key;
}

bool WorkArea::check_entry(Order& o) {
  if (o.ntx->header().partial() || holds_entry_key(o)) return true;
  return wait_out_entry(o);
}

bool WorkArea::wait_out_entry(Order& o) {
  auto fail = [&]() -> bool {
    // A leftover is dropped or stepped over (the record may hold the key
    // after all once its holder is done with it).
    if (drop_stale_entry(o, o.cursor.key, recno_)) return holds_entry_key(o);
    // An append puts its keys in before its record (a kill between leaves
    // the entries of a record still blank): announced, it is stepped over
    // until the next writable open completes it.
    if (dbf_->keys_pending(recno_)) return false;
    damaged(*o.ntx, "record " + std::to_string(recno_) + " holds another key than its index entry");
  };
  for (int tries = 0;; ++tries) {
    if (tries > 0 && holds_entry_key(o)) return true;
    if (!mode_.shared || locks_.holds_record(recno_)) return fail();
    // Another station writes a record between putting its new entries in
    // and taking the old ones out, holding the record all along.
    if (!busy(dbf_->file(), recno_)) {
      Ntx::Cursor c;
      bool exact = false;
      o.ntx->seek_entry(c, o.cursor.key, o.cursor.recno, exact);
      if (!exact) return false;  // that write is over: the entry went away
      dbf_->drop_cache();
      load(recno_);
      if (holds_entry_key(o)) return true;
      if (!busy(dbf_->file(), recno_)) return fail();
    }
    if (tries >= kBusyTries) return fail();
    rt().clock().sleep(kBusyWait);
    dbf_->drop_cache();
    load(recno_);
  }
}

bool WorkArea::in_order_as_it_is(Order& o) {
  if (!condition_of(o)) return true;
  const std::string key = key_of(o);
  if (o.ntx->header().unique) return o.ntx->contains_key(key);
  Ntx::Cursor c;
  bool exact = false;
  o.ntx->seek_entry(c, key, recno_, exact);
  return exact;
}

bool WorkArea::drop_stale_entry(Order& o, const std::string& key, std::uint32_t recno) {
  if (!in_order_as_it_is(o)) return false;
  if (mode_.readonly) return true;
  const bool held = !mode_.shared || locks_.holds_record(recno);
  if (!held) {
    if (!locks_.lock_record(recno)) return true;  // its holder is writing it
    struct Unlock {
      TableLocks& l;
      std::uint32_t r;
      ~Unlock() { l.unlock_record(r); }
    } unlock{locks_, recno};
    // What it holds now, with nobody writing it.
    dbf_->recover(recno);
    dbf_->drop_cache();
    load(recno);
    if (condition_of(o) && key_of(o) == key) return true;
    if (!in_order_as_it_is(o)) return false;
    Ntx::Access write(*o.ntx, true);
    o.ntx->remove(key, recno);
    return true;
  }
  Ntx::Access write(*o.ntx, true);
  o.ntx->remove(key, recno);
  return true;
}

void WorkArea::plan_key(Order& o) {
  KeyPlan plan(o.ntx->header().key_expr, fields(), o.type);
  if (!plan.usable()) return;
  // One field alone is read as the expression reads it (dbf::decode). Joined
  // text must give the expression's keys: on the blank record and on one
  // whose fields hold mixed-case text (accented too), a date, a true
  // logical and small numbers (negative where they have decimals).
  if (!plan.joins_text()) {
    o.plan = std::move(plan);
    return;
  }
  const std::vector<char> blank(buffer_.size(), ' ');
  std::vector<char> sample = blank;
  static constexpr char kText[] = "aB7 xY-\x82\x90z";
  for (std::size_t i = 0; i < fields().size(); ++i) {
    const dbf::Field& f = fields()[i];
    char* p = sample.data() + f.offset;
    const std::size_t n = static_cast<std::size_t>(f.length);
    if (f.type == 'C') {
      for (std::size_t j = 0; j < n; ++j) p[j] = kText[(i + j) % (sizeof kText - 1)];
    } else if (f.type == 'D' && n == 8) {
      std::copy_n("20240229", 8, p);
    } else if (f.type == 'L') {
      p[0] = 'T';
    } else if (f.type == 'N' && f.decimals == 0 && n > 0) {
      p[n - 1] = static_cast<char>('1' + i % 9);
    } else if (f.type == 'N' && n >= static_cast<std::size_t>(f.decimals) + 3) {
      // A negative number with its decimals: -7.55
      char* d = p + n - f.decimals - 3;
      d[0] = '-';
      d[1] = static_cast<char>('1' + i % 9);
      d[2] = '.';
      std::fill_n(d + 3, f.decimals, '5');
    }
  }
  const std::vector<char>* images[] = {&blank, &sample};
  for (const std::vector<char>* image : images) {
    if (plan.key(image->data(), o.ntx->header(), o.type, o.ntx->path()) != encode_key(o, value_on(o.key, *image))) return;
  }
  o.plan = std::move(plan);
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
      // The records read together serve the check alone.
      if (a.mode_.shared) a.dbf_->drop_cache();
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
  const bool writable = !mode_.readonly;
  if (writable) {
    const std::vector<std::uint32_t> claimed = dbf_->unkeyed_appends();
    // Their repair reads and writes: not under the hold the index's open took.
    if (!claimed.empty()) o.ntx->end_opening();
    for (const std::uint32_t r : claimed) {
      if (r > count) continue;
      const KeyRepairHold hold(locks_, r, mode_.shared);
      if (!hold.held()) {
        dbf_->let_go_append(r);
        continue;
      }
      if (mode_.shared) dbf_->drop_cache();
      load(r);
      key_into(o, r);
      keyed_after_crash_ = true;
    }
  }
  const std::uint32_t from = count > kRecentRecords ? count - kRecentRecords + 1 : 1;
  // While every record seen from the end is missing, they are an append's
  // (or several) whose keys never went in.
  bool tail = true;
  // Shared use: the last records in one read under one guard (read by
  // add_index before it opened the index, unless something came between);
  // one found missing is read again alone (drop_cache) before anything is
  // decided. When every one of them is in the order, as is usual, nothing
  // more is needed.
  if (mode_.shared && count > 0 &&
      (dbf_->holds_run(from, count - from + 1) || dbf_->read_run(from, count - from + 1)) &&
      recent_all_keyed(o, from, count))
    return;
  // The slow way waits for other stations and may write: the index is no
  // longer held as its open held it.
  o.ntx->end_opening();
  for (std::uint32_t r = count; r >= from && r > 0; --r) {
    for (int tries = 0;; ++tries) {
      load(r);
      if (!condition_of(o)) break;
      const std::string key = key_of(o);
      Ntx::Cursor c;
      bool exact = false;
      o.ntx->seek_entry(c, key, r, exact);
      if (exact || (o.ntx->header().unique && o.ntx->contains_key(key))) {
        tail = false;
        break;
      }
      // Another station's append puts the keys in after the record.
      if (mode_.shared && busy(dbf_->file(), r)) break;
      // Or its write ended between the read and the look-up: read again.
      if (mode_.shared && tries < kRecheckTries) {
        dbf_->drop_cache();
        continue;
      }
      // An announced append not completed yet is stepped over.
      if (dbf_->keys_pending(r)) break;
      if (!tail) damaged(*o.ntx, "record " + std::to_string(r) + " is missing from the index");
      if (writable) {
        // Keyed as it stands once held (another station may hold it now).
        const KeyRepairHold hold(locks_, r, mode_.shared);
        if (!hold.held()) break;
        if (mode_.shared) dbf_->drop_cache();
        load(r);
        key_into(o, r);
      }
      break;
    }
  }
}

void WorkArea::read_recent() {
  const std::uint32_t count = dbf_->record_count();
  if (count == 0) return;
  const std::uint32_t from = count > kRecentRecords ? count - kRecentRecords + 1 : 1;
  dbf_->read_run(from, count - from + 1);
}

bool WorkArea::recent_all_keyed(Order& o, std::uint32_t from, std::uint32_t count) {
  // One hold of the index for all the look-ups (one look at its header, or
  // none under the hold its open took); the records come from the run read
  // before, so nothing is waited for while the index is held.
  Ntx::Access hold(*o.ntx, false);
  for (std::uint32_t r = count; r >= from && r > 0; --r) {
    load(r);
    if (!condition_of(o)) continue;
    const std::string key = key_of(o);
    Ntx::Cursor c;
    bool exact = false;
    o.ntx->seek_entry(c, key, r, exact);
    if (!exact && !(o.ntx->header().unique && o.ntx->contains_key(key))) return false;
  }
  return true;
}

void WorkArea::key_into(Order& o, std::uint32_t recno) {
  if (!condition_of(o)) return;
  const std::string key = key_of(o);
  Ntx::Access write(*o.ntx, true);
  Ntx::Cursor c;
  bool exact = false;
  o.ntx->seek_entry(c, key, recno, exact);
  if (exact || (o.ntx->header().unique && o.ntx->contains_key(key))) return;
  o.ntx->insert(key, recno);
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
  // A record of the scan not in the order is damage, unless it is there as
  // it is now (another station changed it since the scan, or a unique
  // order holds another record of its key) or is being written.
  auto missing = [&](std::uint32_t r) {
    load(r);
    if (in_order_as_it_is(o) || (mode_.shared && busy(dbf_->file(), r)) || dbf_->keys_pending(r)) return;
    damaged(*o.ntx, "record " + std::to_string(r) + " is missing from the index");
  };
  // Entries the scan does not have: looked at once the walk is over.
  std::vector<std::pair<std::string, std::uint32_t>> extra;
  Ntx::Cursor c;
  bool on = o.ntx->first(c);
  auto before = [&](const std::string& key, std::uint32_t recno) {
    const int cmp = c.key.compare(key);
    return cmp < 0 || (cmp == 0 && c.recno < recno);
  };
  std::string key, previous;
  std::uint32_t recno = 0;
  bool first = true;
  while (sorter.next(key, recno)) {
    if (h.unique && !first && key == previous) continue;
    first = false;
    previous = key;
    for (; on && before(key, recno); on = o.ntx->next(c)) extra.emplace_back(c.key, c.recno);
    if (on && c.key == key && c.recno == recno) {
      on = o.ntx->next(c);
      continue;
    }
    missing(recno);
  }
  for (; on; on = o.ntx->next(c)) extra.emplace_back(c.key, c.recno);
  for (const auto& [k, r] : extra) {
    const std::string wrong = "the entry of record " + std::to_string(r) + " does not match the table";
    if (r == 0 || r > (fresh_reads() ? dbf_->refresh_count() : dbf_->record_count())) damaged(*o.ntx, wrong);
    load(r);
    if (condition_of(o) && key_of(o) == k) continue;  // it holds that key now
    if (!drop_stale_entry(o, k, r) && !dbf_->keys_pending(r)) damaged(*o.ntx, wrong);
  }
  drop_positions();
  to_phantom();
}

}  // namespace xb::table
