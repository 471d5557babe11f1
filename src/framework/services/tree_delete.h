// X_DELTREE: removes a directory with everything below it.
//
// The argument must be text naming a well-formed path; "" (which names no
// directory: never the current one), a root (depth 0) and a file give
// false; a directory that is not there counts as removed (true). Files are
// erased with the retrying erase, links as links (their targets are never
// touched), subdirectories bottom-up; the first failure stops with false.
#pragma once

#include "xbase/value.h"

namespace services {

bool X_DELTREE(const xb::Value& dir);

}  // namespace services
