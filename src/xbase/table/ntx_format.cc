/*
 * Converts page 0 of an index between its bytes and a Header, and numbers between doubles and key
 * text. parse_header and build_header use the same offsets, so a header that is read, changed and
 * written back keeps its layout. parse_header fills most fields before it checks their ranges, so
 * the Header is only to be relied on when the returned string is empty. numeric_key and
 * numeric_key_value apply the same digit mapping in opposite directions.
 */
#include "xbase/table/ntx_format.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace xb::ntx {

namespace {

std::string c_string(const std::uint8_t* p, int max) {
  int n = 0;
  while (n < max && p[n]) ++n;
  return std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
}

}  // namespace

std::string parse_header(const std::uint8_t* p, std::int64_t file_size, Header& h) {
  h = Header{};
  if (file_size < 2 * kPageSize) return "index file too short";
  if (file_size % kPageSize) return "index file size not a multiple of the page size";
  h.signature = dbf::get16(p + kSignatureOffset);
  const unsigned low = h.signature & 0xFF;
  if ((h.signature >> 8) != 0 || (low != 3 && low != 6 && low != 7 && low != 0x0E && low != 0x0F))
    return "bad index signature";
  h.counter = dbf::get16(p + kCounterOffset);
  h.root = dbf::get32(p + kRootOffset);
  h.free = dbf::get32(p + kFreeOffset);
  h.item_size = dbf::get16(p + kItemSizeOffset);
  h.key_size = dbf::get16(p + kKeySizeOffset);
  h.decimals = dbf::get16(p + kDecimalsOffset);
  h.max_items = dbf::get16(p + kMaxItemsOffset);
  h.half_page = dbf::get16(p + kHalfPageOffset);
  h.key_expr = c_string(p + kKeyExprOffset, kExpressionSize);
  h.unique = p[kUniqueOffset] != 0;
  h.descending = p[kDescendOffset] == 1;
  if (h.signature & kConditionalBit) h.for_expr = c_string(p + kForExprOffset, kExpressionSize);
  if (h.key_size < 1 || h.key_size > kMaxKeySize) return "bad key size";
  if (h.item_size != h.key_size + 8) return "item size does not match the key size";
  // One slot more than max_items is needed, since entry n of a full page holds the rightmost
  // child. With 10-byte keys, items take 18 bytes and 50 fit: 104 + 51 * 18 = 1022 of 1024 bytes.
  if (h.max_items < 2 || slot_table_end(h.max_items) + (h.max_items + 1) * h.item_size > kPageSize)
    return "bad items per page";
  if (h.half_page < 1 || h.half_page > h.max_items) return "bad half page";
  // Offset 0 is the header page, so it cannot be the root; for the free list below, 0 means empty
  // and passes.
  if (h.root == 0 || h.root % kPageSize || h.root >= file_size) return "root page outside the file";
  if (h.free % kPageSize || h.free >= file_size) return "free page outside the file";
  if (h.key_expr.empty()) return "no key expression";
  return {};
}

void build_header(const Header& h, std::uint8_t* p) {
  std::memset(p, 0, kPageSize);
  std::uint16_t sig = h.signature;
  if (!h.for_expr.empty()) sig |= kConditionalBit;
  dbf::put16(p + kSignatureOffset, sig);
  dbf::put16(p + kCounterOffset, h.counter);
  dbf::put32(p + kRootOffset, h.root);
  dbf::put32(p + kFreeOffset, h.free);
  dbf::put16(p + kItemSizeOffset, static_cast<std::uint32_t>(h.item_size));
  dbf::put16(p + kKeySizeOffset, static_cast<std::uint32_t>(h.key_size));
  dbf::put16(p + kDecimalsOffset, static_cast<std::uint32_t>(h.decimals));
  dbf::put16(p + kMaxItemsOffset, static_cast<std::uint32_t>(h.max_items));
  dbf::put16(p + kHalfPageOffset, static_cast<std::uint32_t>(h.half_page));
  // At most 255 bytes are copied, so the zero left by the memset ends the text for c_string.
  std::memcpy(p + kKeyExprOffset, h.key_expr.data(), std::min<std::size_t>(h.key_expr.size(), kExpressionSize - 1));
  p[kUniqueOffset] = h.unique ? 1 : 0;
  p[kDescendOffset] = h.descending ? 1 : 0;
  if (!h.for_expr.empty())
    std::memcpy(p + kForExprOffset, h.for_expr.data(), std::min<std::size_t>(h.for_expr.size(), kExpressionSize - 1));
}

std::string numeric_key(double v, int size, int decimals) {
  const bool negative = v < 0;
  std::string text = dbf::format_number(std::fabs(v), size, decimals);
  if (text.empty()) return text;  // wider than the key
  for (char& c : text) {
    if (c == ' ') c = '0';
  }
  // A negative value that rounds to zero must give the same key as zero: -0.001 with two decimals
  // stays "0.00".
  const bool zero = text.find_first_not_of("0.") == std::string::npos;
  if (negative && !zero) {
    for (char& c : text) {
      // A larger digit gives a smaller byte, and all mapped bytes ('#' to ',') sort below '0'. So
      // -12.5 in six characters goes from "0012.5" to ",,+*.'", below every key that is not
      // negative.
      if (c >= '0' && c <= '9') c = static_cast<char>(92 - c);
    }
  }
  return text;
}

double numeric_key_value(const std::string& key) {
  std::string t = key;
  bool negative = false;
  for (char& c : t) {
    if (c >= '#' && c <= ',') {
      // The mapping is its own inverse, and the point lies outside the range, so it stays.
      c = static_cast<char>(92 - c);
      negative = true;
    }
  }
  const double v = std::strtod(t.c_str(), nullptr);
  return negative ? -v : v;
}

}  // namespace xb::ntx
