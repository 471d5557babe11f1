/*
 * Plays two workstations in one process to test how edits, additions and deletions of a shared
 * record are guarded by an update counter and by locks. Each station is a ServiceRuntime over the
 * same data directory; the second one is current by default, and as_a switches to the first for
 * the length of a call. A typical test seeks a record, takes its counter, lets the other station
 * change the record, then saves with the old counter and checks the result, the message on the
 * screen, the table and the event log. SaveSteps supplies callbacks that run at fixed points of a
 * save, which lets the later tests record their order or make one of them fail. Since table access
 * goes through the current runtime, each station must seek its own record before it saves.
 */
#include "framework/services/update_counter.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "framework/services/catalog.h"
#include "framework/services/catalog_fixture.h"
#include "framework/services/event_log.h"
#include "framework/services/lookup.h"
#include "framework/services/service_fixture.h"
#include "framework/services/table_access.h"
#include "framework/services/table_layouts.h"
#include "xbase/compile.h"
#include "xbase/table/table_fixtures.h"

namespace services {
namespace {

using testing::ServiceRuntime;
using xb::table::WorkArea;

// Two stations on a data directory with the table grsd (unique CODE,
// index GRSD1) and the event log, logging on at both.
struct Stations {
  // The tables and their catalog are written first, because start() loads and opens them. start()
  // acts on whichever runtime is current: the first call sets up a, and the second sets up b,
  // which became current when it was constructed.
  Stations() {
    data = dir.path + "/";
    ::unsetenv("H_FIL0");
    testing::make_catalog(data + "FILES.DBF", {{"grsd", "GRSD", "", "Grupe", "", {"GRSD1"}, {"CODE"}},
                                               {"hlog", "HLOG", "", "Lista evenimente", "", {}, {}}});
    testing::make_coded_table(data + "GRSD", data + "GRSD1", {"K", "L"});
    testing::make_table(data + "HLOG.DBF", layouts::hlog(), {});
    start();
    b = std::make_unique<ServiceRuntime>();
    start();
  }
  void start() const {
    testing::answer_contention_quietly();
    load_catalog(data, "B");
    H_LOGSTATE(xb::Value(true));
    EXPECT_TRUE(H_USEALIAS(xb::Value("grsd"), nullptr));
  }
  // Runs fn as station A.
  template <class Fn>
  void as_a(Fn&& fn) {
    // The scope makes A's runtime current until fn returns, then B's is current again. An ASSERT
    // that fails inside fn leaves only fn, and the test goes on after the call.
    xb::RuntimeScope scope(a.runtime);
    fn();
  }
  static WorkArea& table() { return xb::table::current_table(); }
  static bool seek(const char* code) { return H_VFCODE(xb::Value(code), xb::Value(), 1); }
  static void set_name(const char* name) { xb::rt().fields->put("", "NAME", xb::Value(name)); }
  static std::string name() { return xb::eval_text("TRIM(NAME)").str(); }
  static int log_entries(const std::string& data) {
    xb::table::WorkAreas& w = xb::table::work_areas();
    // The current work area is remembered and selected again at the end, because table(), name()
    // and the save functions all work on the current one. The log is opened under an alias of its
    // own and closed again.
    const int was = w.current_number();
    EXPECT_TRUE(xb::testing::use(data + "HLOG.DBF", "LOGCHECK", true, true));
    const int n = static_cast<int>(w.current()->lastrec());
    w.close(w.current_number());
    w.select(was);
    return n;
  }
  // The SD02 mark of each log entry, in order ("<" started, ">" completed).
  static std::vector<std::string> log_marks(const std::string& data) {
    xb::table::WorkAreas& w = xb::table::work_areas();
    const int was = w.current_number();
    EXPECT_TRUE(xb::testing::use(data + "HLOG.DBF", "LOGCHECK", true, true));
    std::vector<std::string> marks;
    for (std::uint32_t r = 1; r <= w.current()->lastrec(); ++r) {
      w.current()->go_to(r);
      marks.push_back(xb::eval_text("TRIM(SD02)").str());
    }
    w.close(w.current_number());
    w.select(was);
    return marks;
  }

  ServiceRuntime a;
  xb::testing::TempDir dir;
  std::string data;
  // A pointer, because the second runtime may come into being only after the constructor has run
  // start() for the first. Declared last, it is also destroyed first.
  std::unique_ptr<ServiceRuntime> b;
};

TEST(UpdateCounter, AStaleEditIsRefused) {
  Stations s;
  // Both stations take the counter before either writes, so both hold 0.
  int a_counter = 0;
  s.as_a([&] {
    ASSERT_TRUE(Stations::seek("K"));
    a_counter = read_stable([] {});
  });
  ASSERT_TRUE(Stations::seek("K"));
  const int b_counter = read_stable([] {});
  EXPECT_EQ(a_counter, 0);
  EXPECT_EQ(b_counter, 0);

  // A's save finds 0 in the record as expected and raises it to 1. B still brings 0, and 0 against
  // 1 gives Changed.
  s.as_a([&] {
    EXPECT_EQ(save_edit(a_counter, [] { Stations::set_name("from A"); }), SaveResult::Saved);
    EXPECT_EQ(record_counter(), 1);
  });
  // The key is scripted before the save because the refusal message waits for one inside
  // save_edit.
  s.b->terminal->script().key("Enter");
  EXPECT_EQ(save_edit(b_counter, [] { Stations::set_name("from B"); }), SaveResult::Changed);
  EXPECT_NE(s.b->terminal->dump().find("Modificari de alt utilizator. MODIFICARE ABANDONATA !"), std::string::npos);
  // Going to the record it already stands on makes B read it anew, so the check sees what A stored
  // and not what B had in memory.
  Stations::table().go_to(Stations::table().recno());
  EXPECT_EQ(Stations::name(), "from A");
  EXPECT_EQ(record_counter(), 1);
  // Both entries of A's save are in the log; B's refused save wrote none.
  EXPECT_EQ(Stations::log_entries(s.data), 1);
  // The locks are gone: A can lock the record again.
  s.as_a([] { EXPECT_TRUE(Stations::table().lock_record(0, true)); });
}

TEST(UpdateCounter, TheCounterWrapsAt999) {
  Stations s;
  ASSERT_TRUE(Stations::seek("K"));
  // The field is set directly to reach the end of the range without 999 saves, and that write
  // needs the record lock. It is released again because save_edit takes the lock itself.
  ASSERT_TRUE(Stations::table().lock_record(0, true));
  xb::eval_text("NB_UPD := 999");
  Stations::table().unlock();
  EXPECT_EQ(save_edit(999, [] {}), SaveResult::Saved);
  // The counter runs from 0 to 999: 998 is followed by 999, and 999 by 0.
  EXPECT_EQ(record_counter(), 0);
  EXPECT_EQ(next_counter(998), 999);
}

TEST(UpdateCounter, AddingAKeyThatExists) {
  Stations s;
  const std::uint32_t before = Stations::table().lastrec();
  s.b->terminal->script().key("Enter");
  // The first callback tells add_record whether the key is already there. "K" is, so the addition
  // is abandoned, but by then a record has been appended: the table is one longer and the extra
  // record is marked deleted.
  const SaveResult r = add_record([] { return H_VFCODE(xb::Value("K"), xb::Value(), 1); },
                                  [] { xb::rt().fields->put("", "CODE", xb::Value("K")); });
  EXPECT_EQ(r, SaveResult::Changed);
  EXPECT_NE(s.b->terminal->dump().find("Modificari de alt utilizator. ADAUGARE ABANDONATA !"), std::string::npos);
  WorkArea& t = Stations::table();
  EXPECT_EQ(t.lastrec(), before + 1);
  t.go_to(before + 1);
  EXPECT_TRUE(t.deleted());  // the appended record is left deleted

  // With the lookup answering false the addition goes through, and the new record starts with
  // counter 0.
  const SaveResult ok = add_record([] { return false; },
                                   [] {
                                     xb::rt().fields->put("", "CODE", xb::Value("M"));
                                     Stations::set_name("new");
                                   });
  EXPECT_EQ(ok, SaveResult::Saved);
  EXPECT_EQ(record_counter(), 0);
  EXPECT_TRUE(Stations::seek("M"));
}

TEST(UpdateCounter, TwoStationsAddingOneKeyNeverBothKeep) {
  Stations s;
  // Both lookups below are made to answer false, as if each station had looked before the other
  // wrote. Only the check of this key after the write can then notice the second "N".
  const UniqueKey key{1, xb::Value("N")};
  auto write_n = [] { xb::rt().fields->put("", "CODE", xb::Value("N")); };
  xb::rt().vars.declare_private("X_OPER", xb::Value("A"));
  // Both looked the key up before either wrote it.
  s.as_a([&] {
    xb::rt().vars.declare_private("X_OPER", xb::Value("A"));
    EXPECT_EQ(add_record([] { return false; }, write_n, {}, key), SaveResult::Saved);
  });
  s.b->terminal->script().key("Enter");
  EXPECT_EQ(add_record([] { return false; }, write_n, {}, key), SaveResult::Changed);
  EXPECT_NE(s.b->terminal->dump().find("ADAUGARE ABANDONATA"), std::string::npos);
  // B's abandoned record is still in the table as a deleted one, so deleted records must be passed
  // over in the count. CODE comes back padded to its width of four, hence the three blanks after
  // "N".
  int live = 0;
  WorkArea& t = Stations::table();
  for (std::uint32_t r = 1; r <= t.lastrec(); ++r) {
    t.go_to(r);
    if (!t.deleted() && xb::eval_text("CODE").str() == "N   ") ++live;
  }
  EXPECT_EQ(live, 1);
  // A's add completed; B's, undone by the re-check, stays abandoned.
  EXPECT_EQ(Stations::log_marks(s.data), (std::vector<std::string>{">", "<"}));
}

TEST(UpdateCounter, DeletingAChangedRecord) {
  Stations s;
  ASSERT_TRUE(Stations::seek("L"));
  // B holds 0 while A's save raises the record to 1, so the first deletion is refused. The second
  // passes the counter as it is now and succeeds.
  const int counter = read_stable([] {});
  s.as_a([] {
    ASSERT_TRUE(Stations::seek("L"));
    EXPECT_EQ(save_edit(0, [] { Stations::set_name("changed"); }), SaveResult::Saved);
  });
  s.b->terminal->script().key("Enter");
  EXPECT_EQ(delete_record(counter), SaveResult::Changed);
  EXPECT_NE(s.b->terminal->dump().find("Modificari de alt Utilizator. STERGERE ABANDONATA !"), std::string::npos);
  EXPECT_FALSE(Stations::table().deleted());
  EXPECT_EQ(delete_record(record_counter()), SaveResult::Saved);
  EXPECT_TRUE(Stations::table().deleted());
}

TEST(UpdateCounter, AFailedLockReleasesWhatWasTaken) {
  Stations s;
  bool related_released = false;
  SaveSteps steps;
  steps.lock_related = [] { return true; };
  steps.unlock_related = [&] { related_released = true; };
  // A holds the event log: B's save takes its record and related locks,
  // fails on the log, and gives everything back.
  s.as_a([] { ASSERT_TRUE(H_LOGLOCK()); });
  ASSERT_TRUE(Stations::seek("K"));
  // A keeps the log locked throughout, so B would go on waiting for it; the late Esc ends the
  // wait, and the save returns NotLocked.
  s.b->terminal->script().at(1000).key("Esc");
  EXPECT_EQ(save_edit(0, [] {}, steps), SaveResult::NotLocked);
  EXPECT_TRUE(related_released);
  // A can lock "K" only if B's failed save has let go of the record, which it had locked before it
  // tried the log.
  s.as_a([] {
    ASSERT_TRUE(Stations::seek("K"));
    EXPECT_TRUE(Stations::table().lock_record(0, true));
  });
}

// The table's steps run under every lock in their order: locks, checks,
// compare, before_write, the write, after_write, release.
TEST(UpdateCounter, StepsRunInOrderUnderTheLocks) {
  Stations s;
  std::vector<std::string> events;
  SaveSteps steps;
  steps.lock_related = [&] {
    events.push_back("lock");
    return true;
  };
  steps.unlock_related = [&] { events.push_back("unlock"); };
  steps.related_check = [&] {
    events.push_back("compare");
    return true;
  };
  steps.checks = [&] {
    events.push_back("checks");
    return true;
  };
  steps.before_write = [&] { events.push_back("before"); };
  // Replaces the plain marker with a read by A in the middle of B's save. "after new" in the list
  // proves that the name reached the table before unlock_related ran.
  steps.after_write = [&] {
    // The record is written and committed: the other station reads it.
    s.as_a([&] {
      ASSERT_TRUE(Stations::seek("K"));
      events.push_back("after " + Stations::name());
    });
  };
  auto write = [&] {
    events.push_back("write");
    Stations::set_name("new");
  };
  ASSERT_TRUE(Stations::seek("K"));
  EXPECT_EQ(save_edit(0, write, steps), SaveResult::Saved);
  EXPECT_EQ(events, (std::vector<std::string>{"lock", "checks", "compare", "before", "write", "after new", "unlock"}));

  events.clear();
  // The lookup answers false although "K" exists, so a second "K" is added. A's seek in
  // after_write may find either record: the edit above named the first one "new" and this write
  // names the other the same.
  EXPECT_EQ(add_record([] { return false; },
                       [&] {
                         write();
                         xb::rt().fields->put("", "CODE", xb::Value("K"));
                       },
                       steps),
            SaveResult::Saved);
  EXPECT_EQ(events, (std::vector<std::string>{"lock", "checks", "compare", "before", "write", "after new", "unlock"}));

  events.clear();
  // A deletion takes no write callback, so "write" is missing from its list. The step no longer
  // reads a name, as "L" was not renamed.
  steps.after_write = [&] { events.push_back("after"); };
  ASSERT_TRUE(Stations::seek("L"));
  // 0 is still right for "L", because the saves above changed only "K" and the added record.
  EXPECT_EQ(delete_record(0, steps), SaveResult::Saved);
  EXPECT_EQ(events, (std::vector<std::string>{"lock", "checks", "compare", "before", "after", "unlock"}));
}

// A check that says no ends the save Refused before the counter is
// compared (even a stale one), without the rule's message; a step that
// throws ends it too. Every lock goes on every path, and an appended
// record is deleted again.
TEST(UpdateCounter, ARefusingCheckOrAFailingStepReleasesEverything) {
  Stations s;
  // Check is the one case in which the step returns false; the other three throw xb::Break, which
  // has to come out of the save function itself.
  enum class Fail { Check, CheckThrows, Before, After };
  struct Case {
    const char* what;
    Fail fail;
  };
  const Case cases[] = {{"check", Fail::Check},
                        {"check that throws", Fail::CheckThrows},
                        {"before_write", Fail::Before},
                        {"after_write", Fail::After}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool related_released = false;
    bool wrote = false;
    SaveSteps steps;
    steps.lock_related = [] { return true; };
    steps.unlock_related = [&] { related_released = true; };
    if (c.fail == Fail::Check) {
      steps.checks = [] { return false; };
    } else if (c.fail == Fail::CheckThrows) {
      steps.checks = []() -> bool { throw xb::Break{xb::Value("check failed")}; };
    } else if (c.fail == Fail::Before) {
      steps.before_write = [] { throw xb::Break{xb::Value("step failed")}; };
    } else {
      steps.after_write = [] { throw xb::Break{xb::Value("step failed")}; };
    }
    // Tries the record and then the log as station A and gives both back, so the probe leaves
    // nothing locked for the next step. If the record cannot be had, the log is not tried.
    auto other_can_lock = [&s](const char* code) {
      bool locked = false;
      s.as_a([&] {
        ASSERT_TRUE(Stations::seek(code));
        locked = Stations::table().lock_record(0, true);
        Stations::table().unlock();
        locked = locked && H_LOGLOCK();
        H_LOGUNLOCK();
      });
      return locked;
    };
    // Brings both kinds of ending to one value: a refusing check yields the save's own result,
    // while for a throwing step the exception is required and Refused is returned in its place.
    // The flag is cleared first, so that an earlier save cannot satisfy the next check.
    auto run = [&](auto&& save) {
      related_released = false;
      if (c.fail == Fail::Check) return save();
      EXPECT_THROW(save(), xb::Break);
      return SaveResult::Refused;
    };
    // An edit with a stale counter: the check comes first.
    ASSERT_TRUE(Stations::seek("K"));
    // With a counter of 0 in the record, 5 is passed. Had the counters been compared first, the
    // result would be Changed with the "ABANDONATA" message; Refused and no message show that the
    // check came first. The other cases pass the true counter, so that the save gets as far as the
    // later steps.
    const int stale = record_counter() + 5;
    const int counter = c.fail == Fail::Check ? stale : record_counter();
    EXPECT_EQ(run([&] { return save_edit(counter, [&] { wrote = true; }, steps); }), SaveResult::Refused);
    EXPECT_TRUE(related_released);
    // Only a failure in after_write comes once the write callback has run.
    EXPECT_EQ(wrote, c.fail == Fail::After);
    EXPECT_EQ(s.b->terminal->dump().find("ABANDONATA"), std::string::npos);
    EXPECT_TRUE(other_can_lock("K"));

    // An add: the appended record goes again unless it was written.
    const std::uint32_t before = Stations::table().lastrec();
    EXPECT_EQ(run([&] { return add_record([] { return false; }, [] {}, steps); }), SaveResult::Refused);
    EXPECT_TRUE(related_released);
    Stations::table().go_to(before + 1);
    // A failure before the write leaves the appended record deleted; one in after_write leaves it
    // in place, as it was already written.
    EXPECT_EQ(Stations::table().deleted(), c.fail != Fail::After);
    // The added record was given no code, so A goes to it by number instead of seeking it.
    s.as_a([&] {
      Stations::table().go_to(before + 1);
      EXPECT_TRUE(Stations::table().lock_record(0, true));
      Stations::table().unlock();
    });

    // A deletion.
    ASSERT_TRUE(Stations::seek("L"));
    EXPECT_EQ(run([&] { return delete_record(record_counter(), steps); }), SaveResult::Refused);
    EXPECT_TRUE(related_released);
    EXPECT_EQ(Stations::table().deleted(), c.fail == Fail::After);
    EXPECT_TRUE(other_can_lock("K"));
    // When after_write failed the deletion had already been made, so "L" is brought back for
    // whatever case follows. The recall is a write of its own: it needs the lock and is committed
    // before the lock goes.
    if (Stations::table().deleted()) {
      ASSERT_TRUE(Stations::table().lock_record(0, true));
      Stations::table().recall();
      Stations::table().commit();
      Stations::table().unlock();
    }
  }
}

}  // namespace
}  // namespace services
