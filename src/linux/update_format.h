// The update file as the maker packs it, and the limits its reader keeps.
//
//   "HUPD:"                 magic, 5 bytes
//   then blocks, each:
//     3 bytes               the block length n as three decimal digits,
//                           every bit of every byte inverted
//     n bytes               an 8-byte little-endian length of the text,
//                           then the zlib stream of that text
//   the file ends where a length field would begin.
//
// The reader refuses anything outside these limits before it inflates a
// byte more than they allow.
#pragma once

#include <cstddef>
#include <string_view>

namespace updates {

inline constexpr std::string_view kUpdateMagic = "HUPD:";
inline constexpr std::size_t kLengthFieldSize = 3;
inline constexpr std::size_t kTextLengthSize = 8;
// The smallest block: the 8-byte length and a one-byte stream at least.
inline constexpr std::size_t kMinBlock = 9;
inline constexpr std::size_t kMaxBlock = 999;
// What one block may inflate to, the whole script text, the whole file.
inline constexpr std::size_t kMaxBlockText = 1u << 20;
inline constexpr std::size_t kMaxScriptText = 8u << 20;
inline constexpr std::size_t kMaxUpdateFile = 32u << 20;
// The longest script line; a longer one makes the script invalid.
inline constexpr std::size_t kMaxScriptLine = 254;

}  // namespace updates
