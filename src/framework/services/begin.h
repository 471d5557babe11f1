// Start-up (H_BEGIN): prepares the console, the runtime settings, the
// framework's shared state and the file catalog, then loads the colour
// table and marks the framework as started.
//
// The application declares before the call (PRIVATE, visible to H_BEGIN):
// H_APPLIDNT {maker line, program name, version text, year}, H_APPLCODE
// (its one-letter code) and the fil_<alias> variables of its own tables.
// H_BEGIN then, in order:
//   1. declares H_OSPATHS and makes the data directory: trimmed, environment
//      reference and separators mapped, with one trailing separator ("" for
//      the current directory);
//   2. declares the framework's PUBLIC state (help-row texts, the seven
//      catalog arrays, H_APPLNAME, H_DOCUTIL, fil_file = 1 and the
//      framework's own fil_<alias> variables, empty);
//   3. selects the terminal code page named by H_TERMCP (and H_HOSTCP);
//   6. saves what the end restores (screen, cursor, colours, error block)
//      and installs H_ERROR as the error block; the break key goes off;
//   7. shows the first screen (the block, unless the show flag is false);
//   9. sets the runtime: deleted records hidden, prefix comparison, cursor
//      off, Esc not ending a read, bell, soft seek and scoreboard off,
//      four-digit years, epoch 1950, "dd/mm/yyyy", no F1 handler;
//  11. loads the catalog of the data directory;
//  12. requires the entries comp, apl, lst and tmp (with an existing
//      directory), ending the program with code 1 and its message when one
//      is missing;
//  13. makes the paths of tmp (and of prn when it lies under the data
//      directory) absolute, without trailing separator;
//  14. reads the application's record of apl (exact code): its name and
//      its colour table;
//  15. loads the colour palettes;
//  16. sets the started flag.
// A catalog entry whose fil_<alias> variable nobody declared is loaded but
// its variable ends with H_BEGIN.
//
// Reloading (reload true) runs only steps 1 and 10-14: the slot variables
// of every alias the catalog lists go empty, the catalog arrays are emptied,
// and the catalog is loaded again.
//
// The console of this program has no title or close box to set, and in
// the utility edition (platform::Edition) H_BEGIN takes the same road.
// Every failure ends the program through H_END; H_BEGIN returns only when
// the framework has started.
#pragma once

#include <string>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace services {

void H_BEGIN(const std::string& data_dir, const xb::Value& first_screen = {}, const xb::Value& show = {},
             bool reload = false);

// The data directory as H_BEGIN made it (with its trailing separator).
std::string data_directory();

// H_BEGIN for stored expressions.
void register_begin_functions(xb::Registry& r);

}  // namespace services
