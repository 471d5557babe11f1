#include "framework/services/table_access.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>

#include "framework/services/catalog.h"
#include "framework/services/catalog_fixture.h"
#include "framework/services/locking.h"
#include "framework/services/lookup.h"
#include "framework/services/netuse.h"
#include "framework/services/record_hash.h"
#include "framework/services/service_fixture.h"
#include "xbase/compile.h"
#include "xbase/table/table_fixtures.h"
#include "xbase/term/virtual_clock.h"

namespace services {
namespace {

using testing::answer_contention_quietly;
using testing::CatalogRow;
using testing::make_catalog;
using testing::make_coded_table;
using testing::run_to_end;
using testing::ServiceRuntime;
using xb::table::work_areas;
using xb::table::WorkArea;

// A data directory with the tables t (two indexes), u (none) and grsd (one).
struct AccessDataDir {
  AccessDataDir() {
    data = dir.path + "/";
    ::unsetenv("H_FIL0");
    make_catalog(data + "FILES.DBF", {
                                         {"t", "T", "", "Tabela T", "", {"T1", "T2"}, {"CODE", "NAME"}},
                                         {"u", "U", "", "Tabela U", "", {}, {}},
                                         {"grsd", "GRSD", "", "Grupe", "", {"GRSD1"}, {"CODE"}},
                                     });
    make_coded_table(data + "T", data + "T1", {"B1", "B2", "B3", "B4", "B5", "B6", "A7", "A8", "B9"});
    {
      // The second index of T, on NAME.
      xb::table::UseSpec s;
      s.path = data + "T";
      s.new_area = true;
      EXPECT_TRUE(work_areas().use(s));
      xb::table::IndexSpec i;
      i.path = data + "T2";
      i.key = "NAME";
      EXPECT_TRUE(work_areas().current()->create_index(i));
      work_areas().close(work_areas().current_number());
    }
    make_coded_table(data + "U", "", {"U1"});
    make_coded_table(data + "GRSD", data + "GRSD1", {"G1", "G2", "G3"});
  }
  // Loads the catalog into the running runtime.
  void load() const {
    answer_contention_quietly();
    load_catalog(data, "B");
  }
  xb::testing::TempDir dir;
  std::string data;
};

TEST(UseAlias, OpensInTheSlotAreaWithIndexes) {
  ServiceRuntime t;
  AccessDataDir d;
  d.load();
  work_areas().select(7);
  xb::ArrayPtr st = xb::make_array();
  ASSERT_TRUE(H_USEALIAS(xb::Value("t"), st));
  const int slot = slot_of("t");
  WorkArea* a = work_areas().find(slot);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(work_areas().current_number(), slot);
  EXPECT_EQ(a->alias(), "T");
  EXPECT_EQ(a->order_count(), 2);
  EXPECT_EQ(a->order(), 1);
  EXPECT_EQ(a->recno(), 7u);  // the top in CODE order: "A7"
  EXPECT_FALSE(a->readonly());
  EXPECT_TRUE(a->shared());  // the runtime's exclusive setting is off
  ASSERT_EQ(st->size(), 1u);
  EXPECT_EQ(st->items[0].arr().size(), 1u);

  H_CLOSEALIAS(xb::Value(), st);
  EXPECT_EQ(work_areas().find(slot), nullptr);
  EXPECT_EQ(st->size(), 0u);
}

TEST(UseAlias, RestoresWhatWasAlreadyOpen) {
  ServiceRuntime t;
  AccessDataDir d;
  d.load();
  xb::rt().settings.deleted = true;
  xb::ArrayPtr outer = xb::make_array();
  ASSERT_TRUE(H_USEALIAS(xb::Value("t"), outer));
  const int slot = slot_of("t");
  WorkArea& a = *work_areas().find(slot);
  auto prepare = [&] {
    a.set_order(2);
    a.set_filter(xb::compile("CODE='A'"), "CODE='A'");
    a.go_to(7);
  };
  prepare();
  work_areas().select(30);

  for (bool delete_seven : {false, true}) {
    xb::ArrayPtr st = xb::make_array();
    ASSERT_TRUE(H_USEALIAS(xb::eval_text("{'t', 'u'}"), st));
    EXPECT_EQ(a.order(), 1);  // an open table is switched to its first index
    ASSERT_EQ(st->size(), 2u);
    EXPECT_EQ(st->items[0].arr().at1(3).str(), "CODE='A'");
    EXPECT_EQ(st->items[0].arr().at1(4).num(), 7);
    // The caller changes everything.
    a.set_order(0);
    a.clear_filter();
    a.go_to(2);
    if (delete_seven) {
      a.go_to(7);
      ASSERT_TRUE(a.lock_record(0, true));
      a.remove();
      a.unlock();
      a.go_to(2);
    }
    work_areas().select(30);  // the caller's own area again
    H_CLOSEALIAS(xb::Value(), st);
    EXPECT_EQ(a.order(), 2);
    EXPECT_EQ(xb::eval_text("T->(DBFILTER())").str(), "CODE='A'");
    EXPECT_EQ(a.recno(), delete_seven ? 8u : 7u);  // a deleted record leaves the next current
    EXPECT_EQ(work_areas().find(slot_of("u")), nullptr);
    EXPECT_EQ(work_areas().current_number(), 30);
    EXPECT_EQ(st->size(), 0u);
  }

  // The same filter block comes back, not one compiled again from its text.
  xb::BlockPtr block = xb::make_block([](std::span<const xb::Value>) { return xb::Value(true); });
  a.set_filter(block, "a filter of C++");
  xb::ArrayPtr st = xb::make_array();
  ASSERT_TRUE(H_USEALIAS(xb::Value("t"), st));
  a.clear_filter();
  H_CLOSEALIAS(xb::Value("t"), st);
  EXPECT_EQ(a.filter_block(), block);
  EXPECT_EQ(a.filter_text(), "a filter of C++");
}

TEST(UseAlias, CloseOnlyTheListedAliases) {
  ServiceRuntime t;
  AccessDataDir d;
  d.load();
  xb::ArrayPtr st = xb::make_array();
  ASSERT_TRUE(H_USEALIAS(xb::eval_text("{'t', 'u', 'grsd'}"), st));
  H_CLOSEALIAS(xb::Value("u"), st);
  EXPECT_EQ(st->size(), 2u);
  EXPECT_EQ(work_areas().find(slot_of("u")), nullptr);
  EXPECT_NE(work_areas().find(slot_of("t")), nullptr);
  // Without a record: the listed aliases, or the current area.
  work_areas().select(slot_of("grsd"));
  H_CLOSEALIAS(xb::Value(), nullptr);
  EXPECT_EQ(work_areas().find(slot_of("grsd")), nullptr);
  H_CLOSEALIAS(xb::Value("t"), nullptr);
  EXPECT_EQ(work_areas().find(slot_of("t")), nullptr);
}

// A break (an error abandoned to an outer recovery) unwinding through a
// TableUse: what it opened is closed and the caller's work area is current
// again, as on the normal path; a table open before stays open.
TEST(UseAlias, ABreakThroughATableUseClosesWhatItOpened) {
  ServiceRuntime t;
  AccessDataDir d;
  d.load();
  xb::ArrayPtr outer = xb::make_array();
  ASSERT_TRUE(H_USEALIAS(xb::Value("t"), outer));
  work_areas().select(30);
  try {
    TableUse use;
    ASSERT_TRUE(use.open(xb::eval_text("{'t', 'u'}")));
    work_areas().select(slot_of("u"));
    throw xb::Break{};
  } catch (const xb::Break&) {
  }
  EXPECT_EQ(work_areas().find(slot_of("u")), nullptr);
  EXPECT_NE(work_areas().find(slot_of("t")), nullptr);
  EXPECT_EQ(work_areas().current_number(), 30);
}

TEST(UseAlias, ModesFollowTheSlotAndTheRegime) {
  ServiceRuntime t;
  AccessDataDir d;
  d.load();
  struct Case {
    const char* slot_mode;
    char regime;
    const char* modes;
    bool readonly;
    bool shared;
  } cases[] = {
      {"W", 'W', "", false, true},  {"R", 'W', "W", true, true},  // an explicit W on a read-only slot
      {"W", 'R', "", true, true},   {"W", 'R', "W", false, true}, // an explicit W stays under regime R
      {"W", 'W', "E", false, false}, {"W", 'W', "RE", true, false},
  };
  for (const Case& c : cases) {
    set_slot_mode(slot_of("u"), c.slot_mode);
    set_access_regime(c.regime);
    xb::ArrayPtr st = xb::make_array();
    ASSERT_TRUE(H_USEALIAS(xb::Value("u"), st, c.modes));
    WorkArea& a = *work_areas().find(slot_of("u"));
    EXPECT_EQ(a.readonly(), c.readonly) << c.slot_mode << c.regime << c.modes;
    EXPECT_EQ(a.shared(), c.shared) << c.slot_mode << c.regime << c.modes;
    H_CLOSEALIAS(xb::Value(), st);
  }
  // A write to a table opened read-only is refused.
  set_slot_mode(slot_of("u"), "R");
  set_access_regime('W');
  ASSERT_TRUE(H_USEALIAS(xb::Value("u"), nullptr, "W"));
  EXPECT_THROW(xb::eval_text("U->NAME := 'x'"), xb::ErrorException);
}

TEST(UseAlias, AbandoningAnIndexClosesTheTable) {
  ServiceRuntime t;
  AccessDataDir d;
  auto fs = std::make_unique<xb::FaultyFileSystem>();
  fs->fail("/T2.NTX", EACCES);
  xb::rt().set_fs(std::move(fs));
  d.load();
  t.terminal->script().at(100).key("Esc");
  xb::ArrayPtr st = xb::make_array();
  EXPECT_FALSE(H_USEALIAS(xb::eval_text("{'u', 't'}"), st));
  EXPECT_EQ(work_areas().find(slot_of("t")), nullptr);  // not left open without its indexes
  ASSERT_EQ(st->size(), 1u);                            // only what opened fully is noted
  EXPECT_NE(work_areas().find(slot_of("u")), nullptr);
}

TEST(UseAlias, UnknownAliasEndsTheProgram) {
  ServiceRuntime t;
  AccessDataDir d;
  d.load();
  for (const char* expr : {"H_USEALIAS('zzzz')", "H_USEALIAS({'u', 'zzzz'})"}) {
    auto ending = run_to_end(t, [&] { xb::eval_text(expr); });
    EXPECT_EQ(ending.code, 1);
    EXPECT_NE(ending.console.find("EROARE: Fisierul: zzzz nu este definit !"), std::string::npos);
  }
  // A slot number outside the catalog counts as unknown.
  xb::rt().vars.assign("fil_big", xb::Value(99));
  auto ending = run_to_end(t, [] { xb::eval_text("H_USEALIAS('big')"); });
  EXPECT_NE(ending.console.find("EROARE: Fisierul: big nu este definit !"), std::string::npos);
}

// A file system that counts the opens of one table file.
class CountingFileSystem final : public xb::PosixFileSystem {
 public:
  explicit CountingFileSystem(std::string fragment) : fragment_(std::move(fragment)) {}
  int open(const std::string& path, int flags, unsigned mode) override {
    const int fd = PosixFileSystem::open(path, flags, mode);
    if (path.find(fragment_) != std::string::npos) {
      ++opens;
      if (fd >= 0) counted_fd = fd;
    }
    return fd;
  }
  // Tries to lock record 1 of the counted file.
  int lock(int fd, int cmd, short type, std::int64_t start, std::int64_t len) override {
    if (fd == counted_fd && type != F_UNLCK && start == 1000000001 && len == 1) ++record_one_locks;
    return PosixFileSystem::lock(fd, cmd, type, start, len);
  }
  int opens = 0;
  int counted_fd = -1;
  int record_one_locks = 0;

 private:
  std::string fragment_;
};

TEST(UseAliasContention, ExclusiveOpenOfAnotherStation) {
  ServiceRuntime a;
  AccessDataDir d;
  d.load();
  ASSERT_TRUE(H_USEALIAS(xb::Value("grsd"), nullptr, "E"));

  ServiceRuntime b;
  auto counter = std::make_unique<CountingFileSystem>("/GRSD.DBF");
  CountingFileSystem* fs = counter.get();
  b.runtime.set_fs(std::move(counter));
  d.load();
  // Wait 0: one try, no question, the bottom row as it was.
  xb::screen().put(24, 0, "bottom row", xb::screen().attr());
  xb::ArrayPtr st = xb::make_array();
  const double before = xb::rt().clock().monotonic();
  EXPECT_FALSE(H_USEALIAS(xb::Value("grsd"), st, "S", xb::Value(0)));
  EXPECT_EQ(fs->opens, 1);
  EXPECT_EQ(xb::rt().clock().monotonic(), before);
  EXPECT_EQ(st->size(), 0u);
  EXPECT_EQ(xb::screen().cell(24, 0).ch, 'b');

  // The default wait: 11 tries one second apart, then the question;
  // Reluare (Enter) gives a full new count, Abandon (Esc) fails the open and
  // keeps what was opened before.
  fs->opens = 0;
  b.terminal->script().at(before + 30).key("Enter").at(before + 60).key("Esc");
  EXPECT_FALSE(H_USEALIAS(xb::eval_text("{'u', 'grsd'}"), st));
  EXPECT_EQ(fs->opens, 22);
  ASSERT_EQ(st->size(), 1u);
  EXPECT_EQ(st->items[0].arr().at1(1).str(), "u");

  // The other station lets go: the next open works.
  {
    xb::RuntimeScope as_a(a.runtime);
    H_CLOSEALIAS(xb::Value("grsd"), nullptr);
  }
  EXPECT_TRUE(H_USEALIAS(xb::Value("grsd"), st, "S", xb::Value(0)));
}

TEST(UseAliasContention, TheOtherStationLetsGoWhileWeRetry) {
  ServiceRuntime a;
  AccessDataDir d;
  d.load();
  ASSERT_TRUE(H_USEALIAS(xb::Value("grsd"), nullptr, "E"));

  ServiceRuntime b;
  auto clock = std::make_unique<xb::VirtualClock>();
  xb::VirtualClock* vc = clock.get();
  b.runtime.set_clock(std::move(clock));
  d.load();
  // Station A closes the table at second 3.5 of B's waiting.
  vc->at(3.5, [&] {
    xb::RuntimeScope as_a(a.runtime);
    H_CLOSEALIAS(xb::Value("grsd"), nullptr);
  });
  EXPECT_TRUE(H_USEALIAS(xb::Value("grsd"), nullptr, "S"));  // no question: the retries were enough
  EXPECT_DOUBLE_EQ(vc->monotonic(), 4.0);                     // the fifth try, after four waits
}

TEST(LockContention, RecordFileAndAppendLocks) {
  ServiceRuntime a;
  AccessDataDir d;
  d.load();
  ASSERT_TRUE(H_USEALIAS(xb::Value("grsd"), nullptr));
  WorkArea& ta = xb::table::current_table();
  ta.set_order(0);
  ta.go_to(1);
  ASSERT_TRUE(H_RECLOCK(xb::Value(0)));

  ServiceRuntime b;
  auto counter = std::make_unique<CountingFileSystem>("/GRSD.DBF");
  CountingFileSystem* fs = counter.get();
  b.runtime.set_fs(std::move(counter));
  d.load();
  ASSERT_TRUE(H_USEALIAS(xb::Value("grsd"), nullptr));
  WorkArea& tb = xb::table::current_table();
  tb.set_order(0);
  tb.go_to(1);
  const double before = xb::rt().clock().monotonic();
  EXPECT_FALSE(H_RECLOCK(xb::Value(0)));
  EXPECT_FALSE(H_FILLOCK(xb::Value(0)));  // any record lock of A keeps the file lock out
  EXPECT_EQ(xb::rt().clock().monotonic(), before);
  tb.go_to(2);
  EXPECT_TRUE(H_RECLOCK(xb::Value(0)));
  EXPECT_TRUE(H_UNLOCK());

  // One second of wait: three tries half a second apart, then the question;
  // the default wait makes 21 tries.
  b.terminal->script().at(before + 20).key("Esc").at(before + 60).key("Esc");
  tb.go_to(1);
  fs->record_one_locks = 0;
  EXPECT_FALSE(H_RECLOCK(xb::Value(1)));
  EXPECT_EQ(fs->record_one_locks, 3);
  fs->record_one_locks = 0;
  EXPECT_FALSE(H_RECLOCK());
  EXPECT_EQ(fs->record_one_locks, 21);

  // B's record lock keeps A's file lock out, and A's file lock B's append.
  tb.go_to(3);
  ASSERT_TRUE(H_RECLOCK(xb::Value(0)));
  {
    xb::RuntimeScope as_a(a.runtime);
    EXPECT_TRUE(H_UNLOCK());
    EXPECT_FALSE(H_FILLOCK(xb::Value(0)));
  }
  EXPECT_TRUE(H_UNLOCK());
  {
    xb::RuntimeScope as_a(a.runtime);
    EXPECT_TRUE(H_FILLOCK(xb::Value(0)));
  }
  EXPECT_FALSE(H_ADDREC(xb::Value(0)));
  {
    xb::RuntimeScope as_a(a.runtime);
    EXPECT_TRUE(H_UNLOCK());
  }
  EXPECT_TRUE(H_ADDREC(xb::Value(0)));
  EXPECT_EQ(tb.recno(), 4u);
  EXPECT_TRUE(tb.lock_record(4, false));  // the new record is left locked
}

TEST(SafeErase, GoneIsSuccess) {
  ServiceRuntime t;
  xb::testing::TempDir dir;
  const std::string file = dir.file("X.TXT");
  EXPECT_TRUE(H_SAFEERASE(file, xb::Value(0)));  // never there
  xb::testing::write_bytes(file, "x");
  EXPECT_TRUE(H_SAFEERASE(file, xb::Value(0)));
  EXPECT_FALSE(xb::rt().fs().exists(file));
}

TEST(NewSelect, StartsAboveTheCatalog) {
  ServiceRuntime t;
  AccessDataDir d;
  d.load();
  EXPECT_EQ(H_NEWSELECT(), 201);
  for (int i = 0; i < 250; ++i) {
    H_NEWALIAS(std::string("n").append(std::to_string(i)), d.data, "U", xb::Value(), xb::Value(), xb::Value(), xb::Value(), xb::Value());
  }
  ASSERT_GT(catalog_size(), 250);
  EXPECT_EQ(H_NEWSELECT(), catalog_size() + 1);
  EXPECT_EQ(work_areas().current_number(), catalog_size() + 1);
}

TEST(VfCode, FindsAndDetectsDamagedIndexes) {
  ServiceRuntime t;
  AccessDataDir d;
  d.load();
  ASSERT_TRUE(H_USEALIAS(xb::Value("grsd"), nullptr));
  WorkArea& a = xb::table::current_table();
  a.go_to(3);
  const xb::Value any = xb::Value(xb::compile(".T."));
  EXPECT_TRUE(H_VFCODE(xb::Value("G2"), any, 1));
  EXPECT_EQ(a.recno(), 2u);
  EXPECT_FALSE(H_VFCODE(xb::Value("ZZ"), any, 1));
  EXPECT_EQ(a.recno(), 2u);  // back where it stood
  a.set_order(0);
  EXPECT_TRUE(H_VFCODE(xb::Value(), xb::Value(xb::compile("CODE = 'G3'")), 0));
  EXPECT_EQ(a.recno(), 3u);
  EXPECT_EQ(a.order(), 0);  // the order comes back

  // A hit the block refuses, or a deleted hit, means damaged indexes.
  auto refused = run_to_end(t, [&] { H_VFCODE(xb::Value("G1"), xb::Value(xb::compile("CODE = 'X'")), 1); });
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.console.find("EROARE: Indecsii fisierului Grupe distrusi !"), std::string::npos);
  a.go_to(1);
  ASSERT_TRUE(H_RECLOCK(xb::Value(0)));
  a.remove();
  auto deleted = run_to_end(t, [&] { H_VFCODE(xb::Value("G1"), any, 1); });
  EXPECT_NE(deleted.console.find("EROARE: Indecsii fisierului Grupe distrusi !"), std::string::npos);
}

TEST(VfCode, AnEntryWhoseRecordHoldsAnotherCodeMeansDamagedIndexes) {
  ServiceRuntime t;
  AccessDataDir d;
  d.load();
  ASSERT_TRUE(H_USEALIAS(xb::Value("grsd"), nullptr));
  WorkArea& a = xb::table::current_table();
  // Record 2 ("G2") becomes "G9" on disk behind the index's back.
  std::string bytes = xb::testing::read_bytes(d.data + "GRSD.DBF");
  const std::size_t header = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
  const std::size_t record = static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
  ASSERT_EQ(bytes.substr(header + record + 1, 2), "G2");
  bytes[header + record + 2] = '9';
  xb::testing::write_bytes(d.data + "GRSD.DBF", bytes);
  a.dbf().drop_cache();
  auto stale = run_to_end(t, [&] { H_VFCODE(xb::Value("G2"), xb::Value(xb::compile(".T.")), 1); });
  EXPECT_EQ(stale.code, 1);
  EXPECT_NE(stale.console.find("EROARE: Indecsii fisierului Grupe distrusi !"), std::string::npos) << stale.console;
}

TEST(RecordHash, GetPutClone) {
  ServiceRuntime t;
  AccessDataDir d;
  d.load();
  ASSERT_TRUE(H_USEALIAS(xb::Value("u"), nullptr));
  xb::Value rec = H_GETREC();
  ASSERT_TRUE(rec.is_hash());
  EXPECT_EQ(rec.hsh().get(xb::Value("CODE"))->str(), "U1  ");
  EXPECT_EQ(rec.hsh().entries[2].key.str(), "NB_UPD");  // field order
  xb::HashPtr h = xb::make_hash();
  h->set(xb::Value("CODE"), xb::Value("U2"));
  h->set(xb::Value("OTHER"), xb::Value(1));
  EXPECT_TRUE(H_PUTREC(xb::Value(h)));
  EXPECT_EQ(xb::table::current_table().recno(), 2u);
  EXPECT_EQ(xb::eval_text("CODE").str(), "U2  ");
  EXPECT_TRUE(H_CLONEREC());
  EXPECT_EQ(xb::table::current_table().lastrec(), 3u);
  EXPECT_EQ(xb::eval_text("CODE").str(), "U2  ");
  EXPECT_FALSE(H_PUTREC(xb::Value(xb::make_hash())));
  EXPECT_FALSE(H_PUTREC(xb::Value("x")));
  work_areas().select(300);
  EXPECT_TRUE(H_GETREC().is_nil());
  EXPECT_FALSE(H_CLONEREC());
}

}  // namespace
}  // namespace services
