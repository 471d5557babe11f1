/*
 * Finds a memo's length by scanning from its first block, then fetches the text in one read; new
 * text is appended at the block next_free picks, and the header's number is updated last. The file
 * size and the header are read afresh on each call, so blocks added through another handle are
 * seen. Failed checks go to corrupt or io_failure, which do not return, and the code after them
 * relies on that.
 */
#include "xbase/table/dbt.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "xbase/runtime.h"
#include "xbase/table/dbf_format.h"
#include "xbase/table/dbt_format.h"
#include "xbase/table/errors.h"

namespace xb::table {

Dbt::Dbt(File file) : file_(std::move(file)) {
  if (file_.size() < dbt::kBlockSize) corrupt(file_.path(), "memo file shorter than its header");
}

namespace {

// How far past the end of the file the header's next free block may point
// (a writer of another program may reserve a little ahead); beyond this the
// header is damaged.
constexpr std::uint64_t kSlackBlocks = 2048;

}  // namespace

std::uint64_t Dbt::next_free(std::int64_t size) const {
  std::uint8_t b[4];
  file_.read_exact(b, 4, dbt::kNextFreeOffset);
  const std::uint64_t next = dbf::get32(b);
  // Rounds up to whole blocks: a file of 1300 bytes ends in block 2, so end_block is 3 and a
  // header still saying 2 is overruled.
  const std::uint64_t end_block = (static_cast<std::uint64_t>(size) + dbt::kBlockSize - 1) / dbt::kBlockSize;
  if (next > end_block + kSlackBlocks)
    corrupt(file_.path(), "next free memo block " + std::to_string(next) + " past the end of the file");
  return std::max<std::uint64_t>({next, end_block, 1});
}

std::uint64_t Dbt::length_at(std::uint32_t block) const {
  const std::int64_t start = static_cast<std::int64_t>(block) * dbt::kBlockSize;
  const std::int64_t size = file_.size();
  if (block == 0 || start >= size) corrupt(file_.path(), "memo block " + std::to_string(block) + " past the end of the file");
  char buf[dbt::kBlockSize];
  std::uint64_t length = 0;
  for (std::int64_t at = start; at < size; at += dbt::kBlockSize) {
    const std::size_t got = file_.read_at(buf, sizeof buf, at);
    const void* end = std::memchr(buf, dbt::kTerminator, got);
    // The first terminator byte ends the text, and only the bytes actually read are searched, as
    // the rest of buf may hold an earlier block.
    if (end) return length + static_cast<std::uint64_t>(static_cast<const char*>(end) - buf);
    length += got;
    if (got < sizeof buf) break;
  }
  return length;
}

std::string Dbt::read(std::uint32_t block) const {
  if (block == 0) return {};
  const std::uint64_t n = length_at(block);
  std::string text(n, '\0');
  if (n) file_.read_exact(text.data(), n, static_cast<std::int64_t>(block) * dbt::kBlockSize);
  return text;
}

std::uint32_t Dbt::write(std::string_view text) {
  if (text.empty()) return 0;
  const std::int64_t size = file_.size();
  const std::uint64_t at = next_free(size);
  // The terminator counts too: 510 bytes of text take one block, 511 take two.
  const std::uint64_t need = dbt::blocks_for(text.size());
  const std::uint64_t after = at + need;
  if (after > 0xFFFFFFFFu) corrupt(file_.path(), "memo file past its largest block number");
  // The text, its terminator and padding to whole blocks, as other writers
  // leave a memo that ends the file.
  std::string bytes(text);
  bytes += dbt::kTerminator;
  bytes += dbt::kTerminator;
  bytes.resize(static_cast<std::size_t>(need) * dbt::kBlockSize, '\0');
  const std::int64_t offset = static_cast<std::int64_t>(at) * dbt::kBlockSize;
  if (const int err = file_.try_write_at(bytes.data(), bytes.size(), offset)) {
    // Has to come before io_failure, which does not return.
    file_.fs().truncate(file_.fd(), size);
    io_failure(true, file_.path(), err);
  }
  std::uint8_t b[4];
  dbf::put32(b, static_cast<std::uint32_t>(after));
  file_.write_at(b, 4, dbt::kNextFreeOffset);
  return static_cast<std::uint32_t>(at);
}

bool create_memo_file(const std::string& path) {
  const File f = create_file(rt().fs(), path);
  if (!f.is_open()) return false;
  std::uint8_t header[dbt::kBlockSize] = {};
  // Block 0 is this header, so the first memo goes to block 1.
  dbf::put32(header, 1);
  header[dbt::kVersionOffset] = dbt::kVersion;
  f.write_at(header, sizeof header, 0);
  return true;
}

}  // namespace xb::table
