// The account look-up window over the demo's current-year database (the S
// ledger tools/mkdemo writes), for April to September: every balance
// screen PgDn reaches, from the first qualifying account to the last, holds
// the figures and labels an independent reading of the database's files
// gives (tools/mkdemo/oracle/account_window_oracle.py).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "accounts_fixture.h"
#include "formula/accounts/account_window.h"
#include "formula/accounts/database.h"
#include "framework/ui/keys.h"
#include "framework/ui/kind_support.h"
#include "framework/ui/window.h"
#include "mkdemo/demo_statements.h"
#include "xbase/table/table_fixtures.h"

namespace formula::accounts {
namespace {

using testing::ymd;
using xb::Value;

const std::string kOracle = (std::filesystem::path(__FILE__).parent_path() / "../../../tools/mkdemo/oracle").string();
constexpr int kF7 = -6;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// A balance screen read back in the oracle's form:
// Q|code|unit|label|heading|figures of rows 6, 8, 9, 10, 12, 15, 16, 17.
std::string screen_line(const std::string& screen) {
  const std::vector<std::string> rows = lines_of(screen);
  std::size_t r1 = 0, col = std::string::npos;
  for (; r1 < rows.size(); ++r1) {
    if ((col = rows[r1].find("Cont: ")) != std::string::npos) break;
  }
  if (col == std::string::npos || r1 + 17 >= rows.size()) return "(no balance screen)";
  const std::size_t r0 = r1 - 1, c0 = col - 3;
  const auto at = [&](int row, std::size_t c, std::size_t n) {
    return ui::trim(rows[r0 + static_cast<std::size_t>(row)].substr(c0 + c, n));
  };
  const std::string& first = rows[r1];
  const std::size_t arrow = first.find(" --> ");
  std::string line = std::string("Q|").append(ui::trim(first.substr(col + 6, arrow - col - 6)));
  for (const std::string& part : {at(2, 9, 3), at(6, 9, 4), at(4, 30, 6)}) line.append("|").append(part);
  for (int row : {6, 8, 9, 10, 12, 15, 16, 17}) line.append("|").append(at(row, 30, 15)).append("|").append(at(row, 51, 15));
  return line;
}

TEST(AccountWindowOnTheDemo, EveryBalanceScreenHoldsTheIndependentFigures) {
  testing::LedgerFixture f;
  // The demo's current year, as make_demo_statements writes it (the group's
  // own tables are the fixture's).
  const std::string database = f.dir.path + "/" + mkdemo::kCurrentYearDir;
  mkdemo::make_ledger(database, mkdemo::ledger_spec(mkdemo::LedgerSize::S, 2023, 2));
  f.period(1, "P1", ymd(2023, 4, 1), ymd(2023, 9, 30), std::string("..\\") + mkdemo::kCurrentYearDir);

  const std::vector<std::string> expected =
      lines_of(xb::testing::run_command("cd '" + kOracle + "' && /usr/bin/python3 account_window_oracle.py '" +
                                        database + "' 4 9 2>&1"));
  // The open accounts before the first with a screen (classes and groups).
  std::size_t before = 0;
  while (before < expected.size() && expected[before][0] == '-') ++before;
  std::vector<std::string> screens;
  for (const std::string& e : expected) {
    if (e[0] == 'Q') screens.push_back(e);
  }
  ASSERT_GT(screens.size(), 500u) << (expected.empty() ? "" : expected[0]);

  std::vector<std::string> shots;
  ui::global_keys().arr().items.push_back(ui::Key::make(Value(kF7), "", ui::native([&](std::span<const Value>) {
                                            std::string screen;
                                            for (int r = 0; r < 25; ++r) screen += f.console.row_text(r) + "\n";
                                            shots.push_back(screen);
                                            return Value();
                                          })).value());
  xb::KeyScript& script = f.console.script();
  script.wait(0.5);
  for (std::size_t i = 0; i < before; ++i) script.key("Down");
  script.wait(0.5).key("Alt+V").key("F7");
  for (std::size_t i = 1; i < screens.size(); ++i) script.key("PgDn").key("F7");
  script.key("PgDn").wait(0.5).key("F7").key("Esc");

  DatabaseRun run;
  ASSERT_TRUE(OPEN_FDB("P1", false));
  EXPECT_FALSE(HLP_CONT(Value(3), Value(2), Value(21), Value(database)));
  ASSERT_EQ(shots.size(), screens.size() + 1);
  int differ = 0, quantities = 0;
  for (std::size_t i = 0; i < screens.size(); ++i) {
    const std::string got = screen_line(shots[i]);
    quantities += got.find("|Stoc|") != std::string::npos;
    if (got != screens[i] && ++differ <= 5) ADD_FAILURE() << "screen " << i << "\n got: " << got << "\nwant: " << screens[i];
  }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(quantities, 0);
  // Past the last account the screen ends, back in the list.
  EXPECT_EQ(shots.back().find("CONT BALANTA"), std::string::npos);
}

}  // namespace
}  // namespace formula::accounts
