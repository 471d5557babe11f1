// Writing update files for the tests: a script text packed the way the
// maker packs it, or packed with one chosen fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace updates::testing {

enum class UpdateFault {
  None,
  BadMagic,          // "HUPX:" in place of the magic
  ShortSecondBlock,  // the second block 10 bytes shorter than its length field
  ShortLengthField,  // two bytes of a length field at the end
  NonDigitLength,    // a length field whose inverted bytes are not digits
  LyingLength,       // the first block declares one byte more than it holds
};

struct UpdateFileOptions {
  std::size_t text_per_block = 400;  // keeps every block within 999 bytes
  UpdateFault fault = UpdateFault::None;
};

// One block: the 8-byte little-endian `declared` length, then `text` deflated.
std::string make_update_block(std::string_view text, std::uint64_t declared);
// The 3-byte inverted length field of a block of `n` bytes.
std::string update_length_field(std::size_t n);
std::string make_update_file(std::string_view script, const UpdateFileOptions& options = {});

}  // namespace updates::testing
