// NTX updates copy-on-write or, for one leaf, in place: a stop before any
// write of an update leaves the old tree or the new one, a full disk or a
// failed write leaves the old one, freed pages come back into use; keys of
// the expression's type and width; an index that disagrees with its table is
// reported.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <set>

#include "support/test_runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/dbf_format.h"
#include "xbase/table/errors.h"
#include "xbase/table/ntx.h"
#include "xbase/table/ntx_key.h"
#include "xbase/table/table_fixtures.h"

namespace xb::table {
namespace {

using ::xb::testing::error_of_call;
using ::xb::testing::field_key;
using ::xb::testing::read_bytes;
using ::xb::testing::set_field;
using ::xb::testing::TempDir;
using ::xb::testing::TestRuntime;
using ::xb::testing::use;
using ::xb::testing::write_bytes;

using Entries = std::set<std::pair<std::string, std::uint32_t>>;

// The machine's file system, watching the writes to one descriptor: it can
// keep the file as it was before the n-th write (what a process killed at
// that moment leaves), fail the n-th write (an I/O error), or refuse to grow
// the file past a size (a full disk).
struct WatchingFileSystem : PosixFileSystem {
  int fd = -1;
  std::string path;
  int writes = 0;
  int image_before = -1;
  int fail_at = -1;
  std::string image;
  std::int64_t limit = -1;
  long pwrite(int f, const void* buf, std::size_t n, std::int64_t offset) override {
    if (f == fd) {
      if (writes == fail_at) {
        ++writes;
        return -EIO;
      }
      if (writes++ == image_before) image = read_bytes(path);
      if (limit >= 0 && offset + static_cast<std::int64_t>(n) > limit) {
        const std::int64_t room = std::max<std::int64_t>(0, limit - offset);
        if (room == 0) return -ENOSPC;
        return PosixFileSystem::pwrite(f, buf, static_cast<std::size_t>(room), offset);
      }
    }
    return PosixFileSystem::pwrite(f, buf, n, offset);
  }
};

std::string key_of(int k) {
  char b[16];
  std::snprintf(b, sizeof b, "%08d", k);
  return b;
}

// A new index with keys of 100 bytes (8 to a page: splits and merges come
// quickly) holding the given entries.
void make_index(const std::string& path, const Entries& entries) {
  {
    File f = create_file(rt().fs(), path);
    ntx::Header h;
    h.key_size = 100;
    h.key_expr = "K";
    Ntx::write_empty(f, h);
  }
  const int fd = rt().fs().open(path, O_RDWR);
  Ntx ntx(File(rt().fs(), fd, path, true), false);
  for (const auto& [k, r] : entries) ntx.insert(k, r);
}

Entries walk(Ntx& ntx) {
  Entries out;
  Ntx::Cursor c;
  std::string before;
  for (bool on = ntx.first(c); on; on = ntx.next(c)) {
    std::string k = c.key;
    while (!k.empty() && k.back() == ' ') k.pop_back();
    out.insert({k, c.recno});
  }
  return out;
}

// The entries of an index file and the pages on its free list, which must
// lie in the file, apart from each other and from the tree.
Entries read_index(const std::string& path) {
  FileSystem& fs = rt().fs();
  const int fd = fs.open(path, O_RDONLY);
  Ntx ntx(File(fs, fd, path, false), false);
  Entries e = walk(ntx);
  const std::string bytes = read_bytes(path);
  std::set<std::uint32_t> seen;
  std::uint32_t free = static_cast<std::uint8_t>(bytes[8]) | static_cast<std::uint8_t>(bytes[9]) << 8 |
                       static_cast<std::uint8_t>(bytes[10]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[11])) << 24;
  while (free) {
    EXPECT_EQ(free % 1024, 0u);
    EXPECT_LT(free, bytes.size());
    EXPECT_TRUE(seen.insert(free).second) << "free list loops";
    if (free % 1024 || free >= bytes.size() || seen.size() > 10000) break;
    std::uint32_t next = 0;
    std::memcpy(&next, bytes.data() + free, 4);
    free = next;
  }
  // A free page is not a page of the tree: the tree stays whole when the
  // free pages are wiped.
  std::string wiped = bytes;
  for (std::uint32_t p : seen) std::fill(wiped.begin() + p + 4, wiped.begin() + p + 1024, '\x55');
  write_bytes(path + ".wiped", wiped);
  const int wfd = fs.open(path + ".wiped", O_RDONLY);
  Ntx w(File(fs, wfd, path + ".wiped", false), false);
  EXPECT_EQ(walk(w), e) << "a free page is still in the tree";
  return e;
}

// Runs `change` on the index from `before`, keeping the file as it is
// before each of its writes in turn: each such file must hold the entries
// before or after the change, never anything else.
void every_stop_leaves_old_or_new(const std::string& path, const Entries& before, const Entries& after,
                                  const std::function<void(Ntx&)>& change, int& stops) {
  const std::string start = read_bytes(path);
  for (int stop = 0;; ++stop) {
    write_bytes(path, start);
    WatchingFileSystem fs;
    fs.path = path;
    fs.fd = fs.open(path, O_RDWR, 0);
    fs.image_before = stop;
    {
      Ntx ntx(File(fs, fs.fd, path, true), false);
      change(ntx);
      ASSERT_EQ(walk(ntx), after);
    }
    if (fs.image.empty()) break;  // no write left to stop before
    ++stops;
    write_bytes(path + ".stop", fs.image);
    const Entries seen = read_index(path + ".stop");
    EXPECT_TRUE(seen == before || seen == after) << "stopped before write " << stop << ": " << seen.size()
                                                 << " entries, before " << before.size() << ", after " << after.size();
  }
}

TEST(NtxCopyOnWrite, AStopBeforeAnyWriteLeavesTheOldTreeOrTheNew) {
  TestRuntime t;
  TempDir dir;
  const std::string path = dir.file("COW.NTX");
  Entries model;
  for (int i = 0; i < 200; ++i) model.insert({key_of(i * 10), static_cast<std::uint32_t>(i + 1)});
  make_index(path, model);
  int stops = 0;
  std::mt19937 rng(5);
  for (int round = 0; round < 24; ++round) {
    Entries next = model;
    const int kind = round % 4;
    std::vector<std::pair<std::string, std::uint32_t>> in, out;
    if (kind == 0 || kind == 3) {  // inserts: leaf splits, now and then the root's
      for (int i = 0; i < 1 + round % 3; ++i) in.push_back({key_of(static_cast<int>(rng() % 3000)), 1000u + round * 10 + i});
    }
    if (kind == 1 || kind == 3) {  // removes: borrows and merges
      for (int i = 0; i < 1 + round % 3 && !next.empty(); ++i) {
        auto it = next.begin();
        std::advance(it, static_cast<long>(rng() % next.size()));
        out.push_back(*it);
        next.erase(it);
      }
    }
    if (kind == 2) {  // many removes in one update: the tree shrinks a level
      for (int i = 0; i < 30 && !next.empty(); ++i) {
        out.push_back(*next.begin());
        next.erase(next.begin());
      }
    }
    for (const auto& e : in) next.insert(e);
    every_stop_leaves_old_or_new(path, model, next, [&](Ntx& ntx) {
      Ntx::Access a(ntx, true);
      for (const auto& [k, r] : out) ASSERT_TRUE(ntx.remove(k, r));
      for (const auto& [k, r] : in) ntx.insert(k, r);
    }, stops);
    model = next;
    // The file as the update left it goes on from here.
    const Entries now = read_index(path);
    ASSERT_EQ(now, model) << "round " << round;
  }
  EXPECT_GT(stops, 100);
}

TEST(NtxCopyOnWrite, AnUpdateLeftByAnErrorWritesNothing) {
  TestRuntime t;
  TempDir dir;
  const std::string path = dir.file("ERR.NTX");
  Entries model;
  for (int i = 0; i < 50; ++i) model.insert({key_of(i), static_cast<std::uint32_t>(i + 1)});
  make_index(path, model);
  const std::string start = read_bytes(path);
  {
    const int fd = rt().fs().open(path, O_RDWR);
    Ntx ntx(File(rt().fs(), fd, path, true), false);
    try {
      Ntx::Access a(ntx, true);
      ntx.insert(key_of(7000), 99);
      ASSERT_TRUE(ntx.remove(key_of(3), 4));
      throw std::runtime_error("the key of another index cannot be evaluated");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(walk(ntx), model);
  }
  EXPECT_EQ(read_bytes(path), start);
}

TEST(NtxCopyOnWrite, AFullDiskLeavesTheIndexAsItWas) {
  TestRuntime t;
  TempDir dir;
  const std::string path = dir.file("FULL.NTX");
  Entries model;
  for (int i = 0; i < 64; ++i) model.insert({key_of(i * 2), static_cast<std::uint32_t>(i + 1)});
  make_index(path, model);
  const std::string start = read_bytes(path);
  // Inserting a run of keys splits pages, which needs new pages: there is
  // room for none, or for a part of one.
  for (std::int64_t room : {std::int64_t{0}, std::int64_t{100}, std::int64_t{1024}, std::int64_t{2100}}) {
    write_bytes(path, start);
    WatchingFileSystem fs;
    fs.path = path;
    fs.fd = fs.open(path, O_RDWR, 0);
    fs.limit = static_cast<std::int64_t>(start.size()) + room;
    Entries kept = model;
    {
      Ntx ntx(File(fs, fs.fd, path, true), false);
      Error e;
      int k = 1;
      for (; k < 400 && e.gen_code == ErrorCode::None; k += 2) {
        e = error_of_call([&] { ntx.insert(key_of(k), 500u + static_cast<std::uint32_t>(k)); });
        if (e.gen_code == ErrorCode::None) kept.insert({key_of(k), 500u + static_cast<std::uint32_t>(k)});
      }
      EXPECT_EQ(e.gen_code, ErrorCode::Write) << room;
      EXPECT_EQ(e.os_code, os_code_from_errno(ENOSPC)) << room;
      EXPECT_EQ(walk(ntx), kept) << room;
      // With room again, updates go on.
      fs.limit = -1;
      ntx.insert(key_of(k), 900);
      kept.insert({key_of(k), 900});
      EXPECT_TRUE(ntx.remove(key_of(0), 1));
      kept.erase({key_of(0), 1});
    }
    EXPECT_EQ(read_bytes(path).size() % 1024, 0u) << room;
    EXPECT_EQ(read_index(path), kept) << room;
  }
}

TEST(NtxCopyOnWrite, FreedPagesComeBackSoTheFileStaysBounded) {
  TestRuntime t;
  TempDir dir;
  const std::string path = dir.file("REUSE.NTX");
  Entries model;
  for (int i = 0; i < 2000; ++i) model.insert({key_of(i * 7), static_cast<std::uint32_t>(i + 1)});
  make_index(path, model);
  const std::size_t built = read_bytes(path).size();
  {
    const int fd = rt().fs().open(path, O_RDWR);
    Ntx ntx(File(rt().fs(), fd, path, true), false);
    std::mt19937 rng(3);
    // Every record's key changes many times over: 20,000 updates.
    std::vector<std::string> keys(2001);
    for (int i = 0; i < 2000; ++i) keys[static_cast<std::size_t>(i + 1)] = key_of(i * 7);
    for (int i = 0; i < 20000; ++i) {
      const std::uint32_t r = rng() % 2000 + 1;
      const std::string k = key_of(static_cast<int>(rng() % 100000));
      Ntx::Access a(ntx, true);
      ASSERT_TRUE(ntx.remove(keys[r], r));
      ntx.insert(k, r);
      model.erase({keys[r], r});
      model.insert({k, r});
      keys[r] = k;
    }
  }
  EXPECT_EQ(read_index(path), model);
  // Pages are half to wholly full after splits and merges: at most twice
  // the size of the packed tree, and never growing with the number of updates.
  EXPECT_LE(read_bytes(path).size(), 2 * built + 8 * 1024);
}

// The leaves key changes rewrite where a walk had read them stay at hand as
// the pages they replace: changing keys all over a warm index, and back,
// reads (almost) nothing back from the file, however many leaves the changes
// wrote in between.
TEST(NtxCopyOnWrite, KeyChangesOverAWarmIndexDoNotReadTheirLeavesBack) {
  TestRuntime t;
  TempDir dir;
  const std::string path = dir.file("WARM.NTX");
  Entries model;
  for (int i = 0; i < 3000; ++i) model.insert({key_of(i * 7), static_cast<std::uint32_t>(i + 1)});
  make_index(path, model);  // about 650 leaves
  struct ReadCounting : PosixFileSystem {
    int fd = -1;
    int reads = 0;
    long pread(int f, void* buf, std::size_t n, std::int64_t offset) override {
      if (f == fd) ++reads;
      return PosixFileSystem::pread(f, buf, n, offset);
    }
  } fs;
  fs.fd = fs.open(path, O_RDWR, 0);
  Ntx ntx(File(fs, fs.fd, path, true), false);
  EXPECT_EQ(walk(ntx), model);
  auto change = [&](int i, int from, int to) {
    const std::uint32_t r = static_cast<std::uint32_t>(i + 1);
    Ntx::Access a(ntx, true);
    ASSERT_TRUE(ntx.remove(key_of(i * 7 + from), r));
    ntx.insert(key_of(i * 7 + to), r);
  };
  for (int i = 0; i < 3000; i += 4) change(i, 0, 1);
  fs.reads = 0;
  for (int i = 0; i < 3000; i += 4) change(i, 1, 0);
  // Only a page a split made may have gone (before: hundreds of reads).
  EXPECT_LE(fs.reads, 20);
  EXPECT_EQ(walk(ntx), model);
}

// ---- Leaves written where they are ---------------------------------------------------

// 10, 20, ... 2000 put in in order (leaves of 4 entries, the last ones
// fuller), then 15, 25 and 35 beside 10..40: a leaf of 7, from which one
// entry can go without a merge.
Entries make_leafy_index(const std::string& path) {
  Entries model;
  for (int i = 1; i <= 200; ++i) model.insert({key_of(i * 10), static_cast<std::uint32_t>(i)});
  make_index(path, model);
  for (int k : {15, 25, 35}) model.insert({key_of(k), static_cast<std::uint32_t>(1000 + k)});
  const int fd = rt().fs().open(path, O_RDWR);
  Ntx ntx(File(rt().fs(), fd, path, true), false);
  for (int k : {15, 25, 35}) ntx.insert(key_of(k), static_cast<std::uint32_t>(1000 + k));
  return model;
}

// An update that changes one leaf writes it where it is, then the header:
// two writes, the file's size kept. A record's key moving between two
// leaves is written the same way when its writer says each entry stands
// alone (a stop between them leaves the new entry and the old one, or the
// old tree, or the new); otherwise it goes copy-on-write. Every stop leaves
// a tree in shape.
TEST(NtxLeavesInPlace, OneLeafOrAnAnnouncedKeyChangeIsWrittenWhereItIs) {
  TestRuntime t;
  TempDir dir;
  const std::string path = dir.file("LEAF.NTX");
  const Entries model = make_leafy_index(path);
  const std::string start = read_bytes(path);
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::uint32_t>> in, out;
    bool apart;
    int writes;  // -1: more than 3, copy-on-write
  };
  const Case cases[] = {
      {"insert into a leaf with room", {{1005, 900}}, {}, false, 2},
      {"remove from a leaf without a merge", {}, {{25, 1025}}, false, 2},
      {"a key moved within one leaf", {{17, 1015}}, {{15, 1015}}, false, 2},
      {"a key moved to another leaf, announced", {{1005, 1015}}, {{15, 1015}}, true, 3},
      {"a key moved to another leaf, not announced", {{1005, 1015}}, {{15, 1015}}, false, -1},
      {"a split", {{11, 900}, {12, 901}}, {}, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Entries after = model, both = model;
    for (const auto& [k, r] : c.out) after.erase({key_of(k), r});
    for (const auto& [k, r] : c.in) {
      after.insert({key_of(k), r});
      both.insert({key_of(k), r});
    }
    for (int stop = 0;; ++stop) {
      write_bytes(path, start);
      WatchingFileSystem fs;
      fs.path = path;
      fs.fd = fs.open(path, O_RDWR, 0);
      fs.image_before = stop;
      {
        Ntx ntx(File(fs, fs.fd, path, true), false);
        EXPECT_EQ(walk(ntx), model);  // warm: the update reads no page
        Ntx::Access a(ntx, true);
        if (c.apart) ntx.write_leaves_apart();
        for (const auto& [k, r] : c.in) ntx.insert(key_of(k), r);
        for (const auto& [k, r] : c.out) ASSERT_TRUE(ntx.remove(key_of(k), r));
      }
      if (stop == 0) {
        if (c.writes > 0) {
          EXPECT_EQ(fs.writes, c.writes);
          EXPECT_EQ(read_bytes(path).size(), start.size());
        } else {
          EXPECT_GT(fs.writes, 3);
        }
        EXPECT_EQ(read_index(path), after);
      }
      if (fs.image.empty()) break;
      write_bytes(path + ".stop", fs.image);
      const Entries seen = read_index(path + ".stop");
      EXPECT_TRUE(seen == model || seen == after || (c.apart && seen == both)) << "stopped before write " << stop;
    }
  }
}

// A leaf write that fails (or the header's after it) puts the leaves back:
// the file holds the old tree under its old header, and updates go on.
TEST(NtxLeavesInPlace, AFailedWritePutsTheLeavesBack) {
  TestRuntime t;
  TempDir dir;
  const std::string path = dir.file("FAIL.NTX");
  const Entries model = make_leafy_index(path);
  const std::string start = read_bytes(path);
  for (int fail : {0, 1, 2}) {  // the first leaf, the second, the header
    SCOPED_TRACE(fail);
    write_bytes(path, start);
    WatchingFileSystem fs;
    fs.path = path;
    fs.fd = fs.open(path, O_RDWR, 0);
    fs.fail_at = fail;
    {
      Ntx ntx(File(fs, fs.fd, path, true), false);
      EXPECT_EQ(walk(ntx), model);
      const Error e = error_of_call([&] {
        Ntx::Access a(ntx, true);
        ntx.write_leaves_apart();
        ntx.insert(key_of(1005), 1015);
        ntx.remove(key_of(15), 1015);
      });
      EXPECT_EQ(e.gen_code, ErrorCode::Write);
      EXPECT_EQ(read_bytes(path), start);
      EXPECT_EQ(walk(ntx), model);
      ntx.insert(key_of(1006), 901);
    }
    Entries after = model;
    after.insert({key_of(1006), 901});
    EXPECT_EQ(read_index(path), after);
  }
}

// Another open that had read the whole tree sees a leaf changed in place:
// the header's counter moved. After a pause it reads the tree again even
// when the counter is back where it was (it went round, 65,536 updates).
TEST(NtxLeavesInPlace, AnotherOpenSeesTheChangedLeaf) {
  TestRuntime t;
  TempDir dir;
  const std::string path = dir.file("SEEN.NTX");
  Entries model = make_leafy_index(path);
  FileSystem& fs = rt().fs();
  Ntx reader(File(fs, fs.open(path, O_RDONLY), path, false), true);
  Ntx writer(File(fs, fs.open(path, O_RDWR), path, true), true);
  EXPECT_EQ(walk(reader), model);
  const std::size_t size_before = read_bytes(path).size();
  writer.insert(key_of(1005), 900);
  model.insert({key_of(1005), 900});
  EXPECT_EQ(read_bytes(path).size(), size_before);
  EXPECT_EQ(walk(reader), model);
  Ntx::Cursor c;
  EXPECT_TRUE(reader.seek(c, key_of(1005)));
  EXPECT_EQ(c.recno, 900u);

  std::string bytes = read_bytes(path);
  const std::string counter_seen = bytes.substr(2, 2);
  writer.insert(key_of(1007), 901);
  model.insert({key_of(1007), 901});
  bytes = read_bytes(path);
  bytes.replace(2, 2, counter_seen);
  write_bytes(path, bytes);
  t.clock->advance(0.5);
  EXPECT_EQ(walk(reader), model);
}

// ---- Keys of the expression's type and width -------------------------------------------

TEST(NtxNumericKeys, AKeyHoldsEveryValueOfItsFieldsAndSeeksBeyondItFindNothing) {
  TestRuntime t;
  TempDir dir;
  ASSERT_TRUE(create_table(dir.file("AMT.DBF"), {{"AMT", 'N', 14, 2}}));
  ASSERT_TRUE(use(dir.file("AMT.DBF")));
  WorkArea& a = current_table();
  // Amounts over the field's whole range, both signs, and its two ends.
  std::vector<double> amounts = {99999999999.99, -9999999999.99, 0, 0.01, -0.01, 10000000000.0, 9999999999.99};
  std::mt19937_64 rng(17);
  for (int i = 0; i < 3000; ++i) {
    const int digits = static_cast<int>(rng() % 14);
    double v = std::floor(static_cast<double>(rng() % 100000000000000ULL) / std::pow(10.0, 13 - digits)) / 100.0;
    if (v > 99999999999.99) v = 99999999999.99;
    if (rng() % 3 == 0) v = -std::min(v, 9999999999.99);
    amounts.push_back(v);
  }
  for (double v : amounts) {
    a.append();
    set_field("AMT", Value::number(v, 2));
  }
  a.flush();
  const struct {
    const char* key;
    double factor;
    int size;  // digits before the point + point + decimals
  } cases[] = {{"AMT", 1, 14}, {"AMT + 0", 1, 14}, {"AMT * 100", 100, 16}};
  for (const auto& c : cases) {
    IndexSpec spec;
    spec.path = dir.file("BYAMT");
    spec.key = c.key;
    ASSERT_TRUE(a.create_index(spec));
    const std::string head = read_bytes(dir.file("BYAMT.NTX"));
    EXPECT_GE(static_cast<unsigned char>(head[14]), c.size) << c.key;
    // The brute-force order: by amount, then record number.
    std::vector<std::pair<double, std::uint32_t>> sorted;
    for (std::size_t i = 0; i < amounts.size(); ++i) sorted.push_back({amounts[i], static_cast<std::uint32_t>(i + 1)});
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::uint32_t> want, got;
    for (const auto& s : sorted) want.push_back(s.second);
    for (a.go_top(); !a.eof(); a.skip(1)) got.push_back(a.recno());
    EXPECT_EQ(got, want) << c.key;
    // Every amount is found on a record holding it.
    for (std::size_t i = 0; i < amounts.size(); i += 37) {
      ASSERT_TRUE(a.seek(Value::number(amounts[i] * c.factor, 2))) << c.key << " " << amounts[i];
      EXPECT_DOUBLE_EQ(a.get(0).num(), amounts[i]) << c.key;
    }
    // Values the key cannot hold are never found: a soft seek stands where
    // they would sort.
    const double too_large = 123456789012.34 * c.factor * 10, too_negative = -too_large;
    EXPECT_FALSE(a.seek(Value::number(too_large, 2))) << c.key;
    EXPECT_TRUE(a.eof());
    EXPECT_FALSE(a.seek(Value::number(too_large, 2), true)) << c.key;
    EXPECT_TRUE(a.eof()) << c.key;
    EXPECT_FALSE(a.seek(Value::number(too_negative, 2), true)) << c.key;
    EXPECT_FALSE(a.eof()) << c.key;
    EXPECT_EQ(a.recno(), want.front()) << c.key;
  }
}

TEST(NtxNumericKeys, AValueTheKeyCannotHoldIsRefusedClearly) {
  TestRuntime t;
  ntx::Header h;
  h.key_size = 10;
  h.decimals = 2;
  h.key_expr = "AMT * RATE";
  EXPECT_EQ(index_key(h, 'N', "X.NTX", Value::number(9999999.99, 2)), "9999999.99");
  const struct {
    Value v;
    ErrorCode code;
  } refused[] = {{Value::number(10000000.0, 2), ErrorCode::DataWidth},
                 {Value::number(-123456789.0, 2), ErrorCode::DataWidth},
                 {Value(std::nan("")), ErrorCode::DataWidth},
                 {Value("12.50"), ErrorCode::DataType},
                 {Value(), ErrorCode::DataType}};
  for (const auto& c : refused) {
    const Error e = error_of_call([&] { index_key(h, 'N', "X.NTX", c.v); });
    EXPECT_EQ(e.gen_code, c.code);
    EXPECT_EQ(e.operation, "AMT * RATE");
    EXPECT_EQ(e.filename, "X.NTX");
  }
  // A seek for such a value: above every key, or below every key.
  EXPECT_GT(seek_key(h, Value::number(1e12, 2)), std::string(10, '9'));
  EXPECT_LT(seek_key(h, Value::number(-1e12, 2)), std::string(10, '#'));
}

TEST(NtxKeysFirst, ARecordWhoseKeyCannotBeMadeIsWrittenNowhere) {
  TestRuntime t;
  TempDir dir;
  ASSERT_TRUE(create_table(dir.file("T.DBF"), {{"CODE", 'C', 6, 0}, {"AMT", 'N', 10, 2}}));
  ASSERT_TRUE(use(dir.file("T.DBF")));
  WorkArea& a = current_table();
  for (int i = 1; i <= 5; ++i) {
    a.append();
    set_field("CODE", Value("C" + std::to_string(i)));
    set_field("AMT", Value::number(i, 2));
  }
  // An index whose key cannot be made for some values: one too wide for
  // the key, an error for the code "BAD".
  IndexSpec spec;
  spec.path = dir.file("BYAMT");
  spec.key = "SCALED(AMT)";
  spec.key_block = make_block([](std::span<const Value>) {
    WorkArea& w = current_table();
    if (w.get(w.field_index("CODE")).str().rfind("BAD", 0) == 0)
      raise_fatal(Error::generic(ErrorCode::Arg, "BASE", 1081, "Argument error"));
    const double v = w.get(w.field_index("AMT")).num();
    return Value::number(v == 5000 ? 1e30 : v, 2);
  });
  spec.additive = true;
  ASSERT_TRUE(a.create_index(spec));
  IndexSpec by_code;
  by_code.path = dir.file("BYCODE");
  by_code.key = "CODE";
  by_code.key_block = field_key({"CODE"});
  by_code.additive = true;
  ASSERT_TRUE(a.create_index(by_code));
  const std::string dbf_before = read_bytes(dir.file("T.DBF"));
  const std::string amt_before = read_bytes(dir.file("BYAMT.NTX")), code_before = read_bytes(dir.file("BYCODE.NTX"));
  const struct {
    const char* field;
    Value value;
    ErrorCode code;
  } cases[] = {{"AMT", Value::number(5000, 2), ErrorCode::DataWidth}, {"CODE", Value("BAD1"), ErrorCode::Arg}};
  for (const auto& c : cases) {
    a.go_to(3);
    set_field(c.field, c.value);
    EXPECT_EQ(error_of_call([&] { a.flush(); }).gen_code, c.code) << c.field;
    // The record and both indexes are as they were, and so is the buffer.
    EXPECT_EQ(read_bytes(dir.file("T.DBF")), dbf_before) << c.field;
    EXPECT_EQ(read_bytes(dir.file("BYAMT.NTX")), amt_before) << c.field;
    EXPECT_EQ(read_bytes(dir.file("BYCODE.NTX")), code_before) << c.field;
    EXPECT_EQ(a.get(a.field_index("CODE")).str(), "C3    ");
    EXPECT_TRUE(a.seek(Value("C3")));
    EXPECT_EQ(a.recno(), 3u);
  }
}

}  // namespace
}  // namespace xb::table
