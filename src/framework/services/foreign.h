// Tables of another application's database, reached through that
// database's own FILES.DBF.
//
// X_MAPW puts the tables into this run's catalog, read-only, so they open
// by alias like any other; the catalog must already name the database's
// directory under an alias equal to the application's code. The object
// h_ExtUse (H_EXTUSE) opens tables of a database directory in work areas of
// their own, outside the catalog.
#pragma once

#include <string>
#include <vector>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace services {

// X_MAPW: `aliases` is a name, or an array of names, {name} or {name,
// local alias}. True when every table was connected; on a failure with a
// message (and unless `show` is false) a window " Conectare nereusita ! "
// shows it. The catalog tables it opened are closed and the work area
// current on entry is selected again in every case.
bool X_MAPW(const std::string& appl_code, const std::string& appl_name, const xb::Value& aliases, bool show = true);
// The message the last X_MAPW failed with ("" when none, or when an open
// failed without one).
std::string last_mapw_error();

// H_EXTUSE: a new h_ExtUse object. Messages: Init(path, appl code, modes,
// wait), afis (assignable: the tables wanted), open(), close(), serrmsg,
// fil0 (assignable).
xb::Value H_EXTUSE();

void register_foreign_functions(xb::Registry& r);

}  // namespace services
