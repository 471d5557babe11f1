/*
 * Fills the registry it is given with the io routines by calling the families' register functions
 * in turn, all on that same registry.
 */
#include "xbase/functions.h"
#include "xbase/io/families.h"
#include "xbase/io/printer.h"

namespace xb {

void register_io_functions(Registry& r) {
  io::register_handle_functions(r);
  io::register_file_functions(r);
  io::register_name_functions(r);
  io::register_directory_functions(r);
  io::register_memo_line_functions(r);
  io::register_console_functions(r);
  io::register_setting_functions(r);
  io::register_parse_functions(r);
  io::register_regex_functions(r);
  io::register_printer_functions(r);
}

}  // namespace xb
