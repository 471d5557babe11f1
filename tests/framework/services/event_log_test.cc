/*
 * Checks the event log, a table in which an operation is entered with H_LOG("<") and completed
 * with H_LOG(">"). Logging has to be switched on with H_LOGSTATE, and H_LOGLOCK comes before the
 * entries. An entry draws on the catalogue, the environment, public and private variables and the
 * record the caller stands on, and LogDir prepares all but the private variables. The tests follow
 * entries through nesting, closing, record locks and the end of the program, and read the log
 * table back to see what was stored.
 */
#include "framework/services/event_log.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "framework/services/catalog.h"
#include "framework/services/catalog_fixture.h"
#include "framework/services/end.h"
#include "framework/services/netuse.h"
#include "framework/services/service_fixture.h"
#include "framework/services/table_access.h"
#include "framework/services/table_layouts.h"
#include "xbase/compile.h"
#include "xbase/stdlib/dates.h"
#include "xbase/table/table_fixtures.h"

namespace services {
namespace {

using testing::run_to_end;
using testing::ServiceRuntime;
using xb::table::WorkArea;

// A data directory with the event log and a table "grsd" (key CODE).
struct LogDir {
  // Needs a ServiceRuntime made before it, because it declares variables in the current runtime.
  // The tables are written first and the catalogue is loaded from them afterwards.
  LogDir() {
    data = dir.path + "/";
    ::unsetenv("H_FIL0");
    ::setenv("STATION", "07", 1);
    ::setenv("USERNAME", "ana", 1);
    ::setenv("COMPUTERNAME", "PC1", 1);
    // The key list {"CODE"} is what lets an entry name the record: field SC02 receives "G1" from
    // it.
    testing::make_catalog(data + "FILES.DBF", {{"grsd", "GRSD", "", "Grupe", "", {}, {"CODE"}},
                                               {"hlog", "HLOG", "", "Lista evenimente", "", {}, {}}});
    testing::make_table(data + "GRSD.DBF", {{"CODE", 'C', 4, 0, 0}, {"NB_UPD", 'N', 3, 0, 0}},
                        {{{"CODE", xb::Value("G1")}, {"NB_UPD", xb::Value(5)}}});
    testing::make_table(data + "HLOG.DBF", layouts::hlog(), {});
    testing::answer_contention_quietly();
    load_catalog(data, "B");
    xb::rt().vars.declare_public("H_APPLCODE", xb::Value("B"));
    // The third element, the version, is what an entry stores in SA021.
    xb::rt().vars.declare_public("H_APPLIDNT", xb::eval_text("{'maker', 'VARMOLT', 'V 3.30', '2024'}"));
    xb::rt().vars.declare_public("DATAAPPL", xb::Value(xb::Date::from_ymd(2017, 3, 9)));
  }
  // Environment variables belong to the whole process, so they are removed here lest later tests
  // see this station and user.
  ~LogDir() {
    ::unsetenv("STATION");
    ::unsetenv("USERNAME");
    ::unsetenv("COMPUTERNAME");
  }
  // Opens grsd and stands on its record.
  void open_table() const { ASSERT_TRUE(H_USEALIAS(xb::Value("grsd"), nullptr)); }
  xb::testing::TempDir dir;
  std::string data;
};

// Reads a field as text whatever its type: numbers lose their decimals, dates become year, month
// and day as in "20170309", and text keeps its trailing blanks.
std::string field(WorkArea& a, const char* name) {
  const xb::Value v = a.get(a.field_index(name));
  if (v.is_number()) return std::to_string(static_cast<int>(v.num()));
  if (v.is_date()) return xb::dtos(v.date());
  return v.str_or();
}

// Dereferences the search result, so the log must be open. Tests that expect it closed call find
// themselves and compare with nullptr.
WorkArea& log_area() { return *xb::table::work_areas().find(slot_of("hlog")); }

TEST(EventLog, InactiveUntilSwitchedOn) {
  ServiceRuntime t;
  LogDir d;
  d.open_table();
  // While the log is off, these calls still report success, so a caller can log unconditionally
  // and carry on.
  EXPECT_TRUE(H_LOGLOCK());
  EXPECT_TRUE(H_LOG("<", xb::Value(), "nothing"));
  EXPECT_EQ(xb::table::work_areas().find(slot_of("hlog")), nullptr);  // not even opened
  // Returns the state before the call: false here, then true on the next line, where the request
  // to switch off has no effect.
  EXPECT_FALSE(H_LOGSTATE(xb::Value(true), xb::Value(true)));
  EXPECT_TRUE(H_LOGSTATE(xb::Value(false)));  // nothing switches it off
  EXPECT_TRUE(H_LOGVPSTATE());
}

TEST(EventLog, EntriesOfAnOperation) {
  ServiceRuntime t;
  LogDir d;
  d.open_table();
  H_LOGSTATE(xb::Value(true));
  // The private variables last as long as this frame; an entry takes its operation (SD01) and SC03
  // from them.
  xb::PrivateFrame frame;
  frame.declare("X_OPER", xb::Value("E"));
  frame.declare("NRFER", xb::Value("F12"));
  // Logging works in another area, and the caller must get its own back: later expressions such as
  // NB_UPD refer to the current one.
  const int caller = xb::table::work_areas().current_number();
  ASSERT_TRUE(H_LOGLOCK());
  ASSERT_TRUE(H_LOG("<", xb::Value(), "Modificare"));
  EXPECT_EQ(xb::table::work_areas().current_number(), caller);
  WorkArea& log = log_area();
  EXPECT_EQ(log.lastrec(), 1u);
  const std::pair<const char*, std::string> want[] = {
      {"SA00", "00000001"}, {"SA01", "B"},     {"SA021", "V 3.30"}, {"SA022", "20170309"},
      {"SA03", "20250115"}, {"SA04", "09:00:00"}, {"SB01", "07"},  {"SB02", "ana"},
      {"SB03", "PC1"},      {"SC01", "grsd"},  {"SC011", "Grupe"},  {"SC02", "G1"},
      {"SC03", "F12"},      {"SC04", "5"},     {"SD01", "E"},       {"SD02", "<"},
      {"SD03", "Modificare"},
  };
  for (const auto& [name, value] : want) {
    // Character fields are filled with blanks to their width, which the expected values leave out.
    std::string got = field(log, name);
    while (!got.empty() && got.back() == ' ') got.pop_back();
    EXPECT_EQ(got, value) << name;
  }
  // The operation ends: the same entry is completed.
  xb::table::current_table().lock_record(0, true);
  // The record changes between the two marks, so SC04 going from 5 to 6 shows that ">" reads the
  // counter again, while the record count stays 1.
  xb::eval_text("NB_UPD := 6");
  ASSERT_TRUE(H_LOG(">"));
  EXPECT_EQ(log.lastrec(), 1u);
  EXPECT_EQ(field(log, "SD02"), ">");
  EXPECT_EQ(field(log, "SC04"), "6");
  H_LOGUNLOCK();

  // A delete is stored as "S"; the next sequence number follows.
  frame.declare("X_OPER", xb::Value("D"));
  ASSERT_TRUE(H_LOGLOCK());
  // The empty value used earlier stored the record's key; false asks for none and SC02 stays
  // blank.
  ASSERT_TRUE(H_LOG("<", xb::Value(false), "Stergere"));
  EXPECT_EQ(field(log, "SA00"), "00000002");
  EXPECT_EQ(field(log, "SD01").substr(0, 1), "S");
  EXPECT_EQ(field(log, "SC02").find_first_not_of(' '), std::string::npos);  // no key asked for

  // An operation outside the list: no mark, no table; a given alias wins.
  frame.declare("X_OPER", xb::Value("EXTRAG"));
  // The fourth argument replaces the alias of the current table, which would have been "grsd".
  ASSERT_TRUE(H_LOG("<", xb::Value(), "x", xb::Value("sitb")));
  EXPECT_EQ(field(log, "SD02"), " ");
  EXPECT_EQ(field(log, "SC01"), "sitb");
  // The reference held in log is not to be used after this call, since it closes the area.
  H_LOGCLOSE();
  EXPECT_EQ(xb::table::work_areas().find(slot_of("hlog")), nullptr);
}

TEST(EventLog, SequenceSkipsMalformedNumbers) {
  ServiceRuntime t;
  LogDir d;
  // Writes the log anew over the empty one from LogDir. The last two numbers are malformed, so the
  // next one follows 00000007 and becomes 00000008, not 13.
  testing::make_table(d.data + "HLOG.DBF", layouts::hlog(),
                      {{{"SA00", xb::Value("00000007")}}, {{"SA00", xb::Value("ABC")}}, {{"SA00", xb::Value("12")}}});
  H_LOGSTATE(xb::Value(true));
  ASSERT_TRUE(H_LOGLOCK());
  ASSERT_TRUE(H_LOG("<", xb::Value(), "x"));
  EXPECT_EQ(field(log_area(), "SA00"), "00000008");
}

// An operation logged inside another: each ">" completes its own entry,
// wherever the log stands, also after the log was closed; an inner entry a
// break leaves open is dropped by its guard.
TEST(EventLog, NestedEntries) {
  ServiceRuntime t;
  LogDir d;
  H_LOGSTATE(xb::Value(true));
  xb::PrivateFrame frame;
  frame.declare("X_OPER", xb::Value("O"));
  ASSERT_TRUE(H_LOGLOCK());
  ASSERT_TRUE(H_LOG("<", xb::Value(), "outer"));
  {
    // The guard surrounds an inner operation that completes normally, so it has nothing to drop
    // and the outer entry stays open.
    const LogEntryGuard guard;
    ASSERT_TRUE(H_LOG("<", xb::Value(), "inner"));
    ASSERT_TRUE(H_LOG(">"));
    try {
      const LogEntryGuard broken;
      ASSERT_TRUE(H_LOG("<", xb::Value(), "left by a break"));
      // Unwinding destroys the guard, which forgets entry 3 without completing it. Otherwise the
      // later ">" would complete that entry instead of the outer one.
      throw xb::Break{};
    } catch (const xb::Break&) {
    }
  }
  H_LOGCLOSE();
  ASSERT_TRUE(H_LOGLOCK());
  // Completes record 1, although the log was closed and reopened since its "<".
  ASSERT_TRUE(H_LOG(">"));
  ASSERT_TRUE(xb::testing::use(d.data + "HLOG.DBF", "CHECK", true, true));
  WorkArea& log = xb::table::current_table();
  ASSERT_EQ(log.lastrec(), 3u);
  // In order of appending: outer, inner, and the one left by the break, which keeps its "<".
  const char* marks[] = {">", ">", "<"};
  for (std::uint32_t n = 1; n <= 3; ++n) {
    log.go_to(n);
    EXPECT_EQ(field(log, "SD02"), marks[n - 1]) << n;
  }
  // Nothing is open any more.
  auto ending = run_to_end(t, [] { H_LOG(">"); });
  // A ">" with no open entry is an error in the calling order and ends the program with code 1.
  EXPECT_EQ(ending.code, 1);
  EXPECT_NE(ending.console.find("secventa de apelare h_log()"), std::string::npos);
}

// With only a record lock of the log, "<" numbers and appends under the
// file lock and hands the record lock back; another station can then lock
// the log's file.
TEST(EventLog, NumberingUnderTheFileLock) {
  ServiceRuntime t;
  LogDir d;
  testing::make_table(d.data + "HLOG.DBF", layouts::hlog(), {{{"SA00", xb::Value("00000004")}}});
  H_LOGSTATE(xb::Value(true));
  xb::PrivateFrame frame;
  frame.declare("X_OPER", xb::Value("E"));
  ASSERT_TRUE(H_LOGLOCK("R"));
  WorkArea& log = log_area();
  // A copy taken before the entry, to show that the same record locks are back once the file lock
  // has been given up.
  const std::vector<std::uint32_t> held = log.locked_records();
  ASSERT_TRUE(H_LOG("<", xb::Value(), "x"));
  EXPECT_EQ(field(log, "SA00"), "00000005");
  EXPECT_FALSE(log.file_locked());
  EXPECT_EQ(log.locked_records(), held);
  {
    // A second runtime with work areas of its own plays the other station while the first still
    // has the log open.
    ServiceRuntime other;
    ASSERT_TRUE(xb::testing::use(d.data + "HLOG.DBF", "OTHER", true));
    WorkArea& o = xb::table::current_table();
    // Record 1 was there from the start, so the new entry is record 2.
    o.go_to(2);
    EXPECT_TRUE(o.lock_record(0, true));  // the new entry is not left locked
    o.unlock();
    xb::RuntimeScope back(t.runtime);
  }
  ASSERT_TRUE(H_LOG(">"));
  // The log may stand on another record after ">", so the entry is looked up by its number.
  log.go_to(2);
  EXPECT_EQ(field(log, "SD02"), ">");
}

TEST(EventLog, CallingOrderAndRegime) {
  ServiceRuntime t;
  LogDir d;
  H_LOGSTATE(xb::Value(true));
  ASSERT_TRUE(H_LOGLOCK());
  auto ending = run_to_end(t, [] { H_LOG(">"); });
  EXPECT_EQ(ending.code, 1);
  EXPECT_NE(ending.console.find("EROARE: secventa de apelare h_log()"), std::string::npos);
  // Closed here because the checks below take an absent log area as proof that nothing was opened.
  H_LOGCLOSE();

  // In consultation only nothing is written.
  set_access_regime('R');
  xb::PrivateFrame frame;
  frame.declare("X_OPER", xb::Value("V"));
  // In regime 'R' the calls report success without opening the log, so the caller's operation is
  // not held up.
  EXPECT_TRUE(H_LOGLOCK());
  EXPECT_TRUE(H_LOG("<", xb::Value(), "x"));
  EXPECT_EQ(xb::table::work_areas().find(slot_of("hlog")), nullptr);
  // Nor with a read-only log.
  set_access_regime('W');
  // The regime is back to 'W', so the log's own mode is now the sole reason for writing nothing.
  set_slot_mode(slot_of("hlog"), "R");
  EXPECT_TRUE(H_LOG("<", xb::Value(), "x"));
  EXPECT_EQ(xb::table::work_areas().find(slot_of("hlog")), nullptr);
}

TEST(EventLog, TheEndOfTheProgramIsLogged) {
  ServiceRuntime t;
  LogDir d;
  H_LOGSTATE(xb::Value(true));
  // Lets H_END write an entry by itself: the test makes no H_LOGLOCK or H_LOG call, yet one record
  // is found afterwards.
  connect_log_to_end();
  auto ending = run_to_end(t, [] { H_END(1, "Fisierul Stare absent !"); });
  EXPECT_EQ(ending.code, 1);
  ASSERT_TRUE(xb::testing::use(d.data + "HLOG.DBF", "CHECK", true, true));
  WorkArea& log = xb::table::current_table();
  EXPECT_EQ(log.lastrec(), 1u);
  std::string text = field(log, "SD03");
  // The message is 23 characters long; comparing that many leaves out the blanks that fill the
  // field.
  EXPECT_EQ(text.substr(0, 23), "Fisierul Stare absent !");
}

}  // namespace
}  // namespace services
