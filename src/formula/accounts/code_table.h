// Account codes numbered in order of first appearance, for gathering a
// ledger archive: an open-addressing table over the raw field bytes of
// codes at most 16 bytes wide.
//
// A slot holds the first 12 bytes of its code and the code's number, so
// finding a code up to 12 bytes wide reads one slot; a wider code also
// compares its last 4 bytes in the list of codes. Codes are looked up in
// batches: the slots of the whole batch are asked from memory before the
// first one is compared, so the waits for memory overlap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formula/accounts/large_array.h"

namespace formula::accounts {

// A code's bytes, zero past its width.
struct CodeKey {
  std::uint64_t a = 0, b = 0;
  bool operator==(const CodeKey&) const = default;
};

// How the bytes of a field become a key: the field's own bytes, blanks up
// to the key width (when the field is narrower), zeros past it.
class KeyShape {
 public:
  static constexpr std::size_t kMaxWidth = 16;
  KeyShape(std::size_t field_length, std::size_t width);
  // `p` must have 16 readable bytes.
  CodeKey key(const char* p) const;

 private:
  CodeKey keep_, fill_;
};

class CodeTable {
 public:
  // Codes `width` bytes wide (at most 16).
  explicit CodeTable(std::size_t width) { reset(width); }
  // Empties the table for codes `width` bytes wide, keeping its memory.
  void reset(std::size_t width);

  // The numbers of `n` codes, given in `out` (numbering new ones).
  void numbers(const CodeKey* keys, std::uint32_t* out, std::size_t n);
  std::uint32_t number(const CodeKey& key) {
    std::uint32_t n;
    numbers(&key, &n, 1);
    return n;
  }

  std::size_t size() const { return keys_.size(); }
  const CodeKey& key(std::uint32_t n) const { return keys_[n]; }
  const CodeKey* keys() const { return keys_.data(); }
  std::string code(std::uint32_t n) const;

 private:
  struct Slot {
    std::uint64_t a;
    std::uint32_t b;       // the low half of the key's second word
    std::uint32_t number;  // the code's number + 1; 0: free
  };
  static std::uint64_t hash(const CodeKey& k);
  std::uint32_t find_or_add(const CodeKey& k, std::uint64_t h);
  void grow();

  std::size_t width_ = 0;
  bool narrow_ = true;  // no key has bits in the high half of its second word
  int shift_ = 0;       // slot = hash >> shift_
  LargeArray<Slot> slots_;  // in huge pages: tables grow on several threads at once
  std::vector<CodeKey> keys_;
};

}  // namespace formula::accounts
