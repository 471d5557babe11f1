// Many sorted entries into an index in one update: runs of rising keys, at
// the end of the index and between the keys of another group, leave their
// pages full (as a build does, not half empty); random entries, duplicates
// and removals afterwards keep the tree sound.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/test_runtime.h"
#include "xbase/table/ntx.h"
#include "xbase/table/table_fixtures.h"

namespace xb::table {
namespace {

using ::xb::testing::read_bytes;
using ::xb::testing::TempDir;
using ::xb::testing::TestRuntime;

using NtxBulkEntries = std::vector<std::pair<std::string, std::uint32_t>>;
using NtxBulkModel = std::set<std::pair<std::string, std::uint32_t>>;

std::unique_ptr<Ntx> empty_bulk_ntx(const std::string& path) {
  {
    File f(rt().fs(), rt().fs().open(path, O_RDWR | O_CREAT | O_TRUNC, 0666), path, true);
    ntx::Header h;
    h.key_size = 6;
    h.key_expr = "K";
    Ntx::write_empty(f, h);
  }
  return std::make_unique<Ntx>(File(rt().fs(), rt().fs().open(path, O_RDWR), path, true), false);
}

std::string ntx_bulk_key(char group, int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%c%05d", group, n);
  return b;
}

// Every entry in order, forwards and backwards, against the model.
void expect_ntx_bulk_walk(Ntx& ntx, const NtxBulkModel& model) {
  NtxBulkEntries forward, backward;
  Ntx::Cursor c;
  for (bool on = ntx.first(c); on; on = ntx.next(c)) forward.emplace_back(c.key, c.recno);
  for (bool on = ntx.last(c); on; on = ntx.prev(c)) backward.emplace_back(c.key, c.recno);
  const NtxBulkEntries expected(model.begin(), model.end());
  EXPECT_EQ(forward, expected);
  EXPECT_EQ(NtxBulkEntries(backward.rbegin(), backward.rend()), expected);
}

TEST(NtxBulk, RunsOfRisingKeysFillTheirPagesAndTheTreeStaysSound) {
  TestRuntime t;
  TempDir dir;
  const struct {
    const char* name;
    const char* groups;  // each batch takes the next keys of every group
  } cases[] = {{"at the end", "A"}, {"between the keys of another group", "AB"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file("BULK.NTX");
    auto ntx = empty_bulk_ntx(path);
    NtxBulkModel model;
    std::uint32_t recno = 0;
    constexpr int kBatches = 10, kPerGroup = 600;
    for (int b = 0; b < kBatches; ++b) {
      NtxBulkEntries batch;
      for (const char* g = c.groups; *g; ++g) {
        for (int i = 0; i < kPerGroup; ++i) batch.emplace_back(ntx_bulk_key(*g, b * kPerGroup + i), ++recno);
      }
      ntx->insert_sorted(batch);
      model.insert(batch.begin(), batch.end());
    }
    expect_ntx_bulk_walk(*ntx, model);
    // Half-full pages would take twice the pages a full tree takes.
    const std::size_t pages = read_bytes(path).size() / ntx::kPageSize - 1;
    const std::size_t full = model.size() / static_cast<std::size_t>(ntx->header().max_items) + 1;
    EXPECT_LT(pages, full * 3 / 2) << pages << " pages, " << full << " when full";

    // Then random entries (some already there) into the full pages, and
    // removals that leave pages short.
    std::mt19937 rng(11);
    NtxBulkEntries mixed;
    for (int i = 0; i < 3000; ++i) {
      const std::uint32_t r = rng() % 2 ? ++recno : rng() % recno + 1;
      mixed.emplace_back(ntx_bulk_key(c.groups[rng() % 2 && c.groups[1] ? 1 : 0], static_cast<int>(rng() % 7000)), r);
    }
    std::sort(mixed.begin(), mixed.end());
    mixed.erase(std::unique(mixed.begin(), mixed.end()), mixed.end());
    ntx->insert_sorted(mixed);
    model.insert(mixed.begin(), mixed.end());
    expect_ntx_bulk_walk(*ntx, model);
    for (auto it = model.begin(); it != model.end();) {
      if (rng() % 3) {
        ++it;
        continue;
      }
      ASSERT_TRUE(ntx->remove(it->first, it->second));
      it = model.erase(it);
    }
    expect_ntx_bulk_walk(*ntx, model);
    ntx.reset();
    expect_ntx_bulk_walk(*std::make_unique<Ntx>(File(rt().fs(), rt().fs().open(path, O_RDONLY), path, false), false),
                         model);
  }
}

}  // namespace
}  // namespace xb::table
