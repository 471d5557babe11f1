// The whole demo data directory a new user starts VARMOLT on: the framework's
// tables and catalog, the six statement tables catalogued beside them, and
// the demo statement group over two small accounting databases inside it.
#pragma once

#include <string>

namespace mkdemo {

// Builds it at `dir` (new or empty). Returns "" on success, else why not
// (nothing is built in a directory that is not empty). A non-empty
// `password` is asked at login.
std::string make_full_demo(const std::string& dir, const std::string& password = "");

}  // namespace mkdemo
