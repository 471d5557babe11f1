#include "mkdemo/full_demo.h"

#include "mkdemo/demo_dir.h"
#include "mkdemo/demo_statements.h"
#include "mkdemo/export_demo.h"
#include "mkdemo/print_types.h"
#include "mkdemo/statement_tables.h"

namespace mkdemo {

std::string make_full_demo(const std::string& dir, const std::string& password) {
  std::string error = make_demo_directory(dir, password);
  if (!error.empty()) return error;
  // Catalogued first, then filled: the demo group replaces the empty tables.
  make_statement_tables(dir);
  make_print_types(dir);
  make_demo_statements(dir, LedgerSize::S);
  add_export_demo(dir);
  return "";
}

}  // namespace mkdemo
