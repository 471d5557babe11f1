#include "framework/services/journal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "framework/services/journal_file.h"
#include "framework/services/journal_recovery.h"
#include "framework/services/netuse.h"
#include "xbase/filesystem.h"

#include "framework/services/catalog.h"
#include "framework/services/catalog_fixture.h"
#include "framework/services/service_fixture.h"
#include "framework/services/table_access.h"
#include "xbase/compile.h"
#include "xbase/table/table_fixtures.h"

namespace services {
namespace {

using testing::run_to_end;
using testing::ServiceRuntime;
using xb::table::WorkArea;

struct JournalDir {
  JournalDir() {
    ::unsetenv("H_FIL0");
    ::setenv("STATION", "07", 1);
    data = dir.path + "/";
    ::mkdir((data + "JURNAL").c_str(), 0777);
    testing::make_catalog(data + "FILES.DBF", {{"jrn", "", "JURNAL", "Jurnal", "", {}, {}},
                                               {"sitb", "SITB", "", "Situatii", "", {}, {}}});
    testing::make_table(data + "JURNAL/JUR_B.DBF", {{"X", 'C', 1, 0, 0}}, {});
    testing::make_table(data + "SITB.DBF",
                        {{"CODE", 'C', 4, 0, 0}, {"NB_UPD", 'N', 3, 0, 0}, {"D", 'D', 8, 0, 0}, {"OK", 'L', 1, 0, 0}},
                        {{{"CODE", xb::Value("A")}}, {{"CODE", xb::Value("B")}}, {{"CODE", xb::Value("C")}},
                         {{"CODE", xb::Value("D")}}, {{"CODE", xb::Value("E")}, {"NB_UPD", xb::Value(7)},
                                                      {"D", xb::Value(xb::Date::from_ymd(2017, 3, 9))},
                                                      {"OK", xb::Value(true)}}});
    start();
  }
  ~JournalDir() { ::unsetenv("STATION"); }
  void start() const {
    testing::answer_contention_quietly();
    load_catalog(data, "B");
    xb::rt().vars.declare_public("H_APPLCODE", xb::Value("B"));
  }
  std::string journal() const { return xb::testing::read_bytes(data + "JURNAL/JUR_B.JUR"); }
  // A transaction begun and the table "sitb" open.
  void begin_with_table() const {
    ASSERT_TRUE(H_BEGTRANSACTION("JUR_B").value_or(false));
    ASSERT_TRUE(H_USEALIAS(xb::Value("sitb"), nullptr));
  }
  xb::testing::TempDir dir;
  std::string data;
};

const std::string kHeader = "07             B15/01/2509:00";

TEST(Journal, FileLayout) {
  ServiceRuntime t;
  JournalDir d;
  ASSERT_TRUE(H_BEGTRANSACTION("JUR_B").value_or(false));
  EXPECT_EQ(d.journal(), kHeader + std::string(18, '#'));
  ASSERT_TRUE(H_USEALIAS(xb::Value("sitb"), nullptr));
  H_WRITETRANSACTION("sitb", 5, "E");
  // Data: the deletion flag, CODE, NB_UPD, D and OK: 1 + 4 + 3 + 8 + 1.
  const std::string image = " E     720170309T";
  EXPECT_EQ(d.journal(), kHeader + "    17sitb      5E" + image + std::string(18, '#'));
  H_WRITETRANSACTION("sitb", 6, "A");
  H_WRITETRANSACTION("sitb", 2, "D");
  // Up to its end mark the journal is what every earlier reader accepts; the
  // appended record's identities follow the end mark, where they look no
  // further.
  const std::string read_by_all =
      kHeader + "    17sitb      5E" + image + "     0sitb      6A" + "     0sitb      2D" + std::string(18, '#');
  const std::string bytes = d.journal();
  EXPECT_EQ(bytes.substr(0, read_by_all.size()), read_by_all);
  EXPECT_EQ(bytes.substr(read_by_all.size()), journal::identities_bytes({{"sitb", 6, std::nullopt}}));
  const std::optional<journal::Contents> parsed = journal::parse(bytes);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->records.size(), 3u);
  // Commit erases the journal and frees the mutex for another station.
  H_ENDTRANSACTION();
  EXPECT_FALSE(xb::rt().fs().exists(d.data + "JURNAL/JUR_B.JUR"));
  ServiceRuntime other;
  EXPECT_TRUE(xb::testing::use(d.data + "JURNAL/JUR_B.DBF", "MUTEX", false));
}

TEST(Journal, RollbackRestoresNewestFirst) {
  ServiceRuntime t;
  JournalDir d;
  d.begin_with_table();
  WorkArea& a = xb::table::current_table();
  ASSERT_TRUE(a.lock_file());
  // Record 5 is edited twice, record 2 deleted, a record appended.
  H_WRITETRANSACTION("sitb", 5, "E");
  a.go_to(5);
  for (const char* change : {"CODE := 'E1'", "NB_UPD := 8", "OK := .F."}) xb::eval_text(change);
  a.flush();
  H_WRITETRANSACTION("sitb", 5, "E");
  for (const char* change : {"CODE := 'E2'", "D := CTOD('')"}) xb::eval_text(change);
  H_WRITETRANSACTION("sitb", 2, "D");
  a.go_to(2);
  a.remove();
  H_WRITETRANSACTION("sitb", 6, "A");
  a.append();
  xb::eval_text("CODE := 'NEW'");
  a.commit();
  // A crash here: the journal stays; the next run rolls it back.
  ASSERT_TRUE(H_ROLLBACKTRANSACTION("JUR_B").value_or(false));
  EXPECT_FALSE(xb::rt().fs().exists(d.data + "JURNAL/JUR_B.JUR"));
  ASSERT_TRUE(xb::testing::use(d.data + "SITB.DBF", "CHECK", true, true));
  WorkArea& c = xb::table::current_table();
  c.go_to(5);
  EXPECT_EQ(xb::eval_text("CODE").str(), "E   ");  // the oldest image
  EXPECT_EQ(xb::eval_text("NB_UPD").num(), 7);
  EXPECT_EQ(xb::eval_text("D").date(), xb::Date::from_ymd(2017, 3, 9));
  EXPECT_TRUE(xb::eval_text("OK").logical());
  c.go_to(2);
  EXPECT_FALSE(c.deleted());
  c.go_to(6);
  EXPECT_TRUE(c.deleted());
}

TEST(Journal, AHalfWrittenRecordIsNotRestored) {
  ServiceRuntime t;
  JournalDir d;
  d.begin_with_table();
  H_WRITETRANSACTION("sitb", 1, "D");
  xb::table::WorkArea& a = xb::table::current_table();
  ASSERT_TRUE(a.lock_file());
  a.go_to(1);
  a.remove();
  a.go_to(3);
  a.remove();
  a.commit();
  // The crash came after the "#" block of the next record, before its head.
  const std::string partial = d.journal() + std::string(18, '#');
  xb::testing::write_bytes(d.data + "JURNAL/JUR_B.JUR", partial);
  ASSERT_TRUE(H_ROLLBACKTRANSACTION("JUR_B").value_or(false));
  a.go_to(1);
  EXPECT_FALSE(a.deleted());
  a.go_to(3);
  EXPECT_TRUE(a.deleted());  // that change was never journalled

  // An empty journal (header and end mark) rolls back to nothing.
  xb::testing::write_bytes(d.data + "JURNAL/JUR_B.JUR", kHeader + std::string(18, '#'));
  EXPECT_TRUE(H_ROLLBACKTRANSACTION("JUR_B").value_or(false));
  // A journal cut short is damaged.
  xb::testing::write_bytes(d.data + "JURNAL/JUR_B.JUR", kHeader + "    17sitb      5E abc");
  auto ending = run_to_end(t, [] { H_ROLLBACKTRANSACTION("JUR_B"); });
  EXPECT_EQ(ending.code, 2);
  EXPECT_NE(ending.console.find("EROARE: Fisier jurnal distrus"), std::string::npos);
}

// A block of appends to a table held exclusively, journalled in one write:
// a rollback deletes the records reached and nothing else, and a journal
// whose first head never got written (a kill between the two writes)
// undoes none of the block.
TEST(Journal, ABlockOfExclusiveAppendsUndoesWhatWasReached) {
  const struct {
    std::uint32_t appended;
    bool first_head_written;
    std::uint32_t deleted_from;  // 0: none deleted
  } cases[] = {{0, true, 0}, {2, true, 6}, {4, true, 6}, {4, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.appended) + (c.first_head_written ? "" : ", first head not written"));
    ServiceRuntime t;
    JournalDir d;
    d.begin_with_table();
    WorkArea& a = xb::table::current_table();
    ASSERT_TRUE(a.lock_file());
    journal_exclusive_appends("sitb", 6, 4);
    for (std::uint32_t i = 0; i < c.appended; ++i) {
      ASSERT_TRUE(a.append());
      xb::eval_text("CODE := 'N" + std::to_string(i) + "'");
    }
    a.commit();
    const std::optional<journal::Contents> journalled = journal::parse(d.journal());
    ASSERT_TRUE(journalled);
    ASSERT_EQ(journalled->records.size(), 4u);
    for (std::uint32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(journalled->records[i].recno, 6 + i);
      EXPECT_EQ(journalled->records[i].op, 'A');
    }
    if (!c.first_head_written) {
      std::string bytes = d.journal();
      bytes.replace(journal::kHeader, journal::kHead, std::string(journal::kHead, '#'));
      xb::testing::write_bytes(d.data + "JURNAL/JUR_B.JUR", bytes);
    }
    ASSERT_TRUE(H_ROLLBACKTRANSACTION("JUR_B").value_or(false));
    ASSERT_TRUE(xb::testing::use(d.data + "SITB.DBF", "CHECK", true, true));
    WorkArea& check = xb::table::current_table();
    EXPECT_EQ(check.lastrec(), 5 + c.appended);
    for (std::uint32_t n = 1; n <= check.lastrec(); ++n) {
      check.go_to(n);
      EXPECT_EQ(check.deleted(), c.deleted_from && n >= c.deleted_from) << n;
    }
  }
}

TEST(Journal, PendingJournalsAndMisuse) {
  ServiceRuntime t;
  JournalDir d;
  xb::testing::write_bytes(d.data + "JURNAL/JUR_B.JUR", kHeader + std::string(18, '#'));
  EXPECT_FALSE(H_BEGTRANSACTION("JUR_B").value_or(true));  // roll back first
  xb::Value header;
  EXPECT_TRUE(H_EXISTTRANSACTION("JUR_B", &header).value_or(false));
  EXPECT_EQ(header.arr().at1(1).str(), "07");
  EXPECT_EQ(header.arr().at1(3).date(), xb::Date::from_ymd(2025, 1, 15));
  EXPECT_EQ(header.arr().at1(4).str(), "09:00");
  {
    ServiceRuntime other;
    ASSERT_TRUE(xb::testing::use(d.data + "JURNAL/JUR_B.DBF", "MUTEX", false));
    xb::RuntimeScope back(t.runtime);
    EXPECT_FALSE(H_EXISTTRANSACTION("JUR_B").has_value());  // another station holds the mutex
  }
  struct {
    std::function<void()> body;
    const char* message;
  } misuse[] = {
      {[] { H_WRITETRANSACTION("sitb", 1, "E"); }, "Incercare de jurnalizare in afara unei tranzactii !"},
      {[] { H_ENDTRANSACTION(); }, "Incercare de a termina o tranzactie neinceputa"},
  };
  for (const auto& m : misuse) {
    auto ending = run_to_end(t, m.body);
    EXPECT_EQ(ending.code, 2);
    EXPECT_NE(ending.console.find(m.message), std::string::npos);
  }
  ASSERT_TRUE(H_ROLLBACKTRANSACTION("JUR_B").value_or(false));
  ASSERT_TRUE(H_BEGTRANSACTION("JUR_B").value_or(false));
  auto bad_op = run_to_end(t, [] { H_WRITETRANSACTION("sitb", 1, "X"); });
  EXPECT_NE(bad_op.console.find("Operatie eronata la jurnalizare articole"), std::string::npos);
  auto too_far = run_to_end(t, [] { H_WRITETRANSACTION("sitb", 10000000, "A"); });
  EXPECT_EQ(too_far.code, 1);
  EXPECT_NE(too_far.console.find("depasire numar maxim de articole admise in sitb"), std::string::npos);
}

// One process, one transaction: a second begin and the pending-journal query
// leave the open transaction and its mutex alone.
TEST(Journal, ASecondBeginLeavesTheOpenTransactionAlone) {
  ServiceRuntime t;
  JournalDir d;
  d.begin_with_table();
  H_WRITETRANSACTION("sitb", 1, "D");
  const std::string before = d.journal();
  EXPECT_FALSE(H_BEGTRANSACTION("JUR_B").value_or(true));
  EXPECT_FALSE(begin_journalled_save("JUR_B").value_or(true));  // no rollback of our own journal
  xb::Value header;
  EXPECT_TRUE(H_EXISTTRANSACTION("JUR_B", &header).value_or(false));
  EXPECT_EQ(header.arr().at1(1).str(), "07");
  EXPECT_EQ(d.journal(), before);
  EXPECT_TRUE(transaction_open());
  {
    ServiceRuntime other;
    testing::answer_contention_quietly();
    EXPECT_FALSE(xb::testing::use(d.data + "JURNAL/JUR_B.DBF", "MUTEX", false));  // still held
    xb::RuntimeScope back(t.runtime);
  }
  H_ENDTRANSACTION();
  EXPECT_FALSE(transaction_open());
}

// Numbers, dates and characters come back exactly as stored (a blank
// number stays blank, decimals keep their digits); logicals as "T"/"F".
TEST(Journal, ImagesComeBackByteForByte) {
  ServiceRuntime t;
  JournalDir d;
  testing::make_table(d.data + "SITB.DBF",
                      {{"CODE", 'C', 4, 0, 0}, {"NB_UPD", 'N', 3, 0, 0}, {"SUMA", 'N', 12, 3, 0},
                       {"D", 'D', 8, 0, 0}, {"OK", 'L', 1, 0, 0}},
                      {{{"CODE", xb::Value("A")}, {"SUMA", xb::Value(-1234.5)}, {"OK", xb::Value(false)}},
                       {{"CODE", xb::Value("B")}, {"OK", xb::Value(true)}}});
  const std::string table_before = xb::testing::read_bytes(d.data + "SITB.DBF");
  d.begin_with_table();
  WorkArea& a = xb::table::current_table();
  ASSERT_TRUE(a.lock_file());
  for (std::uint32_t n : {1u, 2u}) {
    H_WRITETRANSACTION("sitb", n, "E");
    a.go_to(n);
    for (const char* change : {"CODE := 'ZZ'", "NB_UPD := 0", "SUMA := 0", "D := DATE()", "OK := .T."}) {
      xb::eval_text(change);
    }
    a.commit();
  }
  ASSERT_TRUE(H_ROLLBACKTRANSACTION("JUR_B").value_or(false));
  a.unlock();
  xb::table::work_areas().close_all();
  // The records are the bytes they were (the header's date of change aside).
  const std::string table_after = xb::testing::read_bytes(d.data + "SITB.DBF");
  ASSERT_EQ(table_after.size(), table_before.size());
  EXPECT_EQ(table_after.substr(32), table_before.substr(32));
}

// A journal that is not whole, not ours, or made for another record width
// restores nothing, is kept, and ends the program as damaged.
TEST(Journal, DamagedJournalsRestoreNothing) {
  ServiceRuntime t;
  JournalDir d;
  const std::string mark(18, '#');
  const std::string image = " E     720170309T";
  const std::string del1 = "     0sitb      1D";
  struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"short header", kHeader.substr(0, 20)},
      {"no end mark", kHeader + del1},
      {"head cut short", kHeader + del1 + "     0si"},
      {"data cut short", kHeader + del1 + "    17sitb      5E" + image.substr(0, 9)},
      {"letters in a length", kHeader + del1 + "    1xsitb      5E" + image + mark},
      {"unknown operation", kHeader + del1 + "     0sitb      2X" + mark},
      {"data on a deletion", kHeader + del1 + "     3sitb      2Dabc" + mark},
      {"no data on an edit", kHeader + del1 + "     0sitb      2E" + mark},
      {"record number 0", kHeader + del1 + "     0sitb      0D" + mark},
      {"unknown table", kHeader + del1 + "     0zzzz      2D" + mark},
      {"another record width", kHeader + del1 + "    16sitb      5E" + image.substr(0, 16) + mark},
  };
  ASSERT_TRUE(H_USEALIAS(xb::Value("sitb"), nullptr));
  WorkArea& a = xb::table::current_table();
  ASSERT_TRUE(a.lock_file());
  a.go_to(1);
  a.remove();
  a.commit();
  a.unlock();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    xb::testing::write_bytes(d.data + "JURNAL/JUR_B.JUR", c.bytes);
    EXPECT_FALSE(journal::parse(c.bytes).has_value() && std::string(c.what).find("table") == std::string::npos &&
                 std::string(c.what).find("width") == std::string::npos);
    auto ending = run_to_end(t, [] { H_ROLLBACKTRANSACTION("JUR_B"); });
    EXPECT_EQ(ending.code, 2);
    EXPECT_NE(ending.console.find("Fisier jurnal distrus"), std::string::npos);
    EXPECT_EQ(d.journal(), c.bytes);
    a.go_to(1);
    EXPECT_TRUE(a.deleted());  // the deletion journalled first was not undone
    xb::table::work_areas().select(a.number());
  }
}

// The record-number limit is checked before anything is written.
TEST(Journal, TheLimitIsCheckedBeforeWriting) {
  ServiceRuntime t;
  JournalDir d;
  d.begin_with_table();
  H_WRITETRANSACTION("sitb", 3, "D");
  const std::string before = d.journal();
  auto ending = run_to_end(t, [] { H_WRITETRANSACTION("sitb", 10000000, "E"); });
  EXPECT_EQ(ending.code, 1);
  EXPECT_EQ(d.journal(), before);
}

// A full disk: a journal that cannot be made leaves none; a record that
// cannot be journalled ends the program before its change, and the
// journal's earlier records still roll back.
TEST(Journal, AFullDisk) {
  ServiceRuntime t;
  JournalDir d;
  auto owned = std::make_unique<xb::FaultyFileSystem>();
  xb::FaultyFileSystem& fs = *owned;
  xb::rt().set_fs(std::move(owned));
  fs.fill("JUR_B.JU");
  auto no_room = run_to_end(t, [] { H_BEGTRANSACTION("JUR_B"); });
  EXPECT_EQ(no_room.code, 1);
  EXPECT_NE(no_room.console.find("Eroare DOS"), std::string::npos);
  EXPECT_FALSE(fs.exists(d.data + "JURNAL/JUR_B.JUR"));
  xb::table::work_areas().close_all();

  fs.clear();
  d.begin_with_table();
  WorkArea& a = xb::table::current_table();
  ASSERT_TRUE(a.lock_file());
  H_WRITETRANSACTION("sitb", 5, "E");
  a.go_to(5);
  xb::eval_text("CODE := 'E1'");
  a.commit();
  fs.fill("JUR_B.JUR");
  auto full = run_to_end(t, [] { H_WRITETRANSACTION("sitb", 4, "E"); });
  EXPECT_EQ(full.code, 1);
  fs.clear();
  xb::table::work_areas().close_all();
  // The next run: the first change is undone.
  ServiceRuntime next;
  d.start();
  ASSERT_TRUE(H_ROLLBACKTRANSACTION("JUR_B").value_or(false));
  ASSERT_TRUE(xb::testing::use(d.data + "SITB.DBF", "CHECK", true, true));
  xb::table::current_table().go_to(5);
  EXPECT_EQ(xb::eval_text("CODE").str(), "E   ");
}

// Runs a save in a child process that dies (SIGKILL) before its commit:
// record 5 edited, record 2 deleted.
void dead_save(const JournalDir& d) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ServiceRuntime child;
    d.start();
    if (!H_BEGTRANSACTION("JUR_B").value_or(false) || !H_USEALIAS(xb::Value("sitb"), nullptr)) ::_exit(3);
    WorkArea& a = xb::table::current_table();
    if (!a.lock_file()) ::_exit(4);
    H_WRITETRANSACTION("sitb", 5, "E");
    a.go_to(5);
    xb::eval_text("CODE := 'E1'");
    H_WRITETRANSACTION("sitb", 2, "D");
    a.go_to(2);
    a.remove();
    a.commit();
    ::kill(::getpid(), SIGKILL);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << WEXITSTATUS(status);
}

void expect_restored(const JournalDir& d) {
  EXPECT_FALSE(xb::rt().fs().exists(d.data + "JURNAL/JUR_B.JUR"));
  ASSERT_TRUE(xb::testing::use(d.data + "SITB.DBF", "CHECK", true, true));
  WorkArea& c = xb::table::current_table();
  c.go_to(5);
  EXPECT_EQ(xb::eval_text("CODE").str(), "E   ");
  c.go_to(2);
  EXPECT_FALSE(c.deleted());
  xb::table::work_areas().close(c.number());
}

// A save of a dead process is rolled back by the next start, or by the next
// journalled save, which then begins.
TEST(Journal, ADeadRunsSaveIsRolledBack) {
  ServiceRuntime t;
  JournalDir d;
  dead_save(d);
  ASSERT_TRUE(xb::rt().fs().exists(d.data + "JURNAL/JUR_B.JUR"));
  t.terminal->script().key("Esc");
  recover_pending_journal();
  expect_restored(d);
  EXPECT_FALSE(t.terminal->script().empty());  // no message waited for a key
  t.terminal->script() = {};

  dead_save(d);
  ASSERT_TRUE(begin_journalled_save("JUR_B").value_or(false));
  H_ENDTRANSACTION();
  expect_restored(d);
}

// A journal that cannot be rolled back at start (consultation regime, a
// damaged journal) is reported and kept; the start goes on.
TEST(Journal, AStartThatCannotRollBackGoesOn) {
  ServiceRuntime t;
  JournalDir d;
  dead_save(d);
  const std::string pending = d.journal();
  set_access_regime('R');
  // "Tranzactia JUR_B neterminata !" waits for its key.
  t.terminal->script().key("Esc");
  recover_pending_journal();
  EXPECT_TRUE(t.terminal->script().empty());
  EXPECT_EQ(d.journal(), pending);
  set_access_regime('W');
  xb::testing::write_bytes(d.data + "JURNAL/JUR_B.JUR", pending.substr(0, pending.size() - 20));
  t.terminal->script().key("Esc");
  recover_pending_journal();
  EXPECT_TRUE(t.terminal->script().empty());
  EXPECT_EQ(d.journal(), pending.substr(0, pending.size() - 20));
}

// An "A" entry undoes only the record it appended. A save appends record 6
// under the file lock and dies at some moment; another station then appends
// without a journal (its record is 6 when the save's append never reached
// the table); the next run rolls the journal back.
TEST(Journal, AnAppendIsUndoneOnlyWhereTheRecordIsStillTheOneAppended) {
  enum Stage { BeforeAppend, BlankAppended, Filled, FilledEarlierVersion };
  const struct {
    Stage stage;
    std::uint32_t other;      // the other station's record number
    bool sixth_deleted;       // record 6 afterwards
  } cases[] = {
      {BeforeAppend, 6, false},
      {BlankAppended, 7, true},
      {Filled, 7, true},
      // A journal without identities (an earlier version's) undoes as before.
      {FilledEarlierVersion, 7, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.stage));
    ServiceRuntime t;
    JournalDir d;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ServiceRuntime child;
      d.start();
      if (!H_BEGTRANSACTION("JUR_B").value_or(false) || !H_USEALIAS(xb::Value("sitb"), nullptr)) ::_exit(3);
      WorkArea& a = xb::table::current_table();
      if (!a.lock_file()) ::_exit(4);
      H_WRITETRANSACTION("sitb", a.lastrec() + 1, "A");
      if (c.stage != BeforeAppend) {
        if (!a.append(false)) ::_exit(5);
        a.flush();
      }
      if (c.stage == Filled || c.stage == FilledEarlierVersion) {
        xb::eval_text("CODE := 'NEW'");
        a.flush();
      }
      ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << WEXITSTATUS(status);
    if (c.stage == FilledEarlierVersion) {
      const std::string bytes = d.journal();
      xb::testing::write_bytes(d.data + "JURNAL/JUR_B.JUR", bytes.substr(0, bytes.find('#') + 18));
    }
    {
      ServiceRuntime other;
      ASSERT_TRUE(xb::testing::use(d.data + "SITB.DBF", "OTHER", true));
      WorkArea& o = xb::table::current_table();
      ASSERT_TRUE(o.append());
      xb::eval_text("CODE := 'OTH'");
      o.commit();
      ASSERT_EQ(o.recno(), c.other);
      xb::table::work_areas().close_all();
    }
    ServiceRuntime next;
    d.start();
    ASSERT_TRUE(H_ROLLBACKTRANSACTION("JUR_B").value_or(false));
    ASSERT_TRUE(xb::testing::use(d.data + "SITB.DBF", "CHECK", true, true));
    WorkArea& check = xb::table::current_table();
    ASSERT_EQ(check.lastrec(), c.other);
    check.go_to(6);
    EXPECT_EQ(check.deleted(), c.sixth_deleted);
    check.go_to(c.other);
    EXPECT_EQ(xb::eval_text("CODE").str(), "OTH ");
    EXPECT_FALSE(check.deleted());
    xb::table::work_areas().close_all();
  }
}

// Two stations: while one holds a transaction, the other's query answers
// nothing, without a question; once it has committed, the other begins.
TEST(Journal, TwoStations) {
  ServiceRuntime t;
  JournalDir d;
  int go[2], done[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ServiceRuntime child;
    d.start();
    char c = 0;
    const bool begun = H_BEGTRANSACTION("JUR_B").value_or(false);
    c = begun ? 'B' : 'F';
    (void)!::write(done[1], &c, 1);
    (void)!::read(go[0], &c, 1);
    H_ENDTRANSACTION();
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(done[0], &c, 1), 1);
  ASSERT_EQ(c, 'B');
  EXPECT_FALSE(H_EXISTTRANSACTION("JUR_B").has_value());
  (void)!::write(go[1], &c, 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(begin_journalled_save("JUR_B").value_or(false));
  H_ENDTRANSACTION();
  for (int fd : {go[0], go[1], done[0], done[1]}) ::close(fd);
}

}  // namespace
}  // namespace services
