/*
 * Walks APL.DBF and adds "M" to OPT where the letter is lacking, so a second run changes nothing.
 */
#include "mkdemo/maintenance_demo.h"

#include "mkdemo/demo_dir.h"
#include "xbase/blanks.h"
#include "xbase/table/workarea.h"

namespace mkdemo {

void add_maintenance_code(const std::string& dir) {
  const DemoTable apl(dir + "/APL.DBF", "MKAPLOPT");
  xb::table::WorkArea& a = *apl;
  const int opt = a.field_index("OPT");
  // Without an OPT field the loop body never runs.
  for (a.go_top(); opt >= 0 && !a.eof(); a.skip(1)) {
    std::string options = xb::trim(a.get(opt).str_or());
    if (options.find('M') == std::string::npos) options += "M";
    apl.put("OPT", xb::Value(options));
  }
}

}  // namespace mkdemo
