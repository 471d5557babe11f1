/*
 * Prepares the package directory and adds two utility commands to the general command table, then
 * writes that table's index.
 */
#include "mkdemo/utility_demo.h"

#include <stdexcept>

#include "mkdemo/demo_commands.h"
#include "mkdemo/demo_dir.h"
#include "xbase/filesystem.h"
#include "xbase/runtime.h"

namespace mkdemo {

void add_utility_demo(const std::string& dir) {
  std::string d = dir;
  if (!d.empty() && d.back() != '/') d += '/';
  xb::FileSystem& fs = xb::rt().fs();
  // An existing directory is kept, so the step can be repeated.
  if (!fs.is_dir(d + "TMP/TMPB") && fs.mkdir(d + "TMP/TMPB", 0777) != 0) throw std::runtime_error("cannot make " + d + "TMP/TMPB");
  append_rows(d + "GCMD.DBF",
              {general_command("UU01", "Mesaj utilitar",
                               "NEWMSG()\r\nPUTMSG('Comanda utilitara demonstrativa')\r\nINKEY(0)\r\nENDMSG()\r\n"),
               general_command("UU02", "Actualizare baza de date", "X_UPDATE()\r\n")});
  // Has to follow append_rows, or the index would lack UU01 and UU02.
  write_index(d + "GCMD.DBF", d + "GCMD1.NTX", "COD");
}

}  // namespace mkdemo
