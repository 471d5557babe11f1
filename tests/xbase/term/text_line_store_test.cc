// The blocks of text lines keep their bytes across every change of kind
// (small slab block, malloc block, mapped block) a resize may bring, and
// small blocks taken in numbers never overlap.
#include "xbase/term/text_line_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace xb {
namespace {

// The bytes a test writes and reads back: the first and last 8 KB whole,
// and one byte every 64 KB between (so that a large block costs few fresh
// pages), each marked by its place so that a block moved by a piece shows.
std::size_t store_test_next(std::size_t i, std::size_t n) {
  if (i + 1 < 8192 || i + 8192 >= n) return i + 1;
  return std::min(n - 8192, (i | 0xFFFF) + 1);
}

char store_test_byte(std::size_t i, char seed) { return static_cast<char>(seed + (i % 997 + i / 65536) % 50); }

void store_test_fill(char* p, std::size_t n, char seed) {
  for (std::size_t i = 0; i < n; i = store_test_next(i, n)) p[i] = store_test_byte(i, seed);
}

// The first `n` bytes of a block of `filled` bytes filled so.
bool store_test_holds(const char* p, std::size_t n, char seed, std::size_t filled) {
  for (std::size_t i = 0; i < n; i = store_test_next(i, filled)) {
    if (p[i] != store_test_byte(i, seed)) return false;
  }
  return true;
}

TEST(TextLineStore, AResizeKeepsTheBytesFromAnyKindToAnyOther) {
  const std::vector<std::size_t> sizes = {0,      1,                    16,
                                          17,     kTextStoreSmallMax,   kTextStoreSmallMax + 1,
                                          300000, kTextStoreMapMin - 1, kTextStoreMapMin,
                                          kTextStoreMapMin + 70000};
  for (const std::size_t from : sizes) {
    for (const std::size_t to : sizes) {
      char* p = text_store_take(from);
      ASSERT_EQ(p == nullptr, from == 0);
      store_test_fill(p, from, 'a');
      p = text_store_resize(p, from, to);
      ASSERT_EQ(p == nullptr, to == 0) << from << " -> " << to;
      EXPECT_TRUE(store_test_holds(p, std::min(from, to), 'a', from)) << from << " -> " << to;
      store_test_fill(p, to, 'b');  // the whole new size is writable
      text_store_give(p, to);
    }
  }
}

TEST(TextLineStore, SmallBlocksTakenInNumbersNeverOverlap) {
  // Enough blocks of each size for many slabs, given back in an order
  // other than taken and taken again.
  std::vector<std::pair<char*, std::size_t>> blocks;
  for (int i = 0; i < 20000; ++i) {
    const std::size_t n = 1 + static_cast<std::size_t>(i * 37) % kTextStoreSmallMax;
    blocks.emplace_back(text_store_take(n), n);
    store_test_fill(blocks.back().first, n, static_cast<char>(i));
  }
  for (std::size_t i = 0; i < blocks.size(); i += 2) {
    text_store_give(blocks[i].first, blocks[i].second);
    blocks[i].first = text_store_take(blocks[i].second);
    store_test_fill(blocks[i].first, blocks[i].second, static_cast<char>(i + 7));
  }
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const char seed = static_cast<char>(i % 2 == 0 ? i + 7 : i);
    ASSERT_TRUE(store_test_holds(blocks[i].first, blocks[i].second, seed, blocks[i].second)) << i;
  }
  for (const auto& [p, n] : blocks) text_store_give(p, n);
}

// The front of a large block lent out as slabs: the block keeps the rest
// of its bytes, and the small blocks made in the lent pages hold theirs.
TEST(TextLineStore, TheFrontOfALargeBlockLentOutKeepsEveryByte) {
  const std::size_t n = 3 * kTextStoreMapMin;
  char* p = text_store_take(n);
  for (std::size_t i = 0; i < n; ++i) p[i] = store_test_byte(i, 'c');
  std::size_t size = n, offset = 0;
  std::vector<char*> rows;
  for (int round = 0; round < 12; ++round) {
    const std::size_t lent = text_store_give_front(p, size, 150000);
    ASSERT_LE(lent, 150000U);
    ASSERT_GE(size - lent, kTextStoreMapMin) << "the block stays a mapped block";
    p += lent;
    size -= lent;
    offset += lent;
    for (int i = 0; i < 2000; ++i) {
      rows.push_back(text_store_take(80));
      std::memset(rows.back(), 'r', 80);
    }
    for (std::size_t i = 0; i < size; i += 4093) ASSERT_EQ(p[i], store_test_byte(offset + i, 'c')) << round;
  }
#ifndef __SANITIZE_ADDRESS__  // there every block is a malloc block
  EXPECT_GT(offset, 0U) << "some of the front was lent";
#endif
  for (char* r : rows) {
    ASSERT_EQ(std::string(r, 80), std::string(80, 'r'));
    text_store_give(r, 80);
  }
  p = text_store_resize(p, size, size + 70000);
  EXPECT_EQ(p[size - 1], store_test_byte(offset + size - 1, 'c'));
  EXPECT_EQ(p[0], store_test_byte(offset, 'c'));
  text_store_give(p, size + 70000);
}

}  // namespace
}  // namespace xb
