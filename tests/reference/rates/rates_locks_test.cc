// The exchange-rate table locked by a second workstation (its own runtime
// on the same data directory): the selective delete and the bank run wait
// out the lock, are abandoned, say so and write nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "framework/services/begin.h"
#include "framework/services/station.h"
#include "framework/services/table_access.h"
#include "reference/rates/bnr_fixture.h"
#include "reference/rates/bnr_frames.h"
#include "reference/rates/rates_catalog.h"
#include "reference/rates/rates_screen_fixture.h"
#include "xbase/table/areas.h"

namespace reference {
namespace {

using testing::RatesScreen;
using xb::Value;

// The other workstation: started on the directory, holding the file lock
// of "csch" for its life. Its runtime is current only inside the
// constructor and the destructor.
struct LockingStation : shell::testing::Console {
  explicit LockingStation(RatesScreen& first) : back_to(first.t.runtime) {
    xb::RuntimeScope self(t.runtime);
    ::unsetenv("H_FIL0");
    shell::declare_program_state(program);
    services::H_BEGIN(first.dir.path);
    services::X_CITESTE();
    EXPECT_TRUE(use.open(Value("csch")));
    EXPECT_TRUE(xb::table::aliased_table("csch").lock_file());
  }
  ~LockingStation() {
    xb::RuntimeScope self(t.runtime);
    use.close();
  }
  xb::PrivateFrame program;
  services::TableUse use;
  xb::RuntimeScope back_to;  // the first station current again
};

// The wait for the lock is used up (10 seconds on the clock): Abandon.
constexpr const char* kAbandonTheLock = "wait 12\nRight\nEnter\n";

TEST(RatesLocks, SelectiveDeleteUnderAnotherStationsLockDeletesNothing) {
  RatesScreen s;
  s.rows({{"EUR", "20240105", 4.97, 0}, {"USD", "20240105", 4.5, 0}});
  auto other = std::make_unique<LockingStation>(s);
  // The browse filtered on USD; Stergere / selectiva, D.
  s.keys((std::string("Ctrl+Right\n\"USD\"\nEnter\nRight\nRight\nEnter\nDown\nEnter\n\"D\"\nEnter\n") +
          kAbandonTheLock)
             .c_str());
  // The message stays a second: the screen is taken while it does.
  s.terminal.set_idle_limit(0.5);
  const std::string screen = s.screen_when_waiting([] { OP_CSCH(Value(""), Value()); });
  EXPECT_NE(screen.find("Stergere NEREUSITA !"), std::string::npos) << screen;
  other.reset();
  xb::table::work_areas().close_all();  // the catalog was left where it waited
  EXPECT_EQ(s.stored().size(), 2u);
}

TEST(RatesLocks, BankRunUnderAnotherStationsLockLogsItAndWritesNothing) {
  testing::BnrServer server;
  server.put_latest(testing::make_bnr_latest(testing::ymd(2024, 1, 12)));
  server.put_year(2024, testing::make_bnr_year(2024, testing::ymd(2024, 1, 12)));
  server.put_year(2023, testing::make_bnr_year(2023));
  RatesScreen s(server.parameters().substr(std::string("[CURS_SCHIMB]\r\n").size()));
  testing::short_bank_waits();
  auto other = std::make_unique<LockingStation>(s);
  s.keys((std::string("Ctrl+Y\n\"08012024\"\nEnter\nCtrl+Y\n\"10012024\"\nEnter\nCtrl+Y\n\"EUR,\"\nEnter\n\"D\"\nEnter\n") +
          kAbandonTheLock + "Esc\n")
             .c_str());
  {
    services::TableUse use;
    ASSERT_TRUE(use.open(Value(xb::make_array({Value("csch"), Value("dict")}))));
    EXPECT_TRUE(CSCH_BNROPE());
  }
  other.reset();
  EXPECT_TRUE(s.stored().empty());
  std::ifstream log(s.dir.path + "/TMP/BNROPE" + services::H_STATID() + ".TXT", std::ios::binary);
  std::vector<std::string> lines;
  for (std::string l; std::getline(log, l);) lines.push_back(l.substr(0, l.find('\r')));
  ASSERT_GE(lines.size(), 16u);
  EXPECT_EQ(lines[12], "*** Erorare blocare fisiere");
  EXPECT_EQ(lines[13], std::string(90, '-'));
  EXPECT_EQ(lines[14], "Numar erori:    1, numar atentionari:    0");
}

}  // namespace
}  // namespace reference
