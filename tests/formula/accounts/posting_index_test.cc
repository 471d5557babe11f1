#include "formula/accounts/posting_index.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/test_runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/dbf.h"
#include "xbase/table/table_fixtures.h"

namespace formula::accounts {
namespace {

using xb::testing::read_bytes;
using xb::testing::TempDir;
using xb::testing::TestRuntime;
using xb::testing::write_bytes;

// LUNA as stored, and the month it means (0: none).
struct Month {
  const char* stored;
  int month;
};
constexpr Month kMonths[] = {{"1 ", 1},  {" 1", 1}, {"01", 1}, {" 7", 7}, {"7 ", 7}, {"05", 5}, {"11", 11},
                             {"12", 12}, {"13", 0}, {"  ", 0}, {"x1", 0}, {"00", 0}, {"-3", 0}};

struct Posting {
  std::string debit, credit;  // as written into the fields
  int month_case;             // into kMonths
  std::int64_t cents;
  bool deleted;
};

std::string padded(const std::string& s, std::size_t n) { return (s + std::string(n, ' ')).substr(0, n); }

// VAL as stored: right-aligned, two decimals.
std::string amount(std::int64_t cents) {
  const std::int64_t a = cents < 0 ? -cents : cents;
  std::string t = std::to_string(a / 100) + "." + std::to_string(a % 100 / 10) + std::to_string(a % 10);
  if (cents < 0) t = "-" + t;
  return std::string(15 - t.size(), ' ') + t;
}

// An archive with a field before and after the four read, written record
// by record after the header the table layer makes.
void write_archive(const std::string& path, int debit_width, int credit_width, const std::vector<Posting>& postings) {
  ASSERT_TRUE(xb::table::create_table(path, {{"NRDOC", 'C', 5, 0},
                                              {"CONTDB", 'C', debit_width, 0},
                                              {"CONTCR", 'C', credit_width, 0},
                                              {"LUNA", 'C', 2, 0},
                                              {"VAL", 'N', 15, 2},
                                              {"DATA", 'D', 8, 0}}));
  std::string bytes = read_bytes(path);
  bytes.pop_back();  // the end-of-file mark
  for (const Posting& p : postings) {
    bytes += p.deleted ? '*' : ' ';
    bytes += "DOC01" + padded(p.debit, static_cast<std::size_t>(debit_width)) +
             padded(p.credit, static_cast<std::size_t>(credit_width)) + kMonths[p.month_case].stored + amount(p.cents) +
             "20230115";
  }
  bytes += '\x1A';
  const std::uint32_t n = static_cast<std::uint32_t>(postings.size());
  for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(4 + i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
  write_bytes(path, bytes);
}

// Codes of many lengths; some alike in their first 12 bytes.
std::vector<std::string> code_pool(std::mt19937& rnd, std::size_t longest) {
  std::vector<std::string> pool;
  for (int i = 0; i < 3000; ++i) {
    const std::size_t length = 1 + rnd() % longest;
    std::string c;
    for (std::size_t k = 0; k < length; ++k) c += static_cast<char>('0' + rnd() % (k < 3 ? 3 : 10));
    pool.push_back(c);
    if (length > 12 && i % 5 == 0) {
      c[length - 1] = c[length - 1] == '9' ? '0' : static_cast<char>(c[length - 1] + 1);
      pool.push_back(c);
    }
  }
  return pool;
}

// The sums by month (0: none) over the written postings, the long way.
// The codes are given padded to the key width.
std::array<std::int64_t, 13> by_month(const std::vector<Posting>& postings, const std::string& debit,
                                      const std::string& credit) {
  std::array<std::int64_t, 13> cents{};
  for (const Posting& p : postings) {
    if (!p.deleted && p.debit.compare(0, debit.size(), debit) == 0 && p.credit.compare(0, credit.size(), credit) == 0) {
      cents[static_cast<std::size_t>(kMonths[p.month_case].month)] += p.cents;
    }
  }
  return cents;
}

// Built on one thread or several, the index gives every sum exactly as the
// records say: deleted records left out, months as stored, codes padded to
// the wider field and cut at 16 bytes.
TEST(PostingIndex, AnyNumberOfThreadsGivesTheExactSums) {
  struct Case {
    int debit_width, credit_width;
  };
  const Case cases[] = {{11, 11}, {10, 18}};
  for (const Case& c : cases) {
    TestRuntime t;
    TempDir dir;
    std::mt19937 rnd(7);
    const std::size_t width = static_cast<std::size_t>(std::min(std::max(c.debit_width, c.credit_width), 16));
    const std::vector<std::string> debits = code_pool(rnd, static_cast<std::size_t>(c.debit_width));
    const std::vector<std::string> credits = code_pool(rnd, static_cast<std::size_t>(c.credit_width));
    std::vector<Posting> postings;
    for (int i = 0; i < 30000; ++i) {
      const std::int64_t cents = static_cast<std::int64_t>(rnd() % 10000000) - 1000000;
      postings.push_back({debits[rnd() % debits.size()], credits[rnd() % credits.size()],
                          static_cast<int>(rnd() % std::size(kMonths)), cents, rnd() % 9 == 0});
    }
    write_archive(dir.file("ARHCM.DBF"), c.debit_width, c.credit_width, postings);
    ASSERT_TRUE(xb::testing::use(dir.file("ARHCM.DBF"), "ACM", false, true));
    xb::table::WorkArea& area = xb::table::current_table();

    std::vector<std::string> prefixes = {"", "0", "1", "21", "012", "9", padded(credits[3], width),
                                         padded(debits[5], width)};
    for (int i = 0; i < 6; ++i) {
      const std::string& d = debits[rnd() % debits.size()];
      const std::string& k = credits[rnd() % credits.size()];
      prefixes.push_back(d.substr(0, 1 + rnd() % d.size()));
      prefixes.push_back(k.substr(0, 1 + rnd() % k.size()));
    }
    const std::pair<int, int> periods[] = {{1, 12}, {3, 7}, {12, 12}, {1, 1}, {5, 4}};

    std::vector<Posting> padded_codes = postings;
    for (Posting& p : padded_codes) {
      p.debit = padded(p.debit, width);
      p.credit = padded(p.credit, width);
    }
    const unsigned thread_counts[] = {1, 2, 3, 8};
    std::vector<std::unique_ptr<PostingIndex>> indexes;
    long kept = 0;
    for (const Posting& p : postings) kept += p.deleted ? 0 : 1;
    for (unsigned threads : thread_counts) {
      indexes.push_back(std::make_unique<PostingIndex>(area, threads));
      EXPECT_EQ(indexes.back()->postings(), static_cast<std::size_t>(kept));
    }
    for (const std::string& debit : prefixes) {
      for (const std::string& credit : prefixes) {
        const std::array<std::int64_t, 13> months = by_month(padded_codes, debit, credit);
        for (const auto& [first, last] : periods) {
          std::int64_t cents = 0;
          for (int m = std::max(first, 1); m <= last; ++m) cents += months[static_cast<std::size_t>(m)];
          for (std::size_t i = 0; i < indexes.size(); ++i) {
            ASSERT_EQ(indexes[i]->sum(debit, credit, first, last).value, static_cast<double>(cents) / 100.0)
                << "threads " << thread_counts[i] << " width " << width << " '" << debit << "' = '" << credit
                << "' " << first << ".." << last;
          }
        }
      }
    }
  }
}

// A file cut short after it was opened is reported with its name, however
// many threads read it; no thread is left behind.
TEST(PostingIndex, ArchiveCutShortIsReported) {
  TestRuntime t;
  TempDir dir;
  std::vector<Posting> postings;
  for (int i = 0; i < 5000; ++i) postings.push_back({"411", "5121", 2, 100 + i, false});
  write_archive(dir.file("ARHCM.DBF"), 11, 11, postings);
  ASSERT_TRUE(xb::testing::use(dir.file("ARHCM.DBF"), "ACM", false, true));
  std::filesystem::resize_file(dir.file("ARHCM.DBF"), 1000);
  for (unsigned threads : {1u, 4u}) {
    xb::Error error;
    try {
      PostingIndex index(xb::table::current_table(), threads);
    } catch (const xb::ErrorException& e) {
      error = e.error;
    }
    EXPECT_EQ(error.gen_code, xb::ErrorCode::Corruption) << threads;
    EXPECT_EQ(error.filename, dir.file("ARHCM.DBF")) << threads;
  }
}

}  // namespace
}  // namespace formula::accounts
