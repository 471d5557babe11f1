// What the next station does with the debris of a killed writer: a record
// left half written across a page is completed from the writer's intent
// (by the next writable open, or by the station that locks the record), an
// incomplete intent is discarded, an append killed before its count is cut
// off, and any of these makes the open compare its indexes with the table.
// A full disk stops an update or a PACK before it changes anything. Files
// written beside by a killed rebuild are removed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <filesystem>

#include "support/test_runtime.h"
#include "xbase/filesystem.h"
#include "xbase/table/areas.h"
#include "xbase/table/errors.h"
#include "xbase/table/intents.h"
#include "xbase/table/crossing_table.h"
#include "xbase/table/table_fixtures.h"

namespace xb::table {
namespace {

using ::xb::testing::error_of_call;
using ::xb::testing::field;
using ::xb::testing::field_key;
using ::xb::testing::read_bytes;
using ::xb::testing::set_field;
using ::xb::testing::TempDir;
using ::xb::testing::TestRuntime;
using ::xb::testing::use;
using ::xb::testing::write_bytes;

using namespace crossing;

std::string image_of(std::uint32_t n, const std::string& code, int version) {
  std::string r = " " + code;
  r.resize(7, ' ');
  return r + pad_of(n, version);
}

std::uint64_t inode_of(const std::string& path) {
  struct ::stat st {};
  ::stat(path.c_str(), &st);
  return st.st_ino;
}

// What a writer killed inside its record write leaves: its intent to write
// `image` over record n, and the first `written` bytes of it in the table.
// With `complete` false the intent itself was cut short (its image damaged),
// so the record write never began and the table is left alone.
void killed_writer(const TempDir& dir, std::uint32_t n, const std::string& image, std::size_t written, bool complete) {
  {
    IntentLog log(rt().fs(), dir.file("T.DBF"), inode_of(dir.file("T.DBF")), kRecord);
    ASSERT_EQ(log.reserve(), 0);
    ASSERT_EQ(log.begin(n, image.data()), 0);
  }  // the writer's open goes: its slot is free
  if (!complete) {
    std::string j = read_bytes(dir.file("T.DBJ"));
    j[4096 + 10] ^= 1;
    write_bytes(dir.file("T.DBJ"), j);
    return;
  }
  std::string b = read_bytes(dir.file("T.DBF"));
  b.replace(kHeader + (n - 1) * kRecord, written, image.substr(0, written));
  write_bytes(dir.file("T.DBF"), b);
}

std::string record_on_disk(const TempDir& dir, std::uint32_t n) {
  return read_bytes(dir.file("T.DBF")).substr(kHeader + (n - 1) * kRecord, kRecord);
}

TEST(TableIntents, TheNextOpenCompletesAHalfWrittenRecordAndDropsAnIncompleteIntent) {
  struct Case {
    const char* what;
    bool shared;
    bool complete;
  };
  for (const Case& c : {Case{"shared, complete", true, true}, Case{"exclusive, complete", false, true},
                        Case{"shared, incomplete", true, false}, Case{"exclusive, incomplete", false, false}}) {
    TestRuntime t;
    TempDir dir;
    make_table(dir);
    const std::string before = record_on_disk(dir, kCrossing);
    const std::string image = image_of(kCrossing, code_of(kCrossing), 1);
    killed_writer(dir, kCrossing, image, 4096 - (kHeader + (kCrossing - 1) * kRecord), c.complete);
    ASSERT_TRUE(use(dir.file("T.DBF"), "T", c.shared, false, {dir.file("BYCODE.NTX")})) << c.what;
    EXPECT_EQ(record_on_disk(dir, kCrossing), c.complete ? image : before) << c.what;
    current_table().go_to(kCrossing);
    EXPECT_EQ(field("PAD").str(), pad_of(kCrossing, c.complete ? 1 : 0)) << c.what;
    work_areas().close_all();
    // Nothing is left for the next open.
    IntentLog log(rt().fs(), dir.file("T.DBF"), inode_of(dir.file("T.DBF")), kRecord);
    EXPECT_TRUE(log.orphans(0, false).empty()) << c.what;
  }
}

TEST(TableIntents, AStationThatLocksTheRecordCompletesIt) {
  TestRuntime t;
  TempDir dir;
  make_table(dir);
  ASSERT_TRUE(use(dir.file("T.DBF"), "T", true, false, {dir.file("BYCODE.NTX")}));
  WorkArea& a = current_table();
  // Another station, killed while writing, after this one opened.
  const std::string image = image_of(kCrossing, code_of(kCrossing), 3);
  killed_writer(dir, kCrossing, image, 100, true);
  a.go_to(kCrossing);
  ASSERT_TRUE(a.lock_record(0, true));
  EXPECT_EQ(record_on_disk(dir, kCrossing), image);
  EXPECT_EQ(field("PAD").str(), pad_of(kCrossing, 3));
  // Its own writes go through the intent file and leave nothing there.
  set_field("PAD", Value(pad_of(kCrossing, 4)));
  a.unlock();
  EXPECT_EQ(record_on_disk(dir, kCrossing), image_of(kCrossing, code_of(kCrossing), 4));
  IntentLog log(rt().fs(), dir.file("T.DBF"), inode_of(dir.file("T.DBF")), kRecord);
  EXPECT_TRUE(log.orphans(0, false).empty());
  work_areas().close_all();
}

// A station that takes no lock (a read-only open, or a writable one that
// only reads) reads a record left half written by a killed writer as the
// writer's intent has it, however it reaches the record, and writes nothing;
// an incomplete intent (the record write never began) leaves the old record.
TEST(TableIntents, AReaderThatTakesNoLockNeverSeesAHalfWrittenRecord) {
  struct Case {
    const char* what;
    bool readonly;
    bool complete;
  };
  for (const Case& c : {Case{"read-only", true, true}, Case{"writable, no lock", false, true},
                        Case{"read-only, incomplete intent", true, false}}) {
    TestRuntime t;
    TempDir dir;
    make_table(dir);
    const std::string image = image_of(kCrossing, code_of(kCrossing), 1);
    const std::size_t up_to_page = 4096 - (kHeader + (kCrossing - 1) * kRecord);
    // The writer is killed while this station has the table open.
    ASSERT_TRUE(use(dir.file("T.DBF"), "T", true, c.readonly, {dir.file("BYCODE.NTX")})) << c.what;
    killed_writer(dir, kCrossing, image, up_to_page, c.complete);
    const std::string on_disk = record_on_disk(dir, kCrossing);
    WorkArea& a = current_table();
    const std::string want = pad_of(kCrossing, c.complete ? 1 : 0);
    a.go_to(kCrossing);
    EXPECT_EQ(field("PAD").str(), want) << c.what << ", alone";
    a.set_order(0);
    for (a.go_top(); !a.eof() && a.recno() != kCrossing; a.skip(1)) {
    }
    EXPECT_EQ(field("PAD").str(), want) << c.what << ", in a sweep";
    a.set_order(1);
    EXPECT_TRUE(a.seek(Value(code_of(kCrossing))));
    EXPECT_EQ(a.recno(), kCrossing);
    EXPECT_EQ(field("PAD").str(), want) << c.what << ", by the index";
    for (std::uint32_t n : {kCrossing - 1, kCrossing + 1}) {
      a.go_to(n);
      EXPECT_EQ(field("PAD").str(), pad_of(n, 0)) << c.what << ", record " << n;
    }
    EXPECT_EQ(record_on_disk(dir, kCrossing), on_disk) << c.what;
    if (c.complete) {
      EXPECT_NE(on_disk, image) << c.what;  // it is half written there
    }
    work_areas().close_all();
  }
}

// A station holding the file lock reads without the transfer guard and
// looks at the intent file once: no other station writes meanwhile. A
// killed writer's intent found at the lock still completes the record it
// tore; one left after the lock went is seen by the next read, locked or
// not; another station's record lock and append wait for the unlock, and
// what it then writes is read.
TEST(TableIntents, AStationHoldingTheFileReadsKilledWritersIntentsAndLaterWrites) {
  TestRuntime a_rt;
  TempDir dir;
  make_table(dir);
  const std::size_t up_to_page = 4096 - (kHeader + (kCrossing - 1) * kRecord);
  killed_writer(dir, kCrossing, image_of(kCrossing, code_of(kCrossing), 1), up_to_page, true);
  // Read-only: it completes nothing itself, it reads through the intents.
  ASSERT_TRUE(use(dir.file("T.DBF"), "T", true, true, {dir.file("BYCODE.NTX")}));
  WorkArea& a = current_table();
  ASSERT_TRUE(a.lock_file());
  for (int pass = 0; pass < 2; ++pass) {
    a.go_to(kCrossing);
    EXPECT_EQ(field("PAD").str(), pad_of(kCrossing, 1)) << "held, pass " << pass;
    a.go_to(1);
  }
  a.unlock();

  TestRuntime b_rt;
  ASSERT_TRUE(use(dir.file("T.DBF"), "T", true, false, {dir.file("BYCODE.NTX")}));
  WorkArea& b = current_table();  // completes the torn record at its open
  auto as_a = [&](auto fn) {
    RuntimeScope s(a_rt.runtime);
    return fn(current_table());
  };
  ASSERT_TRUE(as_a([](WorkArea& w) { return w.lock_file(); }));
  as_a([](WorkArea& w) {
    w.go_to(kCrossing);  // no intents now: the file is not looked at again
    EXPECT_EQ(field("PAD").str(), pad_of(kCrossing, 1));
    return true;
  });
  EXPECT_FALSE(b.lock_record(kCrossing, true));
  EXPECT_EQ(error_of_call([&] { b.append(); }).gen_code, ErrorCode::AppendLock);
  as_a([](WorkArea& w) {
    w.unlock();
    return true;
  });
  // Killed in the middle of its write, after the unlock.
  killed_writer(dir, kCrossing, image_of(kCrossing, code_of(kCrossing), 2), up_to_page, true);
  as_a([](WorkArea& w) {
    EXPECT_TRUE(w.lock_file());
    w.go_to(kCrossing);
    EXPECT_EQ(field("PAD").str(), pad_of(kCrossing, 2)) << "held again";
    w.unlock();
    w.go_to(kCrossing);
    EXPECT_EQ(field("PAD").str(), pad_of(kCrossing, 2)) << "unlocked";
    return true;
  });
  // The other station writes once the lock is gone.
  ASSERT_TRUE(b.lock_record(kCrossing + 1, true));
  b.go_to(kCrossing + 1);
  set_field("PAD", Value(pad_of(kCrossing + 1, 5)));
  b.unlock();
  as_a([](WorkArea& w) {
    EXPECT_TRUE(w.lock_file());
    w.go_to(kCrossing + 1);
    EXPECT_EQ(field("PAD").str(), pad_of(kCrossing + 1, 5));
    w.unlock();
    return true;
  });
  work_areas().close_all();
  RuntimeScope s(a_rt.runtime);
  work_areas().close_all();
}

TEST(TableIntents, CrashSignsMakeTheOpenCompareItsIndexesWithTheTable) {
  // An index out of step with the table (a record changed behind its back)
  // in the middle of the table, where the checks at open do not look.
  for (const bool debris : {false, true}) {
    TestRuntime t;
    TempDir dir;
    make_table(dir);
    ::xb::testing::write_behind(dir.file("T.DBF"), 5, "CODE", "ZZ");
    if (debris) {
      // An append killed before its count: a deleted record past the count.
      std::string b = read_bytes(dir.file("T.DBF"));
      b.back() = '*';
      b += image_of(kRecords + 1, "", 0).substr(1) + "\x1A";
      write_bytes(dir.file("T.DBF"), b);
    }
    const Error e = error_of_call([&] { use(dir.file("T.DBF"), "T", true, false, {dir.file("BYCODE.NTX")}); });
    EXPECT_EQ(e.gen_code, debris ? ErrorCode::Corruption : ErrorCode::None);
    work_areas().close_all();
    if (debris) {
      // Cut off by that open: the file holds the counted records and the end mark.
      EXPECT_EQ(read_bytes(dir.file("T.DBF")).size(), static_cast<std::size_t>(kHeader + kRecords * kRecord + 1));
      EXPECT_EQ(read_bytes(dir.file("T.DBF")).back(), '\x1A');
    }
  }
}

TEST(TableIntents, AnAppendShowsNoRecordToReadersOfTheEndMarkBeforeItIsCounted) {
  TestRuntime t;
  TempDir dir;
  make_table(dir);
  ASSERT_TRUE(use(dir.file("T.DBF"), "T", true, false, {dir.file("BYCODE.NTX")}));
  ASSERT_TRUE(current_table().append());
  set_field("CODE", Value("NEW"));
  current_table().unlock();
  const std::string b = read_bytes(dir.file("T.DBF"));
  EXPECT_EQ(b.size(), static_cast<std::size_t>(kHeader + (kRecords + 1) * kRecord + 1));
  EXPECT_EQ(b[kHeader + kRecords * kRecord], ' ');
  EXPECT_EQ(b.back(), '\x1A');
  work_areas().close_all();
}

// Files a rebuild writes beside the table and its indexes stay behind when
// it is killed; the next writable open, or the next rebuild, removes them.
// A file whose writer still holds it, one written in the last minute, and
// names of another kind stay; a read-only open removes nothing.
TEST(TableIntents, FilesLeftBesideByKilledRebuildsAreRemovedByTheNextWritableOpen) {
  TestRuntime t;
  TempDir dir;
  make_table(dir);
  namespace fs = std::filesystem;
  const auto age = [&](const std::string& name) {
    fs::last_write_time(dir.file(name), fs::file_time_type::clock::now() - std::chrono::minutes(2));
  };
  File held = create_beside(rt().fs(), dir.file("BYCODE.NTX"));  // a rebuild under way
  ASSERT_TRUE(held.is_open());
  const std::string held_name = base_name(held.path());
  const char* const old_left[] = {"T.DBF.~4000001", "BYCODE.NTX.~4000002", "T.DBT.~77"};
  const char* const other_names[] = {"T.DBF.~12a", "NOTES.~", "T.DBF~4000003"};
  for (const char* name : old_left) write_bytes(dir.file(name), "left");
  for (const char* name : other_names) write_bytes(dir.file(name), "other");
  write_bytes(dir.file("T.DBF.~4000004"), "just made");
  for (const char* name : old_left) age(name);
  for (const char* name : other_names) age(name);
  age(held_name);
  const auto there = [&](const std::string& name) { return fs::exists(dir.file(name)); };

  TestRuntime next;  // another station
  ASSERT_TRUE(use(dir.file("T.DBF"), "T", true, true, {}));
  work_areas().close_all();
  for (const char* name : old_left) EXPECT_TRUE(there(name)) << name << " after a read-only open";
  ASSERT_TRUE(use(dir.file("T.DBF"), "T", true, false, {}));
  work_areas().close_all();
  for (const char* name : old_left) EXPECT_FALSE(there(name)) << name;
  for (const char* name : other_names) EXPECT_TRUE(there(name)) << name;
  EXPECT_TRUE(there(held_name));
  EXPECT_TRUE(there("T.DBF.~4000004"));

  // Its writer gone and a minute later: the next rebuild takes them.
  held.close();
  age("T.DBF.~4000004");
  ASSERT_TRUE(use(dir.file("T.DBF"), "T", false, false, {dir.file("BYCODE.NTX")}));
  current_table().reindex();
  work_areas().close_all();
  EXPECT_FALSE(there(held_name));
  EXPECT_FALSE(there("T.DBF.~4000004"));
  for (const char* name : other_names) EXPECT_TRUE(there(name)) << name;
}

TEST(TableIntents, AFullDiskStopsAnUpdateOrAPackBeforeItChangesAnything) {
  for (const bool shared : {false, true}) {
    TestRuntime t;
    TempDir dir;
    make_table(dir);
    std::filesystem::remove(dir.file("T.DBJ"));
    auto faulty = std::make_unique<FaultyFileSystem>();
    FaultyFileSystem& fs = *faulty;
    rt().set_fs(std::move(faulty));
    ASSERT_TRUE(use(dir.file("T.DBF"), "T", shared, false, {dir.file("BYCODE.NTX")}));
    WorkArea& a = current_table();
    auto walk = [&] {
      std::vector<std::pair<std::string, std::uint32_t>> w;
      for (a.go_top(); !a.eof(); a.skip(1)) w.emplace_back(a.current_key(1), a.recno());
      return w;
    };
    const auto walk_before = walk();
    const std::string dbf_before = read_bytes(dir.file("T.DBF"));
    // The intent file cannot be made: the update of a record across a page
    // fails; its new key did not go in.
    fs.fill("T.DBJ");
    const Error e = error_of_call([&] {
      a.go_to(kCrossing);
      if (shared) {
        ASSERT_TRUE(a.lock_record(0, true));
      }
      set_field("CODE", Value("MOVED"));
      a.flush();
    });
    EXPECT_EQ(e.gen_code, ErrorCode::Write) << shared;
    a.unlock();
    EXPECT_EQ(read_bytes(dir.file("T.DBF")), dbf_before) << shared;
    EXPECT_EQ(walk(), walk_before) << shared;
    // A record inside one page needs no intent.
    a.go_to(2);
    if (shared) {
      ASSERT_TRUE(a.lock_record(0, true));
    }
    set_field("PAD", Value(pad_of(2, 5)));
    a.unlock();
    fs.clear();
    EXPECT_EQ(record_on_disk(dir, 2), image_of(2, "C2", 5));
    if (!shared) {
      // PACK and ZAP: the new table cannot be written; the old one stays,
      // indexes too.
      a.go_to(3);
      a.remove();
      a.flush();
      const std::string dbf_now = read_bytes(dir.file("T.DBF"));
      const auto walk_now = walk();
      fs.fill(".~");
      EXPECT_EQ(error_of_call([&] { a.pack(); }).gen_code, ErrorCode::Write);
      EXPECT_EQ(error_of_call([&] { a.zap(); }).gen_code, ErrorCode::Write);
      fs.clear();
      EXPECT_EQ(read_bytes(dir.file("T.DBF")), dbf_now);
      EXPECT_EQ(walk(), walk_now);
      EXPECT_EQ(a.lastrec(), kRecords);
      // And done when there is room, with no file left beside.
      a.pack();
      EXPECT_EQ(a.lastrec(), kRecords - 1);
      a.set_order(1);
      EXPECT_EQ(walk().size(), kRecords - 1);
      for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        EXPECT_EQ(entry.path().string().find(".~"), std::string::npos) << entry.path();
    }
    work_areas().close_all();
  }
}

}  // namespace
}  // namespace xb::table
