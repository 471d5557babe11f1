#include "formula/accounts/posting_index.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <numeric>
#include <system_error>
#include <thread>

#include "formula/accounts/code_table.h"
#include "xbase/error.h"
#include "xbase/runtime.h"

namespace formula::accounts {
namespace {

constexpr std::uint32_t kCodeBits = (1u << 27) - 1;    // a code's number; the month above it
constexpr std::size_t kBlockBytes = 256 * 1024;        // read at once by one thread
constexpr std::uint32_t kRecordsPerThread = 1u << 15;  // the least worth a thread of its own
constexpr unsigned kMaxThreads = 8;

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

std::uint32_t month_of(const char* p, std::size_t n) {
  int m = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] == ' ') continue;
    if (p[i] < '0' || p[i] > '9') return 0;
    m = m * 10 + (p[i] - '0');
    if (m > 99) return 0;
  }
  return m >= 1 && m <= 12 ? static_cast<std::uint32_t>(m) : 0;
}

const xb::dbf::Field& field_of(xb::table::WorkArea& area, std::string_view name) {
  const int i = area.field_index(name);
  if (i < 0) {
    xb::Error e;
    e.gen_code = xb::ErrorCode::NoVar;
    e.subsystem = "DBF";
    e.description = "Field does not exist";
    e.operation = std::string(name);
    e.filename = area.path();
    xb::raise_fatal(std::move(e));
  }
  return area.fields()[static_cast<std::size_t>(i)];
}

// A posting as read, before the codes are put in order: 16 bytes.
struct Read {
  std::int64_t cents;
  std::uint32_t debit_month;  // the debit code's number in its share, the month above it
  std::uint32_t credit;       // the credit code's number in its share
};

// Where the four fields lie in a record. Codes are read padded to the
// wider of the two fields (and cut at 16 bytes).
struct Layout {
  Layout(xb::table::WorkArea& area, const xb::dbf::Field& debit, const xb::dbf::Field& credit,
         const xb::dbf::Field& month, const xb::dbf::Field& value)
      : record_length(static_cast<std::size_t>(area.dbf().record_length())),
        header_length(area.dbf().header().header_length),
        width(std::min<std::size_t>(static_cast<std::size_t>(std::max(debit.length, credit.length)),
                                    KeyShape::kMaxWidth)),
        debit(static_cast<std::size_t>(debit.offset)),
        credit(static_cast<std::size_t>(credit.offset)),
        month(static_cast<std::size_t>(month.offset)),
        value(static_cast<std::size_t>(value.offset)),
        month_length(static_cast<std::size_t>(month.length)),
        value_length(static_cast<std::size_t>(value.length)),
        debit_shape(static_cast<std::size_t>(debit.length), width),
        credit_shape(static_cast<std::size_t>(credit.length), width) {}

  std::int64_t offset(std::uint32_t recno) const {
    return header_length + static_cast<std::int64_t>(recno - 1) * static_cast<std::int64_t>(record_length);
  }

  std::size_t record_length;
  std::int64_t header_length;
  std::size_t width;
  std::size_t debit, credit, month, value, month_length, value_length;
  KeyShape debit_shape, credit_shape;
};

// One thread's share of the archive: the records [first, end), read from
// `next` on. Its postings are kept at reads[begin, begin + count) in
// record order, its codes numbered in a table of its own.
struct Share {
  std::uint32_t first = 0, end = 0, next = 0;
  std::size_t begin = 0, count = 0;
  CodeTable codes{1};
  std::vector<std::uint32_t> debit_postings;  // by code number: the postings from it, then where the next one goes
  std::vector<std::uint32_t> rank;            // by code number: the code's number in code order
  std::vector<char> block;
  std::exception_ptr failure;  // what stopped its thread, raised again by the caller
};

// What building keeps for the next archive of the runtime: fresh memory
// costs more than the reading.
struct Scratch {
  LargeArray<Read> reads;
  std::vector<std::unique_ptr<Share>> shares;
};

// Reads the records of `s` from s.next on, one block at a time, through
// `read_block(buffer, bytes, offset)`, which answers false when it could
// not read them all; s.next then tells where to go on.
template <class ReadBlock>
void gather(Share& s, const Layout& l, Read* reads, ReadBlock read_block) {
  const std::size_t rl = l.record_length;
  const std::uint32_t per_block = static_cast<std::uint32_t>(std::max<std::size_t>(1, kBlockBytes / rl));
  // Codes are loaded 16 bytes at a time: room past the last record.
  s.block.resize(per_block * rl + KeyShape::kMaxWidth);
  constexpr std::size_t kGroup = 16;  // records whose codes are looked up together
  CodeKey keys[2 * kGroup];
  std::uint32_t numbers[2 * kGroup];
  std::uint32_t months[kGroup];
  std::int64_t cents[kGroup];
  std::size_t count = s.count;
  while (s.next < s.end) {
    const std::uint32_t records = std::min(per_block, s.end - s.next);
    if (!read_block(s.block.data(), records * rl, l.offset(s.next))) return;
    const char* block = s.block.data();
    for (std::uint32_t r = 0; r < records;) {
      std::size_t g = 0;
      for (; r < records && g < kGroup; ++r) {
        const char* rec = block + r * rl;
        if (rec[0] == xb::dbf::kDeleted) continue;
        keys[2 * g] = l.debit_shape.key(rec + l.debit);
        keys[2 * g + 1] = l.credit_shape.key(rec + l.credit);
        months[g] = month_of(rec + l.month, l.month_length);
        cents[g] = cents_of(rec + l.value, l.value_length);
        ++g;
      }
      s.codes.numbers(keys, numbers, 2 * g);
      if (s.debit_postings.size() < s.codes.size()) s.debit_postings.resize(s.codes.size() * 2, 0);
      for (std::size_t i = 0; i < g; ++i) {
        reads[s.begin + count++] = Read{cents[i], numbers[2 * i] | months[i] << 27, numbers[2 * i + 1]};
        ++s.debit_postings[numbers[2 * i]];
      }
    }
    s.next += records;
    s.count = count;
  }
}

// Reads a block straight from the descriptor (off the calling thread,
// where no runtime is running); false when it cannot have it all.
bool read_direct(int fd, char* buffer, std::size_t bytes, std::int64_t offset) {
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t got = ::pread(fd, buffer + done, bytes - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

// Runs job(i) for i in [0, n): on a thread each, or on the calling thread
// when one cannot be started. Every thread is joined before this returns.
template <class Job>
void run_all(std::size_t n, Job job) {
  if (n == 1) {
    job(0);
    return;
  }
  std::vector<std::size_t> left;
  {
    std::vector<std::jthread> threads;
    threads.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      try {
        threads.emplace_back(job, i);
      } catch (const std::system_error&) {
        left.push_back(i);  // no thread to be had: done below
      }
    }
  }
  for (std::size_t i : left) job(i);
}

// The cores this process may run on.
unsigned cores() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return std::thread::hardware_concurrency();
}

unsigned thread_count(unsigned asked, std::uint32_t records) {
  unsigned n = asked;
  if (n == 0) {
    n = std::min(std::max(cores(), 1u), kMaxThreads);
    n = std::min<unsigned>(n, std::max<std::uint32_t>(records / kRecordsPerThread, 1));
  }
  return std::max(std::min<unsigned>(n, records), 1u);
}

// A code as two numbers that compare as its bytes do, and its number.
struct OrderedCode {
  std::uint64_t high, low;
  std::uint32_t number;
  bool operator<(const OrderedCode& o) const { return high != o.high ? high < o.high : low < o.low; }
};

std::uint64_t big_endian(std::uint64_t word) {
  return std::endian::native == std::endian::little ? __builtin_bswap64(word) : word;
}

OrderedCode ordered(const CodeKey& k, std::uint32_t number) { return {big_endian(k.a), big_endian(k.b), number}; }

}  // namespace

PostingIndex::PostingIndex(xb::table::WorkArea& area, unsigned threads) {
  const xb::dbf::Field& debit = field_of(area, "CONTDB");
  const xb::dbf::Field& credit = field_of(area, "CONTCR");
  const xb::dbf::Field& month = field_of(area, "LUNA");
  const xb::dbf::Field& value = field_of(area, "VAL");
  const Layout layout(area, debit, credit, month, value);
  const std::uint32_t records = area.lastrec();
  const unsigned n = thread_count(threads, records);

  Scratch& scratch = xb::rt().state<Scratch>();
  if (scratch.reads.size() < records) scratch.reads = LargeArray<Read>(records);
  Read* reads = scratch.reads.data();
  while (scratch.shares.size() < n) scratch.shares.push_back(std::make_unique<Share>());
  std::vector<Share*> shares;
  for (unsigned i = 0; i < n; ++i) {
    Share& s = *scratch.shares[i];
    s.first = static_cast<std::uint32_t>(std::uint64_t{records} * i / n) + 1;
    s.end = static_cast<std::uint32_t>(std::uint64_t{records} * (i + 1) / n) + 1;
    s.next = s.first;
    s.begin = s.first - 1;
    s.count = 0;
    s.codes.reset(layout.width);
    s.debit_postings.assign(s.debit_postings.size(), 0);
    s.failure = nullptr;
    shares.push_back(&s);
  }

  // Read the shares; what a thread could not read, the table layer reads.
  const xb::table::File& file = area.dbf().file();
  auto read_through_table = [&](char* buffer, std::size_t bytes, std::int64_t offset) {
    file.read_exact(buffer, bytes, offset);
    return true;
  };
  if (n == 1) {
    gather(*shares[0], layout, reads, read_through_table);
  } else {
    const int fd = file.fd();
    run_all(n, [&](std::size_t i) {
      try {
        gather(*shares[i], layout, reads, [fd](char* buffer, std::size_t bytes, std::int64_t offset) {
          return read_direct(fd, buffer, bytes, offset);
        });
      } catch (const std::exception&) {
        shares[i]->failure = std::current_exception();  // raised again below, on the calling thread
      }
    });
    for (Share* s : shares) {
      if (s->failure) std::rethrow_exception(s->failure);
    }
    for (Share* s : shares) gather(*s, layout, reads, read_through_table);
  }

  // One numbering of all codes: the first share's table takes the codes of
  // the others; then the codes are numbered in code order. A share's own
  // codes are those it numbered while reading (the first share's table
  // grows past them here, its counts do not).
  std::vector<std::size_t> own(n);
  for (unsigned i = 0; i < n; ++i) own[i] = shares[i]->codes.size();
  CodeTable& all = shares[0]->codes;
  std::vector<std::vector<std::uint32_t>> in_all(n);
  for (unsigned i = 1; i < n; ++i) {
    const CodeTable& own = shares[i]->codes;
    in_all[i].resize(own.size());
    all.numbers(own.keys(), in_all[i].data(), own.size());
  }
  std::vector<OrderedCode> order(all.size());
  for (std::uint32_t k = 0; k < order.size(); ++k) order[k] = ordered(all.key(k), k);
  std::sort(order.begin(), order.end());
  std::vector<std::uint32_t> rank(all.size());
  codes_.resize(all.size());
  for (std::uint32_t k = 0; k < order.size(); ++k) {
    rank[order[k].number] = k;
    codes_[k] = all.code(order[k].number);
  }
  for (unsigned i = 0; i < n; ++i) {
    Share& s = *shares[i];
    s.rank.resize(own[i]);
    for (std::uint32_t k = 0; k < s.rank.size(); ++k) s.rank[k] = rank[i == 0 ? k : in_all[i][k]];
  }

  // Group the postings by debit code, each group in record order: a share's
  // postings from a code follow those of the shares before it.
  by_debit_.assign(codes_.size() + 1, 0);
  for (Share* s : shares) {
    for (std::uint32_t k = 0; k < s->rank.size(); ++k) by_debit_[s->rank[k] + 1] += s->debit_postings[k];
  }
  std::partial_sum(by_debit_.begin(), by_debit_.end(), by_debit_.begin());
  std::vector<std::uint32_t> next(by_debit_.begin(), by_debit_.end() - 1);
  for (Share* s : shares) {
    for (std::uint32_t k = 0; k < s->rank.size(); ++k) {
      const std::uint32_t from = s->debit_postings[k];
      s->debit_postings[k] = next[s->rank[k]];
      next[s->rank[k]] += from;
    }
  }
  postings_ = LargeArray<Posting>(by_debit_.back());
  run_all(n, [&](std::size_t i) {
    Share& s = *shares[i];
    for (std::size_t j = s.begin; j < s.begin + s.count; ++j) {
      const Read& p = reads[j];
      postings_[s.debit_postings[p.debit_month & kCodeBits]++] =
          Posting{s.rank[p.credit] | (p.debit_month & ~kCodeBits), static_cast<std::uint32_t>(p.cents),
                  static_cast<std::int32_t>(p.cents >> 32)};
    }
  });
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
