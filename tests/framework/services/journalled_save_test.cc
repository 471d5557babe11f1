// A save inside a journal transaction: a check refusing after the write
// leaves the record byte for byte as it was and no journal behind; a check
// refusing before the write writes nothing; a save that passes commits
// (journal erased, the counter raised); an add refused after its write
// takes the record back.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "framework/services/catalog.h"
#include "framework/services/catalog_fixture.h"
#include "framework/services/journal.h"
#include "framework/services/service_fixture.h"
#include "framework/services/table_access.h"
#include "framework/services/update_counter.h"
#include "xbase/compile.h"
#include "xbase/filesystem.h"
#include "xbase/table/areas.h"
#include "xbase/table/table_fixtures.h"

namespace services {
namespace {

using testing::ServiceRuntime;

// Runs save_edit and add_record inside a journal transaction on a real table in a temporary
// directory, then compares the files and locks left behind. JournalledSaveDir writes a catalog, an
// empty journal table and a one-record J_.DBF, loads the catalog, and leaves j_ as the current
// area on record 1; ServiceRuntime has to be created before it, since the constructor already uses
// the runtime. The tests steer each save through steps(), whose two flags decide whether the check
// before or the check after the write refuses.
struct JournalledSaveDir {
  JournalledSaveDir() {
    ::unsetenv("H_FIL0");
    data = dir.path + "/";
    ::mkdir((data + "JURNAL").c_str(), 0777);
    testing::make_catalog(data + "FILES.DBF", {{"jrn", "", "JURNAL", "Jurnal", "", {}, {}},
                                               {"j_", "J_", "", "Notite", "", {}, {}}});
    testing::make_table(data + "JURNAL/JUR_B.DBF", {{"X", 'C', 1, 0, 0}}, {});
    // NB_UPD starts at 999, the most three digits can hold, so a single successful save is enough
    // to show the wrap to 0.
    testing::make_table(data + "J_.DBF", {{"SJ_A1", 'C', 10, 0, 0}, {"NB_UPD", 'N', 3, 0, 0}},
                        {{{"SJ_A1", xb::Value("unu")}, {"NB_UPD", xb::Value(999)}}});
    testing::answer_contention_quietly();
    load_catalog(data, "B");
    xb::rt().vars.declare_public("H_APPLCODE", xb::Value("B"));
    EXPECT_TRUE(H_USEALIAS(xb::Value("j_"), nullptr));
    xb::table::current_table().go_to(1);
  }
  std::string table() const { return xb::testing::read_bytes(data + "J_.DBF"); }
  bool journal_left() const { return xb::rt().fs().exists(data + "JURNAL/JUR_B.JUR"); }
  SaveSteps steps(bool before, bool after) const {
    SaveSteps s;
    s.logged = false;
    s.journal = "JUR_B";
    s.journal_alias = "j_";
    // The flags are captured by value, so the returned steps stay valid after this call ends.
    s.verify_before = [before] { return before; };
    s.verify_after = [after] { return after; };
    return s;
  }
  xb::testing::TempDir dir;
  std::string data;
};

void write_subject() { xb::eval_text("SJ_A1 := 'doi'"); }

TEST(JournalledSave, ARefusalAfterTheWriteLeavesTheRecordAsItWas) {
  ServiceRuntime t;
  JournalledSaveDir d;
  // Whole-file bytes are compared, so a changed header or counter would fail the test too, not
  // just a changed SJ_A1.
  const std::string before = d.table();
  EXPECT_EQ(save_edit(999, write_subject, d.steps(true, false)), SaveResult::Refused);
  EXPECT_EQ(d.table(), before);
  EXPECT_FALSE(d.journal_left());
  EXPECT_FALSE(transaction_open());
  EXPECT_TRUE(xb::table::current_table().locked_records().empty());
  EXPECT_FALSE(xb::table::current_table().file_locked());

  EXPECT_EQ(save_edit(999, write_subject, d.steps(false, true)), SaveResult::Refused);
  EXPECT_EQ(d.table(), before);
  EXPECT_FALSE(d.journal_left());

  // The same save now passes, which shows that neither refusal left anything that blocks the next
  // one.
  EXPECT_EQ(save_edit(999, write_subject, d.steps(true, true)), SaveResult::Saved);
  EXPECT_FALSE(d.journal_left());
  xb::table::WorkArea& a = xb::table::current_table();
  a.go_to(1);
  EXPECT_EQ(a.get(a.field_index("SJ_A1")).str(), "doi       ");
  EXPECT_EQ(a.get(a.field_index("NB_UPD")).num(), 0);  // 999 wraps to 0
}

TEST(JournalledSave, AnAddRefusedAfterItsWriteIsTakenBack) {
  ServiceRuntime t;
  JournalledSaveDir d;
  EXPECT_EQ(add_record({}, write_subject, d.steps(true, false)), SaveResult::Refused);
  xb::table::WorkArea& a = xb::table::current_table();
  EXPECT_FALSE(d.journal_left());
  EXPECT_FALSE(a.file_locked());
  bool live_added = false;
  // Record 1 belongs to the fixture, so the search starts at 2. It accepts both a table without
  // the added record and one where it remains but is marked deleted.
  for (std::uint32_t n = 2; n <= a.lastrec(); ++n) {
    a.go_to(n);
    live_added = live_added || !a.deleted();
  }
  EXPECT_FALSE(live_added);
}

}  // namespace
}  // namespace services
