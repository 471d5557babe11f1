#include "statement_tables/saving.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/services/service_fixture.h"
#include "framework/services/update_counter.h"
#include "statement_tables/layout_cache.h"
#include "statement_tables/lookups.h"
#include "statement_tables/tables_fixture.h"
#include "xbase/runtime.h"

namespace statements {
namespace {

using services::SaveResult;
using services::testing::ServiceRuntime;
using testing::StatementTables;

// Two stations on one data directory, every statement table open shared at
// both. Statements S001 (counter 4) and S002, group A (counter 7); S001
// and S002 each have a title row 0000 and a data row 0010.
struct Stations {
  Stations() {
    for (const StatementTable& table : statement_tables()) EXPECT_TRUE(create_statement_table(table, dir.path));
    testing::open_statement_tables(dir, true);
    StatementTables::statement("S001", "Bilant", 4);
    StatementTables::statement("S002", "Profit", 0);
    StatementTables::add("grsd", {{"COD", xb::Value("A")}, {"NB_UPD", xb::Value(7)}});
    for (const char* s : {"S001", "S002"}) {
      StatementTables::title_row(s, "0000");
      StatementTables::data_row(s, "0010", {"rd 0020"});
    }
    b = std::make_unique<ServiceRuntime>();
    testing::open_statement_tables(dir, true);
  }
  // Runs fn as station A.
  template <class Fn>
  void as_a(Fn&& fn) {
    xb::RuntimeScope scope(a.runtime);
    fn();
  }
  static xb::table::WorkArea& area(std::string_view alias) { return StatementTables::area(alias); }
  static void put(std::string_view alias, const char* field, const xb::Value& v) {
    area(alias).put(area(alias).field_index(field), v);
  }
  static int counter(std::string_view alias) { return static_cast<int>(area(alias).get(area(alias).field_index("NB_UPD")).num()); }
  std::string screen() const { return b->terminal->dump(); }
  // SET DELETED ON at both stations, as the program runs.
  void hide_deleted() {
    xb::rt().settings.deleted = true;
    as_a([] { xb::rt().settings.deleted = true; });
  }

  xb::testing::TempDir dir;
  ServiceRuntime a;
  std::unique_ptr<ServiceRuntime> b;
};

TEST(Saving, ARowOfAStatementChangedElsewhereIsNotSaved) {
  Stations s;
  ASSERT_TRUE(VF_SITB("S001").found);
  const Parent statement{"S001", VF_SITB("S001").counter};
  ASSERT_TRUE(VF_DRDB("S0010010D").found);
  // Another station saves the statement meanwhile.
  s.as_a([] {
    ASSERT_TRUE(VF_SITB("S001").found);
    EXPECT_EQ(save_record("sitb", 4, [] { Stations::put("sitb", "DENUM", xb::Value("Bilant nou")); }),
              SaveResult::Saved);
  });
  s.b->terminal->script().key("Enter");
  EXPECT_EQ(save_record("drdb", 0, [] { Stations::put("drdb", "C01", xb::Value("rd 0030")); }, statement),
            SaveResult::Changed);
  EXPECT_NE(s.screen().find("Modificari de alt utilizator. MODIFICARE ABANDONATA !"), std::string::npos);
  // Read again, the save goes through.
  const Parent fresh{"S001", VF_SITB("S001").counter};
  EXPECT_EQ(fresh.counter, 5);
  ASSERT_TRUE(VF_DRDB("S0010010D").found);
  EXPECT_EQ(save_record("drdb", 0, [] { Stations::put("drdb", "C01", xb::Value("rd 0030")); }, fresh),
            SaveResult::Saved);
  EXPECT_EQ(Stations::counter("drdb"), 1);
  // A blank statement code checks no parent.
  EXPECT_EQ(save_record("drdb", 1, [] {}, Parent{"", 99}), SaveResult::Saved);
}

TEST(Saving, TheCounterWrapsAt999) {
  Stations s;
  ASSERT_TRUE(VF_DRDB("S0020010D").found);
  ASSERT_TRUE(Stations::area("drdb").lock_record(0, true));
  Stations::put("drdb", "NB_UPD", xb::Value(999));
  Stations::area("drdb").commit();
  Stations::area("drdb").unlock();
  EXPECT_EQ(save_record("drdb", 999, [] {}, {"S002", 0}), SaveResult::Saved);
  EXPECT_EQ(Stations::counter("drdb"), 0);
}

TEST(Saving, RowsOfTheCachedStatementEmptyTheLayoutCache) {
  Stations s;
  READ_DRDBSTR("S001");
  ASSERT_TRUE(VF_DRDB("S0020010D").found);
  EXPECT_EQ(save_record("drdb", 0, [] {}, {"S002", 0}), SaveResult::Saved);
  EXPECT_TRUE(layout_holds("S001"));  // another statement's row
  ASSERT_TRUE(VF_DRDB("S0010010D").found);
  EXPECT_EQ(save_record("drdb", 0, [] {}, {"S001", 4}), SaveResult::Saved);
  EXPECT_FALSE(layout_holds("S001"));
  EXPECT_EQ(ensure_layout("S001")->size(), 2u);  // the next reader loads it again

  auto write_row = [](const char* statement, const char* row) {
    return [statement, row] {
      Stations::put("drdb", "CODS", xb::Value(statement));
      Stations::put("drdb", "CODR", xb::Value(row));
      Stations::put("drdb", "TIP", xb::Value("D"));
    };
  };
  EXPECT_EQ(add_record("drdb", "S0020020D", write_row("S002", "0020"), {"S002", 0}), SaveResult::Saved);
  EXPECT_TRUE(layout_holds("S001"));
  EXPECT_EQ(add_record("drdb", "S0010020D", write_row("S001", "0020"), {"S001", 4}), SaveResult::Saved);
  EXPECT_FALSE(layout_holds("S001"));
  EXPECT_EQ(ensure_layout("S001")->size(), 3u);

  ASSERT_TRUE(VF_DRDB("S0010020D").found);
  EXPECT_EQ(delete_record("drdb", 0), SaveResult::Saved);
  EXPECT_FALSE(layout_holds("S001"));
  EXPECT_EQ(ensure_layout("S001")->size(), 2u);

  ASSERT_TRUE(VF_SITB("S001").found);
  EXPECT_EQ(delete_record("sitb", 4), SaveResult::Saved);  // deleting the statement empties it too
  EXPECT_FALSE(layout_holds("S001"));
}

TEST(Saving, AnAddWhoseKeyExistsOrWhoseParentChangedIsUndone) {
  Stations s;
  xb::table::WorkArea& drdb = Stations::area("drdb");
  auto write = [] { Stations::put("drdb", "CODS", xb::Value("S001")); };
  struct Case {
    const char* key;
    Parent parent;
    SaveResult result;
  };
  const Case cases[] = {
      {"S0010010D", {"S001", 4}, SaveResult::Changed},  // the key is there
      {"S0010090D", {"S001", 3}, SaveResult::Changed},  // the statement changed since it was read
      {"S0010090D", {"S009", 0}, SaveResult::Changed},  // the statement is gone
      {"S0010090D", {"S001", 4}, SaveResult::Saved},
  };
  for (const Case& c : cases) {
    const std::uint32_t before = drdb.lastrec();
    s.b->terminal->script().key("Enter");
    EXPECT_EQ(add_record("drdb", c.key, [&] {
                write();
                Stations::put("drdb", "CODR", xb::Value(std::string(c.key).substr(4, 4)));
                Stations::put("drdb", "TIP", xb::Value("D"));
              }, c.parent),
              c.result)
        << c.key << " " << c.parent.code;
    EXPECT_EQ(drdb.lastrec(), before + 1);
    drdb.go_to(before + 1);
    EXPECT_EQ(drdb.deleted(), c.result != SaveResult::Saved) << c.key;
    if (c.result == SaveResult::Changed) {
      EXPECT_NE(s.screen().find("Modificari de alt utilizator. ADAUGARE ABANDONATA !"), std::string::npos);
    } else {
      EXPECT_EQ(Stations::counter("drdb"), 0);
    }
  }
}

TEST(Saving, ADeletionAfterAnotherStationsChangeIsRefused) {
  Stations s;
  ASSERT_TRUE(VF_DRDB("S0020010D").found);
  const int counter = Stations::counter("drdb");
  s.as_a([] {
    ASSERT_TRUE(VF_DRDB("S0020010D").found);
    EXPECT_EQ(save_record("drdb", 0, [] { Stations::put("drdb", "C01", xb::Value("nr 1")); }, {"S002", 0}),
              SaveResult::Saved);
  });
  s.b->terminal->script().key("Enter");
  EXPECT_EQ(delete_record("drdb", counter), SaveResult::Changed);
  EXPECT_NE(s.screen().find("Modificari de alt Utilizator. STERGERE ABANDONATA !"), std::string::npos);
  EXPECT_FALSE(Stations::area("drdb").deleted());
}

TEST(Saving, ParentRecordsAndFilesAreLockedForTheSave) {
  Stations s;
  struct Case {
    const char* alias;
    Parent parent;
    bool copying;
    const char* locked_alias;  // whose lock the other station cannot take meanwhile
    bool record;               // the parent's record (else the whole file)
  };
  const Case cases[] = {
      {"drdb", {"S001", 4}, false, "sitb", true},
      {"corb", {"S001", 4}, false, "sitb", true},
      {"rndb", {"S001", 4}, false, "sitb", true},
      {"grsi", {"A", 7}, false, "grsd", true},
      {"grsi", {"A", 7}, false, "rndb", false},
      {"sitb", {}, true, "drdb", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.alias) + " " + c.locked_alias);
    services::SaveSteps steps = save_steps(c.alias, c.parent, c.copying);
    ASSERT_TRUE(steps.lock_related);
    ASSERT_TRUE(steps.lock_related());
    if (steps.related_check) {
      EXPECT_TRUE(steps.related_check());
    }
    auto other_can_lock = [&s, &c] {
      bool locked = false;
      s.as_a([&] {
        xb::table::WorkArea& t = Stations::area(c.locked_alias);
        if (c.record) {
          t.go_to(1);
          locked = t.lock_record(0, true);
        } else {
          locked = t.lock_file();
        }
        if (locked) t.unlock();
      });
      return locked;
    };
    EXPECT_FALSE(other_can_lock());
    steps.unlock_related();
    EXPECT_TRUE(other_can_lock());
  }
  EXPECT_FALSE(save_steps("grsd").lock_related && save_steps("grsd").related_check);
}

// Whether the other station can take a record lock (record > 0) or the file
// lock of a table.
bool other_can_lock(Stations& s, std::string_view alias, std::uint32_t record) {
  bool locked = false;
  s.as_a([&] {
    xb::table::WorkArea& t = Stations::area(alias);
    if (record > 0) {
      t.go_to(record);
      locked = t.lock_record(0, true);
    } else {
      locked = t.lock_file();
    }
    if (locked) t.unlock();
  });
  return locked;
}

// A statement deleted: its record, the values file and the rows file are
// held from the caller's checks to the end; its rows go, last first, and
// the neighbouring statements' rows stay.
TEST(Saving, DeletingAStatementHoldsValuesAndRowsAndDeletesItsRows) {
  Stations s;
  s.hide_deleted();
  StatementTables::statement("S000", "Inainte");
  StatementTables::data_row("S000", "0010", {"rd 1"});
  StatementTables::data_row("S001", "9999", {"rd 2"});
  const std::uint32_t s001 = [] {
    EXPECT_TRUE(VF_SITB("S001").found);
    return Stations::area("sitb").recno();
  }();
  std::vector<std::string> seen;
  services::SaveSteps more;
  more.checks = [&] {
    seen.push_back(std::string("checks") + (other_can_lock(s, "sitb", s001) ? " sitb free" : "") +
                   (other_can_lock(s, "rndb", 0) ? " rndb free" : "") + (other_can_lock(s, "drdb", 0) ? " drdb free" : ""));
    return true;
  };
  more.before_write = [&] {
    // The table's own step ran first: the rows are gone already.
    seen.push_back(VF_DRDB("S001").found ? "rows there" : "rows gone");
  };
  ASSERT_TRUE(VF_SITB("S001").found);
  EXPECT_EQ(delete_record("sitb", 4, {}, more), SaveResult::Saved);
  EXPECT_EQ(seen, (std::vector<std::string>{"checks", "rows gone"}));
  EXPECT_TRUE(other_can_lock(s, "sitb", s001));
  EXPECT_TRUE(other_can_lock(s, "rndb", 0));
  EXPECT_TRUE(other_can_lock(s, "drdb", 0));
  EXPECT_FALSE(VF_SITB("S001").found);
  EXPECT_FALSE(VF_DRDB("S001").found);
  EXPECT_TRUE(VF_DRDB("S0000010D").found);
  EXPECT_TRUE(VF_DRDB("S0020000 ").found);
  EXPECT_TRUE(VF_DRDB("S0020010D").found);
}

// A refusing check deletes nothing and keeps no lock.
TEST(Saving, ARefusedStatementDeletionDeletesNothing) {
  Stations s;
  services::SaveSteps more;
  more.checks = [] { return false; };
  ASSERT_TRUE(VF_SITB("S001").found);
  const std::uint32_t s001 = Stations::area("sitb").recno();
  EXPECT_EQ(delete_record("sitb", 4, {}, more), SaveResult::Refused);
  EXPECT_TRUE(VF_SITB("S001").found);
  EXPECT_TRUE(VF_DRDB("S0010000 ").found);
  EXPECT_TRUE(VF_DRDB("S0010010D").found);
  EXPECT_TRUE(other_can_lock(s, "sitb", s001));
  EXPECT_TRUE(other_can_lock(s, "rndb", 0));
  EXPECT_TRUE(other_can_lock(s, "drdb", 0));
}

// A group deleted takes its initialisation with it, under the same locks.
TEST(Saving, DeletingAGroupDeletesItsInitialisation) {
  Stations s;
  s.hide_deleted();
  StatementTables::add("grsd", {{"COD", xb::Value("B")}});
  StatementTables::add("grsi", {{"COD", xb::Value("B")}, {"CP_S", xb::Value("Anul B")}});
  StatementTables::add("grsi", {{"COD", xb::Value("A")}, {"CP_S", xb::Value("Anul A")}});
  ASSERT_TRUE(VF_GRSI("B").found);
  const std::uint32_t grsi_b = Stations::area("grsi").recno();
  services::SaveSteps more;
  more.checks = [&] { return !other_can_lock(s, "grsi", grsi_b); };  // held during the checks
  ASSERT_TRUE(VF_GRSD("B").found);
  EXPECT_EQ(delete_record("grsd", 0, {}, more), SaveResult::Saved);
  EXPECT_FALSE(VF_GRSD("B").found);
  EXPECT_FALSE(VF_GRSI("B").found);
  EXPECT_TRUE(VF_GRSI("A").found);
  EXPECT_TRUE(other_can_lock(s, "grsi", grsi_b));
  // A group without an initialisation is deleted all the same.
  ASSERT_TRUE(VF_GRSD("A").found);
  StatementTables::add("grsd", {{"COD", xb::Value("C")}});
  ASSERT_TRUE(VF_GRSD("C").found);
  EXPECT_EQ(delete_record("grsd", 0), SaveResult::Saved);
  EXPECT_FALSE(VF_GRSD("C").found);
}

// A row deleted with its statement as parent: the statement is locked for
// the caller's checks and its counter compared.
TEST(Saving, ARowDeletionLocksAndComparesItsStatement) {
  Stations s;
  s.hide_deleted();
  ASSERT_TRUE(VF_SITB("S001").found);
  const std::uint32_t s001 = Stations::area("sitb").recno();
  bool held = false;
  services::SaveSteps more;
  more.checks = [&] {
    held = !other_can_lock(s, "sitb", s001);
    return true;
  };
  ASSERT_TRUE(VF_DRDB("S0010010D").found);
  s.b->terminal->script().key("Enter");
  EXPECT_EQ(delete_record("drdb", 0, {"S001", 3}, more), SaveResult::Changed);  // the statement moved on
  EXPECT_TRUE(held);
  EXPECT_NE(s.screen().find("Modificari de alt Utilizator. STERGERE ABANDONATA !"), std::string::npos);
  EXPECT_TRUE(VF_DRDB("S0010010D").found);
  EXPECT_EQ(delete_record("drdb", 0, {"S001", 4}, more), SaveResult::Saved);
  EXPECT_FALSE(VF_DRDB("S0010010D").found);
  EXPECT_TRUE(other_can_lock(s, "sitb", s001));
}

// A statement copied: the rows file is locked before the append, so when
// another station holds it nothing is appended; otherwise the caller's
// after_write runs under that lock once the header is written.
TEST(Saving, ACopyTakesTheRowsFileBeforeAppending) {
  Stations s;
  xb::table::WorkArea& sitb = Stations::area("sitb");
  auto write = [] { Stations::put("sitb", "COD", xb::Value("S009")); };
  const std::uint32_t before = sitb.lastrec();
  s.as_a([] { ASSERT_TRUE(Stations::area("drdb").lock_file()); });
  s.b->terminal->script().at(1000).key("Esc");  // the lock's Reluare/Abandon: Abandon
  EXPECT_EQ(add_record("sitb", "S009", write, {}, true), SaveResult::NotLocked);
  EXPECT_EQ(sitb.lastrec(), before);
  s.as_a([] { Stations::area("drdb").unlock(); });

  bool rows_held = false;
  bool header_written = false;
  services::SaveSteps more;
  more.after_write = [&] {
    rows_held = !other_can_lock(s, "drdb", 0);
    s.as_a([&] { header_written = VF_SITB("S009").found; });
  };
  EXPECT_EQ(add_record("sitb", "S009", write, {}, true, more), SaveResult::Saved);
  EXPECT_TRUE(rows_held);
  EXPECT_TRUE(header_written);
  EXPECT_TRUE(other_can_lock(s, "drdb", 0));
}

}  // namespace
}  // namespace statements
