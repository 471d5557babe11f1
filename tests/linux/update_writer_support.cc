/*
 * Builds update files in memory, well formed or broken in one chosen way. After a five-byte magic
 * come pairs of a length field and a block; the script is cut into pieces, and each is compressed
 * first because its field, written before it, needs the finished size.
 */
#include "linux/update_writer_support.h"

#include <zlib.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace updates::testing {

std::string make_update_block(std::string_view text, std::uint64_t declared) {
  std::string block;
  // Lowest byte first: 0x0201 is stored as 01 02 and six zeros.
  for (int i = 0; i < 8; ++i) block += static_cast<char>((declared >> (8 * i)) & 0xFF);
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  std::vector<Bytef> out(size);
  if (compress2(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()), 9) != Z_OK)
    throw std::runtime_error("compress2 failed");
  block.append(reinterpret_cast<const char*>(out.data()), size);
  return block;
}

std::string update_length_field(std::size_t n) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03zu", n % 1000);
  std::string field;
  // The digits are stored inverted, '0' (0x30) as 0xCF, so the plain "12a" used for NonDigitLength
  // does not turn back into digits.
  for (int i = 0; i < 3; ++i) field += static_cast<char>(~static_cast<unsigned char>(digits[i]));
  return field;
}

std::string make_update_file(std::string_view script, const UpdateFileOptions& options) {
  std::string file = options.fault == UpdateFault::BadMagic ? "HUPX:" : "HUPD:";
  std::size_t index = 0;
  for (std::size_t at = 0; at < script.size(); at += options.text_per_block, ++index) {
    const std::string_view piece = script.substr(at, options.text_per_block);
    const std::uint64_t declared = piece.size() + (index == 0 && options.fault == UpdateFault::LyingLength ? 1 : 0);
    std::string block = make_update_block(piece, declared);
    if (block.size() > 999) throw std::runtime_error("block over 999 bytes");
    file += update_length_field(block.size());
    // The field already holds the full size, so the cut leaves the block ten bytes short of it.
    if (index == 1 && options.fault == UpdateFault::ShortSecondBlock) block.resize(block.size() - 10);
    file += block;
  }
  if (options.fault == UpdateFault::ShortLengthField) file += update_length_field(12).substr(0, 2);
  if (options.fault == UpdateFault::NonDigitLength) file += "12a";
  return file;
}

}  // namespace updates::testing
