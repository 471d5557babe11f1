// Eight processes append to one shared table with two indexes at once.
#include <gtest/gtest.h>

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

constexpr int kStations = 8;
constexpr int kAppends = 1000;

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
    stations.push_back(std::make_unique<Station>([&dir, s](const Station::Channel& ch) {
      // Append-lock conflicts are retried, as the program's handler does.
      rt().error_block = Value(make_block([](std::span<const Value>) { return Value(true); }));
      if (!open_ledger(dir)) return;
      ch.hear();  // start together
      WorkArea& a = current_table();
      for (int i = 0; i < kAppends; ++i) {
        if (!a.append()) return;
        char code[16];
        std::snprintf(code, sizeof code, "S%dN%05d", s, i);
        set_field("CODE", Value(std::string(code)));
        set_field("AMOUNT", Value(i % 97 - 48));
        a.unlock();
      }
      ch.say('D');
    }));
  }
  for (auto& st : stations) st->say('G');
  for (auto& st : stations) EXPECT_EQ(st->hear(), 'D');
  for (auto& st : stations) EXPECT_EQ(st->finish(), 0);

  ASSERT_TRUE(open_ledger(dir));
  WorkArea& a = current_table();
  EXPECT_EQ(a.lastrec(), static_cast<std::uint32_t>(kStations * kAppends));
  std::set<std::string> codes;
  a.set_order(0);
  for (a.go_top(); !a.eof(); a.skip(1)) codes.insert(field("CODE").str());
  EXPECT_EQ(codes.size(), static_cast<std::size_t>(kStations * kAppends));  // no duplicates, none lost
  for (int order = 1; order <= 2; ++order) {
    a.set_order(order);
    std::vector<std::pair<std::string, std::uint32_t>> walk;
    for (a.go_top(); !a.eof(); a.skip(1)) walk.emplace_back(a.current_key(order), a.recno());
    EXPECT_EQ(walk.size(), static_cast<std::size_t>(kStations * kAppends)) << "order " << order;
    EXPECT_TRUE(std::is_sorted(walk.begin(), walk.end())) << "order " << order;
  }
}

}  // namespace
}  // namespace xb::table
