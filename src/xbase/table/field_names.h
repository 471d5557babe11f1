// The fields of a table found by name, as a scan of the field list from the
// first field would find them: ASCII letters compare without case, every
// other byte exactly, names of any length, and where a damaged header names
// two fields alike the first of them wins.
//
// Built once from a table's field list, it answers for that list only: the
// holder of the list builds it again whenever the list changes (a table's
// fields are read once, when it is opened; a structure change opens the
// table anew).
//
// Names of up to 15 bytes, all a header can hold, are kept upper-cased in
// two machine words beside their length, in a table addressed by a hash of
// those words and at most half full: a look-up upper-cases the name once
// and compares words. Longer names are kept apart and scanned.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xbase/table/dbf_format.h"

namespace xb::table {

class FieldNames {
 public:
  FieldNames();
  explicit FieldNames(const std::vector<dbf::Field>& fields);

  // Index in the field list of the first field named `name`, or -1.
  int find(std::string_view name) const;

 private:
  // A name packed: its bytes upper-cased in `head` and `tail` (zeros past
  // its end), its length in the last byte of `tail`.
  struct Packed {
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
  };
  struct Slot {
    Packed name;
    int index = -1;  // -1: empty
  };
  static constexpr std::size_t kPackedBytes = 15;

  static Packed pack(std::string_view name);
  std::size_t home(const Packed& p) const;

  std::vector<Slot> slots_;  // a power of two of them
  int shift_ = 0;            // 64 - log2(slots_.size())
  std::vector<std::pair<std::string, int>> long_names_;  // longer than kPackedBytes, in field order
};

}  // namespace xb::table
