// FERROR(): the DOS-style code of the last low-level file operation of the
// running runtime, 0 after a success. Every file routine of this folder sets
// it; other modules may read it through ferror_code().
#pragma once

#include "xbase/runtime.h"

namespace xb::io {

struct FileErrorState {
  int code = 0;
};

inline int ferror_code() { return rt().state<FileErrorState>().code; }
inline void set_ferror(int code) { rt().state<FileErrorState>().code = code; }

}  // namespace xb::io
