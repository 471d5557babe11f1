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
// Building runs on several threads over consecutive shares of the records
// when the archive is large and the process has the cores (one thread per
// 32,768 records, at most one per core and 8 in all): each thread
// reads its share in blocks, numbers the codes it meets in a table of its
// own, and the tables are merged afterwards. The index is the same
// whatever the number of threads. The threads only read the file and fill
// memory; a share a thread could not read whole is read again by the
// calling thread through the table layer, which reports the failure.
//
// Memory: about 13 bytes per posting plus the codes, and 16 more per
// record while building, kept for the next archive gathered in the same
// runtime. The index does not refer to the table once built.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formula/accounts/large_array.h"
#include "xbase/table/workarea.h"

namespace formula::accounts {

class PostingIndex {
 public:
  // Reads the archive open in `area` (fields CONTDB, CONTCR, LUNA, VAL).
  // Raises the table layer's error for a field that is missing or a record
  // that cannot be read. `threads`: how many threads build it; 0 lets the
  // size of the archive and the cores of the machine decide.
  explicit PostingIndex(xb::table::WorkArea& area, unsigned threads = 0);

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

  std::vector<std::string> codes_;       // in code order, as stored (padded with blanks)
  std::vector<std::uint32_t> by_debit_;  // postings of debit code k: [by_debit_[k], by_debit_[k + 1])
  LargeArray<Posting> postings_;
};

}  // namespace formula::accounts
