/*
 * Sorts fixed-width entries, each a key followed by a four-byte record number, by comparing their
 * raw bytes. Entries gather in one flat buffer; when another arrives at a full buffer, the buffer
 * is sorted and appended to the scratch file as a run. finish() then leaves either one sorted
 * chunk in memory or runs only, and next() picks its source by whether there are runs. Runs are
 * merged through a heap of run indexes ordered by their head entries, which rewind() must build
 * before the first next().
 */
#include "xbase/table/sorter.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>

#include "xbase/runtime.h"
#include "xbase/table/errors.h"

namespace xb::table {

namespace {
constexpr std::size_t kRunBuffer = 64 * 1024;
}

Sorter::Sorter(std::size_t key_size, std::string near, std::size_t chunk_bytes)
    : key_size_(key_size), entry_size_(key_size + 4), scratch_path_(std::move(near)) {
  // A 10-byte key makes 14-byte entries, so the default 32 MiB chunk holds 2396745 of them; the
  // floor is 1024 entries however small the chunk asked for.
  chunk_entries_ = std::max<std::size_t>(1024, chunk_bytes / entry_size_);
}

Sorter::~Sorter() {
  scratch_.close();  // unnamed: it goes with its descriptor
}

void Sorter::add(std::string_view key, std::uint32_t recno) {
  if (chunk_.size() / entry_size_ >= chunk_entries_) spill();
  const std::size_t at = chunk_.size();
  // The blanks pad a short key to full width, and the copy below cuts a long one at key_size_.
  chunk_.resize(at + entry_size_, ' ');
  std::memcpy(chunk_.data() + at, key.data(), std::min(key.size(), key_size_));
  // Big-endian record number: memcmp of the whole entry orders by key, then record.
  char* r = chunk_.data() + at + key_size_;
  r[0] = static_cast<char>(recno >> 24);
  r[1] = static_cast<char>(recno >> 16);
  r[2] = static_cast<char>(recno >> 8);
  r[3] = static_cast<char>(recno);
}

void Sorter::sort_chunk() {
  const std::size_t n = chunk_.size() / entry_size_;
  // Only four-byte positions are moved while sorting; the entries stay where they are in chunk_.
  order_.resize(n);
  for (std::size_t i = 0; i < n; ++i) order_[i] = static_cast<std::uint32_t>(i);
  const char* base = chunk_.data();
  const std::size_t size = entry_size_;
  std::sort(order_.begin(), order_.end(), [base, size](std::uint32_t a, std::uint32_t b) {
    return std::memcmp(base + a * size, base + b * size, size) < 0;
  });
}

void Sorter::spill() {
  if (chunk_.empty()) return;
  if (!scratch_.is_open()) {
    FileSystem& fs = rt().fs();
    scratch_ = open_scratch(fs, scratch_path_);
    if (!scratch_.is_open()) io_failure(true, scratch_path_, EACCES);
  }
  sort_chunk();
  std::vector<char> sorted(chunk_.size());
  for (std::size_t i = 0; i < order_.size(); ++i)
    std::memcpy(sorted.data() + i * entry_size_, chunk_.data() + order_[i] * entry_size_, entry_size_);
  scratch_.write_at(sorted.data(), sorted.size(), scratch_end_);
  Run r;
  r.start = scratch_end_;
  r.count = order_.size();
  runs_.push_back(std::move(r));
  scratch_end_ += static_cast<std::int64_t>(sorted.size());
  chunk_.clear();
  order_.clear();
}

void Sorter::finish() {
  if (runs_.empty()) {
    sort_chunk();
  } else {
    // The last chunk becomes a run too, so the merge has a single kind of source.
    spill();
    chunk_.shrink_to_fit();
  }
}

bool Sorter::fill(Run& r) {
  if (r.at < r.buffer.size()) return true;
  if (r.taken >= r.count) return false;
  // The added one guarantees at least one entry even when an entry is larger than the buffer:
  // 14-byte entries load 4682 at a time.
  const std::uint64_t n = std::min<std::uint64_t>(r.count - r.taken, kRunBuffer / entry_size_ + 1);
  r.buffer.resize(static_cast<std::size_t>(n) * entry_size_);
  scratch_.read_exact(r.buffer.data(), r.buffer.size(), r.start + static_cast<std::int64_t>(r.taken * entry_size_));
  r.taken += n;
  r.at = 0;
  return true;
}

void Sorter::rewind() {
  position_ = 0;
  heap_.clear();
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    Run& r = runs_[i];
    r.taken = 0;
    r.buffer.clear();
    r.at = 0;
    if (fill(r)) heap_.push_back(i);
  }
  auto greater = [this](std::size_t a, std::size_t b) {
    // The standard heap keeps the largest in front, so the reversed comparison brings out the
    // smallest.
    return std::memcmp(head(runs_[a]), head(runs_[b]), entry_size_) > 0;
  };
  std::make_heap(heap_.begin(), heap_.end(), greater);
}

bool Sorter::next(std::string& key, std::uint32_t& recno) {
  const char* e = nullptr;
  if (runs_.empty()) {
    if (position_ >= order_.size()) return false;
    e = chunk_.data() + order_[position_++] * entry_size_;
  } else {
    if (heap_.empty()) return false;
    auto greater = [this](std::size_t a, std::size_t b) {
      return std::memcmp(head(runs_[a]), head(runs_[b]), entry_size_) > 0;
    };
    // This must precede the advance of r.at, because the comparison reads the heads through it.
    std::pop_heap(heap_.begin(), heap_.end(), greater);
    Run& r = runs_[heap_.back()];
    key.assign(head(r), key_size_);
    const auto* b = reinterpret_cast<const unsigned char*>(head(r) + key_size_);
    recno = (static_cast<std::uint32_t>(b[0]) << 24) | (static_cast<std::uint32_t>(b[1]) << 16) |
            (static_cast<std::uint32_t>(b[2]) << 8) | b[3];
    r.at += entry_size_;
    if (fill(r)) {
      std::push_heap(heap_.begin(), heap_.end(), greater);
    } else {
      heap_.pop_back();
    }
    return true;
  }
  key.assign(e, key_size_);
  const auto* b = reinterpret_cast<const unsigned char*>(e + key_size_);
  recno = (static_cast<std::uint32_t>(b[0]) << 24) | (static_cast<std::uint32_t>(b[1]) << 16) |
          (static_cast<std::uint32_t>(b[2]) << 8) | b[3];
  return true;
}

}  // namespace xb::table
