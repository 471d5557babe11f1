// Changing an index file's tree: nodes loaded and encoded, pages taken and
// given back, entries put in and taken out with splits and merges, the
// change committed copy-on-write (new pages first, then the header that
// points at them), and the whole tree built from a sorted run of entries.
// Reading and walking the tree are in ntx.cc.
#include "xbase/table/ntx.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "xbase/table/dbf_format.h"
#include "xbase/table/errors.h"

namespace xb::table {

namespace {

using dbf::get16;
using dbf::get32;
using dbf::put16;
using dbf::put32;

}  // namespace

Ntx::Node Ntx::load(std::uint32_t offset) {
  const std::uint8_t* p = page(offset);
  Node n;
  n.offset = offset;
  const int cnt = count(p);
  n.items.resize(static_cast<std::size_t>(cnt));
  for (int i = 0; i < cnt; ++i) {
    Item& it = n.items[static_cast<std::size_t>(i)];
    it.child = child(p, i);
    it.recno = item_recno(p, i);
    it.key.assign(item_key(p, i), static_cast<std::size_t>(header_.key_size));
  }
  n.right = child(p, cnt);
  return n;
}

void Ntx::encode(const Node& n, std::uint8_t* out) const {
  std::memset(out, 0, ntx::kPageSize);
  const int max = header_.max_items;
  const int base = ntx::slot_table_end(max);
  put16(out, static_cast<std::uint32_t>(n.items.size()));
  for (int i = 0; i <= max; ++i) put16(out + 2 + 2 * i, static_cast<std::uint32_t>(base + i * header_.item_size));
  for (std::size_t i = 0; i < n.items.size(); ++i) {
    std::uint8_t* s = out + base + static_cast<int>(i) * header_.item_size;
    put32(s, n.items[i].child);
    put32(s + 4, n.items[i].recno);
    std::memcpy(s + 8, n.items[i].key.data(), static_cast<std::size_t>(header_.key_size));
  }
  put32(out + base + static_cast<int>(n.items.size()) * header_.item_size, n.right);
}

void Ntx::store(const Node& n) {
  auto& p = pending_[n.offset];
  if (!p) p = std::make_unique<Page>();
  encode(n, p->data());
}

void Ntx::touch_path(const std::vector<std::pair<std::uint32_t, int>>& path) {
  for (const auto& step : path) {
    if (pending_.count(step.first)) continue;
    auto copy = std::make_unique<Page>();
    std::memcpy(copy->data(), page(step.first), ntx::kPageSize);
    pending_.emplace(step.first, std::move(copy));
  }
}

std::uint32_t Ntx::allocate() {
  // A new page has a number above any real offset until the update is
  // written.
  const std::uint32_t id = next_new_;
  next_new_ -= ntx::kPageSize;
  if (!is_new(next_new_)) corrupt(file_.path(), "too many pages changed at once");
  return id;
}

void Ntx::release(std::uint32_t offset) {
  pending_.erase(offset);
  if (!is_new(offset)) released_.push_back(offset);
}

void Ntx::abandon() {
  if (pending_.empty() && released_.empty()) return;
  pending_.clear();
  released_.clear();
  header_.root = root_before_;
  drop_cache();
  ++stamp_;
}

void Ntx::commit() {
  if (pending_.empty()) {
    released_.clear();
    if (changed_) {
      ++header_.counter;
      write_header();
    }
    return;
  }
  if (commit_in_place()) return;
  std::vector<std::uint32_t> ids;
  ids.reserve(pending_.size());
  for (const auto& [id, p] : pending_) ids.push_back(id);
  std::sort(ids.begin(), ids.end());
  const std::int64_t size_before = size_;
  const std::uint32_t free_before = header_.free;
  const std::uint16_t counter_before = header_.counter;
  // The header keeps the old root until the switch.
  std::uint32_t new_root = header_.root;
  header_.root = root_before_;
  bool reserved = false;
  std::size_t from_spare = 0;
  std::vector<std::uint32_t> spots;
  std::unordered_map<std::uint32_t, std::uint32_t> moved;
  try {
    // This open's spare pages first, then the free list (the header gives
    // those up before they are written over, so a stop in between only
    // loses them), then the end of the file.
    while (spots.size() < ids.size() && !spare_.empty()) {
      spots.push_back(spare_.back());
      spare_.pop_back();
    }
    from_spare = spots.size();
    while (spots.size() < ids.size() && header_.free) {
      const std::uint32_t offset = header_.free;
      if (offset % ntx::kPageSize || static_cast<std::int64_t>(offset) + ntx::kPageSize > size_)
        corrupt(file_.path(), "free page outside the file");
      std::uint32_t next = 0;
      if (auto known = links_.find(offset); known != links_.end()) {
        next = known->second;
        links_.erase(known);
      } else {
        std::uint8_t b[4];
        file_.read_exact(b, 4, offset);
        next = get32(b);
      }
      if (next == offset || next % ntx::kPageSize || static_cast<std::int64_t>(next) >= size_ ||
          std::find(spots.begin(), spots.end(), next) != spots.end())
        corrupt(file_.path(), "bad free page list");
      spots.push_back(offset);
      header_.free = next;
    }
    if (spots.size() > from_spare) {
      write_header();
      reserved = true;
    }
    std::int64_t end = size_;
    const std::size_t from_free = spots.size();
    while (spots.size() < ids.size()) {
      if (end + ntx::kPageSize >= kNewPages) corrupt(file_.path(), "index file too large");
      spots.push_back(static_cast<std::uint32_t>(end));
      end += ntx::kPageSize;
    }
    for (std::size_t i = 0; i < ids.size(); ++i) moved[ids[i]] = spots[i];
    // Children that moved are pointed at their new places.
    for (const auto& [id, p] : pending_) {
      std::uint8_t* d = p->data();
      const int n = count(d);
      for (int i = 0; i <= n; ++i) {
        std::uint8_t* slot = d + get16(d + 2 + 2 * i);
        auto to = moved.find(get32(slot));
        if (to != moved.end()) put32(slot, to->second);
      }
    }
    // Pages that land side by side go in one write.
    {
      std::vector<std::size_t> by_spot(from_free);
      for (std::size_t i = 0; i < from_free; ++i) by_spot[i] = i;
      std::sort(by_spot.begin(), by_spot.end(), [&](std::size_t x, std::size_t y) { return spots[x] < spots[y]; });
      std::vector<std::uint8_t> run;
      std::uint32_t run_at = 0;
      for (std::size_t k = 0; k < by_spot.size(); ++k) {
        const std::size_t i = by_spot[k];
        if (run.empty()) run_at = spots[i];
        const std::uint8_t* d = pending_[ids[i]]->data();
        run.insert(run.end(), d, d + ntx::kPageSize);
        const bool joins = k + 1 < by_spot.size() && spots[by_spot[k + 1]] == spots[i] + ntx::kPageSize;
        if (!joins) {
          file_.write_at(run.data(), run.size(), run_at);
          run.clear();
        }
      }
    }
    if (from_free < ids.size()) {
      // The pages past the end go in one write.
      std::vector<std::uint8_t> tail((ids.size() - from_free) * ntx::kPageSize);
      for (std::size_t i = from_free; i < ids.size(); ++i)
        std::memcpy(tail.data() + (i - from_free) * ntx::kPageSize, pending_[ids[i]]->data(), ntx::kPageSize);
      file_.write_at(tail.data(), tail.size(), size_);
      size_ = end;
    }
    auto root = moved.find(new_root);
    header_.root = root != moved.end() ? root->second : new_root;
    ++header_.counter;
    write_header();  // the switch
  } catch (...) {
    // Nothing of the live tree was touched: forget the update, and cut off
    // what was written past the old end (a partial page would make the
    // file unreadable).
    if (file_.fs().size(file_.fd()) > size_before) file_.fs().truncate(file_.fd(), size_before);
    size_ = size_before;
    header_.counter = counter_before;
    if (!reserved) header_.free = free_before;
    // Pages taken and not on the file's free list stay this open's spares.
    for (std::size_t i = 0; i < spots.size(); ++i) {
      if (spots[i] < size_before && (i < from_spare || reserved)) spare_.push_back(spots[i]);
    }
    abandon();
    throw;
  }
  // The replaced pages are free from now on.
  for (std::uint32_t id : ids) {
    if (!is_new(id)) released_.push_back(id);
  }
  std::vector<bool> was_read(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) was_read[i] = cache_.count(ids[i]) && !written_.count(ids[i]);
  for (std::uint32_t id : ids) uncache(id);
  for (std::uint32_t id : released_) uncache(id);
  for (std::size_t i = 0; i < ids.size(); ++i) cache_written(spots[i], std::move(pending_[ids[i]]), was_read[i]);
  pending_.clear();
  ++stamp_;
  spare_.insert(spare_.end(), released_.begin(), released_.end());
  released_.clear();
  if (spare_.size() > 16 || !keeps_spares()) give_back_spare();
}

bool Ntx::commit_in_place() {
  // Only entries moved within leaves: no page taken or given up, the root
  // where it was, and every page that differs from the file's a leaf.
  if (!released_.empty() || header_.root != root_before_ || next_new_ != kFirstNewPage) return false;
  struct Leaf {
    std::uint32_t offset;
    const std::uint8_t* was;
    const std::uint8_t* now;
  };
  std::vector<Leaf> leaves;
  for (const auto& [id, p] : pending_) {
    auto on_file = cache_.find(id);
    if (is_new(id) || on_file == cache_.end()) return false;
    const std::uint8_t* was = on_file->second->data();
    const std::uint8_t* now = p->data();
    if (std::memcmp(was, now, ntx::kPageSize) == 0) continue;  // a page of the path, as it was
    if (child(was, 0) != 0 || child(now, 0) != 0) return false;
    leaves.push_back({id, was, now});
  }
  if (leaves.size() > 1 && !leaves_apart_) return false;
  // A leaf that gains entries before one that loses them: a stop in
  // between leaves an entry twice rather than none.
  std::sort(leaves.begin(), leaves.end(), [&](const Leaf& x, const Leaf& y) {
    return count(x.now) - count(x.was) > count(y.now) - count(y.was);
  });
  const std::uint16_t counter_before = header_.counter;
  std::size_t tried = 0;
  try {
    for (; tried < leaves.size(); ++tried) file_.write_at(leaves[tried].now, ntx::kPageSize, leaves[tried].offset);
    ++header_.counter;
    write_header();
  } catch (...) {
    // The leaves written (and the one whose write failed) go back to what
    // they were, so that the file matches its unchanged header; should
    // that fail too, a new counter at least sends the other stations'
    // caches to the file.
    header_.counter = counter_before;
    bool restored = true;
    for (std::size_t i = 0; i < leaves.size() && i <= tried; ++i)
      restored = file_.try_write_at(leaves[i].was, ntx::kPageSize, leaves[i].offset) == 0 && restored;
    if (!restored) {
      ++header_.counter;
      try {
        write_header();
      } catch (...) {
        // The write error already on its way says enough.
      }
    }
    abandon();
    throw;
  }
  for (const Leaf& l : leaves) std::memcpy(cache_[l.offset]->data(), l.now, ntx::kPageSize);
  pending_.clear();
  ++stamp_;
  return true;
}

bool Ntx::keeps_spares() {
  if (!shared_ || spares_locked_) return true;
  // Another station may rebuild a shared index in place: the lock tells it
  // that pages of the file are held aside here.
  spares_locked_ = file_.lock(F_OFD_SETLK, F_RDLCK, ntx::kSparesLockOffset, 1) == 0;
  return spares_locked_;
}

void Ntx::give_back_spare() {
  // Runs inside a write scope: after a switch, or at the close.
  if (spare_.empty()) return;
  std::vector<std::uint32_t> freed;
  freed.swap(spare_);
  const std::uint32_t free_list = header_.free;
  try {
    // A free page is read for its link alone: only the link is written.
    for (std::size_t i = 0; i < freed.size(); ++i) {
      std::uint8_t link[4];
      const std::uint32_t next = i + 1 < freed.size() ? freed[i + 1] : free_list;
      put32(link, next);
      file_.write_at(link, sizeof link, freed[i]);
      links_[freed[i]] = next;
    }
    header_.free = freed.front();
    write_header();
  } catch (const ErrorException&) {
    // The update stands; only these pages stay out of use.
    header_.free = free_list;
    links_.clear();
  }
}

void Ntx::insert(std::string_view key_in, std::uint32_t recno) { insert_entry(key_in, recno, false); }

void Ntx::insert_entry(std::string_view key_in, std::uint32_t recno, bool full_left) {
  Access a(*this, true);
  const std::string key = padded(key_in);
  // Descend to the leaf, remembering where (key, recno) belongs on each page.
  std::vector<std::pair<std::uint32_t, int>> path;
  std::uint32_t pg = header_.root;
  for (;;) {
    if (path.size() > ntx::kMaxDepth) corrupt(file_.path(), "index pages form a loop");
    const std::uint8_t* p = page(pg);
    int lo = 0, hi = count(p);
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      const int c = compare_entry(p, mid, key, recno);
      if (c == 0) return;  // already there
      if (c < 0) lo = mid + 1;
      else hi = mid;
    }
    path.emplace_back(pg, lo);
    const std::uint32_t ch = child(p, lo);
    if (!ch) break;
    pg = ch;
  }
  touch_path(path);
  Item up{0, recno, key};
  std::uint32_t right_of_up = 0;
  for (std::size_t level = path.size(); level-- > 0;) {
    Node n = load(path[level].first);
    const std::size_t pos = static_cast<std::size_t>(path[level].second);
    n.items.insert(n.items.begin() + static_cast<long>(pos), up);
    if (right_of_up) set_child(n, pos + 1, right_of_up);
    if (static_cast<int>(n.items.size()) <= header_.max_items) {
      store(n);
      return;
    }
    // Split: the median goes up, the upper half moves to a new page. With
    // full_left the page keeps what comes before the item that came in, when
    // that is at least half a page: that item goes up and the rest moves
    // (the run of rising keys it leads goes on before the rest); or, when it
    // came in last, the one before it goes up and the new page begins with it.
    const std::size_t size = n.items.size();
    std::size_t m = size / 2;
    if (full_left && size >= 4 && pos + 1 == size) m = size - 2;
    else if (full_left && static_cast<int>(pos) >= header_.half_page && pos + 1 < size) m = pos;
    Node right;
    right.offset = allocate();
    right.items.assign(n.items.begin() + static_cast<long>(m) + 1, n.items.end());
    right.right = n.right;
    up = n.items[m];
    n.items.resize(m);
    n.right = up.child;
    up.child = n.offset;
    right_of_up = right.offset;
    store(n);
    store(right);
  }
  Node root;
  root.offset = allocate();
  root.items.push_back(up);
  root.right = right_of_up;
  store(root);
  header_.root = root.offset;
}

bool Ntx::remove(std::string_view key_in, std::uint32_t recno) {
  Access a(*this, true);
  const std::string key = padded(key_in);
  Cursor c;
  bool exact = false;
  if (!seek_entry(c, key, recno, exact) || !exact) {
    // Files written elsewhere may keep equal keys in another order.
    if (!seek(c, key)) return false;
    while (c.on && c.key == key && c.recno != recno) next(c);
    if (!c.on || c.key != key) return false;
  }
  auto path = c.path;
  touch_path(path);
  const auto [pg, pos] = path.back();
  Node n = load(pg);
  const std::size_t i = static_cast<std::size_t>(pos);
  if (n.items[i].child) {
    // An interior entry: its in-order predecessor (rightmost of its left
    // subtree, always in a leaf) takes its place.
    std::uint32_t q = n.items[i].child;
    for (;;) {
      if (path.size() > ntx::kMaxDepth) corrupt(file_.path(), "index pages form a loop");
      const std::uint8_t* p = page(q);
      path.emplace_back(q, count(p));
      const std::uint32_t ch = child(p, count(p));
      if (!ch) break;
      q = ch;
    }
    touch_path(path);
    Node leaf = load(q);
    if (leaf.items.empty()) corrupt(file_.path(), "empty page inside the tree");
    n.items[i].key = leaf.items.back().key;
    n.items[i].recno = leaf.items.back().recno;
    leaf.items.pop_back();
    store(n);
    store(leaf);
  } else {
    n.items.erase(n.items.begin() + static_cast<long>(i));
    store(n);
  }
  fix_underflow(path, path.size() - 1);
  return true;
}

void Ntx::fix_underflow(std::vector<std::pair<std::uint32_t, int>>& path, std::size_t level) {
  for (; level > 0; --level) {
    Node n = load(path[level].first);
    if (static_cast<int>(n.items.size()) >= header_.half_page) return;
    Node parent = load(path[level - 1].first);
    const std::size_t j = static_cast<std::size_t>(path[level - 1].second);  // n is child j
    if (j > 0) {
      Node left = load(child_of(parent, j - 1));
      if (static_cast<int>(left.items.size()) > header_.half_page) {
        Item moved{left.right, parent.items[j - 1].recno, parent.items[j - 1].key};
        n.items.insert(n.items.begin(), moved);
        parent.items[j - 1].key = left.items.back().key;
        parent.items[j - 1].recno = left.items.back().recno;
        left.right = left.items.back().child;
        left.items.pop_back();
        store(left);
        store(n);
        store(parent);
        return;
      }
    }
    if (j < parent.items.size()) {
      Node right = load(child_of(parent, j + 1));
      if (static_cast<int>(right.items.size()) > header_.half_page) {
        n.items.push_back(Item{n.right, parent.items[j].recno, parent.items[j].key});
        n.right = right.items.front().child;
        parent.items[j].key = right.items.front().key;
        parent.items[j].recno = right.items.front().recno;
        right.items.erase(right.items.begin());
        store(right);
        store(n);
        store(parent);
        return;
      }
    }
    // Merge with a sibling around their separator.
    const std::size_t k = j > 0 ? j - 1 : j;
    if (k >= parent.items.size()) return;  // a lone child: nothing to merge with
    Node a = k == j ? n : load(child_of(parent, k));
    Node b = k == j ? load(child_of(parent, k + 1)) : n;
    if (static_cast<int>(a.items.size() + b.items.size()) + 1 > header_.max_items) return;
    a.items.push_back(Item{a.right, parent.items[k].recno, parent.items[k].key});
    a.items.insert(a.items.end(), b.items.begin(), b.items.end());
    a.right = b.right;
    parent.items.erase(parent.items.begin() + static_cast<long>(k));
    set_child(parent, k, a.offset);
    store(a);
    release(b.offset);
    if (level - 1 == 0 && parent.items.empty()) {
      header_.root = a.offset;
      release(parent.offset);
      return;
    }
    store(parent);
  }
}

// ---- Building --------------------------------------------------------------------

void Ntx::write_empty(const File& file, ntx::Header h) {
  h.item_size = h.key_size + 8;
  if (!h.max_items) h.max_items = ntx::max_items_for(h.key_size);
  if (!h.half_page) h.half_page = h.max_items / 2;
  h.root = ntx::kPageSize;
  h.free = 0;
  std::vector<std::uint8_t> bytes(2 * ntx::kPageSize, 0);
  ntx::build_header(h, bytes.data());
  const int base = ntx::slot_table_end(h.max_items);
  std::uint8_t* root = bytes.data() + ntx::kPageSize;
  for (int i = 0; i <= h.max_items; ++i) put16(root + 2 + 2 * i, static_cast<std::uint32_t>(base + i * h.item_size));
  file.truncate(0);
  file.write_at(bytes.data(), bytes.size(), 0);
}

void Ntx::rebuild(std::uint64_t total, const std::function<bool(std::string&, std::uint32_t&)>& next_entry) {
  Access a(*this, true);
  drop_cache();
  ++stamp_;
  // The file is cut and the tree written from its start, unless another
  // open holds pages of it aside: then the new tree goes past its end and
  // the old pages stay unused.
  const bool cut = !shared_ || file_.lock(F_OFD_SETLK, F_WRLCK, ntx::kSparesLockOffset, 1) == 0;
  if (shared_ && cut) {
    file_.lock(F_OFD_SETLK, F_UNLCK, ntx::kSparesLockOffset, 1);
    spares_locked_ = false;
  }
  if (cut) {
    file_.truncate(ntx::kPageSize);
    size_ = ntx::kPageSize;
  }
  header_.free = 0;
  spare_.clear();
  links_.clear();
  const std::uint64_t max = static_cast<std::uint64_t>(header_.max_items);
  // Pages are numbered in the order they are made and written in batches.
  std::vector<std::uint8_t> buffer;
  std::int64_t written_end = (size_ + ntx::kPageSize - 1) / ntx::kPageSize * ntx::kPageSize;
  auto flush = [&]() {
    if (buffer.empty()) return;
    file_.write_at(buffer.data(), buffer.size(), written_end - static_cast<std::int64_t>(buffer.size()));
    buffer.clear();
  };
  auto place = [&](Node& n) {
    n.offset = static_cast<std::uint32_t>(written_end);
    written_end += ntx::kPageSize;
    const std::size_t at = buffer.size();
    buffer.resize(at + ntx::kPageSize);
    encode(n, buffer.data() + at);
    if (buffer.size() >= 256 * static_cast<std::size_t>(ntx::kPageSize)) flush();
  };
  // One level: n items in order (their left children given), plus the last
  // child. Pages get evenly spread key counts; one item between pages goes
  // up to the next level.
  std::vector<Item> upper;
  std::uint32_t upper_last = 0;
  auto build_level = [&](std::uint64_t n, const std::function<Item()>& take, std::uint32_t last_child) {
    upper.clear();
    upper_last = 0;
    const std::uint64_t pages = n <= max ? 1 : (n + 1 + max) / (max + 1);
    const std::uint64_t keys = n - (pages - 1);
    for (std::uint64_t k = 0; k < pages; ++k) {
      Node node;
      const std::uint64_t cnt = keys / pages + (k < keys % pages ? 1 : 0);
      node.items.reserve(cnt);
      for (std::uint64_t i = 0; i < cnt; ++i) node.items.push_back(take());
      if (k + 1 < pages) {
        Item sep = take();
        node.right = sep.child;
        place(node);
        sep.child = node.offset;
        upper.push_back(std::move(sep));
      } else {
        node.right = last_child;
        place(node);
        upper_last = node.offset;
      }
    }
    return pages;
  };
  std::uint64_t produced = 0;
  auto from_source = [&]() {
    Item it;
    if (produced++ >= total || !next_entry(it.key, it.recno)) corrupt(file_.path(), "fewer index entries than counted");
    it.key = padded(it.key);
    return it;
  };
  std::uint64_t pages = build_level(total, from_source, 0);
  while (pages > 1) {
    std::vector<Item> level = std::move(upper);
    const std::uint32_t last = upper_last;
    std::size_t at = 0;
    pages = build_level(level.size(), [&]() { return std::move(level[at++]); }, last);
  }
  flush();
  size_ = written_end;
  header_.root = upper_last;
  changed_ = true;
}

}  // namespace xb::table
