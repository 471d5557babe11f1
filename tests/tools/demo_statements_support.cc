/*
 * Generates the demo statement databases in a scratch directory, opens the statement tables on
 * them, runs the extraction with scripted keys, and gives the same directory to a Python script
 * whose output is returned. Checks made on the way are EXPECTs, so a failed one is recorded
 * against the calling test while the function still goes on to the script and returns its text.
 */
#include "demo_statements_support.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <mutex>
#include <string>

#include "formula/accounts/database.h"
#include "formula/accounts/register.h"
#include "formula/extraction/register.h"
#include "formula/extraction/runs.h"
#include "formula/register.h"
#include "framework/ui/ui_support.h"
#include "mkdemo/demo_statements.h"
#include "statement_tables/layouts.h"
#include "xbase/table/table_fixtures.h"

namespace mkdemo {
namespace {

// Found from the path this source was compiled under, so the source tree must be there when the
// test runs.
const std::string kExtractOracle = (std::filesystem::path(__FILE__).parent_path() / "../../tools/mkdemo/oracle").string();

}  // namespace

std::string extract_and_compare(LedgerSize size) {
  static std::once_flag once;
  // The registry belongs to the process, so a second call in one program skips the registration.
  std::call_once(once, [] {
    formula::register_formula_functions(*xb::process_registry());
    formula::accounts::register_account_functions(*xb::process_registry());
    formula::extraction::register_extraction_functions(*xb::process_registry());
  });
  ui::testing::ScratchDir dir;
  ui::testing::Console console;
  ::unsetenv("STATION");
  const std::string data = dir.path + "/DATE/";
  make_demo_statements(data, size);
  xb::rt().settings.default_dir = data;
  xb::rt().settings.deleted = true;
  for (const statements::StatementTable& table : statements::statement_tables()) {
    xb::table::UseSpec spec;
    spec.path = data + std::string(table.file) + ".DBF";
    spec.alias = std::string(table.alias);
    spec.indexes = {data + std::string(table.index) + ".NTX"};
    spec.mode.shared = true;
    // A new area per table keeps the earlier ones open beside it for the extraction.
    spec.new_area = true;
    EXPECT_TRUE(xb::table::work_areas().use(spec));
  }
  // Queued before SEL_EXTRAGERE, which runs to its end within the call and leaves no later moment
  // to give keys.
  console.script().key("Left").key("Enter");
  formula::extraction::SEL_EXTRAGERE({"A001", "A002", "A003"}, "Grupa A");
  const std::string list = xb::testing::read_bytes(data + "CORERR.TXT");
  EXPECT_NE(list.find("Numar erori de extragere: 0"), std::string::npos) << list;
  // Three codes are extracted, yet two ledger opens are expected.
  EXPECT_EQ(formula::accounts::ledger_stats().opens, 2);
  // The tables are closed before another process reads their files.
  xb::table::work_areas().close_all();
  // Error output is merged in, so a Python failure shows in the text the caller prints when it
  // lacks "ok ".
  return xb::testing::run_command("cd '" + kExtractOracle + "' && /usr/bin/python3 extract_oracle.py '" + data + "' 2>&1");
}


}  // namespace mkdemo
