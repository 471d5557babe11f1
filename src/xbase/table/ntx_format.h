// Byte layout of an NTX index file and the encoding of keys.
//
// The file is made of 1024-byte pages; page 0 is the header, every other
// page a B-tree page or a free page. Page references are byte offsets.
// Every page, interior or leaf, holds real keys: an in-order walk visits each
// key once.
//
// Header (page 0), little-endian:
//   0 signature (6; 7 with a FOR condition; 3 older files)   2 change counter
//   4 root page   8 first free page   12 item size = key size + 8
//   14 key size   16 decimals   18 max items   20 half page
//   22 key expression (NUL-terminated)   278 unique flag   280 descending
//   282 FOR expression (NUL-terminated, when signature bit 0x01 is set)
// B-tree page:
//   0 n (uint16)   2 offset table: max+1 uint16 slot offsets within the page;
//   entries 0..n-1 are the keys in order, entry n holds the rightmost child
//   then the item slots, each: child page (4) | record number (4) | key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "xbase/table/dbf_format.h"

namespace xb::ntx {

inline constexpr int kPageSize = 1024;
inline constexpr int kExpressionSize = 256;
inline constexpr int kMaxKeySize = 250;
inline constexpr std::int64_t kLockOffset = 1000000000;
// Read-locked by every open that keeps pages it freed aside for its next
// updates (out of the tree and off the free list, known to it alone): a
// rebuild in place cuts the file only when it can write-lock this byte.
inline constexpr std::int64_t kSparesLockOffset = kLockOffset + 1;
// Deeper than any real tree: a walk that goes further is caught in a loop.
inline constexpr std::size_t kMaxDepth = 48;

inline constexpr int kSignatureOffset = 0;
inline constexpr int kCounterOffset = 2;
inline constexpr int kRootOffset = 4;
inline constexpr int kFreeOffset = 8;
inline constexpr int kItemSizeOffset = 12;
inline constexpr int kKeySizeOffset = 14;
inline constexpr int kDecimalsOffset = 16;
inline constexpr int kMaxItemsOffset = 18;
inline constexpr int kHalfPageOffset = 20;
inline constexpr int kKeyExprOffset = 22;
inline constexpr int kUniqueOffset = 278;
inline constexpr int kDescendOffset = 280;
inline constexpr int kForExprOffset = 282;

inline constexpr std::uint16_t kSignature = 0x0006;
inline constexpr std::uint16_t kSignatureOld = 0x0003;
inline constexpr std::uint16_t kConditionalBit = 0x0001;
inline constexpr std::uint16_t kPartialBit = 0x0008;

struct Header {
  std::uint16_t signature = kSignature;
  std::uint16_t counter = 0;
  std::uint32_t root = 0;
  std::uint32_t free = 0;
  int item_size = 0;
  int key_size = 0;
  int decimals = 0;
  int max_items = 0;
  int half_page = 0;
  std::string key_expr;
  std::string for_expr;
  bool unique = false;
  bool descending = false;

  // A temporary or partial index: readable, never maintained.
  bool partial() const { return (signature & kPartialBit) != 0; }
};

// Max keys per page for a key size: what fits with its offset table.
inline int max_items_for(int key_size) { return (kPageSize - 2) / (key_size + 10) - 1; }

// Parses and checks page 0 (`file_size` of the whole file). Returns an
// empty string when sound, else what is wrong.
std::string parse_header(const std::uint8_t* page, std::int64_t file_size, Header& out);
// The header page of `h`.
void build_header(const Header& h, std::uint8_t* page);

// Offset of a page's offset table entry and a sound slot offset test.
inline int slot_table_end(int max_items) { return 2 + 2 * (max_items + 1); }

// ---- Keys --------------------------------------------------------------------

// A numeric key: `size` characters with `decimals` decimals, zero-filled and
// without sign ("0000123.45"); a negative value has each digit d replaced by
// the character 92 - d, so that byte order is numeric order. Empty when the
// value does not fit the size.
std::string numeric_key(double v, int size, int decimals);
// Reads a numeric key back (for diagnostics and tests).
double numeric_key_value(const std::string& key);

}  // namespace xb::ntx
