// The postings of a general-ledger archive gathered once, so that every
// posting sum (RUL) of a run is answered without walking the archive again.
//
// Building reads the archive table once in natural order, straight from its
// record bytes (CONTDB, CONTCR, LUNA, VAL; deleted records are left out, as
// the program always hides them). Account codes are kept once each and
// numbered in code order, so the codes that begin with a prefix form one
// range of numbers; the postings are grouped by debit account in that
// order, each keeping its credit account, month and amount in cents. A sum
// then reads only the postings whose debit account begins with the debit
// prefix. Amounts are added in cents: the sums are exact.
//
// Memory: about 13 bytes per posting plus the codes, and twice that while
// building. The index does not refer to the table once built.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/table/workarea.h"

namespace formula::accounts {

class PostingIndex {
 public:
  // Reads the archive open in `area` (fields CONTDB, CONTCR, LUNA, VAL).
  // Raises the table layer's error for a field that is missing.
  explicit PostingIndex(xb::table::WorkArea& area);

  struct Sum {
    double value = 0;  // in money units
    long visited = 0;  // postings looked at
  };
  // The postings from debit accounts beginning with `debit` to credit
  // accounts beginning with `credit` in months `first` to `last`.
  Sum sum(std::string_view debit, std::string_view credit, int first, int last) const;

  std::size_t postings() const { return postings_.size(); }
  std::size_t bytes() const;

 private:
  // The range [lo, hi) of code numbers whose code begins with the prefix.
  std::pair<std::uint32_t, std::uint32_t> code_range(std::string_view prefix) const;

  // 12 bytes a posting.
  struct Posting {
    std::uint32_t credit_month;  // credit code number, the month (1..12, 0: LUNA is no month) in the top bits
    std::uint32_t cents_low;
    std::int32_t cents_high;
    std::uint32_t credit() const { return credit_month & ((1u << 27) - 1); }
    unsigned month() const { return credit_month >> 27; }
    std::int64_t cents() const {
      return static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(cents_high)) << 32) |
                                       cents_low);
    }
  };

  // An array of many elements in memory of its own, asked for in huge
  // pages where the system offers them (fewer page faults while it fills).
  template <class T>
  class LargeArray {
   public:
    LargeArray() = default;
    explicit LargeArray(std::size_t n);
    ~LargeArray();
    LargeArray(LargeArray&& o) noexcept { swap(o); }
    LargeArray& operator=(LargeArray&& o) noexcept {
      swap(o);
      return *this;
    }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    std::size_t size() const { return size_; }
    std::size_t bytes() const { return mapped_; }

   private:
    void swap(LargeArray& o) noexcept;
    T* data_ = nullptr;
    std::size_t size_ = 0;
    void* map_ = nullptr;
    std::size_t mapped_ = 0;
  };

  std::vector<std::string> codes_;       // in code order, as stored (padded with blanks)
  std::vector<std::uint32_t> by_debit_;  // postings of debit code k: [by_debit_[k], by_debit_[k + 1])
  LargeArray<Posting> postings_;
};

}  // namespace formula::accounts
