/*
 * Turns the bytes of an update file into script text without trusting any length they state. X_UUP
 * loads the file, read_update_bytes walks its blocks, and ZIPUNCOMPRESS inflates each one; the
 * pieces are joined in file order. One bad block rejects the whole file, so no partial script gets
 * out.
 */
#include "linux/update_file.h"

#include <fstream>

#include "linux/update_format.h"
#include "xbase/stdlib/compression.h"

namespace updates {

std::optional<std::string> ZIPUNCOMPRESS(std::string_view block) {
  const auto declared = xb::stdlib::length8(block);
  // Checked before inflating, as the declared length is also the bound given to inflate_bounded.
  if (!declared || *declared > kMaxBlockText) return std::nullopt;
  auto text = xb::stdlib::inflate_bounded(block.substr(kTextLengthSize), static_cast<std::size_t>(*declared));
  if (!text || text->size() != *declared) return std::nullopt;
  return text;
}

namespace {

// The block length of a 3-byte field: every byte inverted must be a digit.
std::optional<std::size_t> update_block_length(std::string_view field) {
  std::size_t n = 0;
  for (char c : field) {
    // The bytes CF CE CD invert to "012", a length of 12.
    const char digit = static_cast<char>(~static_cast<unsigned char>(c));
    if (digit < '0' || digit > '9') return std::nullopt;
    n = n * 10 + static_cast<std::size_t>(digit - '0');
  }
  return n;
}

}  // namespace

std::optional<std::string> read_update_bytes(std::string_view bytes) {
  if (bytes.size() > kMaxUpdateFile || bytes.substr(0, kUpdateMagic.size()) != kUpdateMagic) return std::nullopt;
  std::string text;
  std::size_t at = kUpdateMagic.size();
  // A file with the magic alone gives an empty text; one or two stray bytes after the last block
  // make it invalid.
  while (at < bytes.size()) {
    if (bytes.size() - at < kLengthFieldSize) return std::nullopt;
    const auto n = update_block_length(bytes.substr(at, kLengthFieldSize));
    at += kLengthFieldSize;
    if (!n || *n < kMinBlock || bytes.size() - at < *n) return std::nullopt;
    auto piece = ZIPUNCOMPRESS(bytes.substr(at, *n));
    at += *n;
    if (!piece || text.size() + piece->size() > kMaxScriptText) return std::nullopt;
    text += *piece;
  }
  return text;
}

bool X_UUP(const std::string& path, std::string& text) {
  text.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const auto size = in.tellg();
  // The size is checked before the buffer is allocated; tellg() gives -1 on failure.
  if (size < 0 || static_cast<unsigned long long>(size) > kMaxUpdateFile) return false;
  in.seekg(0, std::ios::beg);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (!in.read(bytes.data(), size)) return false;
  auto read = read_update_bytes(bytes);
  if (!read) return false;
  text = std::move(*read);
  return true;
}

}  // namespace updates
