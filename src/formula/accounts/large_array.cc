/*
 * Reserves zero-filled memory straight from the system, aligned to 2 MiB so that huge pages can
 * back it; the advice is only a request, and its result is not checked.
 */
#include "formula/accounts/large_array.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace formula::accounts {

LargeBlock::LargeBlock(std::size_t bytes) {
  constexpr std::size_t kHuge = 2u << 20;
  bytes = std::max<std::size_t>(bytes, 1);
  // The extra 2 MiB pays for the alignment: a 3 MiB request maps 6, and at least 4 remain after
  // the aligned start.
  mapped_ = (bytes + kHuge - 1) / kHuge * kHuge + kHuge;
  map_ = ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map_ == MAP_FAILED) {
    map_ = nullptr;
    mapped_ = 0;
    throw std::bad_alloc();
  }
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(map_);
  const std::uintptr_t aligned = (start + kHuge - 1) / kHuge * kHuge;
  data_ = reinterpret_cast<void*>(aligned);
  ::madvise(data_, mapped_ - (aligned - start), MADV_HUGEPAGE);
}

LargeBlock::~LargeBlock() {
  if (map_) ::munmap(map_, mapped_);
}

}  // namespace formula::accounts
