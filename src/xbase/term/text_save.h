// The edited text written straight to a file, without joining it first.
//
// write_buffer_text writes exactly the bytes buffer_text gives (lines
// joined by `eol`, a soft line end as chr(141) LF, a line not wrapped yet
// as its rows) through a fixed buffer of a few hundred KB, so saving a
// large text costs no second copy of it in memory. save_buffer_text does
// so through replace_file (files.h): the old file stays intact on any
// failure. Both return 0 or -errno.
#pragma once

#include <string>
#include <string_view>

#include "xbase/term/text_buffer.h"

namespace xb {

int write_buffer_text(const TextBuffer& b, int fd, std::string_view eol = "\r\n");
int save_buffer_text(const std::string& path, const TextBuffer& b, std::string_view eol = "\r\n");

}  // namespace xb
