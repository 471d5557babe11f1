/*
 * Turns fixed-width field bytes into two-word keys and gives each distinct key a number, counting
 * from 0. KeyShape builds its masks once, so making a key takes two loads and a few bit
 * operations. CodeTable keeps the keys in number order in keys_, and slots_ is only an index into
 * that list, which grow can rebuild from it at any time.
 */
#include "formula/accounts/code_table.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace formula::accounts {
namespace {

constexpr int kFirstBits = 12;
constexpr std::size_t kBatch = 64;

CodeKey from_bytes(const unsigned char (&bytes)[KeyShape::kMaxWidth]) {
  CodeKey k;
  // The masks are loaded in the same memory order as the field bytes in KeyShape::key, so each
  // mask byte lines up with its field byte.
  std::memcpy(&k.a, bytes, 8);
  std::memcpy(&k.b, bytes + 8, 8);
  return k;
}

}  // namespace

KeyShape::KeyShape(std::size_t field_length, std::size_t width) {
  unsigned char keep[kMaxWidth] = {}, fill[kMaxWidth] = {};
  // A field of 5 bytes and a width of 8 keep bytes 0 to 4, put blanks in 5 to 7 and leave 8 to 15
  // zero.
  for (std::size_t i = 0; i < width && i < kMaxWidth; ++i) {
    if (i < field_length) {
      keep[i] = 0xFF;
    } else {
      fill[i] = ' ';
    }
  }
  keep_ = from_bytes(keep);
  fill_ = from_bytes(fill);
}

CodeKey KeyShape::key(const char* p) const {
  CodeKey k;
  std::memcpy(&k.a, p, 8);
  std::memcpy(&k.b, p + 8, 8);
  k.a = (k.a & keep_.a) | fill_.a;
  k.b = (k.b & keep_.b) | fill_.b;
  return k;
}

void CodeTable::reset(std::size_t width) {
  width_ = width;
  const KeyShape shape(width, width);
  // The key of sixteen 0xFF bytes shows which bits the width lets through: at width 12 the high
  // half of b is zero, at width 13 it is not.
  narrow_ = (shape.key("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF").b >> 32) == 0;
  keys_.clear();
  // A table emptied for the next archive keeps its size: clearing memory
  // already in hand costs less than growing again through fresh memory.
  if (slots_.size() == 0) {
    slots_ = LargeArray<Slot>(std::size_t{1} << kFirstBits);  // fresh memory reads as zero
  } else {
    std::memset(static_cast<void*>(slots_.data()), 0, slots_.size() * sizeof(Slot));
  }
  // The size must be a power of two: 4096 slots give a shift of 52, leaving the top 12 bits of the
  // hash.
  shift_ = 64 - std::countr_zero(slots_.size());
}

std::uint64_t CodeTable::hash(const CodeKey& k) {
  // The slot is taken from the high bits, which depend on every bit of the
  // product; the second word is turned first so that its bytes reach them
  // apart from those of the first.
  return (k.a ^ std::rotr(k.b * 0xC2B2AE3D27D4EB4FULL, 29)) * 0x9E3779B97F4A7C15ULL;
}

void CodeTable::numbers(const CodeKey* keys, std::uint32_t* out, std::size_t n) {
  std::uint64_t hashes[kBatch];
  for (std::size_t start = 0; start < n; start += kBatch) {
    const std::size_t count = n - start < kBatch ? n - start : kBatch;
    for (std::size_t i = 0; i < count; ++i) {
      hashes[i] = hash(keys[start + i]);
      __builtin_prefetch(&slots_[hashes[i] >> shift_]);
    }
    // An addition may grow the table in the middle of a batch. The stored hashes stay valid
    // because find_or_add applies the current shift_ itself.
    for (std::size_t i = 0; i < count; ++i) out[start + i] = find_or_add(keys[start + i], hashes[i]);
  }
}

std::uint32_t CodeTable::find_or_add(const CodeKey& k, std::uint64_t h) {
  const std::size_t mask = slots_.size() - 1;
  const std::uint32_t low = static_cast<std::uint32_t>(k.b);
  std::size_t slot = h >> shift_;
  for (;; slot = (slot + 1) & mask) {
    const Slot& s = slots_[slot];
    if (s.number == 0) break;
    if (s.a == k.a && s.b == low && (narrow_ || keys_[s.number - 1].b == k.b)) return s.number - 1;
  }
  const std::uint32_t number = static_cast<std::uint32_t>(keys_.size());
  keys_.push_back(k);
  slots_[slot] = {k.a, low, number + 1};
  // Staying at most half full guarantees a free slot, without which the probing loop would not end
  // for a new code. With 4096 slots the 2049th code doubles the table.
  if (keys_.size() * 2 > slots_.size()) grow();
  return number;
}

void CodeTable::grow() {
  slots_ = LargeArray<Slot>(slots_.size() * 2);
  --shift_;
  const std::size_t mask = slots_.size() - 1;
  // The listed keys are distinct, so a free slot is all that is looked for, and every code keeps
  // its number.
  for (std::size_t n = 0; n < keys_.size(); ++n) {
    const CodeKey& k = keys_[n];
    std::size_t slot = hash(k) >> shift_;
    while (slots_[slot].number != 0) slot = (slot + 1) & mask;
    slots_[slot] = {k.a, static_cast<std::uint32_t>(k.b), static_cast<std::uint32_t>(n + 1)};
  }
}

std::string CodeTable::code(std::uint32_t n) const {
  unsigned char bytes[KeyShape::kMaxWidth];
  std::memcpy(bytes, &keys_[n].a, 8);
  std::memcpy(bytes + 8, &keys_[n].b, 8);
  return std::string(reinterpret_cast<const char*>(bytes), width_);
}

}  // namespace formula::accounts
