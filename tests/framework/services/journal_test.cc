#include "framework/services/journal.h"

#include <gtest/gtest.h>
#include <stdlib.h>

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
  EXPECT_EQ(d.journal(), kHeader + "    17sitb      5E" + image + "     0sitb      6A" + "     0sitb      2D" +
                             std::string(18, '#'));
  // Commit erases the journal and frees the mutex for another station.
  H_ENDTRANSACTION();
  EXPECT_FALSE(xb::rt().fs().exists(d.data + "JURNAL/JUR_B.JUR"));
  ServiceRuntime other;
  EXPECT_TRUE(xb::testing::use(d.data + "JURNAL/JUR_B.DBF", "MUTEX", false));
}

TEST(Journal, RollbackRestoresNewestFirst) {
  ServiceRuntime t;
  JournalDir d;
  ASSERT_TRUE(H_BEGTRANSACTION("JUR_B").value_or(false));
  ASSERT_TRUE(H_USEALIAS(xb::Value("sitb"), nullptr));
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
  ASSERT_TRUE(H_BEGTRANSACTION("JUR_B").value_or(false));
  ASSERT_TRUE(H_USEALIAS(xb::Value("sitb"), nullptr));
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

}  // namespace
}  // namespace services
