#include "mkdemo/ledger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/test_runtime.h"
#include "xbase/table/table_fixtures.h"

namespace mkdemo {
namespace {

const std::string kOracle = (std::filesystem::path(__FILE__).parent_path() / "../../tools/mkdemo/oracle").string();

std::string check(const std::string& dir) {
  return xb::testing::run_command("cd '" + kOracle + "' && /usr/bin/python3 check_ledger.py '" + dir + "' 2>&1");
}

// A generated ledger read back by an independent reader: its sizes, the
// roll-up of every account above a leaf, the leaves' turnovers against the
// archive, balanced openings; and the same seed gives the same files.
TEST(GeneratedLedger, ConsistentSizedAndRepeatable) {
  xb::testing::TempDir dir;
  xb::testing::TestRuntime t;
  const LedgerSpec spec = ledger_spec(LedgerSize::S);
  const LedgerSummary first = make_ledger(dir.file("a"), spec);
  EXPECT_EQ(first.postings, 20000);
  EXPECT_GT(first.accounts, 900);
  EXPECT_LT(first.accounts, 1100);
  EXPECT_EQ(check(dir.file("a")), "ok " + std::to_string(first.accounts) + " 20000\n");

  make_ledger(dir.file("b"), spec);
  LedgerSpec other = spec;
  other.seed = 2;
  make_ledger(dir.file("c"), other);
  for (const char* file : {"BALANTA.DBF", "PLANCONT.DBF", "PLANCONT.NTX", "ARHIVA/ARHCM.DBF", "ARHIVA/ARHCMD.NTX"}) {
    const std::string a = xb::testing::read_bytes(dir.file("a/") + file);
    EXPECT_FALSE(a.empty()) << file;
    EXPECT_EQ(a, xb::testing::read_bytes(dir.file("b/") + file)) << file;
  }
  EXPECT_NE(xb::testing::read_bytes(dir.file("a/ARHIVA/ARHCM.DBF")), xb::testing::read_bytes(dir.file("c/ARHIVA/ARHCM.DBF")));
}

// A ledger given row by row is written as given; the checker finds a
// synthetic row that is not the sum of its analytics and a turnover that
// its postings do not explain.
TEST(WrittenLedger, CheckerFindsBrokenRollUpAndTurnover) {
  xb::testing::TempDir dir;
  xb::testing::TestRuntime t;
  Ledger ledger;
  ledger.year = 2023;
  ledger.accounts = {{"4", "", "Terti", ' ', true},       {"41", "", "Clienti", ' ', true},
                     {"411", "", "Clienti", 'A', true},   {"411.00001", "", "Client 1", 'A', true},
                     {"5", "", "Trezorerie", ' ', true},  {"512", "", "Banci", 'A', true}};
  auto row = [](const char* code, Cents s0db, Cents s0cr, Cents rdb2, Cents rcr2) {
    BalanceRow b;
    b.code = code;
    b.s0db = s0db;
    b.s0cr = s0cr;
    b.rdb[1] = rdb2;
    b.rcr[1] = rcr2;
    return b;
  };
  ledger.balances = {row("4", 100, 0, 0, 700), row("41", 100, 0, 0, 700), row("411", 100, 0, 0, 700),
                     row("411.00001", 100, 0, 0, 700), row("5", 0, 100, 700, 0), row("512", 0, 100, 700, 0)};
  ledger.postings = {{"512", "411.00001", 2, 700}};
  write_ledger(dir.path, ledger);
  EXPECT_EQ(check(dir.path), "ok 6 1\n");

  ledger.balances[2].s0db = 101;
  ledger.postings[0].value = 600;
  write_ledger(dir.path, ledger);
  const std::string faults = check(dir.path);
  EXPECT_NE(faults.find("411 is not the roll-up of its accounts"), std::string::npos) << faults;
  EXPECT_NE(faults.find("turnovers of 411.00001 differ from its postings"), std::string::npos) << faults;
}

}  // namespace
}  // namespace mkdemo
