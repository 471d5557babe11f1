#include "xbase/term/text_line_store.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace xb {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kTextStoreSlabs = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kTextStoreSlabs = false;
#else
constexpr bool kTextStoreSlabs = true;
#endif
#else
constexpr bool kTextStoreSlabs = true;
#endif

constexpr std::size_t kTextSlabBytes = 64 << 10;  // also its alignment
constexpr std::size_t kTextSlabHead = 64;         // the TextSlab at its front
constexpr std::size_t kTextClassBytes = 16;
constexpr std::size_t kTextClasses = kTextStoreSmallMax / kTextClassBytes;

// The front of a slab: its blocks are [kTextSlabHead, bump) of it, those
// given back chained through their first bytes from `free_head`.
struct TextSlab {
  TextSlab* prev = nullptr;  // in its class's list of slabs with room
  TextSlab* next = nullptr;
  char* free_head = nullptr;
  std::uint32_t bump = kTextSlabHead;
  std::uint32_t live = 0;  // blocks out
  std::uint32_t block = 0;
  bool listed = false;
};
static_assert(sizeof(TextSlab) <= kTextSlabHead);

struct TextSlabClass {
  TextSlab* with_room = nullptr;
  TextSlab* spare = nullptr;  // an empty slab kept for the next block
};

// Slabs come from regions mapped once and never unmapped (on some systems
// each map and unmap of a slab would cost more than the slab's rows); an
// empty slab goes to the list of free slabs for any class, its pages given
// back once more than kTextSlabsKept are free.
constexpr std::size_t kTextRegionSlabs = 32;
constexpr std::size_t kTextSlabsKept = 32;
// Free slabs taken from the unused front of large blocks, at most: what
// wrapping rows takes as it cuts them off such a block.
constexpr std::size_t kTextSlabsLent = 64;

struct TextFreeSlab {
  TextFreeSlab* next = nullptr;
  bool present = false;  // its pages not given back
};

struct TextSlabSource {
  char* region = nullptr;  // the next slabs never used, up to region_end
  char* region_end = nullptr;
  TextFreeSlab* free = nullptr;
  std::size_t free_present = 0;
};

char* text_region_slab(TextSlabSource& source) {
  if (source.region == source.region_end) {
    // One slab more than used, so that the slabs can start aligned.
    const std::size_t bytes = (kTextRegionSlabs + 1) * kTextSlabBytes;
    void* m = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) throw std::bad_alloc();
    const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(m) + kTextSlabBytes - 1) & ~(kTextSlabBytes - 1);
    source.region = reinterpret_cast<char*>(at);
    source.region_end = source.region + kTextRegionSlabs * kTextSlabBytes;
  }
  char* slab = source.region;
  source.region += kTextSlabBytes;
  return slab;
}

struct TextStoreState {
  std::mutex lock;
  TextSlabClass classes[kTextClasses];
  TextSlabSource source;
};

// Never destroyed: lines may be given back while statics are destroyed.
TextStoreState& text_store_state() {
  static TextStoreState* const state = new TextStoreState;
  return *state;
}

// A slab for blocks of `block` bytes, its pages made present at once.
TextSlab* text_slab_make(TextStoreState& state, std::size_t block) {
  TextSlabSource& source = state.source;
  char* memory;
  bool present = false;
  if (source.free != nullptr) {
    TextFreeSlab* f = source.free;
    source.free = f->next;
    present = f->present;
    if (present) --source.free_present;
    memory = reinterpret_cast<char*>(f);
  } else {
    memory = text_region_slab(source);
  }
  if (!present) text_store_prefault(memory, kTextSlabBytes);
  TextSlab* s = new (memory) TextSlab;
  s->block = static_cast<std::uint32_t>(block);
  return s;
}

void text_slab_drop(TextStoreState& state, TextSlab* s) {
  TextSlabSource& source = state.source;
  s->~TextSlab();
  bool present = true;
  if (source.free_present >= kTextSlabsKept) {
    (void)::madvise(s, kTextSlabBytes, MADV_DONTNEED);
    present = false;
  } else {
    ++source.free_present;
  }
  source.free = new (s) TextFreeSlab{source.free, present};
}

bool text_store_small(std::size_t n) { return kTextStoreSlabs && n <= kTextStoreSmallMax; }

bool text_store_mapped(std::size_t n) { return kTextStoreSlabs && n >= kTextStoreMapMin; }

std::size_t text_store_page() {
  static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return page;
}

std::size_t text_map_length(std::size_t n) { return (n + text_store_page() - 1) & ~(text_store_page() - 1); }

char* text_map_take(std::size_t n) {
  void* m = ::mmap(nullptr, text_map_length(n), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) throw std::bad_alloc();
  return static_cast<char*>(m);
}

std::size_t text_store_class(std::size_t n) { return (n - 1) / kTextClassBytes; }

TextSlab* text_slab_of(char* p) {
  return reinterpret_cast<TextSlab*>(reinterpret_cast<std::uintptr_t>(p) & ~(kTextSlabBytes - 1));
}

void text_slab_link(TextSlabClass& c, TextSlab* s) {
  s->prev = nullptr;
  s->next = c.with_room;
  if (c.with_room != nullptr) c.with_room->prev = s;
  c.with_room = s;
  s->listed = true;
}

void text_slab_unlink(TextSlabClass& c, TextSlab* s) {
  if (s->prev != nullptr) s->prev->next = s->next;
  if (s->next != nullptr) s->next->prev = s->prev;
  if (c.with_room == s) c.with_room = s->next;
  s->prev = s->next = nullptr;
  s->listed = false;
}

// A small block, the store's lock held.
char* text_slab_take_held(TextStoreState& state, std::size_t n) {
  TextSlabClass& c = state.classes[text_store_class(n)];
  TextSlab* s = c.with_room;
  if (s == nullptr) {
    if (c.spare != nullptr) {
      s = c.spare;
      c.spare = nullptr;
    } else {
      s = text_slab_make(state, (text_store_class(n) + 1) * kTextClassBytes);
    }
    text_slab_link(c, s);
  }
  char* p;
  if (s->free_head != nullptr) {
    p = s->free_head;
    std::memcpy(&s->free_head, p, sizeof(char*));
  } else {
    p = reinterpret_cast<char*>(s) + s->bump;
    s->bump += s->block;
  }
  ++s->live;
  if (s->free_head == nullptr && s->bump + s->block > kTextSlabBytes) text_slab_unlink(c, s);
  return p;
}

char* text_slab_take(std::size_t n) {
  TextStoreState& state = text_store_state();
  const std::lock_guard<std::mutex> hold(state.lock);
  return text_slab_take_held(state, n);
}

// Gives back a small block, the store's lock held.
void text_slab_give_held(TextStoreState& state, char* p, std::size_t n) noexcept {
  TextSlabClass& c = state.classes[text_store_class(n)];
  TextSlab* s = text_slab_of(p);
  std::memcpy(p, &s->free_head, sizeof(char*));
  s->free_head = p;
  --s->live;
  if (!s->listed) text_slab_link(c, s);
  if (s->live > 0) return;
  text_slab_unlink(c, s);
  if (c.spare == nullptr) {
    s->free_head = nullptr;
    s->bump = kTextSlabHead;
    c.spare = s;
  } else {
    text_slab_drop(state, s);
  }
}

void text_slab_give(char* p, std::size_t n) noexcept {
  TextStoreState& state = text_store_state();
  const std::lock_guard<std::mutex> hold(state.lock);
  text_slab_give_held(state, p, n);
}

}  // namespace

void text_store_prefault(void* p, std::size_t n) noexcept {
#ifdef MADV_POPULATE_WRITE
  if (p == nullptr || n == 0) return;
  const std::uintptr_t page = text_store_page();
  // The pages holding the range (mapped, since they hold bytes of it).
  const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(p) & ~(page - 1);
  const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(p) + n + page - 1) & ~(page - 1);
  (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)p;
  (void)n;
#endif
}

char* text_store_take(std::size_t n) {
  if (n == 0) return nullptr;
  if (text_store_small(n)) return text_slab_take(n);
  if (text_store_mapped(n)) return text_map_take(n);
  char* p = static_cast<char*>(std::malloc(n));
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void text_store_take_each(const std::size_t* sizes, std::size_t count, char** blocks) {
  std::size_t k = 0;
  try {
    if (kTextStoreSlabs) {
      TextStoreState& state = text_store_state();
      const std::lock_guard<std::mutex> hold(state.lock);
      for (; k < count && (sizes[k] == 0 || text_store_small(sizes[k])); ++k) {
        blocks[k] = sizes[k] == 0 ? nullptr : text_slab_take_held(state, sizes[k]);
      }
    }
    for (; k < count; ++k) blocks[k] = text_store_take(sizes[k]);
  } catch (const std::bad_alloc&) {
    while (k-- > 0) text_store_give(blocks[k], sizes[k]);
    throw;
  }
}

void text_store_give(char* p, std::size_t n) noexcept {
  if (p == nullptr || n == 0) return;
  if (text_store_small(n)) {
    text_slab_give(p, n);
  } else if (text_store_mapped(n)) {
    (void)::munmap(p, text_map_length(n));
  } else {
    std::free(p);
  }
}

char* text_store_resize(char* p, std::size_t old_n, std::size_t n) {
  if (p == nullptr || old_n == 0) return text_store_take(n);
  if (n == 0) {
    text_store_give(p, old_n);
    return nullptr;
  }
  const bool was_small = text_store_small(old_n), small = text_store_small(n);
  if (text_store_mapped(old_n) && text_store_mapped(n)) {
    if (text_map_length(old_n) == text_map_length(n)) return p;
    void* q = ::mremap(p, text_map_length(old_n), text_map_length(n), MREMAP_MAYMOVE);
    if (q == MAP_FAILED) throw std::bad_alloc();
    return static_cast<char*>(q);
  }
  if (!was_small && !small && !text_store_mapped(old_n) && !text_store_mapped(n)) {
    char* q = static_cast<char*>(std::realloc(p, n));
    if (q == nullptr) throw std::bad_alloc();
    return q;
  }
  if (was_small && small && text_store_class(old_n) == text_store_class(n)) return p;
  char* q = text_store_take(n);
  std::memcpy(q, p, std::min(old_n, n));
  text_store_give(p, old_n);
  return q;
}

std::size_t text_store_give_front(char* p, std::size_t n, std::size_t unused) noexcept {
  if (p == nullptr || !text_store_mapped(n)) return 0;
  unused = std::min(unused, n - kTextStoreMapMin);  // the block stays mapped
  const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t first = (from + kTextSlabBytes - 1) & ~(kTextSlabBytes - 1);
  const std::uintptr_t last = (from + unused) & ~(kTextSlabBytes - 1);
  if (last <= first) return 0;
  TextStoreState& state = text_store_state();
  const std::lock_guard<std::mutex> hold(state.lock);
  TextSlabSource& source = state.source;
  if (source.free_present >= kTextSlabsLent) return 0;
  std::uintptr_t end = first;
  while (end < last && source.free_present < kTextSlabsLent) {
    source.free = new (reinterpret_cast<void*>(end)) TextFreeSlab{source.free, true};
    ++source.free_present;
    end += kTextSlabBytes;
  }
  // The pages before the first slab (the block's first lent piece only).
  if (first > from) (void)::munmap(p, first - from);
  return end - from;
}

}  // namespace xb
