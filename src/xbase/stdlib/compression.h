// Bounded zlib inflation and the 8-byte length that precedes a compressed
// block.
//
// `inflate_bounded` never produces more than `limit` bytes, whatever the
// input says: a stream that would inflate further, that does not end inside
// the input, or that is followed by more bytes is refused (nullopt). The
// 8-byte length is little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace xb::stdlib {

// The largest text HB_UNCOMPRESS gives, whatever length it is asked for.
inline constexpr std::size_t kMaxUncompressed = 64u << 20;

std::optional<std::string> inflate_bounded(std::string_view zlib_stream, std::size_t limit);

// The little-endian number in the first 8 bytes; nullopt with fewer bytes.
std::optional<std::uint64_t> length8(std::string_view bytes);

}  // namespace xb::stdlib
