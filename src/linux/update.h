// X_UPDATE: brings the database to a new version with the maker's update
// file. It chooses the source (the maker's address, or H_UPD_LINK: an
// address or a directory), fetches the file into the temporary directory,
// reads its script, passes the gates (version, block, "//#DO", structure),
// shows the messages and asks, then runs the script with the application
// table held, records the new version in every application row of this
// program, writes a log (shown in the viewer) and a notes entry.
//
// Nothing changes before the script runs: every refusal before that leaves
// the data directory as it was and the downloaded file erased. A run-time
// error in the script ends the script (not the program) and counts as a
// failed update: the version stays and the log names the error.
#pragma once

#include <string>

namespace xb {
class Registry;
}

namespace updates {

// The maker's update address (ending in "/update/") and web page: build
// settings, changeable by tests.
struct UpdateSettings {
  std::string maker_address;
  std::string maker_page;
};
UpdateSettings& update_settings();

// The first five characters of the program name upper-cased, the 3rd and
// 5th characters of the program version, ".UPD" ("V 3.30": "33").
std::string update_file_name(const std::string& program, const std::string& version);

// Where the file is read from: the maker's address + name; an address +
// "/" (when missing) + name; a directory joined with the name.
std::string update_link(const std::string& source, const std::string& file_name);

bool X_UPDATE();

}  // namespace updates
