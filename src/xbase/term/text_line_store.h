// The blocks text lines keep their bytes in.
//
// Small blocks (up to kTextStoreSmallMax bytes: a row of wrapped text, a
// short line) come from slabs of 64 KB, one size class of 16 bytes per
// slab, whose pages are made present in one call when the slab is taken
// (where the system offers it), so that wrapping thousands of rows at once
// does not stop on each fresh page. The slabs are cut from regions of 2 MB
// mapped once; a slab whose blocks are all given back serves any class
// next, and beyond 2 MB of such free slabs their pages go back to the
// system. Blocks of 1 MB and more are mapped pages of their own (their
// unused front can serve as slabs, text_store_give_front); the rest are
// plain malloc blocks.
//
// The caller says how large the block is when it gives it back or resizes
// it (the size it asked for last): that size alone tells which kind the
// block is. Blocks of size 0 are null. Safe from any thread. Under the
// address sanitizer every block is a malloc block, so that the sanitizer
// sees each one's bounds.
#pragma once

#include <cstddef>

namespace xb {

inline constexpr std::size_t kTextStoreSmallMax = 256;
// Blocks of at least this many bytes are mapped pages of their own.
inline constexpr std::size_t kTextStoreMapMin = 1 << 20;

// A block of `n` bytes (null for 0); throws std::bad_alloc.
char* text_store_take(std::size_t n);
// Blocks for `count` lines at once, block k of sizes[k] bytes into
// blocks[k] (null for 0): the same as as many text_store_take, the small
// ones taken under one hold of the store's lock. Throws std::bad_alloc,
// nothing then taken.
void text_store_take_each(const std::size_t* sizes, std::size_t count, char** blocks);
// Gives back block `p` of `n` bytes (null and 0 do nothing).
void text_store_give(char* p, std::size_t n) noexcept;
// Block `p` of `old_n` bytes made `n` bytes long, its first min(old_n, n)
// bytes kept (it may move); throws std::bad_alloc, `p` then unchanged.
char* text_store_resize(char* p, std::size_t old_n, std::size_t n);

// Of mapped block `p` of `n` bytes whose first `unused` bytes hold nothing,
// whole pages at its front become free slabs for small blocks (pages
// already present: the rows cut off a huge line's front go into the pages
// it held). The bytes taken off its front (0 when none): the block is then
// p + that, n - that bytes long, and still a mapped block.
std::size_t text_store_give_front(char* p, std::size_t n, std::size_t unused) noexcept;

// Makes the pages of [p, p + n), memory the caller holds, present in one
// call where the system offers it (a page fault each later, else); their
// bytes are unchanged.
void text_store_prefault(void* p, std::size_t n) noexcept;

}  // namespace xb
