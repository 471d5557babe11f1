// NTX indexes: exact bytes of a new index, a tree assembled by hand, the
// B-tree kept sound through many changes, damaged files, key encoding and
// the independent reader agreeing with our walk.
#include "xbase/table/ntx.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <sstream>

#include "support/test_runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/dbf_format.h"
#include "xbase/table/errors.h"
#include "xbase/table/table_fixtures.h"

namespace xb::table {
namespace {

using ::xb::testing::error_of_call;
using ::xb::testing::field;
using ::xb::testing::field_key;
using ::xb::testing::read_bytes;
using ::xb::testing::run_command;
using ::xb::testing::set_field;
using ::xb::testing::TempDir;
using ::xb::testing::TestRuntime;
using ::xb::testing::use;
using ::xb::testing::write_bytes;

void put16(std::string& b, std::size_t at, unsigned v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& b, std::size_t at, std::uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}

std::unique_ptr<Ntx> open_ntx(const std::string& path, bool writable = false) {
  const int fd = rt().fs().open(path, writable ? O_RDWR : O_RDONLY);
  return std::make_unique<Ntx>(File(rt().fs(), fd, path, writable), false);
}

// Every entry in order as "KEY:recno", walking forwards or backwards.
std::vector<std::string> walk(Ntx& ntx, bool forward = true) {
  std::vector<std::string> out;
  Ntx::Cursor c;
  for (bool on = forward ? ntx.first(c) : ntx.last(c); on; on = forward ? ntx.next(c) : ntx.prev(c)) {
    out.push_back(c.key + ":" + std::to_string(c.recno));
  }
  if (!forward) std::reverse(out.begin(), out.end());
  return out;
}

TEST(NtxFile, WritesTheWorkedExampleByteForByte) {
  TestRuntime t;
  TempDir dir;
  ASSERT_TRUE(create_table(dir.file("EX.DBF"), {{"NAME", 'C', 10, 0}}));
  ASSERT_TRUE(use(dir.file("EX.DBF")));
  WorkArea& a = current_table();
  a.append();
  set_field("NAME", Value("ALFA"));
  IndexSpec spec;
  spec.path = dir.file("NAME.NTX");
  spec.key = "NAME";
  spec.key_block = field_key({"NAME"});
  ASSERT_TRUE(a.create_index(spec));
  work_areas().close_all();

  std::string expected(2048, '\0');
  const unsigned char head[] = {0x06, 0x00, 0x01, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00,
                                0x00, 0x12, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x32, 0x00, 0x19, 0x00};
  expected.replace(0, sizeof head, reinterpret_cast<const char*>(head), sizeof head);
  expected.replace(22, 4, "NAME");
  put16(expected, 1024, 1);
  for (unsigned i = 0; i <= 50; ++i) put16(expected, 1024 + 2 + 2 * i, 0x68 + 18 * i);
  put32(expected, 0x468 + 4, 1);
  expected.replace(0x470, 10, "ALFA      ");
  EXPECT_EQ(read_bytes(dir.file("NAME.NTX")), expected);
}

// A three-level tree written byte by byte: key size 4, at most 3 keys a
// page, slots listed in the offset table in reverse order, and a free page.
std::string hand_made_tree() {
  const int max = 3, item = 12, base = 2 + 2 * (max + 1);
  std::string file(11 * 1024, '\0');
  put16(file, 0, 6);
  put16(file, 2, 7);
  put32(file, 4, 1024);   // root
  put32(file, 8, 10240);  // free page
  put16(file, 12, item);
  put16(file, 14, 4);
  put16(file, 18, max);
  put16(file, 20, 1);
  file.replace(22, 4, "CODE");
  struct Entry {
    std::uint32_t child;
    int key;  // 0: the rightmost child's item
  };
  auto page = [&](std::uint32_t at, std::vector<Entry> entries) {
    const int n = static_cast<int>(entries.size()) - 1;
    put16(file, at, static_cast<unsigned>(n));
    for (int i = 0; i <= max; ++i) {
      const int slot = max - i;  // reverse order
      const std::size_t off = static_cast<std::size_t>(base + slot * item);
      put16(file, at + 2 + 2 * static_cast<std::size_t>(i), static_cast<unsigned>(off));
      if (i <= n) {
        put32(file, at + off, entries[static_cast<std::size_t>(i)].child);
        if (i < n) {
          const int k = entries[static_cast<std::size_t>(i)].key;
          put32(file, at + off + 4, static_cast<std::uint32_t>(100 + k));
          char key[8];
          std::snprintf(key, sizeof key, "K%03d", k);
          file.replace(at + off + 8, 4, key);
        }
      }
    }
  };
  page(1024, {{2048, 8}, {3072, 0}});
  page(2048, {{4096, 3}, {5120, 6}, {6144, 0}});
  page(3072, {{7168, 11}, {8192, 14}, {9216, 0}});
  page(4096, {{0, 1}, {0, 2}, {0, 0}});
  page(5120, {{0, 4}, {0, 5}, {0, 0}});
  page(6144, {{0, 7}, {0, 0}});
  page(7168, {{0, 9}, {0, 10}, {0, 0}});
  page(8192, {{0, 12}, {0, 13}, {0, 0}});
  page(9216, {{0, 15}, {0, 16}, {0, 0}});
  put32(file, 10240, 0);  // the free page ends the list
  return file;
}

std::vector<std::string> keys_from(int first, int last) {
  std::vector<std::string> out;
  char key[8];
  for (int k = first; k <= last; ++k) {
    std::snprintf(key, sizeof key, "K%03d", k);
    out.push_back(std::string(key) + ":" + std::to_string(100 + k));
  }
  return out;
}

TEST(NtxFile, WalksAThreeLevelTreeAssembledByHand) {
  TestRuntime t;
  TempDir dir;
  write_bytes(dir.file("HAND.NTX"), hand_made_tree());
  auto ntx = open_ntx(dir.file("HAND.NTX"), true);
  EXPECT_EQ(walk(*ntx), keys_from(1, 16));
  EXPECT_EQ(walk(*ntx, false), keys_from(1, 16));

  const struct {
    const char* search;
    const char* lands;  // first key >= search; nullptr: none
  } seeks[] = {{"K008", "K008"}, {"K0", "K001"}, {"K011", "K011"}, {"K0105", "K010"}, {"K017", nullptr},
               {"A", "K001"},    {"K00", "K001"}, {"K01", "K010"}, {"K015", "K015"}};
  for (const auto& s : seeks) {
    Ntx::Cursor c;
    const bool on = ntx->seek(c, s.search);
    if (!s.lands) {
      EXPECT_FALSE(on) << s.search;
      continue;
    }
    ASSERT_TRUE(on) << s.search;
    EXPECT_EQ(c.key, s.lands) << s.search;
  }
  // Stepping back and forth across page boundaries from a seek.
  Ntx::Cursor c;
  ASSERT_TRUE(ntx->seek(c, "K008"));
  ASSERT_TRUE(ntx->prev(c));
  EXPECT_EQ(c.key, "K007");
  ASSERT_TRUE(ntx->next(c));
  ASSERT_TRUE(ntx->next(c));
  EXPECT_EQ(c.key, "K009");

  // Each change writes the pages it touches (leaf to root) anew, taking
  // free pages before growing the file, and frees the pages it replaced:
  // the first insert needs 3 pages (1 free, 2 new), the second, a split, 4
  // (the 3 freed by the first, 1 new).
  ntx->insert("K017", 117);
  ntx->insert("K018", 118);
  EXPECT_EQ(walk(*ntx), keys_from(1, 18));
  ntx.reset();
  const std::string after = read_bytes(dir.file("HAND.NTX"));
  EXPECT_EQ(after.size(), 14u * 1024);
  EXPECT_NE(after.substr(8, 4), std::string(4, '\0'));  // the second one's old pages
  EXPECT_EQ(after.substr(2, 2), std::string("\x09\x00", 2));  // changed twice
}

TEST(NtxFile, StaysSoundThroughManyInsertsAndDeletes) {
  TestRuntime t;
  TempDir dir;
  const std::string path = dir.file("MANY.NTX");
  {
    const int fd = rt().fs().open(path, O_RDWR | O_CREAT | O_TRUNC, 0666);
    File f(rt().fs(), fd, path, true);
    ntx::Header h;
    h.key_size = 6;
    h.key_expr = "K";
    Ntx::write_empty(f, h);
  }
  auto ntx = open_ntx(path, true);
  std::set<std::pair<std::string, std::uint32_t>> model;
  std::mt19937 rng(7);
  auto to_list = [&] {
    std::vector<std::string> out;
    for (const auto& [k, r] : model) out.push_back(k + ":" + std::to_string(r));
    return out;
  };
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 4000; ++i) {
      char key[8];
      std::snprintf(key, sizeof key, "%06u", static_cast<unsigned>(rng() % 900));  // many duplicates
      const std::uint32_t recno = rng() % 5000 + 1;
      if (rng() % 3 == 0 && !model.empty()) {
        auto it = model.lower_bound({key, recno});
        if (it == model.end()) it = model.begin();
        EXPECT_TRUE(ntx->remove(it->first, it->second));
        model.erase(it);
      } else {
        ntx->insert(key, recno);
        model.insert({key, recno});
      }
    }
    ASSERT_EQ(walk(*ntx), to_list()) << "round " << round;
    ASSERT_EQ(walk(*ntx, false), to_list()) << "round " << round;
  }
  EXPECT_FALSE(ntx->remove("999999", 1));
  // Emptied completely, the pages go to the free list and come back.
  for (const auto& [k, r] : model) ASSERT_TRUE(ntx->remove(k, r));
  model.clear();
  EXPECT_TRUE(walk(*ntx).empty());
  const auto size_empty = read_bytes(path).size();
  for (int i = 0; i < 500; ++i) ntx->insert(std::to_string(100000 + i), static_cast<std::uint32_t>(i + 1));
  EXPECT_EQ(read_bytes(path).size(), size_empty);
  EXPECT_EQ(walk(*ntx).size(), 500u);
}

// An open keeps only the latest leaves its updates wrote: a long run of
// appends in key order leaves hundreds behind, which seeks and walks must
// read back from the file as they were written, while the appends go on.
TEST(NtxFile, ALongRunOfAppendsReadsBackTheLeavesItLeftBehind) {
  TestRuntime t;
  TempDir dir;
  const std::string path = dir.file("RUN.NTX");
  {
    const int fd = rt().fs().open(path, O_RDWR | O_CREAT | O_TRUNC, 0666);
    File f(rt().fs(), fd, path, true);
    ntx::Header h;
    h.key_size = 6;
    h.key_expr = "K";
    Ntx::write_empty(f, h);
  }
  auto ntx = open_ntx(path, true);
  auto key_of = [](int i) {
    char key[8];
    std::snprintf(key, sizeof key, "%06d", i);
    return std::string(key);
  };
  constexpr int kAppends = 12000;  // about 400 leaves
  std::vector<std::string> expected;
  for (int i = 0; i < kAppends; ++i) {
    ntx->insert(key_of(i), static_cast<std::uint32_t>(i + 1));
    expected.push_back(key_of(i) + ":" + std::to_string(i + 1));
    if (i % 1500 == 1499) {
      // Back to a key of the first leaves, then on past it.
      Ntx::Cursor c;
      const int back = i / 7;
      ASSERT_TRUE(ntx->seek(c, key_of(back)));
      EXPECT_EQ(c.key, key_of(back));
      EXPECT_EQ(c.recno, static_cast<std::uint32_t>(back + 1));
      ASSERT_TRUE(ntx->next(c));
      EXPECT_EQ(c.key, key_of(back + 1));
    }
  }
  ASSERT_EQ(walk(*ntx), expected);
  ASSERT_EQ(walk(*ntx, false), expected);
  ntx.reset();
  EXPECT_EQ(walk(*open_ntx(path)), expected);
}

TEST(NtxFile, DamagedIndexesAreReportedNotFollowed) {
  TestRuntime t;
  TempDir dir;
  const std::string good = hand_made_tree();
  auto with = [&](std::size_t at, std::string bytes) {
    std::string s = good;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  const int base = 2 + 2 * 4;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"bad signature", with(0, std::string("\x26\x00", 2))},
      {"item size not key size + 8", with(12, std::string("\x0D\x00", 2))},
      {"root outside the file", with(4, std::string("\x00\x00\x01\x00", 4))},
      {"root not on a page boundary", with(4, std::string("\x10\x04\x00\x00", 4))},
      {"size not whole pages", good + "x"},
      {"zero length", ""},
      // The root's first child (slot 3 in reverse order) points past the end.
      {"child outside the file", with(1024 + base + 3 * 12, std::string("\x00\x00\x10\x00", 4))},
      // A leaf's... the interior page's first child points back at the root.
      {"pages that loop", with(2048 + base + 3 * 12, std::string("\x00\x04\x00\x00", 4))},
      {"too many keys on a page", with(4096, std::string("\x09\x00", 2))},
      {"item offset outside the page", with(4096 + 2, std::string("\xFF\x03", 2))},
      // Leaf keys swapped: K002 before K001.
      {"keys out of order", with(4096 + base + 3 * 12 + 8, "K009")},
  };
  for (const auto& c : cases) {
    write_bytes(dir.file("BAD.NTX"), c.bytes);
    const Error e = error_of_call([&] {
      auto ntx = open_ntx(dir.file("BAD.NTX"));
      walk(*ntx);
      walk(*ntx, false);
    });
    EXPECT_EQ(e.gen_code, ErrorCode::Corruption) << c.what;
    EXPECT_EQ(e.filename, dir.file("BAD.NTX")) << c.what;
  }
}

TEST(NtxKeys, NumericKeysSortAsNumbers) {
  const struct {
    double value;
    const char* key;
  } cases[] = {{123.45, "0000123.45"}, {-123.45, ",,,,+*).('"}, {0, "0000000.00"},
               {-0.001, "0000000.00"}, {-9999999.99, "#######.##"}, {-0.5, ",,,,,,,.',"}, {1e12, ""}, {-10000000, ""}};
  for (const auto& c : cases) EXPECT_EQ(ntx::numeric_key(c.value, 10, 2), c.key) << c.value;
  std::vector<double> values = {-1000, -999.99, -12.5, -12.49, -0.01, 0, 0.01, 12.49, 12.5, 999.99, 1000};
  for (std::size_t i = 1; i < values.size(); ++i) {
    EXPECT_LT(ntx::numeric_key(values[i - 1], 10, 2), ntx::numeric_key(values[i], 10, 2)) << values[i];
    EXPECT_EQ(ntx::numeric_key_value(ntx::numeric_key(values[i], 10, 2)), values[i]);
  }
}

// ---- The independent reader --------------------------------------------------------

// index_dump's lines "key recno" (the key may hold blanks).
std::vector<std::pair<std::string, std::uint32_t>> dump(const std::string& path, const char* type) {
  std::vector<std::pair<std::string, std::uint32_t>> out;
  std::istringstream in(run_command(std::string("index_dump --type=") + type + " " + path + " anytag 2>/dev/null"));
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t sp = line.find_last_of(' ');
    if (sp == std::string::npos) continue;
    out.emplace_back(line.substr(0, sp), static_cast<std::uint32_t>(std::stoul(line.substr(sp + 1))));
  }
  return out;
}

std::vector<std::pair<std::string, std::uint32_t>> our_walk(WorkArea& a) {
  std::vector<std::pair<std::string, std::uint32_t>> out;
  for (a.go_top(); !a.eof(); a.skip(1)) out.emplace_back(a.current_key(a.order()), a.recno());
  return out;
}

TEST(NtxCrossCheck, IndependentReaderAgreesWithOurWalk) {
  TestRuntime t;
  TempDir dir;
  ASSERT_TRUE(create_table(dir.file("KEYS.DBF"), {{"CODE", 'C', 12, 0}, {"AMOUNT", 'N', 10, 2}, {"DAY", 'D', 8, 0}}));
  ASSERT_TRUE(use(dir.file("KEYS.DBF")));
  WorkArea& a = current_table();
  std::mt19937 rng(11);
  for (int i = 0; i < 20000; ++i) {
    a.append();
    char code[16];
    std::snprintf(code, sizeof code, "C%07u", static_cast<unsigned>(rng() % 50000));
    set_field("CODE", Value(std::string(code)));
    set_field("AMOUNT", Value::number(static_cast<double>(static_cast<int>(rng() % 200001) - 100000) / 100.0, 2));
    set_field("DAY", Value(i % 7 == 0 ? Date{} : Date{static_cast<std::int32_t>(2451545 + rng() % 9000)}));
  }
  struct Case {
    const char* file;
    const char* field;
    const char* type;
  } cases[] = {{"BYCODE", "CODE", "char"}, {"BYAMT", "AMOUNT", "num"}, {"BYDAY", "DAY", "date"}};
  for (const Case& c : cases) {
    IndexSpec spec;
    spec.path = dir.file(c.file);
    spec.key = c.field;
    spec.key_block = field_key({c.field});
    ASSERT_TRUE(a.create_index(spec));
    // Half of the changes through updates, to check the maintained tree too.
    if (std::string(c.field) == "CODE") {
      for (int i = 0; i < 500; ++i) {
        a.go_to(static_cast<std::uint32_t>(rng() % 20000 + 1));
        set_field("CODE", Value("Z" + std::to_string(rng() % 1000)));
      }
      a.flush();
    }
    const auto ours = our_walk(a);
    ASSERT_EQ(ours.size(), 20000u) << c.file;
    const auto theirs = dump(dir.file(std::string(c.file) + ".NTX"), c.type);
    ASSERT_EQ(theirs.size(), ours.size()) << c.file;
    for (std::size_t i = 0; i < ours.size(); ++i) {
      ASSERT_EQ(theirs[i].second, ours[i].second) << c.file << " entry " << i;
      std::string key = ours[i].first;
      if (std::string(c.type) == "num") {
        EXPECT_DOUBLE_EQ(std::stod(theirs[i].first), ntx::numeric_key_value(key)) << i;
      } else if (std::string(c.type) == "date") {
        // The reader shows a date key as its eight digits, the empty date as 0.
        EXPECT_EQ(theirs[i].first, key == std::string(8, ' ') ? "0" : key) << i;
      } else {
        while (!key.empty() && key.back() == ' ') key.pop_back();
        std::string their = theirs[i].first;
        while (!their.empty() && their.back() == ' ') their.pop_back();
        EXPECT_EQ(their, key) << i;
      }
    }
  }
}

}  // namespace
}  // namespace xb::table
