// The run of an update script once every gate has passed: the application
// table held, the log's header, the script under a protected block and an
// error block of its own, the version recorded after a clean run, the log's
// closing lines and the notes entry.
#pragma once

#include <string>

#include "linux/update_script.h"

namespace updates {

struct UpdateRun {
  std::string program;     // as the update names it ("VARMOLTU")
  std::string code;        // the application code
  std::string link;        // where the file came from
  std::string file;        // the downloaded file in the temporary directory
  std::string db_version;  // apl.V, trimmed
  std::string log;         // the log's full path
  std::string company;
  std::string database;    // the data directory's name
  std::string maker_page;
  UpdateScript script;
  // What the run left.
  bool result = false;          // the script's result
  bool failed = false;          // UPDATE["ERR"] set, or a run-time error
  std::string error;            // the run-time error's description
  bool version_written = false;
};

// The version without blanks and dots ("V 3.31": "V331").
std::string version_tag(const std::string& version);

// The script's first structural fault ("" when it has none).
std::string update_script_fault(const std::string& body);

// Steps from the application table's lock to the notes entry. False when
// the update ended before the script ran (its message shown).
bool run_update_script(UpdateRun& run);

}  // namespace updates
