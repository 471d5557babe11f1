// What the program learns from the workstation's operating system: the
// environment, the user and machine names, and the separators of file names
// and path lists. On Linux the user and machine names the program was
// written for (USERNAME, COMPUTERNAME) are usually not set; the login name
// and the host name stand in for them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The file-name separator and the separator of directory lists (PATH).
inline constexpr char kPathSeparator = '/';
inline constexpr char kPathListSeparator = ':';
// The line end of text files the operating system writes.
inline constexpr std::string_view kLineEnd = "\n";

// An environment variable, or nothing when it is not set.
std::optional<std::string> env(std::string_view name);
// An environment variable's value, "" when it is not set.
std::string env_or_empty(std::string_view name);

// USERNAME when set, else the login name of the process ("" when none).
std::string user_name();
// COMPUTERNAME when set, else the host name ("" when none).
std::string computer_name();

}  // namespace platform

namespace platform {

// Which program runs: the full program, or the Linux utility edition, which
// takes the Linux branches of the shared routines (file rights, file names
// as given). Kept as rt().state<Edition>(); main() of the utility edition
// sets it.
struct Edition {
  bool linux_utility = false;
};

// The rights every file and directory the utility edition makes gets:
// read, write and search for owner and group, read for others.
inline constexpr unsigned kSharedRights = 0774;

}  // namespace platform
