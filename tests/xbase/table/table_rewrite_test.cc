// Rewriting a table with another structure: records copied by name with
// their deletion flags and memos, the indexes built on the new table, the
// old files gone only after the swap, and on every failure (the caller's
// fill refusing, a rename refused at any step) the table, memo and indexes
// byte for byte as they were, reopened, and the caller told.
#include "xbase/table/table_rewrite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_runtime.h"
#include "xbase/blanks.h"
#include "xbase/filesystem.h"
#include "xbase/table/areas.h"
#include "xbase/table/bulk_fill.h"
#include "xbase/table/table_fixtures.h"

namespace xb::table {
namespace {

using ::xb::testing::read_bytes;
using ::xb::testing::TempDir;
using ::xb::testing::TestRuntime;

// A file system refusing the n-th rename (1-based) it is asked for.
class RefusingRename final : public PosixFileSystem {
 public:
  int rename(const std::string& from, const std::string& to) override {
    if (++renames == refused) return -EACCES;
    return PosixFileSystem::rename(from, to);
  }
  int renames = 0;
  int refused = -1;
};

struct RewriteTable {
  // `file_system`: another file system than one refusing renames.
  explicit RewriteTable(std::unique_ptr<PosixFileSystem> file_system = nullptr) {
    if (file_system) {
      t.runtime.set_fs(std::move(file_system));
    } else {
      auto owned = std::make_unique<RefusingRename>();
      fs = owned.get();
      t.runtime.set_fs(std::move(owned));
    }
    EXPECT_TRUE(create_table(dir.file("T.DBF"), {{"CODE", 'C', 6, 0}, {"QTY", 'N', 5, 0}, {"NOTE", 'M', 10, 0}}));
    EXPECT_TRUE(::xb::testing::use(dir.file("T.DBF"), "T"));
    WorkArea& a = current_table();
    for (int n = 1; n <= 6; ++n) {
      a.append();
      a.put(a.field_index("CODE"), Value("C" + std::to_string(7 - n)));
      a.put(a.field_index("QTY"), Value(n));
      a.put(a.field_index("NOTE"), Value("memo " + std::to_string(n)));
      if (n % 3 == 0) a.remove();
    }
    IndexSpec s;
    s.path = dir.file("T1.NTX");
    s.key = "CODE";
    EXPECT_TRUE(a.create_index(s));
    a.flush();
  }
  WorkArea& area() { return *work_areas().find("T"); }
  RewritePlan plan(bool memo = true) const {
    RewritePlan p;
    p.structure = {{"CODE", 'C', 8, 0}, {"NEW", 'N', 3, 0}, {"QTY", 'C', 5, 0}};
    if (memo) p.structure.push_back({"NOTE", 'M', 10, 0});
    p.indexes = {{dir.file("T1.NTX"), "CODE", "", false}, {dir.file("T2"), "QTY", "", false}};
    if (!memo) p.indexes.pop_back();
    return p;
  }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  TestRuntime t;
  TempDir dir;
  RefusingRename* fs = nullptr;
};

TEST(TableRewrite, CopiesByNameWithFlagsAndMemosAndBuildsTheIndexes) {
  RewriteTable f;
  const RewriteOutcome out = rewrite_table(f.area(), f.plan());
  ASSERT_TRUE(out.done) << out.problem;
  EXPECT_EQ(out.problem, "");
  EXPECT_EQ(f.files(), (std::vector<std::string>{"T.DBF", "T.DBT", "T1.NTX", "T2.ntx"}));

  WorkArea& a = f.area();  // reopened under its alias, the listed indexes controlling
  ASSERT_EQ(a.fields().size(), 4u);
  EXPECT_EQ(a.fields()[0].length, 8);
  EXPECT_EQ(a.order_count(), 2);
  EXPECT_EQ(a.order(), 1);
  EXPECT_TRUE(a.exclusive());
  EXPECT_EQ(a.lastrec(), 6u);
  for (std::uint32_t r = 1; r <= 6; ++r) {
    a.go_to(r);
    EXPECT_EQ(a.get(a.field_index("CODE")).str(), "C" + std::to_string(7 - r) + "      ");
    EXPECT_EQ(a.get(a.field_index("NOTE")).str(), "memo " + std::to_string(r));
    EXPECT_EQ(a.deleted(), r % 3 == 0) << r;
    EXPECT_EQ(a.get(a.field_index("NEW")).num_or(-1), 0);      // a new column stays empty
    EXPECT_EQ(xb::trim(a.get(a.field_index("QTY")).str()), "");  // a column whose type changed too
  }
  a.go_top();  // the first index orders by CODE
  EXPECT_EQ(xb::trim(a.get(a.field_index("CODE")).str()), "C1");
  EXPECT_TRUE(a.seek(Value("C4")));
  EXPECT_EQ(a.recno(), 3u);
}

TEST(TableRewrite, TheCallersFillAndADroppedMemo) {
  RewriteTable f;
  RewritePlan p = f.plan(false);
  p.fill = [](WorkArea& from, WorkArea& to) {
    for (std::uint32_t r = from.lastrec(); r >= 1; --r) {
      from.go_to(r);
      if (from.deleted()) continue;
      to.append();
      to.put(to.field_index("CODE"), from.get(from.field_index("CODE")));
      to.put(to.field_index("NEW"), Value(static_cast<int>(r) * 10));
    }
    return true;
  };
  const RewriteOutcome out = rewrite_table(f.area(), p);
  ASSERT_TRUE(out.done) << out.problem;
  EXPECT_EQ(f.files(), (std::vector<std::string>{"T.DBF", "T1.NTX"}));  // the memo file went with its column
  WorkArea& a = f.area();
  EXPECT_EQ(a.lastrec(), 4u);
  a.go_to(1);
  EXPECT_EQ(a.get(a.field_index("NEW")).num_or(0), 50);
}

TEST(TableRewrite, EveryFailureLeavesTheTableAsItWas) {
  // 0: the fill refuses. Then the n-th rename refused: 1-2 the new indexes'
  // own (each is built beside its name), 3-5 the old table, memo and index
  // moving out, 6-9 the new table, memo and indexes moving in.
  for (int step = 0; step <= 9; ++step) {
    SCOPED_TRACE(step);
    RewriteTable f;
    const std::string dbf = read_bytes(f.dir.file("T.DBF"));
    const std::string dbt = read_bytes(f.dir.file("T.DBT"));
    const std::string ntx = read_bytes(f.dir.file("T1.NTX"));
    const std::vector<std::string> before = f.files();
    RewritePlan p = f.plan();
    if (step == 0) p.fill = [](WorkArea&, WorkArea&) { return false; };
    f.fs->renames = 0;
    f.fs->refused = step == 0 ? -1 : step;
    const RewriteOutcome out = rewrite_table(f.area(), p);
    f.fs->refused = -1;
    EXPECT_FALSE(out.done);
    EXPECT_NE(out.problem, "");
    EXPECT_EQ(f.files(), before);
    EXPECT_EQ(read_bytes(f.dir.file("T.DBF")), dbf);
    EXPECT_EQ(read_bytes(f.dir.file("T.DBT")), dbt);
    EXPECT_EQ(read_bytes(f.dir.file("T1.NTX")), ntx);
    WorkArea& a = f.area();  // open again, as before
    EXPECT_EQ(a.fields().size(), 3u);
    EXPECT_TRUE(a.seek(Value("C2")));
    EXPECT_EQ(a.get(a.field_index("NOTE")).str(), "memo 5");
  }
}

TEST(TableRewrite, AFullDiskDuringTheFillIsToldAndChangesNothing) {
  // The disk fills up once the staging table is made: the records (default
  // fill) or a memo (the caller's) cannot be written.
  for (const bool own_fill : {false, true}) {
    SCOPED_TRACE(own_fill);
    auto owned = std::make_unique<FaultyFileSystem>();
    FaultyFileSystem* disk = owned.get();
    RewriteTable f(std::move(owned));
    const std::string dbf = read_bytes(f.dir.file("T.DBF"));
    const std::string dbt = read_bytes(f.dir.file("T.DBT"));
    const std::string ntx = read_bytes(f.dir.file("T1.NTX"));
    const std::vector<std::string> before = f.files();
    RewritePlan p = f.plan();
    p.fill = [disk, own_fill](WorkArea& from, WorkArea& to) {
      disk->fill(".~rw");
      if (!own_fill) return copy_records_by_name(from, to);
      BulkFill fill(to);
      fill.put(to.field_index("NOTE"), Value("a memo that does not fit"));
      fill.append();
      fill.finish();
      return true;
    };
    const RewriteOutcome out = rewrite_table(f.area(), p);
    disk->clear();
    EXPECT_FALSE(out.done);
    EXPECT_EQ(out.problem, "Write error") << "the fill's own failure told";
    EXPECT_EQ(f.files(), before);  // the staging directory gone too
    EXPECT_EQ(read_bytes(f.dir.file("T.DBF")), dbf);
    EXPECT_EQ(read_bytes(f.dir.file("T.DBT")), dbt);
    EXPECT_EQ(read_bytes(f.dir.file("T1.NTX")), ntx);
    WorkArea& a = f.area();
    EXPECT_EQ(a.fields().size(), 3u);
    EXPECT_TRUE(a.seek(Value("C2")));
    EXPECT_EQ(a.get(a.field_index("NOTE")).str(), "memo 5");
  }
}

TEST(TableRewrite, RefusesATableNotOpenExclusively) {
  RewriteTable f;
  work_areas().close(f.area().number());
  ASSERT_TRUE(::xb::testing::use(f.dir.file("T.DBF"), "T", true));
  const RewriteOutcome out = rewrite_table(f.area(), f.plan());
  EXPECT_FALSE(out.done);
  EXPECT_NE(out.problem.find("exclusiv"), std::string::npos);
  EXPECT_EQ(f.files().size(), 3u);
}

}  // namespace
}  // namespace xb::table
