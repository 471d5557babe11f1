/*
 * Builds the complete demo by running the single builders in a fixed order, from the framework
 * tables to the files that extend them.
 */
#include "mkdemo/full_demo.h"

#include "mkdemo/cf_demo.h"
#include "mkdemo/demo_dir.h"
#include "mkdemo/demo_lists.h"
#include "mkdemo/demo_rates.h"
#include "mkdemo/demo_statements.h"
#include "mkdemo/engine_demo.h"
#include "mkdemo/export_demo.h"
#include "mkdemo/maintenance_demo.h"
#include "mkdemo/print_types.h"
#include "mkdemo/statement_tables.h"
#include "mkdemo/supplementary_demo.h"
#include "mkdemo/utility_demo.h"

namespace mkdemo {

std::string make_full_demo(const std::string& dir, const std::string& password) {
  std::string error = make_demo_directory(dir, password);
  // Only this first step reports by text; the ledger and statement builders throw, so a caller
  // must handle both.
  if (!error.empty()) return error;
  // Catalogued first, then filled: the demo group replaces the empty tables.
  make_statement_tables(dir);
  make_print_types(dir);
  make_reference_demo(dir);
  make_demo_lists(dir);
  make_demo_statements(dir, LedgerSize::S);
  // Has to precede add_engine_demo, which appends to GCMD with the index written here.
  add_export_demo(dir);
  add_supplementary_demo(dir);
  add_utility_demo(dir);
  add_rates_demo(dir);
  add_engine_demo(dir);
  add_maintenance_code(dir);
  return "";
}

}  // namespace mkdemo
