// One open DBT memo file: reads a memo by its first block, writes a memo
// text and gives the block it went to.
//
// A rewritten memo goes back into its own blocks when it fits there, or when
// it is the last memo of the file (it then grows in place); otherwise it is
// written at the end and the old blocks are abandoned. New blocks are taken
// at max(header's next free block, end of file), so a stale header never
// makes a writer overwrite a live memo. Shared writers serialise allocation
// by holding the table's header lock around write().
//
// A block number past the end of the file is reported as damage, naming the
// file; a memo without terminator ends at the end of the file.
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
  // Writes `text` in place of the memo at `old_block` (0: none) and returns
  // its block, 0 for the empty text.
  std::uint32_t write(std::uint32_t old_block, std::string_view text);
  void sync() { file_.sync(); }

 private:
  // Length of the memo at `block` (up to its terminator or the file's end).
  std::uint64_t length_at(std::uint32_t block) const;
  std::uint32_t next_free() const;

  File file_;
};

// Creates an empty memo file (one header block, next free = 1). On failure
// the error block decides: true = made, false = given up quietly.
bool create_memo_file(const std::string& path);

}  // namespace xb::table
