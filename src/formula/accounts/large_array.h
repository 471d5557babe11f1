// An array of many plain elements in memory of its own, asked for in huge
// pages where the system offers them (fewer page faults while it fills).
// The elements are not initialised: fresh memory reads as zero bytes.
// Move-only; the memory is given back when the array dies.
#pragma once

#include <cstddef>
#include <utility>

namespace formula::accounts {

// The memory under a LargeArray: `bytes` rounded up to whole huge pages.
class LargeBlock {
 public:
  LargeBlock() = default;
  explicit LargeBlock(std::size_t bytes);  // throws std::bad_alloc
  ~LargeBlock();
  LargeBlock(LargeBlock&& o) noexcept { swap(o); }
  LargeBlock& operator=(LargeBlock&& o) noexcept {
    swap(o);
    return *this;
  }
  void* data() const { return data_; }
  std::size_t mapped() const { return mapped_; }

 private:
  void swap(LargeBlock& o) noexcept {
    std::swap(data_, o.data_);
    std::swap(map_, o.map_);
    std::swap(mapped_, o.mapped_);
  }
  void* data_ = nullptr;
  void* map_ = nullptr;
  std::size_t mapped_ = 0;
};

template <class T>
class LargeArray {
 public:
  LargeArray() = default;
  explicit LargeArray(std::size_t n) : block_(n * sizeof(T)), size_(n) {}
  T& operator[](std::size_t i) { return data()[i]; }
  const T& operator[](std::size_t i) const { return data()[i]; }
  T* data() const { return static_cast<T*>(block_.data()); }
  std::size_t size() const { return size_; }
  std::size_t bytes() const { return block_.mapped(); }

 private:
  LargeBlock block_;
  std::size_t size_ = 0;
};

}  // namespace formula::accounts
