// Registration of the runtime's routines for stored expressions. Each
// program's main() calls register_runtime_functions once on the process
// registry before it starts a runtime.
#pragma once

#include "xbase/registry.h"

namespace xb {

void register_expression_functions(Registry& r);  // EVAL, TYPE, macro helpers
void register_standard_functions(Registry& r);    // strings, numbers, dates, arrays, hashes
void register_io_functions(Registry& r);          // files, directories, console, SET
void register_table_functions(Registry& r);       // work areas, DBF, NTX, locks
void register_terminal_functions(Registry& r);    // screen, keyboard, mouse
void register_object_functions(Registry& r);      // XML, HTML, CREATEOBJECT
// (the HTTP client, xbase/net, is a library of its own: its users register it)

// All of the above.
void register_runtime_functions(Registry& r);

}  // namespace xb
