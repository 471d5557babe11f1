// What an export needs to know about a statement beyond its rows, read from
// the tables and the running program: the statement's name ("sitb" DENUM),
// its group's period label ("grsi" CP_S of the code's first letter), the
// company's name, locality and fiscal code (X_SOCDATA), today's date and
// the time of day. "sitb" and "grsi" must be open; their records are put
// back. A statement or group not found leaves its texts empty.
//
// EXPORTSIT (format, destination file) for stored expressions exports the
// current statement of "sitb" ("drdb" and "rndb" open too) and gives true on
// success; the journal lines of a failure go to the message row.
#pragma once

#include <string>

#include "formula/statement_export.h"
#include "xbase/registry.h"

namespace formula {

StatementExport statement_export_of(const std::string& code, const std::string& format,
                                    const std::string& destination);

void register_export_source_functions(xb::Registry& r);

}  // namespace formula
