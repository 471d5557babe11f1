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

  std::size_t postings() const { return month_.size(); }
  std::size_t bytes() const;

 private:
  // The range [lo, hi) of code numbers whose code begins with the prefix.
  std::pair<std::uint32_t, std::uint32_t> code_range(std::string_view prefix) const;

  std::vector<std::string> codes_;        // in code order, as stored (padded with blanks)
  std::vector<std::uint32_t> by_debit_;   // postings of debit code k: [by_debit_[k], by_debit_[k + 1])
  std::vector<std::uint32_t> credit_;     // per posting: credit code number
  std::vector<std::uint8_t> month_;       // per posting: 1..12, 0 when LUNA is no month
  std::vector<std::int64_t> cents_;       // per posting
};

}  // namespace formula::accounts
