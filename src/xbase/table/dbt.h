// One open DBT memo file: reads a memo by its first block, writes a memo
// text and gives the block it went to.
//
// A memo is never written over a live one: every text goes to fresh blocks
// at the end, before the record that points to it is written, and the old
// blocks are abandoned (as other writers of this format do). A reader, or a
// process killed at any moment, thus sees the record's old memo or its new
// one, whole. New blocks are taken at max(header's next free block, end of
// file), so a stale header never makes a writer overwrite a live memo; the
// header follows the text. Shared writers serialise allocation by holding
// the table's header lock around write().
//
// Header and block numbers are checked before any arithmetic (done in 64
// bits): a next free block far past the end of the file, or a memo that
// would pass the largest block number, is reported as damage naming the
// file, as is a block number past the end of the file; a memo without
// terminator ends at the end of the file. A failed write (a full disk) cuts
// the file back to its old length.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "xbase/table/file.h"

namespace xb::table {

class Dbt {
 public:
  explicit Dbt(File file);
  Dbt(const Dbt&) = delete;
  Dbt& operator=(const Dbt&) = delete;

  const std::string& path() const { return file_.path(); }
  // The memo at `block` (0: none, the empty text).
  std::string read(std::uint32_t block) const;
  // Writes `text` to fresh blocks and returns the first, 0 for the empty
  // text.
  std::uint32_t write(std::string_view text);
  void sync() { file_.sync(); }

 private:
  // Length of the memo at `block` (up to its terminator or the file's end).
  std::uint64_t length_at(std::uint32_t block) const;
  // Where the next memo goes, checked against the file's end.
  std::uint64_t next_free(std::int64_t size) const;

  File file_;
};

// Creates an empty memo file (one header block, next free = 1). On failure
// the error block decides: true = made, false = given up quietly.
bool create_memo_file(const std::string& path);

}  // namespace xb::table
