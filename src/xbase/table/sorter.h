// Sorts (key, record number) entries for building an index, with bounded
// memory: entries are sorted in chunks of a few tens of megabytes, chunks
// beyond the first are spilled as sorted runs to an unnamed scratch file
// (open_scratch: beside the index, else in the temporary directory) and
// merged when read back. Order is by key bytes, then record number.
//
// Use: add() every entry, finish(), then rewind() and next() until false (as
// many passes as needed). The scratch file goes with the object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/table/file.h"

namespace xb::table {

class Sorter {
 public:
  // `near` names the file beside which the scratch file is made.
  Sorter(std::size_t key_size, std::string near, std::size_t chunk_bytes = 32u << 20);
  ~Sorter();
  Sorter(const Sorter&) = delete;
  Sorter& operator=(const Sorter&) = delete;

  void add(std::string_view key, std::uint32_t recno);
  void finish();
  void rewind();
  bool next(std::string& key, std::uint32_t& recno);

 private:
  struct Run {
    std::int64_t start = 0;
    std::uint64_t count = 0;
    std::uint64_t taken = 0;
    std::vector<char> buffer;
    std::size_t at = 0;  // next entry in buffer
  };
  void sort_chunk();
  void spill();
  bool fill(Run& r);
  const char* head(const Run& r) const { return r.buffer.data() + r.at; }

  std::size_t key_size_;
  std::size_t entry_size_;
  std::size_t chunk_entries_;
  std::string scratch_path_;  // the index the scratch file serves (for messages)
  File scratch_;
  std::int64_t scratch_end_ = 0;
  std::vector<char> chunk_;
  std::vector<std::uint32_t> order_;  // sorted positions in chunk_
  std::vector<Run> runs_;
  std::size_t position_ = 0;  // in-memory pass
  std::vector<std::size_t> heap_;  // runs by their head entry
};

}  // namespace xb::table
