// The registration of each family of routines of this folder; called by
// register_io_functions.
#pragma once

#include "xbase/registry.h"

namespace xb::io {

void register_handle_functions(Registry& r);     // FOPEN, FCREATE, FREAD...
void register_file_functions(Registry& r);       // FILE, FERASE, MEMOREAD...
void register_name_functions(Registry& r);       // HB_FNAMESPLIT, HB_FNAMEMERGE
void register_directory_functions(Registry& r);  // DIRECTORY, MAKEDIR, CURDIR...
void register_memo_line_functions(Registry& r);  // MEMOLINE, MLCOUNT, MLPOS
void register_console_functions(Registry& r);    // QOUT, QQOUT, OUTSTD, OUTERR
void register_setting_functions(Registry& r);    // SET, READEXIT, VERSION...
void register_parse_functions(Registry& r);      // FPARSE, FPARSELINE, FPARSEEX
void register_regex_functions(Registry& r);      // HB_REGEX...

}  // namespace xb::io
