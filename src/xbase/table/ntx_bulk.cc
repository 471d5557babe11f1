// Many sorted entries into an index in one update (Ntx::insert_sorted).
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "xbase/table/errors.h"
#include "xbase/table/ntx.h"

namespace xb::table {

void Ntx::insert_sorted(const std::vector<std::pair<std::string, std::uint32_t>>& entries) {
  Access a(*this, true);
  const std::size_t size = static_cast<std::size_t>(header_.key_size);
  // (key, record) of an entry against an item's: <0, 0, >0.
  const auto order = [size](const std::string& k1, std::uint32_t r1, const std::string& k2, std::uint32_t r2) {
    const int c = std::memcmp(k1.data(), k2.data(), size);
    if (c) return c;
    return r1 < r2 ? -1 : r1 > r2 ? 1 : 0;
  };
  std::vector<std::pair<std::uint32_t, int>> path;
  std::size_t i = 0;
  while (i < entries.size()) {
    const std::string key = padded(entries[i].first);
    const std::uint32_t recno = entries[i].second;
    // Down to the leaf where the entry belongs, as insert() goes, noting the
    // nearest upper key above it: every entry before that key belongs to
    // the same leaf.
    path.clear();
    bool bounded = false, present = false;
    std::string bound_key;
    std::uint32_t bound_recno = 0;
    std::uint32_t pg = header_.root;
    for (;;) {
      if (path.size() > ntx::kMaxDepth) corrupt(file_.path(), "index pages form a loop");
      const std::uint8_t* p = page(pg);
      int lo = 0, hi = count(p);
      while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const int c = compare_entry(p, mid, key, recno);
        if (c == 0) {
          present = true;
          break;
        }
        if (c < 0) lo = mid + 1;
        else hi = mid;
      }
      if (present) break;
      path.emplace_back(pg, lo);
      const std::uint32_t ch = child(p, lo);
      if (!ch) break;
      if (lo < count(p)) {
        bounded = true;
        bound_key.assign(item_key(p, lo), size);
        bound_recno = item_recno(p, lo);
      }
      pg = ch;
    }
    if (present) {
      ++i;
      continue;
    }
    touch_path(path);
    Node leaf = load(path.back().first);
    std::size_t at = static_cast<std::size_t>(path.back().second);
    std::size_t taken = 0;
    while (i < entries.size() && static_cast<int>(leaf.items.size()) < header_.max_items) {
      std::string k = padded(entries[i].first);
      const std::uint32_t r = entries[i].second;
      if (bounded && order(k, r, bound_key, bound_recno) >= 0) break;
      while (at < leaf.items.size() && order(leaf.items[at].key, leaf.items[at].recno, k, r) < 0) ++at;
      if (at < leaf.items.size() && order(leaf.items[at].key, leaf.items[at].recno, k, r) == 0) {
        ++i;  // there already
        continue;
      }
      leaf.items.insert(leaf.items.begin() + static_cast<long>(at), Item{0, r, std::move(k)});
      ++at;
      ++i;
      ++taken;
    }
    if (taken) store(leaf);
    // A full leaf: the next entry splits it the way insert() does, or
    // just before itself when it goes in last (a run of rising keys).
    if (i < entries.size() && !taken) {
      insert_entry(entries[i].first, entries[i].second, true);
      ++i;
    }
  }
}

}  // namespace xb::table
