// Opening an index file and reading it: the header checked, pages read
// through a cache and checked, cursors walked and seeks descended. Changing
// the tree is in ntx_tree.cc.
#include "xbase/table/ntx.h"

#include <fcntl.h>

#include <cerrno>

#include <algorithm>
#include <cstring>
#include <exception>

#include "xbase/runtime.h"
#include "xbase/table/dbf_format.h"
#include "xbase/table/errors.h"

namespace xb::table {

namespace {

constexpr std::size_t kCachePages = 16384;  // 16 MB
constexpr std::size_t kWrittenLeaves = 256;
// The header's change counter has 16 bits: after 65,536 updates it is back
// where it was. Each update holds the index lock for a few calls at least,
// so a header seen unchanged within this many seconds of the last look
// proves that no update came between; after a longer pause the cache is
// read again.
constexpr double kHeaderTrust = 0.1;

using dbf::get16;
using dbf::get32;
using dbf::put16;
using dbf::put32;

}  // namespace

Ntx::Ntx(File file, bool shared, bool held) : file_(std::move(file)), shared_(shared) {
  // Held: the header is the one the lock protects (a failure below closes
  // the file, and the lock goes with it).
  const bool hold = shared_ && held;
  if (hold) lock_index(false);
  size_ = file_.size();
  std::uint8_t head[ntx::kPageSize] = {};
  file_.read_at(head, sizeof head, 0);
  const std::string problem = ntx::parse_header(head, size_, header_);
  if (!problem.empty()) corrupt(file_.path(), problem);
  header_seen_ = rt().clock().monotonic();
  if (hold) {
    // As begin() leaves a read scope that has just checked the header.
    opening_ = true;
    depth_ = 1;
    writing_ = false;
    root_before_ = header_.root;
    next_new_ = kFirstNewPage;
  }
}

Ntx& Ntx::ready_for(bool write) {
  // A change is made under the write lock of a scope of its own: the
  // open's read hold ends first.
  if (write && opening_ && depth_ == 1) end_opening();
  return *this;
}

void Ntx::end_opening() {
  if (!opening_) return;
  opening_ = false;
  --depth_;
  unlock_index();
}

Ntx::~Ntx() {
  if (spare_.empty() || !file_.writable()) return;
  try {
    Access a(*this, true);
    give_back_spare();
  } catch (...) {
    // Closing: pages not given back stay unused, nothing worse.
  }
}

// ---- Access ------------------------------------------------------------------

Ntx::Access::Access(Ntx& ntx, bool write, bool optimistic)
    : ntx_(ntx.ready_for(write)),
      outer_(ntx.depth_ == 0),
      exceptions_(std::uncaught_exceptions()) {
  if (outer_) ntx_.begin(write, optimistic);
  ++ntx_.depth_;
}

Ntx::Access::~Access() noexcept(false) {
  --ntx_.depth_;
  if (outer_) ntx_.end(std::uncaught_exceptions() == exceptions_);
}

void Ntx::begin(bool write, bool optimistic) {
  writing_ = write;
  changed_ = false;
  if (shared_) {
    if (!write && optimistic && held_view_) {
      // Nobody changes the index while the table's file lock is held.
      unlocked_ = true;
    } else if (!write && optimistic && cache_.count(header_.root) && header_unchanged()) {
      // (Without the root page cached the first page read takes the lock
      // anyway: then it is taken at once, and the header read once.)
      unlocked_ = true;
      held_view_ = table_held_;
    } else {
      lock_index(write);
      try {
        check_header();
      } catch (...) {
        unlock_index();
        throw;
      }
      held_view_ = table_held_;
    }
  }
  root_before_ = header_.root;
  next_new_ = kFirstNewPage;
}

void Ntx::set_table_held(bool held) {
  // Up to the moment the lock goes the header stood still: as good as a
  // look at it now.
  if (!held && held_view_) header_seen_ = rt().clock().monotonic();
  table_held_ = held;
  held_view_ = false;
}

void Ntx::lock_index(bool write) {
  // The index lock is held only for the length of one operation, so
  // waiting for it is short; a failure of the wait itself goes to the
  // error block, which may retry.
  for (;;) {
    const int r = file_.lock(F_OFD_SETLKW, write ? F_WRLCK : F_RDLCK, ntx::kLockOffset, 1);
    if (r == 0) break;
    if (r == -EINTR) continue;
    Error e = table_error(ErrorCode::Lock, sub::kLock, file_.path(), "Lock failure", -r);
    if (!raise_retry(e)) raise_fatal(std::move(e));
  }
  locked_ = true;
}

void Ntx::unlock_index() {
  if (locked_) file_.lock(F_OFD_SETLK, F_UNLCK, ntx::kLockOffset, 1);
  locked_ = false;
}

bool Ntx::header_unchanged() {
  const double now = rt().clock().monotonic();
  if (now - header_seen_ > kHeaderTrust) return false;
  std::uint8_t b[12];
  if (file_.read_at(b, sizeof b, 0) != sizeof b) return false;
  if (get16(b + 2) != header_.counter || get32(b + 4) != header_.root || get32(b + 8) != header_.free) return false;
  header_seen_ = now;
  return true;
}

void Ntx::lock_for_page() {
  unlocked_ = false;
  lock_index(false);
  if (header_unchanged()) return;
  check_header();
  throw Moved{};
}

template <class Fn>
auto Ntx::reading(Cursor* c, Fn&& fn) {
  if (depth_ > 0 || !shared_) {
    Access a(*this, false);
    return fn();
  }
  const Cursor saved = c ? *c : Cursor{};
  try {
    Access a(*this, false, true);
    return fn();
  } catch (const Moved&) {
    if (c) *c = saved;
  }
  Access a(*this, false);
  return fn();
}

void Ntx::end(bool keep) {
  struct Release {
    Ntx& n;
    ~Release() {
      n.writing_ = false;
      n.changed_ = false;
      n.leaves_apart_ = false;
      n.unlocked_ = false;
      n.unlock_index();
    }
  } release{*this};
  // An update that fails may leave the file other than this open thinks:
  // the next read looks at the header again.
  const bool wrote = writing_;
  if (wrote) held_view_ = false;
  if (!keep) {
    abandon();
    return;
  }
  commit();
  if (wrote) held_view_ = table_held_;
}

void Ntx::write_header() {
  std::uint8_t b[12];
  put16(b, header_.signature | (header_.for_expr.empty() ? 0 : ntx::kConditionalBit));
  put16(b + 2, header_.counter);
  put32(b + 4, header_.root);
  put32(b + 8, header_.free);
  file_.write_at(b, sizeof b, 0);
}

void Ntx::check_header() {
  const double now = rt().clock().monotonic();
  const bool trusted = now - header_seen_ <= kHeaderTrust;
  std::uint8_t b[12];
  file_.read_exact(b, sizeof b, 0);
  header_seen_ = now;
  const std::uint16_t counter = get16(b + 2);
  const std::uint32_t root = get32(b + 4);
  const std::uint32_t free = get32(b + 8);
  // Every update ends by writing the header with a new counter: an
  // unchanged header seen shortly after the last look means an unchanged
  // file, and its size is looked at only when the header moved.
  if (!trusted || counter != header_.counter || root != header_.root || free != header_.free) {
    const std::int64_t size = file_.size();
    if (root == 0 || root % ntx::kPageSize || root >= size) corrupt(file_.path(), "root page outside the file");
    header_.counter = counter;
    header_.root = root;
    header_.free = free;
    size_ = size;
    drop_cache();
    links_.clear();
    ++stamp_;
  }
}

// ---- Pages -------------------------------------------------------------------

const std::uint8_t* Ntx::page(std::uint32_t offset) {
  if (!pending_.empty()) {
    auto mine = pending_.find(offset);
    if (mine != pending_.end()) return mine->second->data();
  }
  auto it = cache_.find(offset);
  if (it != cache_.end()) return it->second->data();
  if (offset == 0 || offset % ntx::kPageSize || static_cast<std::int64_t>(offset) + ntx::kPageSize > size_)
    corrupt(file_.path(), "page offset outside the file");
  std::unique_ptr<Page> p;
  while (cache_.size() >= kCachePages) {
    // Callers hold one page at a time, so any other page may go.
    auto victim = cache_.end();
    while (!leaves_.empty() && victim == cache_.end()) {
      victim = cache_.find(leaves_.front());
      leaves_.pop_front();
    }
    if (victim == cache_.end()) victim = cache_.begin();
    p = std::move(victim->second);
    written_.erase(victim->first);
    cache_.erase(victim);
  }
  if (!p) p = std::make_unique<Page>();
  if (unlocked_ && !held_view_) lock_for_page();
  file_.read_exact(p->data(), ntx::kPageSize, offset);
  check_page(offset, p->data());
  const std::uint8_t* data = p->data();
  if (child(data, 0) == 0) leaves_.push_back(offset);
  cache_.emplace(offset, std::move(p));
  return data;
}

void Ntx::cache_written(std::uint32_t offset, std::unique_ptr<Page> p, bool as_read) {
  const bool leaf = child(p->data(), 0) == 0;
  cache_[offset] = std::move(p);
  if (!leaf) {
    written_.erase(offset);
    return;
  }
  if (as_read) {
    // The new version of a leaf read from the file takes its place among
    // the pages read (which the cache's bound evicts in turn); the queue
    // keeps the offsets replaced since, dropped now and then.
    written_.erase(offset);
    leaves_.push_back(offset);
    if (leaves_.size() > 2 * cache_.size() + 64) {
      std::deque<std::uint32_t> live;
      std::unordered_set<std::uint32_t> seen;
      for (std::uint32_t o : leaves_) {
        if (cache_.count(o) && !written_.count(o) && seen.insert(o).second) live.push_back(o);
      }
      leaves_.swap(live);
    }
    return;
  }
  if (written_.insert(offset).second) written_order_.push_back(offset);
  while (written_.size() > kWrittenLeaves && !written_order_.empty()) {
    const std::uint32_t oldest = written_order_.front();
    written_order_.pop_front();
    if (written_.erase(oldest)) cache_.erase(oldest);
  }
  if (written_order_.size() > 2 * written_.size() + 64) {
    std::deque<std::uint32_t> live;
    std::unordered_set<std::uint32_t> seen;
    for (std::uint32_t o : written_order_) {
      if (written_.count(o) && seen.insert(o).second) live.push_back(o);
    }
    written_order_.swap(live);
  }
}

void Ntx::check_page(std::uint32_t offset, const std::uint8_t* p) {
  const int n = get16(p);
  if (n > header_.max_items) corrupt(file_.path(), "page " + std::to_string(offset) + " holds too many keys");
  const int low = ntx::slot_table_end(header_.max_items);
  for (int i = 0; i <= n; ++i) {
    const int s = get16(p + 2 + 2 * i);
    if (s < low || s + header_.item_size > ntx::kPageSize)
      corrupt(file_.path(), "page " + std::to_string(offset) + " has a bad item offset");
  }
}

int Ntx::count(const std::uint8_t* p) const { return get16(p); }
std::uint32_t Ntx::child(const std::uint8_t* p, int i) const { return get32(p + get16(p + 2 + 2 * i)); }
std::uint32_t Ntx::item_recno(const std::uint8_t* p, int i) const { return get32(p + get16(p + 2 + 2 * i) + 4); }
const char* Ntx::item_key(const std::uint8_t* p, int i) const {
  return reinterpret_cast<const char*>(p + get16(p + 2 + 2 * i) + 8);
}

int Ntx::compare_entry(const std::uint8_t* p, int i, std::string_view key, std::uint32_t recno) const {
  const int c = std::memcmp(item_key(p, i), key.data(), static_cast<std::size_t>(header_.key_size));
  if (c) return c;
  const std::uint32_t r = item_recno(p, i);
  return r < recno ? -1 : r > recno ? 1 : 0;
}

std::string Ntx::padded(std::string_view key) const {
  std::string k(key.substr(0, static_cast<std::size_t>(header_.key_size)));
  k.resize(static_cast<std::size_t>(header_.key_size), ' ');
  return k;
}

// ---- Walking -------------------------------------------------------------------

void Ntx::set_current(Cursor& c) {
  const auto [pg, pos] = c.path.back();
  const std::uint8_t* p = page(pg);
  c.key.assign(item_key(p, pos), static_cast<std::size_t>(header_.key_size));
  c.recno = item_recno(p, pos);
  c.stamp = stamp_;
  c.on = true;
}

void Ntx::descend_first(Cursor& c, std::uint32_t pg) {
  for (;;) {
    if (c.path.size() > ntx::kMaxDepth) corrupt(file_.path(), "index pages form a loop");
    const std::uint8_t* p = page(pg);
    c.path.emplace_back(pg, 0);
    const std::uint32_t ch = child(p, 0);
    if (ch == 0) {
      if (count(p) == 0) {
        if (c.path.size() > 1) corrupt(file_.path(), "empty page inside the tree");
        c.on = false;
        c.path.clear();
        return;
      }
      set_current(c);
      return;
    }
    pg = ch;
  }
}

void Ntx::descend_last(Cursor& c, std::uint32_t pg) {
  for (;;) {
    if (c.path.size() > ntx::kMaxDepth) corrupt(file_.path(), "index pages form a loop");
    const std::uint8_t* p = page(pg);
    const int n = count(p);
    c.path.emplace_back(pg, n);
    const std::uint32_t ch = child(p, n);
    if (ch == 0) {
      if (n == 0) {
        if (c.path.size() > 1) corrupt(file_.path(), "empty page inside the tree");
        c.on = false;
        c.path.clear();
        return;
      }
      c.path.back().second = n - 1;
      set_current(c);
      return;
    }
    pg = ch;
  }
}

bool Ntx::first(Cursor& c) {
  return reading(&c, [&] {
    c.path.clear();
    descend_first(c, header_.root);
    return c.on;
  });
}

bool Ntx::last(Cursor& c) {
  return reading(&c, [&] {
    c.path.clear();
    descend_last(c, header_.root);
    return c.on;
  });
}

bool Ntx::revalidate(Cursor& c, bool& exact) {
  exact = true;
  if (c.stamp == stamp_) return true;
  const std::string key = c.key;
  return seek_entry(c, key, c.recno, exact);
}

void Ntx::check_order(const Cursor& c, const std::string& before, std::uint32_t before_recno, bool forward) {
  if (!c.on) return;
  int cmp = std::memcmp(c.key.data(), before.data(), static_cast<std::size_t>(header_.key_size));
  if (cmp == 0 && c.recno == before_recno) cmp = forward ? -1 : 1;  // the walk came back to the same entry
  if (forward ? cmp < 0 : cmp > 0) corrupt(file_.path(), "keys out of order");
}

bool Ntx::next(Cursor& c) {
  return reading(&c, [&] {
    if (!c.on) return false;
    bool exact = true;
    const std::string before = c.key;
    const std::uint32_t before_recno = c.recno;
    if (!revalidate(c, exact)) return false;
    if (!exact) return true;  // the entry went away: the one after it is next
    auto [pg, pos] = c.path.back();
    const std::uint8_t* p = page(pg);
    const std::uint32_t ch = child(p, pos + 1);
    if (ch) {
      c.path.back().second = pos + 1;
      descend_first(c, ch);
      if (!c.on) corrupt(file_.path(), "empty page inside the tree");
    } else if (pos + 1 < count(p)) {
      c.path.back().second = pos + 1;
      set_current(c);
    } else {
      c.path.pop_back();
      for (;;) {
        if (c.path.empty()) {
          c.on = false;
          return false;
        }
        const auto [qg, j] = c.path.back();
        if (j < count(page(qg))) {
          set_current(c);
          break;
        }
        c.path.pop_back();
      }
    }
    check_order(c, before, before_recno, true);
    return true;
  });
}

bool Ntx::prev(Cursor& c) {
  return reading(&c, [&] {
    if (!c.on) return false;
    bool exact = true;
    const std::string before = c.key;
    const std::uint32_t before_recno = c.recno;
    if (!revalidate(c, exact) && c.path.empty()) {
      // Everything from the old entry on went away: the last entry is previous.
      descend_last(c, header_.root);
      return c.on;
    }
    auto [pg, pos] = c.path.back();
    const std::uint8_t* p = page(pg);
    const std::uint32_t ch = child(p, pos);
    if (ch) {
      descend_last(c, ch);
      if (!c.on) corrupt(file_.path(), "empty page inside the tree");
    } else if (pos > 0) {
      c.path.back().second = pos - 1;
      set_current(c);
    } else {
      c.path.pop_back();
      for (;;) {
        if (c.path.empty()) {
          c.on = false;
          return false;
        }
        const auto [qg, j] = c.path.back();
        if (j > 0) {
          c.path.back().second = j - 1;
          set_current(c);
          break;
        }
        c.path.pop_back();
      }
    }
    check_order(c, before, before_recno, false);
    return true;
  });
}

// The one descent behind the seeks. On each page a binary search finds the
// first position whose entry sorts after the target (`compare` gives the
// entry's order against it; with `last` equal entries count as before it).
// The cursor ends on the deepest position that holds such an entry or, with
// `last`, on the entry just before the deepest position that has one before
// it. Given `exact`, the descent stops on an entry equal to the target and
// says so.
template <class Compare>
bool Ntx::descend_to(Cursor& c, Compare compare, bool last, bool* exact) {
  c.path.clear();
  c.on = false;
  std::size_t candidate = 0;
  std::uint32_t pg = header_.root;
  for (;;) {
    if (c.path.size() > ntx::kMaxDepth) corrupt(file_.path(), "index pages form a loop");
    const std::uint8_t* p = page(pg);
    int lo = 0, hi = count(p);
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      const int order = compare(p, mid);
      if (last ? order <= 0 : order < 0) lo = mid + 1;
      else hi = mid;
    }
    c.path.emplace_back(pg, lo);
    if (last ? lo > 0 : lo < count(p)) {
      candidate = c.path.size();
      if (exact && compare(p, lo) == 0) {
        *exact = true;
        break;
      }
    }
    const std::uint32_t ch = child(p, lo);
    if (!ch) break;
    pg = ch;
  }
  if (!candidate) {
    c.path.clear();
    return false;
  }
  c.path.resize(candidate);
  if (last) c.path.back().second -= 1;
  set_current(c);
  return true;
}

bool Ntx::seek(Cursor& c, std::string_view key) {
  return reading(&c, [&] {
    const std::size_t len = std::min(key.size(), static_cast<std::size_t>(header_.key_size));
    return descend_to(
        c, [&](const std::uint8_t* p, int i) { return std::memcmp(item_key(p, i), key.data(), len); }, false, nullptr);
  });
}

bool Ntx::seek_last(Cursor& c, std::string_view key) {
  return reading(&c, [&] {
    const std::size_t len = std::min(key.size(), static_cast<std::size_t>(header_.key_size));
    return descend_to(
        c, [&](const std::uint8_t* p, int i) { return std::memcmp(item_key(p, i), key.data(), len); }, true, nullptr);
  });
}

bool Ntx::seek_entry(Cursor& c, std::string_view key_in, std::uint32_t recno, bool& exact) {
  return reading(&c, [&] {
    const std::string key = padded(key_in);
    exact = false;
    return descend_to(
        c, [&](const std::uint8_t* p, int i) { return compare_entry(p, i, key, recno); }, false, &exact);
  });
}

bool Ntx::contains_key(std::string_view key) {
  Cursor c;
  const std::string k = padded(key);
  return seek(c, k) && c.key == k;
}

std::vector<std::string> Ntx::root_keys() {
  return reading(nullptr, [&] {
    const std::uint8_t* p = page(header_.root);
    std::vector<std::string> out;
    for (int i = 0; i < count(p); ++i) out.emplace_back(item_key(p, i), static_cast<std::size_t>(header_.key_size));
    return out;
  });
}

}  // namespace xb::table
