// The workstation id: the environment variable STATION, right-trimmed,
// padded with blanks to two characters when shorter, else its last two
// characters; "" when it is not set or empty. It names the workstation in
// journals, event-log lines and the names of files the program writes.
#pragma once

#include <string>

namespace services {

std::string H_STATID();

}  // namespace services
