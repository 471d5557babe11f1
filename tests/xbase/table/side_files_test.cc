// What the table layer writes beside a table: files made at fresh names with
// O_EXCL|O_NOFOLLOW (something planted at the very name it picks is never
// followed or written into: another name is taken), an unnamed sorter
// scratch file, a sweep of killed writers' files that leaves every other
// file alone, and an intent file that goes with the last writer's clean
// close.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_runtime.h"
#include "xbase/filesystem.h"
#include "xbase/table/areas.h"
#include "xbase/table/intents.h"
#include "xbase/table/sorter.h"
#include "xbase/table/table_fixtures.h"

namespace xb::table {
namespace {

using ::xb::testing::field_key;
using ::xb::testing::read_bytes;
using ::xb::testing::set_field;
using ::xb::testing::TempDir;
using ::xb::testing::TestRuntime;
using ::xb::testing::use;
using ::xb::testing::write_bytes;

enum class Plant { Link, Directory, File };

// A file system where something is planted at the name of every file the
// program creates exclusively, just before it does (as if another user had
// foreseen the name).
class PlantingFs final : public PosixFileSystem {
 public:
  PlantingFs(Plant plant, std::string target) : plant_(plant), target_(std::move(target)) {}
  int open(const std::string& path, int flags, unsigned mode) override {
    if ((flags & O_CREAT) && (flags & O_EXCL) && planted_.size() < 2) {
      planted_.push_back(path);
      switch (plant_) {
        case Plant::Link: (void)!::symlink(target_.c_str(), path.c_str()); break;
        case Plant::Directory: ::mkdir(path.c_str(), 0777); break;
        case Plant::File: write_bytes(path, "planted"); break;
      }
    }
    return PosixFileSystem::open(path, flags, mode);
  }
  std::vector<std::string> planted_;

 private:
  Plant plant_;
  std::string target_;
};

void make_side_table(const TempDir& dir) {
  ASSERT_TRUE(create_table(dir.file("T.DBF"), {{"CODE", 'C', 6, 0}, {"NOTE", 'M', 10, 0}}));
  ASSERT_TRUE(use(dir.file("T.DBF")));
  WorkArea& a = current_table();
  for (int n = 1; n <= 20; ++n) {
    ASSERT_TRUE(a.append());
    set_field("CODE", Value("C" + std::to_string(n)));
    set_field("NOTE", Value("memo " + std::to_string(n)));
    if (n % 4 == 0) a.remove();
  }
  IndexSpec s;
  s.path = dir.file("BYCODE");
  s.key = "CODE";
  s.key_block = field_key({"CODE"});
  ASSERT_TRUE(a.create_index(s));
  work_areas().close_all();
}

TEST(TableSideFiles, NothingPlantedAtANameWrittenBesideIsFollowedOrWrittenInto) {
  struct Case {
    const char* op;
    Plant plant;
  };
  const Case cases[] = {{"PACK", Plant::Link}, {"ZAP", Plant::Link},      {"INDEX ON", Plant::Link},
                        {"REINDEX", Plant::Link}, {"PACK", Plant::Directory}, {"INDEX ON", Plant::File}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    TestRuntime t;
    TempDir dir;
    make_side_table(dir);
    write_bytes(dir.file("OTHER.DBF"), "someone else's file");
    auto planting = std::make_unique<PlantingFs>(c.plant, dir.file("OTHER.DBF"));
    PlantingFs& fs = *planting;
    t.runtime.set_fs(std::move(planting));
    ASSERT_TRUE(use(dir.file("T.DBF"), "T", false, false, {dir.file("BYCODE.NTX")}));
    WorkArea& a = current_table();
    const std::string op = c.op;
    if (op == "PACK") a.pack();
    if (op == "ZAP") a.zap();
    if (op == "REINDEX") a.reindex();
    if (op == "INDEX ON") {
      IndexSpec s;
      s.path = dir.file("BYCODE2");
      s.key = "CODE";
      s.key_block = field_key({"CODE"});
      ASSERT_TRUE(a.create_index(s));
    }
    const std::uint32_t count = a.lastrec();
    work_areas().close_all();
    ASSERT_FALSE(fs.planted_.empty());
    EXPECT_EQ(read_bytes(dir.file("OTHER.DBF")), "someone else's file");
    struct ::stat st {};
    ASSERT_EQ(::lstat(dir.file("T.DBF").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(count, op == "PACK" ? 15u : op == "ZAP" ? 0u : 20u);
    // The planted things are as they were, and the names picked differ
    // from one call to the next and hold no process number.
    for (const std::string& p : fs.planted_) {
      ASSERT_EQ(::lstat(p.c_str(), &st), 0) << p;
      EXPECT_EQ(p.find(std::to_string(::getpid())), std::string::npos) << p;
    }
    if (fs.planted_.size() == 2) {
      EXPECT_NE(fs.planted_[0], fs.planted_[1]);
    }
    // The table opens with its index and holds what it should.
    ASSERT_TRUE(use(dir.file("T.DBF"), "T", false, true, {dir.file("BYCODE.NTX")}));
    current_table().verify_order(1);
    work_areas().close_all();
  }
}

TEST(TableSideFiles, TheSortersScratchFileHasNoNameAndLeavesNothing) {
  TestRuntime t;
  TempDir dir;
  {
    Sorter sorter(8, dir.file("BIG.NTX"), 1);  // spills every 1024 entries
    for (std::uint32_t r = 1; r <= 5000; ++r) sorter.add(std::to_string(r * 7919 % 5003), r);
    sorter.finish();
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
    sorter.rewind();
    std::string key, previous;
    std::uint32_t recno = 0, n = 0;
    while (sorter.next(key, recno)) {
      EXPECT_LE(previous, key);
      previous = key;
      ++n;
    }
    EXPECT_EQ(n, 5000u);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

TEST(TableSideFiles, TheSweepRemovesOnlyTheProgramsOwnFiles) {
  TestRuntime t;
  TempDir dir;
  const char* const users[] = {"NOTES.TXT.~1", "report.~2024", "T.DBF.~vmnothex", "X.~vm0123456789abcdef"};
  const char* const ours[] = {"T.DBF.~vm0123456789abcdef", "BYCODE.ntx.~vmfedcba9876543210", "T.DBT.~4242"};
  for (const char* n : users) write_bytes(dir.file(n), "user");
  for (const char* n : ours) write_bytes(dir.file(n), "ours");
  namespace fs = std::filesystem;
  for (const auto& e : fs::directory_iterator(dir.path))
    fs::last_write_time(e.path(), fs::file_time_type::clock::now() - std::chrono::minutes(5));
  remove_stale_temps(rt().fs(), dir.path + "/");
  for (const char* n : users) EXPECT_TRUE(fs::exists(dir.file(n))) << n;
  for (const char* n : ours) EXPECT_FALSE(fs::exists(dir.file(n))) << n;
}

TEST(TableSideFiles, TheIntentFileGoesWithTheCleanCloseOfItsLastWriter) {
  TestRuntime t;
  TempDir dir;
  make_side_table(dir);
  namespace fs = std::filesystem;
  const std::string dbj = dir.file("T.DBJ");
  // Written once and closed (an export): nothing beside it.
  EXPECT_FALSE(fs::exists(dbj));
  // Two stations writing: the file stays while one of them still has a
  // slot, and goes with the last.
  ASSERT_TRUE(use(dir.file("T.DBF"), "A", true, false, {dir.file("BYCODE.NTX")}));
  const int a = work_areas().current_number();
  ASSERT_TRUE(current_table().append());
  current_table().unlock();
  ASSERT_TRUE(use(dir.file("T.DBF"), "B", true, false, {dir.file("BYCODE.NTX")}));
  const int b = work_areas().current_number();
  ASSERT_TRUE(current_table().append());
  current_table().unlock();
  EXPECT_TRUE(fs::exists(dbj));
  work_areas().close(a);
  EXPECT_TRUE(fs::exists(dbj));
  // A station that opened the file before it went writes to the new one.
  ASSERT_TRUE(use(dir.file("T.DBF"), "C", true, false, {dir.file("BYCODE.NTX")}));
  const int c = work_areas().current_number();
  work_areas().close(b);
  EXPECT_FALSE(fs::exists(dbj));
  work_areas().select(c);
  ASSERT_TRUE(current_table().append());
  EXPECT_TRUE(fs::exists(dbj));
  current_table().unlock();
  work_areas().close(c);
  EXPECT_FALSE(fs::exists(dbj));
  // An exclusive writer's key changes leave their last announcement until
  // the close, which takes it and the file with it.
  ASSERT_TRUE(use(dir.file("T.DBF"), "E", false, false, {dir.file("BYCODE.NTX")}));
  for (std::uint32_t r : {3u, 5u}) {
    current_table().go_to(r);
    set_field("CODE", Value("N" + std::to_string(r)));
  }
  current_table().flush();
  EXPECT_TRUE(fs::exists(dbj));
  work_areas().close_all();
  EXPECT_FALSE(fs::exists(dbj));
  ASSERT_TRUE(use(dir.file("T.DBF"), "E", false, true, {dir.file("BYCODE.NTX")}));
  EXPECT_TRUE(current_table().seek(Value("N5")));
  EXPECT_EQ(current_table().recno(), 5u);
  EXPECT_FALSE(current_table().seek(Value("C5")));
  work_areas().close_all();
  // A pending intent (a writer killed with an append announced) keeps it.
  {
    IntentLog log(rt().fs(), dir.file("T.DBF"), 0, 8);
    ASSERT_EQ(log.reserve(), 0);
    ASSERT_EQ(log.begin_append(99, {}), 0);
  }
  EXPECT_TRUE(fs::exists(dbj));
}

}  // namespace
}  // namespace xb::table
