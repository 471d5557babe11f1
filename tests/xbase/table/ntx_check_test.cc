// An index that disagrees with its table is reported, never used: an entry
// whose record holds another key, the last records missing after a crash, a
// whole order against a scan, and an expression of another type than the
// stored keys.
#include <gtest/gtest.h>

#include <fcntl.h>

#include "support/test_runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/errors.h"
#include "xbase/table/ntx.h"
#include "xbase/table/table_fixtures.h"

namespace xb::table {
namespace {

using ::xb::testing::error_of_call;
using ::xb::testing::field;
using ::xb::testing::field_key;
using ::xb::testing::set_field;
using ::xb::testing::TempDir;
using ::xb::testing::TestRuntime;
using ::xb::testing::use;

// KEYS.DBF with 40 records (CODE "C001".., AMT, DAY) and one index per field.
struct Indexed {
  TempDir dir;
  Indexed() {
    EXPECT_TRUE(create_table(dir.file("KEYS.DBF"), {{"CODE", 'C', 10, 0}, {"AMT", 'N', 10, 2}, {"DAY", 'D', 8, 0}}));
    EXPECT_TRUE(use(dir.file("KEYS.DBF")));
    WorkArea& a = current_table();
    for (int i = 1; i <= 40; ++i) {
      a.append();
      char code[8];
      std::snprintf(code, sizeof code, "C%03d", i);
      set_field("CODE", Value(std::string(code)));
      set_field("AMT", Value::number(i * 1.5 - 20, 2));
      set_field("DAY", Value(Date{2460000 + i}));
    }
    for (const char* f : {"CODE", "AMT", "DAY"}) {
      IndexSpec spec;
      spec.path = dir.file(std::string("BY") + f);
      spec.key = f;
      spec.key_block = field_key({f});
      EXPECT_TRUE(a.create_index(spec));
    }
    work_areas().close_all();
  }
  std::string ntx(const char* f) const { return dir.file(std::string("BY") + f + ".NTX"); }
  // Changes a record without its indexes knowing.
  void change_behind(std::uint32_t recno, const char* code) {
    ASSERT_TRUE(use(dir.file("KEYS.DBF")));
    current_table().go_to(recno);
    set_field("CODE", Value(code));
    work_areas().close_all();
  }
  // Takes a record's entry out of the CODE index alone.
  void drop_entry(std::uint32_t recno) {
    const int fd = rt().fs().open(ntx("CODE"), O_RDWR);
    Ntx n(File(rt().fs(), fd, ntx("CODE"), true), false);
    char code[8];
    std::snprintf(code, sizeof code, "C%03u", recno);
    ASSERT_TRUE(n.remove(code, recno));
  }
  // Puts an entry into the CODE index alone.
  void add_entry(const char* code, std::uint32_t recno) {
    const int fd = rt().fs().open(ntx("CODE"), O_RDWR);
    Ntx n(File(rt().fs(), fd, ntx("CODE"), true), false);
    n.insert(code, recno);
  }
  bool code_index_holds(const char* code, std::uint32_t recno) {
    const int fd = rt().fs().open(ntx("CODE"), O_RDONLY);
    Ntx n(File(rt().fs(), fd, ntx("CODE"), false), false);
    Ntx::Cursor c;
    bool exact = false;
    std::string key(code);
    key.resize(10, ' ');
    n.seek_entry(c, key, recno, exact);
    return exact;
  }
  WorkArea& open_by_code() {
    EXPECT_TRUE(use(dir.file("KEYS.DBF")));
    EXPECT_TRUE(current_table().add_index(ntx("CODE"), field_key({"CODE"})));
    return current_table();
  }
};

TEST(NtxCheck, AnEntryWhoseRecordHoldsAnotherKeyIsReported) {
  TestRuntime t;
  Indexed x;
  x.change_behind(12, "Z999");
  WorkArea& a = x.open_by_code();
  const Error walk = error_of_call([&] {
    for (a.go_top(); !a.eof(); a.skip(1)) {
    }
  });
  EXPECT_EQ(walk.gen_code, ErrorCode::Corruption);
  EXPECT_EQ(walk.filename, x.ntx("CODE"));
  EXPECT_NE(walk.description.find("record 12"), std::string::npos) << walk.description;
  // A seek for the old key lands on it and says the same; other keys are
  // found as before.
  EXPECT_EQ(error_of_call([&] { a.seek(Value("C012")); }).gen_code, ErrorCode::Corruption);
  EXPECT_TRUE(a.seek(Value("C013")));
  EXPECT_EQ(a.recno(), 13u);
}

// Indexes opened by their stored key text check landings with keys read
// straight from the record: just as strict, for each simple key form.
TEST(NtxCheck, KeysReadFromTheRecordReportAnEntryWhoseRecordChanged) {
  TestRuntime t;
  Indexed x;
  const struct {
    const char* key;
    const char* field;
    Value changed;  // record 12's new value, behind the index's back
    Value sought;   // record 12's old key
  } cases[] = {
      {"CODE", "CODE", Value("Z999"), Value("C012")},
      {"CODE+DTOS(DAY)", "CODE", Value("C0120"), Value("C012")},
      {"UPPER(CODE)+DTOS(DAY)", "DAY", Value(Date{2470000}), Value("C012")},
      {"AMT", "AMT", Value::number(99.5, 2), Value::number(12 * 1.5 - 20, 2)},
      {"DAY", "DAY", Value(Date{2470000}), Value(Date{2460012})},
      {"STR(AMT,10,2)", "AMT", Value::number(99.5, 2), Value("     -2.00")},
      {"CODE+STR(AMT,6)", "AMT", Value::number(99.5, 2), Value("C012")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const std::string ntx = x.dir.file("TEXTKEY.NTX");
    {
      ASSERT_TRUE(use(x.dir.file("KEYS.DBF")));
      IndexSpec spec;
      spec.path = ntx;
      spec.key = c.key;
      ASSERT_TRUE(current_table().create_index(spec));
      work_areas().close_all();
    }
    for (const bool shared : {false, true}) {
      ASSERT_TRUE(use(x.dir.file("KEYS.DBF"), "", shared, shared));
      WorkArea& a = current_table();
      ASSERT_TRUE(a.add_index(ntx));
      int n = 0;
      for (a.go_top(); !a.eof(); a.skip(1)) ++n;
      EXPECT_EQ(n, 40);
      EXPECT_TRUE(a.seek(c.sought));
      EXPECT_EQ(a.recno(), 12u);
      work_areas().close_all();
    }
    ASSERT_TRUE(use(x.dir.file("KEYS.DBF")));
    current_table().go_to(12);
    const Value before = field(c.field);
    set_field(c.field, c.changed);
    work_areas().close_all();
    for (const bool shared : {false, true}) {
      ASSERT_TRUE(use(x.dir.file("KEYS.DBF"), "", shared, shared));
      WorkArea& a = current_table();
      ASSERT_TRUE(a.add_index(ntx));
      const Error walk = error_of_call([&] {
        for (a.go_top(); !a.eof(); a.skip(1)) {
        }
      });
      EXPECT_EQ(walk.gen_code, ErrorCode::Corruption);
      EXPECT_NE(walk.description.find("record 12"), std::string::npos) << walk.description;
      // A seek whose FOUND() alone is read does not answer from the index.
      EXPECT_EQ(error_of_call([&] { a.seek(c.sought); }).gen_code, ErrorCode::Corruption);
      work_areas().close_all();
    }
    ASSERT_TRUE(use(x.dir.file("KEYS.DBF")));
    current_table().go_to(12);
    set_field(c.field, before);
    work_areas().close_all();
  }
}

TEST(NtxCheck, TheLastRecordsMissingFromAnIndexAreKeyedByAWritableOpenAndSteppedOverByAReader) {
  TestRuntime t;
  Indexed x;
  // An append killed before its keys went in, with no intent telling so (a
  // table left by an older version): no open fails on it.
  x.drop_entry(40);
  x.drop_entry(39);
  for (const bool shared : {false, true}) {
    ASSERT_TRUE(use(x.dir.file("KEYS.DBF"), "", shared, true));
    WorkArea& a = current_table();
    ASSERT_TRUE(a.add_index(x.ntx("CODE"), field_key({"CODE"})));
    EXPECT_FALSE(a.seek(Value("C040")));
    EXPECT_TRUE(a.seek(Value("C038")));
    work_areas().close_all();
    EXPECT_FALSE(x.code_index_holds("C040", 40));
  }
  ASSERT_TRUE(use(x.dir.file("KEYS.DBF"), "", true, false));
  ASSERT_TRUE(current_table().add_index(x.ntx("CODE"), field_key({"CODE"})));
  EXPECT_TRUE(current_table().seek(Value("C039")));
  current_table().verify_order(1);
  work_areas().close_all();
  EXPECT_TRUE(x.code_index_holds("C040", 40));
  EXPECT_TRUE(x.code_index_holds("C039", 39));
  // A record missing before a keyed one is damage, as before, in either use.
  x.drop_entry(36);
  for (const bool shared : {false, true}) {
    ASSERT_TRUE(use(x.dir.file("KEYS.DBF"), "", shared));
    const Error e = error_of_call([&] { current_table().add_index(x.ntx("CODE"), field_key({"CODE"})); });
    EXPECT_EQ(e.gen_code, ErrorCode::Corruption) << shared;
    EXPECT_NE(e.description.find("record 36 is missing"), std::string::npos) << e.description;
    // The other indexes of the table are whole.
    EXPECT_TRUE(current_table().add_index(x.ntx("AMT"), field_key({"AMT"})));
    work_areas().close_all();
  }
}

TEST(NtxCheck, AWholeOrderIsComparedWithTheTable) {
  TestRuntime t;
  Indexed x;
  {
    WorkArea& a = x.open_by_code();
    a.verify_order(1);  // sound: no error
    work_areas().close_all();
  }
  x.drop_entry(7);  // too far back for the check at open
  WorkArea& a = x.open_by_code();
  const Error e = error_of_call([&] { a.verify_order(1); });
  EXPECT_EQ(e.gen_code, ErrorCode::Corruption);
  EXPECT_NE(e.description.find("record 7 is missing"), std::string::npos) << e.description;
  work_areas().close_all();
  x.change_behind(30, "C0305");  // sorts where it stood, with another key
  WorkArea& b = x.open_by_code();
  const Error stale = error_of_call([&] { b.verify_order(1); });
  EXPECT_EQ(stale.gen_code, ErrorCode::Corruption);
}

// A change of a record's key cut off between its new entry going in and
// its old one going out leaves the record under both keys. The record is
// in the index as it is, so the old entry is no damage: a walk, a seek that
// lands on it or the whole-order check drops it (a read-only open steps
// over it and leaves it); every record is found once, under its key.
TEST(NtxCheck, AnEntryLeftByAnInterruptedKeyChangeIsDroppedNotReported) {
  struct Case {
    const char* what;
    bool shared;
    bool readonly;
    bool verify;  // the whole-order check meets it first
  };
  for (const Case& c : {Case{"exclusive", false, false, false}, Case{"shared", true, false, false},
                        Case{"shared read-only", true, true, false}, Case{"exclusive, whole order", false, false, true},
                        Case{"shared, whole order", true, false, true}}) {
    TestRuntime t;
    Indexed x;
    x.change_behind(12, "Z999");
    x.add_entry("Z999", 12);
    ASSERT_TRUE(use(x.dir.file("KEYS.DBF"), "", c.shared, c.readonly)) << c.what;
    WorkArea& a = current_table();
    ASSERT_TRUE(a.add_index(x.ntx("CODE"), field_key({"CODE"}))) << c.what;
    if (c.verify) {
      EXPECT_EQ(error_of_call([&] { a.verify_order(1); }).gen_code, ErrorCode::None) << c.what;
    }
    EXPECT_FALSE(a.seek(Value("C012"))) << c.what;
    EXPECT_TRUE(a.seek(Value("Z999"))) << c.what;
    EXPECT_EQ(a.recno(), 12u) << c.what;
    std::vector<std::uint32_t> walk;
    const Error e = error_of_call([&] {
      for (a.go_top(); !a.eof(); a.skip(1)) walk.push_back(a.recno());
    });
    EXPECT_EQ(e.gen_code, ErrorCode::None) << c.what << ": " << e.description;
    ASSERT_EQ(walk.size(), 40u) << c.what;
    EXPECT_EQ(walk.back(), 12u) << c.what;
    work_areas().close_all();
    EXPECT_EQ(x.code_index_holds("C012", 12), c.readonly) << c.what;
    EXPECT_TRUE(x.code_index_holds("Z999", 12)) << c.what;
  }
  // Without its entry under the new key the record is missing: damage, as before.
  TestRuntime t;
  Indexed x;
  x.change_behind(12, "Z999");
  WorkArea& a = x.open_by_code();
  EXPECT_EQ(error_of_call([&] { a.verify_order(1); }).gen_code, ErrorCode::Corruption);
  EXPECT_EQ(error_of_call([&] { a.seek(Value("C012")); }).gen_code, ErrorCode::Corruption);
  work_areas().close_all();
  EXPECT_TRUE(x.code_index_holds("C012", 12));
}

// A record another station holds is being written: its extra entry is
// left alone by a station that meets it, which steps over it.
TEST(NtxCheck, AnExtraEntryOfARecordAnotherStationHoldsIsLeftAlone) {
  TestRuntime t;
  Indexed x;
  x.change_behind(12, "Z999");
  x.add_entry("Z999", 12);
  ASSERT_TRUE(use(x.dir.file("KEYS.DBF"), "", true, false));
  const int fd = rt().fs().open(x.dir.file("KEYS.DBF"), O_RDWR);
  const File other(rt().fs(), fd, x.dir.file("KEYS.DBF"), true);
  ASSERT_EQ(other.lock(F_OFD_SETLK, F_WRLCK, dbf::kLockBase + 12, 1), 0);
  WorkArea& a = current_table();
  ASSERT_TRUE(a.add_index(x.ntx("CODE"), field_key({"CODE"})));
  // Waited out for a while, then stepped over.
  EXPECT_FALSE(a.seek(Value("C012")));
  EXPECT_TRUE(x.code_index_holds("C012", 12));
  other.lock(F_OFD_SETLK, F_UNLCK, dbf::kLockBase + 12, 1);
  EXPECT_FALSE(a.seek(Value("C012")));
  EXPECT_FALSE(x.code_index_holds("C012", 12));
  work_areas().close_all();
}

TEST(NtxCheck, AnExpressionOfAnotherTypeThanTheStoredKeysIsRefused) {
  TestRuntime t;
  Indexed x;
  const struct {
    const char* index;
    const char* expression_field;
  } refused[] = {{"CODE", "AMT"}, {"CODE", "DAY"}, {"AMT", "CODE"}, {"AMT", "DAY"}};
  for (const auto& c : refused) {
    ASSERT_TRUE(use(x.dir.file("KEYS.DBF")));
    const Error e = error_of_call([&] { current_table().add_index(x.ntx(c.index), field_key({c.expression_field})); });
    EXPECT_EQ(e.gen_code, ErrorCode::Corruption) << c.index << " by " << c.expression_field;
    EXPECT_EQ(e.filename, x.ntx(c.index));
    work_areas().close_all();
  }
  for (const char* f : {"CODE", "AMT", "DAY"}) {
    ASSERT_TRUE(use(x.dir.file("KEYS.DBF")));
    EXPECT_TRUE(current_table().add_index(x.ntx(f), field_key({f}))) << f;
    work_areas().close_all();
  }
}

}  // namespace
}  // namespace xb::table
