// Eight processes append to one shared table with two indexes at once; eight
// writers and readers that take no lock share records that cross page
// boundaries.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <set>
#include <vector>

#include "support/test_runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"

namespace xb::table {
namespace {

using ::xb::testing::field;
using ::xb::testing::field_key;
using ::xb::testing::set_field;
using ::xb::testing::Station;
using ::xb::testing::TempDir;
using ::xb::testing::TestRuntime;
using ::xb::testing::use;

// The first test ends with 8 * 1000 = 8000 records; the second test reuses the station count for
// its writers.
constexpr int kStations = 8;
constexpr int kAppends = 1000;

// BYCODE is added first and BYAMT second, so they are orders 1 and 2 in each station as well as in
// the closing walks below.
bool open_ledger(const TempDir& dir) {
  if (!use(dir.file("LEDGER.DBF"), "", true)) return false;
  WorkArea& a = current_table();
  return a.add_index(dir.file("BYCODE.NTX"), field_key({"CODE"})) &&
         a.add_index(dir.file("BYAMT.NTX"), field_key({"AMOUNT"}));
}

TEST(SharingManyStations, ConcurrentAppendsKeepTableAndIndexesWhole) {
  TestRuntime t;
  TempDir dir;
  ASSERT_TRUE(create_table(dir.file("LEDGER.DBF"), {{"CODE", 'C', 10, 0}, {"AMOUNT", 'N', 8, 0}}));
  ASSERT_TRUE(use(dir.file("LEDGER.DBF")));
  for (const char* name : {"BYCODE", "BYAMT"}) {
    // The std::string makes this a comparison of text; two const char pointers would compare
    // addresses.
    IndexSpec s;
    s.path = dir.file(name);
    s.key = name == std::string("BYCODE") ? "CODE" : "AMOUNT";
    s.key_block = field_key({s.key});
    s.additive = true;
    ASSERT_TRUE(current_table().create_index(s));
  }
  work_areas().close_all();

  std::vector<std::unique_ptr<Station>> stations;
  for (int s = 0; s < kStations; ++s) {
    // s is copied because the loop variable moves on while the station still needs its own number.
    stations.push_back(std::make_unique<Station>([&dir, s](const Station::Channel& ch) {
      // Append-lock conflicts are retried, as the program's handler does.
      rt().error_block = Value(make_block([](std::span<const Value>) { return Value(true); }));
      // A station that cannot open, or whose append fails, returns before its 'D', and the
      // parent's check for that letter fails.
      if (!open_ledger(dir)) return;
      ch.hear();  // start together
      WorkArea& a = current_table();
      for (int i = 0; i < kAppends; ++i) {
        if (!a.append()) return;
        char code[16];
        // Station 3's append 42 gets "S3N00042": eight characters, within the field's ten, and
        // unlike the code of any other append.
        std::snprintf(code, sizeof code, "S%dN%05d", s, i);
        set_field("CODE", Value(std::string(code)));
        // Amounts run from -48 to 48 and start over at i = 97, so each value occurs 80 or 88 times
        // in the table and BYAMT has to cope with many equal keys, negative ones included.
        set_field("AMOUNT", Value(i % 97 - 48));
        a.unlock();
      }
      ch.say('D');
    }));
  }
  // Every 'G' goes out before the first 'D' is awaited; saying and hearing in one loop would run
  // the stations one after another.
  for (auto& st : stations) st->say('G');
  for (auto& st : stations) EXPECT_EQ(st->hear(), 'D');
  for (auto& st : stations) EXPECT_EQ(st->finish(), 0);

  ASSERT_TRUE(open_ledger(dir));
  WorkArea& a = current_table();
  EXPECT_EQ(a.lastrec(), static_cast<std::uint32_t>(kStations * kAppends));
  std::set<std::string> codes;
  // Order 0 walks by record number, without an index, so the codes are counted independently of
  // what the indexes hold.
  a.set_order(0);
  for (a.go_top(); !a.eof(); a.skip(1)) codes.insert(field("CODE").str());
  EXPECT_EQ(codes.size(), static_cast<std::size_t>(kStations * kAppends));  // no duplicates, none lost
  for (int order = 1; order <= 2; ++order) {
    a.set_order(order);
    std::vector<std::pair<std::string, std::uint32_t>> walk;
    for (a.go_top(); !a.eof(); a.skip(1)) walk.emplace_back(a.current_key(order), a.recno());
    EXPECT_EQ(walk.size(), static_cast<std::size_t>(kStations * kAppends)) << "order " << order;
    // Pairs compare by key, then by record number: equal amounts must therefore stand in ascending
    // record order.
    EXPECT_TRUE(std::is_sorted(walk.begin(), walk.end())) << "order " << order;
  }
}

// Eight stations rewrite whole records (1,012 bytes, so many cross a 4 KiB
// page of the file) under their record locks while four others, two of them
// read-only, two of them sweeping the table in order, read them without any
// lock: no reader ever sees a record that is partly one version and partly
// another.
TEST(SharingManyStations, ReadersWithoutLocksNeverSeeHalfWrittenRecords) {
  TestRuntime t;
  TempDir dir;
  constexpr int kRecords = 40;
  // With the deletion flag and VER a record takes 1 + 8 + 1003 = 1012 bytes.
  constexpr int kFill = 1003;
  constexpr double kSeconds = 1.5;
  ASSERT_TRUE(create_table(dir.file("TORN.DBF"), {{"VER", 'N', 8, 0}, {"FILL", 'C', kFill, 0}}));
  ASSERT_TRUE(use(dir.file("TORN.DBF")));
  for (int i = 0; i < kRecords; ++i) {
    current_table().append();
    set_field("VER", Value(0));
    // Version 0 goes with 'A', so the readers' check already holds before the first rewrite.
    set_field("FILL", Value(std::string(kFill, 'A')));
  }
  work_areas().close_all();
  auto until = [](double seconds) { return std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds); };

  std::vector<std::unique_ptr<Station>> stations;
  for (int s = 0; s < kStations; ++s) {
    stations.push_back(std::make_unique<Station>([&dir, s, until](const Station::Channel& ch) {
      if (!use(dir.file("TORN.DBF"), "", true)) return;
      WorkArea& a = current_table();
      std::mt19937 rng(static_cast<unsigned>(s));
      ch.hear();
      const auto end = until(kSeconds);
      while (std::chrono::steady_clock::now() < end) {
        a.go_to(1 + rng() % kRecords);
        // 0 means the current record. A record held by another writer is not waited for; the loop
        // picks a new one.
        if (!a.lock_record(0, true)) continue;
        // The version is read only under the lock, so two writers cannot both count up from the
        // same one.
        const int ver = static_cast<int>(field("VER").num()) + 1;
        set_field("VER", Value(ver));
        // The letter follows from the version, 27 giving 'B', so a reader can tell from the record
        // alone whether both fields belong together.
        set_field("FILL", Value(std::string(kFill, static_cast<char>('A' + ver % 26))));
        a.unlock();
      }
      ch.say('D');
    }));
  }
  constexpr int kReaders = 4;
  for (int r = 0; r < kReaders; ++r) {
    stations.push_back(std::make_unique<Station>([&dir, r, until](const Station::Channel& ch) {
      // Readers 1 and 3 are read-only, while 2 and 3 sweep, so both ways of reading run with both
      // ways of opening.
      if (!use(dir.file("TORN.DBF"), "", true, r % 2 == 1)) return;
      WorkArea& a = current_table();
      std::mt19937 rng(static_cast<unsigned>(100 + r));
      long reads = 0, torn = 0;
      ch.hear();
      const auto end = until(kSeconds);
      auto check = [&] {
        const int ver = static_cast<int>(field("VER").num());
        const std::string_view fill = a.raw(a.field_index("FILL"));
        ++reads;
        if (fill != std::string(kFill, static_cast<char>('A' + ver % 26))) ++torn;
      };
      while (std::chrono::steady_clock::now() < end) {
        if (r < 2) {
          a.go_to(1 + rng() % kRecords);
          check();
        } else {
          // Sweeps read records ahead, many under one guard.
          for (a.go_top(); !a.eof(); a.skip(1)) check();
        }
      }
      // The counts pass through a file because they live in the station's process; it is written
      // and closed before 'D' is said.
      std::ofstream(dir.file("READER" + std::to_string(r))) << reads << " " << torn << "\n";
      ch.say('D');
    }));
  }
  for (auto& st : stations) st->say('G');
  for (auto& st : stations) EXPECT_EQ(st->hear(), 'D');
  for (auto& st : stations) EXPECT_EQ(st->finish(), 0);
  long reads = 0, torn = 0;
  for (int r = 0; r < kReaders; ++r) {
    std::ifstream in(dir.file("READER" + std::to_string(r)));
    long n = 0, bad = 0;
    ASSERT_TRUE(in >> n >> bad) << "reader " << r;
    reads += n;
    torn += bad;
  }
  std::printf("%ld unlocked reads, %ld torn\n", reads, torn);
  // Without a minimum of reads, zero torn records would prove little.
  EXPECT_GT(reads, 1000);
  EXPECT_EQ(torn, 0);
}

}  // namespace
}  // namespace xb::table
