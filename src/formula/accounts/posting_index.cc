#include "formula/accounts/posting_index.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>

#include "xbase/error.h"
#include "xbase/runtime.h"

namespace formula::accounts {
namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFF;

// Account codes as they come, numbered in order of first appearance: an
// open-addressing table over the raw field bytes, each code held as two
// 8-byte words (codes are at most 16 bytes wide).
class CodeTable {
 public:
  static constexpr std::size_t kMaxWidth = 16;

  explicit CodeTable(std::size_t width) : width_(width) { grow(1 << 12); }

  std::uint32_t number(const char* bytes) {
    Key k{};
    std::memcpy(&k, bytes, width_);
    const std::size_t h = hash(k);
    const std::uint32_t tag = static_cast<std::uint32_t>(h >> 32);
    std::size_t slot = h & mask_;
    for (;;) {
      const Slot s = slots_[slot];
      if (s.number == kNone) break;
      if (s.tag == tag && keys_[s.number].a == k.a && keys_[s.number].b == k.b) return s.number;
      slot = (slot + 1) & mask_;
    }
    const std::uint32_t n = static_cast<std::uint32_t>(keys_.size());
    keys_.push_back(k);
    slots_[slot] = {tag, n};
    if (keys_.size() * 2 > slots_.size()) grow(slots_.size() * 2);
    return n;
  }
  std::size_t size() const { return keys_.size(); }
  std::string code(std::uint32_t n) const { return std::string(reinterpret_cast<const char*>(&keys_[n]), width_); }

 private:
  struct Key {
    std::uint64_t a, b;
  };
  // A slot: the code's number and 32 bits of its hash, 8 bytes.
  struct Slot {
    std::uint32_t tag;
    std::uint32_t number;
  };
  static std::size_t hash(const Key& k) {
    // Every byte of the code reaches the low bits the table uses.
    std::uint64_t h = k.a ^ (k.b * 0x9E3779B97F4A7C15ULL);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    h ^= h >> 33;
    return static_cast<std::size_t>(h);
  }
  void grow(std::size_t size) {
    slots_.assign(size, Slot{0, kNone});
    mask_ = size - 1;
    for (std::size_t n = 0; n < keys_.size(); ++n) {
      const std::size_t h = hash(keys_[n]);
      std::size_t slot = h & mask_;
      while (slots_[slot].number != kNone) slot = (slot + 1) & mask_;
      slots_[slot] = {static_cast<std::uint32_t>(h >> 32), static_cast<std::uint32_t>(n)};
    }
  }

  std::size_t width_;
  std::vector<Key> keys_;
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
};

// A numeric field's text in cents (half away from zero past 2 decimals).
std::int64_t cents_of(const char* p, std::size_t n) {
  std::size_t i = 0;
  while (i < n && p[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (p[i] == '-' || p[i] == '+')) negative = p[i++] == '-';
  std::int64_t whole = 0;
  for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i) whole = whole * 10 + (p[i] - '0');
  std::int64_t fraction = 0;
  int digits = 0;
  bool round_up = false;
  if (i < n && p[i] == '.') {
    for (++i; i < n && p[i] >= '0' && p[i] <= '9'; ++i, ++digits) {
      if (digits < 2) {
        fraction = fraction * 10 + (p[i] - '0');
      } else if (digits == 2) {
        round_up = p[i] >= '5';
      }
    }
  }
  for (int d = std::min(digits, 2); d < 2; ++d) fraction *= 10;
  const std::int64_t cents = whole * 100 + fraction + (round_up ? 1 : 0);
  return negative ? -cents : cents;
}

std::uint8_t month_of(const char* p, std::size_t n) {
  int m = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] == ' ') continue;
    if (p[i] < '0' || p[i] > '9') return 0;
    m = m * 10 + (p[i] - '0');
    if (m > 99) return 0;
  }
  return m >= 1 && m <= 12 ? static_cast<std::uint8_t>(m) : 0;
}

const xb::dbf::Field& field_of(xb::table::WorkArea& area, std::string_view name) {
  const int i = area.field_index(name);
  if (i < 0) {
    xb::Error e;
    e.gen_code = xb::ErrorCode::NoVar;
    e.subsystem = "DBFNTX";
    e.description = "Field does not exist";
    e.operation = std::string(name);
    e.filename = area.path();
    xb::raise_fatal(std::move(e));
  }
  return area.fields()[static_cast<std::size_t>(i)];
}

}  // namespace

template <class T>
PostingIndex::LargeArray<T>::LargeArray(std::size_t n) : size_(n) {
  constexpr std::size_t kHuge = 2u << 20;
  const std::size_t bytes = std::max<std::size_t>(n * sizeof(T), 1);
  mapped_ = (bytes + kHuge - 1) / kHuge * kHuge + kHuge;
  map_ = ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map_ == MAP_FAILED) throw std::bad_alloc();
  const std::uintptr_t aligned = (reinterpret_cast<std::uintptr_t>(map_) + kHuge - 1) / kHuge * kHuge;
  data_ = reinterpret_cast<T*>(aligned);
  ::madvise(data_, mapped_ - (aligned - reinterpret_cast<std::uintptr_t>(map_)), MADV_HUGEPAGE);
}

template <class T>
PostingIndex::LargeArray<T>::~LargeArray() {
  if (map_) ::munmap(map_, mapped_);
}

template <class T>
void PostingIndex::LargeArray<T>::swap(LargeArray& o) noexcept {
  std::swap(data_, o.data_);
  std::swap(size_, o.size_);
  std::swap(map_, o.map_);
  std::swap(mapped_, o.mapped_);
}

template class PostingIndex::LargeArray<PostingIndex::Posting>;

PostingIndex::PostingIndex(xb::table::WorkArea& area) {
  const xb::dbf::Field& debit = field_of(area, "CONTDB");
  const xb::dbf::Field& credit = field_of(area, "CONTCR");
  const xb::dbf::Field& month = field_of(area, "LUNA");
  const xb::dbf::Field& value = field_of(area, "VAL");
  const std::size_t width = static_cast<std::size_t>(std::max(debit.length, credit.length));
  const std::size_t stored_width = std::min(width, CodeTable::kMaxWidth);
  CodeTable codes(stored_width);
  // Codes are read padded to the wider of the two fields (and cut at 16).
  char debit_bytes[CodeTable::kMaxWidth], credit_bytes[CodeTable::kMaxWidth];
  std::memset(debit_bytes, ' ', sizeof debit_bytes);
  std::memset(credit_bytes, ' ', sizeof credit_bytes);
  const std::size_t debit_length = std::min(static_cast<std::size_t>(debit.length), stored_width);
  const std::size_t credit_length = std::min(static_cast<std::size_t>(credit.length), stored_width);
  const std::uint32_t records = area.lastrec();
  // 16 bytes a posting: the month rides in the top bits of the debit code's
  // number (there are far fewer than 2^27 codes).
  struct Read {
    std::int64_t cents;
    std::uint32_t debit_month, credit;
  };
  // The scratch array is kept for the next archive gathered in this runtime
  // (a run reads two or more): fresh memory costs more than the reading.
  struct Scratch {
    LargeArray<Read> read;
  };
  Scratch& scratch = xb::rt().state<Scratch>();
  if (scratch.read.size() < records) scratch.read = LargeArray<Read>(records);
  LargeArray<Read>& read = scratch.read;
  std::size_t n = 0;
  xb::table::Dbf& dbf = area.dbf();
  for (std::uint32_t r = 1; r <= records; ++r) {
    const char* rec = dbf.view(r);
    if (rec[0] == xb::dbf::kDeleted) continue;
    std::memcpy(debit_bytes, rec + debit.offset, debit_length);
    std::memcpy(credit_bytes, rec + credit.offset, credit_length);
    Read& p = read[n++];
    p.debit_month = codes.number(debit_bytes) |
                    static_cast<std::uint32_t>(month_of(rec + month.offset, static_cast<std::size_t>(month.length))) << 27;
    p.credit = codes.number(credit_bytes);
    p.cents = cents_of(rec + value.offset, static_cast<std::size_t>(value.length));
  }
  // Number the codes in code order.
  std::vector<std::string> by_number(codes.size());
  for (std::uint32_t k = 0; k < codes.size(); ++k) by_number[k] = codes.code(k);
  std::vector<std::uint32_t> order(codes.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return by_number[a] < by_number[b]; });
  std::vector<std::uint32_t> rank(codes.size());
  codes_.resize(codes.size());
  for (std::uint32_t k = 0; k < order.size(); ++k) {
    rank[order[k]] = k;
    codes_[k] = std::move(by_number[order[k]]);
  }
  // Group the postings by debit code.
  by_debit_.assign(codes_.size() + 1, 0);
  constexpr std::uint32_t kCodeBits = (1u << 27) - 1;
  for (std::size_t i = 0; i < n; ++i) ++by_debit_[rank[read[i].debit_month & kCodeBits] + 1];
  std::partial_sum(by_debit_.begin(), by_debit_.end(), by_debit_.begin());
  std::vector<std::uint32_t> next(by_debit_.begin(), by_debit_.end() - 1);
  postings_ = LargeArray<Posting>(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Read& p = read[i];
    postings_[next[rank[p.debit_month & kCodeBits]]++] =
        Posting{rank[p.credit] | (p.debit_month & ~kCodeBits), static_cast<std::uint32_t>(p.cents),
                static_cast<std::int32_t>(p.cents >> 32)};
  }
}

std::pair<std::uint32_t, std::uint32_t> PostingIndex::code_range(std::string_view prefix) const {
  const auto lo = std::lower_bound(codes_.begin(), codes_.end(), prefix,
                                   [](const std::string& c, std::string_view p) { return std::string_view(c) < p; });
  // Codes beginning with the prefix follow each other from `lo` on.
  const auto hi = std::partition_point(lo, codes_.end(), [&](const std::string& c) {
    return c.compare(0, prefix.size(), prefix.data(), prefix.size()) == 0;
  });
  return {static_cast<std::uint32_t>(lo - codes_.begin()), static_cast<std::uint32_t>(hi - codes_.begin())};
}

PostingIndex::Sum PostingIndex::sum(std::string_view debit, std::string_view credit, int first, int last) const {
  Sum s;
  const auto [dlo, dhi] = code_range(debit);
  const auto [clo, chi] = code_range(credit);
  if (dlo >= dhi || clo >= chi || first > last) return s;
  const std::uint32_t begin = by_debit_[dlo], end = by_debit_[dhi];
  const std::uint32_t span = chi - clo;
  const unsigned months = static_cast<unsigned>(last - first);
  std::int64_t total = 0;
  for (std::uint32_t i = begin; i < end; ++i) {
    const Posting& p = postings_[i];
    const bool in = p.credit() - clo < span && p.month() - static_cast<unsigned>(first) <= months;
    total += in ? p.cents() : 0;
  }
  s.visited = static_cast<long>(end - begin);
  s.value = static_cast<double>(total) / 100.0;
  return s;
}

std::size_t PostingIndex::bytes() const {
  std::size_t b = postings_.bytes() + by_debit_.capacity() * 4;
  for (const std::string& c : codes_) b += sizeof(std::string) + c.capacity();
  return b;
}

}  // namespace formula::accounts
