// What the print benchmarks set up: every routine registered (before the
// runtime is made), and a list catalog `lst` in a directory of their own.
#pragma once

#include <string>

#include "framework/services/catalog.h"
#include "framework/services/register.h"
#include "framework/services/table_layouts.h"
#include "framework/ui/register.h"
#include "print/register.h"
#include "xbase/functions.h"
#include "xbase/runtime.h"
#include "xbase/table/dbf.h"

namespace bench {

inline void register_print_routines() {
  xb::Registry& r = *xb::process_registry();
  xb::register_runtime_functions(r);
  ui::register_ui_functions(r);
  services::register_service_functions(r);
  print::register_print_functions(r);
}

// The list catalog LST.DBF in `dir` (which exists), catalogued as `lst`,
// and the application code "B".
inline void catalogue_lists(xb::Runtime& runtime, const std::string& dir) {
  xb::table::create_table(dir + "LST.DBF", services::layouts::lst());
  services::declare_catalog();
  services::CatalogEntry lst;
  lst.path = dir;
  lst.name = dir + "LST";
  runtime.vars.declare_public("fil_lst", xb::Value(services::append_entry(lst)));
  runtime.vars.declare_public("H_APPLCODE", xb::Value("B"));
}

}  // namespace bench
