#include "formula/accounts/posting_index.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "mkdemo/ledger.h"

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

// The thread counts every index is built with, each in a runtime of its
// own: a runtime keeps the memory of its last build, which would hide a
// build that writes past what it asked for.
constexpr unsigned kThreadCounts[] = {1, 2, 3, 8};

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
    long kept = 0;
    for (const Posting& p : postings) kept += p.deleted ? 0 : 1;
    for (unsigned threads : kThreadCounts) {
      TestRuntime fresh;
      ASSERT_TRUE(xb::testing::use(dir.file("ARHCM.DBF"), "ACM", false, true));
      const PostingIndex index(xb::table::current_table(), threads);
      EXPECT_EQ(index.postings(), static_cast<std::size_t>(kept));
      for (const std::string& debit : prefixes) {
        for (const std::string& credit : prefixes) {
          const std::array<std::int64_t, 13> months = by_month(padded_codes, debit, credit);
          for (const auto& [first, last] : periods) {
            std::int64_t cents = 0;
            for (int m = std::max(first, 1); m <= last; ++m) cents += months[static_cast<std::size_t>(m)];
            ASSERT_EQ(index.sum(debit, credit, first, last).value, static_cast<double>(cents) / 100.0)
                << "threads " << threads << " width " << width << " '" << debit << "' = '" << credit << "' "
                << first << ".." << last;
          }
        }
      }
    }
  }
}

// A posting of a generated archive as the table layer reads it.
struct ReadPosting {
  std::string debit, credit;
  int month;
  std::int64_t cents;
};

std::vector<ReadPosting> read_archive(const std::string& path) {
  std::vector<ReadPosting> out;
  TestRuntime t;
  t.runtime.settings.deleted = true;
  EXPECT_TRUE(xb::testing::use(path, "ACM", false, true));
  xb::table::WorkArea& a = xb::table::current_table();
  const int debit = a.field_index("CONTDB"), credit = a.field_index("CONTCR"), month = a.field_index("LUNA"),
            value = a.field_index("VAL");
  for (a.go_top(); !a.eof(); a.skip(1)) {
    out.push_back({a.get(debit).str(), a.get(credit).str(), std::atoi(a.get(month).str().c_str()),
                   std::llround(a.get(value).num() * 100)});
  }
  return out;
}

// On a ledger whose codes are spread as a real company's are (most
// postings on a few accounts, many codes first seen late in the archive, so
// that the first share of a build meets few of them), the index built on
// 1, 2, 3 and 8 threads gives every sum a scan of the records gives.
TEST(PostingIndex, SkewedLedgerOnEveryThreadCountEqualsAScan) {
  TempDir dir;
  {
    TestRuntime t;
    mkdemo::make_ledger(dir.path, mkdemo::ledger_spec(mkdemo::LedgerSize::S));
  }
  const std::string archive = dir.path + "/" + mkdemo::kArchiveDir + "/" + mkdemo::kArchiveFile + ".DBF";
  const std::vector<ReadPosting> postings = read_archive(archive);
  ASSERT_EQ(postings.size(), 20000u);

  // The skew the index must stand: the codes of the last eighth of the
  // archive that its first eighth never names.
  std::set<std::string> early, late;
  for (std::size_t i = 0; i < postings.size(); ++i) {
    for (const std::string& code : {postings[i].debit, postings[i].credit}) {
      if (i < postings.size() / 8) early.insert(code);
      if (i >= postings.size() * 7 / 8 && !early.count(code)) late.insert(code);
    }
  }
  ASSERT_GT(late.size(), early.size() / 2) << early.size() << " codes early";

  std::vector<std::string> prefixes = {"", "4", "41", "4111", "4111.00001", "401", "4427", "4426", "5121",
                                       "5121.00001", "6", "7", "707", "3"};
  for (const std::string& code : {*late.begin(), *late.rbegin(), postings.back().debit, postings.back().credit}) {
    prefixes.push_back(code.substr(0, code.find_last_not_of(' ') + 1));
  }
  const std::pair<int, int> periods[] = {{1, 12}, {1, 3}, {10, 12}, {7, 7}};
  // The sums the long way, by debit prefix, credit prefix and month.
  std::map<std::pair<std::string, std::string>, std::array<std::int64_t, 13>> scan;
  for (const std::string& d : prefixes) {
    for (const std::string& c : prefixes) {
      std::array<std::int64_t, 13>& months = scan[{d, c}];
      months.fill(0);
      for (const ReadPosting& p : postings) {
        if (p.debit.compare(0, d.size(), d) == 0 && p.credit.compare(0, c.size(), c) == 0) {
          months[static_cast<std::size_t>(p.month)] += p.cents;
        }
      }
    }
  }
  for (unsigned threads : kThreadCounts) {
    TestRuntime fresh;
    ASSERT_TRUE(xb::testing::use(archive, "ACM", false, true));
    const PostingIndex index(xb::table::current_table(), threads);
    EXPECT_EQ(index.postings(), postings.size()) << threads;
    for (const auto& [codes, months] : scan) {
      for (const auto& [first, last] : periods) {
        std::int64_t cents = 0;
        for (int m = first; m <= last; ++m) cents += months[static_cast<std::size_t>(m)];
        ASSERT_EQ(index.sum(codes.first, codes.second, first, last).value, static_cast<double>(cents) / 100.0)
            << "threads " << threads << " rul " << codes.first << " = " << codes.second << " " << first << ".."
            << last;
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
