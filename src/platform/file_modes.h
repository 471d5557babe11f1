// The file-mode routines stored expressions call (both programs):
//
//   H_CHMOD(path, mode): chmod through the runtime's file system; 0 when it
//     worked, -1 when it failed or when the path is no text or the mode no
//     number (then nothing is changed).
//   H_RATTRIB(path): the whole st_mode word (type and permission bits), -1
//     when stat fails or the path is no text.
//   GETSHORTFILENAME(name): the name as given (no short names here).
#pragma once

#include "xbase/registry.h"
#include "xbase/value.h"

namespace platform {

int H_CHMOD(const xb::Value& path, const xb::Value& mode);
long H_RATTRIB(const xb::Value& path);

void register_file_mode_functions(xb::Registry& r);

}  // namespace platform
