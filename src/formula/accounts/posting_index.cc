#include "formula/accounts/posting_index.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "xbase/error.h"

namespace formula::accounts {
namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFF;

// Account codes as they come, numbered in order of first appearance: an
// open-addressing table over the raw field bytes.
class CodeTable {
 public:
  explicit CodeTable(std::size_t width) : width_(width) { grow(1 << 12); }

  std::uint32_t number(const char* bytes) {
    std::uint64_t h = 1469598103934665603ULL;
    for (std::size_t i = 0; i < width_; ++i) h = (h ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ULL;
    std::size_t slot = static_cast<std::size_t>(h ^ (h >> 29)) & mask_;
    for (;;) {
      const std::uint32_t n = slots_[slot];
      if (n == kNone) break;
      if (std::memcmp(text_.data() + static_cast<std::size_t>(n) * width_, bytes, width_) == 0) return n;
      slot = (slot + 1) & mask_;
    }
    const std::uint32_t n = static_cast<std::uint32_t>(count_++);
    text_.insert(text_.end(), bytes, bytes + width_);
    slots_[slot] = n;
    if (count_ * 2 > slots_.size()) grow(slots_.size() * 2);
    return n;
  }
  std::size_t size() const { return count_; }
  std::string code(std::uint32_t n) const {
    return std::string(text_.data() + static_cast<std::size_t>(n) * width_, width_);
  }

 private:
  void grow(std::size_t size) {
    slots_.assign(size, kNone);
    mask_ = size - 1;
    for (std::size_t n = 0; n < count_; ++n) {
      const char* bytes = text_.data() + n * width_;
      std::uint64_t h = 1469598103934665603ULL;
      for (std::size_t i = 0; i < width_; ++i) h = (h ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ULL;
      std::size_t slot = static_cast<std::size_t>(h ^ (h >> 29)) & mask_;
      while (slots_[slot] != kNone) slot = (slot + 1) & mask_;
      slots_[slot] = static_cast<std::uint32_t>(n);
    }
  }

  std::size_t width_;
  std::vector<char> text_;
  std::vector<std::uint32_t> slots_;
  std::size_t mask_ = 0;
  std::size_t count_ = 0;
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

PostingIndex::PostingIndex(xb::table::WorkArea& area) {
  const xb::dbf::Field& debit = field_of(area, "CONTDB");
  const xb::dbf::Field& credit = field_of(area, "CONTCR");
  const xb::dbf::Field& month = field_of(area, "LUNA");
  const xb::dbf::Field& value = field_of(area, "VAL");
  const std::size_t width = static_cast<std::size_t>(std::max(debit.length, credit.length));
  CodeTable codes(width);
  std::string debit_bytes(width, ' '), credit_bytes(width, ' ');
  const std::uint32_t records = area.lastrec();
  std::vector<std::uint32_t> debits, credits;
  debits.reserve(records);
  credits.reserve(records);
  month_.reserve(records);
  cents_.reserve(records);
  xb::table::Dbf& dbf = area.dbf();
  for (std::uint32_t r = 1; r <= records; ++r) {
    const char* rec = dbf.view(r);
    if (rec[0] == xb::dbf::kDeleted) continue;
    std::memcpy(debit_bytes.data(), rec + debit.offset, static_cast<std::size_t>(debit.length));
    std::memcpy(credit_bytes.data(), rec + credit.offset, static_cast<std::size_t>(credit.length));
    debits.push_back(codes.number(debit_bytes.data()));
    credits.push_back(codes.number(credit_bytes.data()));
    month_.push_back(month_of(rec + month.offset, static_cast<std::size_t>(month.length)));
    cents_.push_back(cents_of(rec + value.offset, static_cast<std::size_t>(value.length)));
  }
  // Number the codes in code order.
  std::vector<std::uint32_t> order(codes.size());
  std::iota(order.begin(), order.end(), 0);
  codes_.resize(codes.size());
  for (std::uint32_t n = 0; n < codes.size(); ++n) codes_[n] = codes.code(n);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return codes_[a] < codes_[b]; });
  std::vector<std::uint32_t> rank(codes.size());
  for (std::uint32_t k = 0; k < order.size(); ++k) rank[order[k]] = k;
  std::vector<std::string> sorted(codes.size());
  for (std::uint32_t k = 0; k < order.size(); ++k) sorted[k] = std::move(codes_[order[k]]);
  codes_ = std::move(sorted);
  // Group the postings by debit code.
  const std::size_t n = debits.size();
  by_debit_.assign(codes_.size() + 1, 0);
  for (std::size_t i = 0; i < n; ++i) ++by_debit_[rank[debits[i]] + 1];
  std::partial_sum(by_debit_.begin(), by_debit_.end(), by_debit_.begin());
  std::vector<std::uint32_t> next(by_debit_.begin(), by_debit_.end() - 1);
  credit_.resize(n);
  std::vector<std::uint8_t> months(n);
  std::vector<std::int64_t> cents(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t at = next[rank[debits[i]]]++;
    credit_[at] = rank[credits[i]];
    months[at] = month_[i];
    cents[at] = cents_[i];
  }
  month_ = std::move(months);
  cents_ = std::move(cents);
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
    const bool in = credit_[i] - clo < span && static_cast<unsigned>(month_[i] - first) <= months;
    total += in ? cents_[i] : 0;
  }
  s.visited = static_cast<long>(end - begin);
  s.value = static_cast<double>(total) / 100.0;
  return s;
}

std::size_t PostingIndex::bytes() const {
  std::size_t b = credit_.capacity() * 4 + month_.capacity() + cents_.capacity() * 8 + by_debit_.capacity() * 4;
  for (const std::string& c : codes_) b += sizeof(std::string) + c.capacity();
  return b;
}

}  // namespace formula::accounts
