// What the account functions and extraction need from the rest of the
// program, reached through the routines it registers for stored
// expressions, so that this library works (with the defaults below) in a
// program or test that has not registered them.
//
//   program_parameter   XPARAM_SCT on the sub-memo S_PARAM; the default
//                       when the routine or the parameter is missing
//   data_directory      the catalog's own directory (h_FilePathes slot 1),
//                       else SET DEFAULT, else the working directory; with
//                       its trailing separator
//   X_MES               a database message: on the message row (waiting
//                       for a key) when interactive, else a free-text line
//                       (code 16) in the error list of the run, and kept
//                       as the run's last database message
//                       (take_database_message gives it and forgets it)
//   X_RIGHT             a text cut from the left with "..."
#pragma once

#include <string>
#include <string_view>

#include "xbase/value.h"

namespace formula::accounts {

xb::Value program_parameter(std::string_view section, std::string_view name, const xb::Value& fallback);

std::string data_directory();

void X_MES(bool interactive, const std::string& text);
// The last database message X_MES put in a run's error list since the last
// call ("" when none); forgotten once given.
std::string take_database_message();

// The text, or when longer than n, "..." followed by its last n - 3
// characters.
std::string X_RIGHT(std::string_view text, std::size_t n);

// A directory as stored by Windows users ("..\CONT2023", "C:\X\") in this
// system's form, relative ones joined to `base`; with a trailing separator.
std::string system_directory(std::string_view stored, const std::string& base);

}  // namespace formula::accounts
