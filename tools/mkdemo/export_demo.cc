#include "mkdemo/export_demo.h"

#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "mkdemo/demo_commands.h"
#include "mkdemo/demo_dir.h"
#include "xbase/filesystem.h"
#include "xbase/runtime.h"

namespace mkdemo {

void add_export_demo(const std::string& dir) {
  std::string d = dir;
  if (!d.empty() && d.back() != '/') d += '/';
  xb::FileSystem& fs = xb::rt().fs();
  if (!fs.is_dir(d + "EXPORT") && fs.mkdir(d + "EXPORT", 0777) != 0) throw std::runtime_error("cannot make " + d + "EXPORT");
  append_rows(d + "FILES.DBF", {{{"ALIAS", xb::Value("bexp")},
                                 {"NAME", xb::Value("")},
                                 {"PATH", xb::Value("EXPORT")},
                                 {"USER", xb::Value("Export situatii")},
                                 {"USER_SG", xb::Value("Export situatii")}}});
  append_rows(d + "GCMD.DBF", {general_command("EXPSIT", "Export situatii", "EXP_ALEGERE()\r\n"),
                               general_command("RUND", "Deschidere fisier",
                                               "IF(VALTYPE(X_1) == 'A', H_DOS({X_1[1], X_1[2]}, .F., .F.), "
                                               "H_MESHLP('Fisier: ' + X_1, 0))\r\n")});
  write_index(d + "GCMD.DBF", d + "GCMD1.NTX", "COD");
}

}  // namespace mkdemo
