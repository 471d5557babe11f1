// Byte layout of a DBT memo file (dBase-III style, used with DBF version
// 0x83): 512-byte blocks; block 0 is the header, whose first 4 bytes
// (little-endian) give the next free block and byte 16 the version 0x03. A
// memo text starts at the first byte of its block, runs over consecutive
// blocks and ends with 0x1A 0x1A; the DBF's M field holds its first block
// number as right-aligned digits (10 blanks: no memo).
#pragma once

#include <cstdint>

namespace xb::dbt {

inline constexpr int kBlockSize = 512;
inline constexpr int kNextFreeOffset = 0;
inline constexpr int kVersionOffset = 16;
inline constexpr std::uint8_t kVersion = 0x03;
inline constexpr char kTerminator = 0x1A;

// Blocks a text of `length` bytes takes with its two-byte terminator.
inline std::uint32_t blocks_for(std::uint64_t length) {
  return static_cast<std::uint32_t>((length + 2 + kBlockSize - 1) / kBlockSize);
}

}  // namespace xb::dbt
