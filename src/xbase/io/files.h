// Whole files: existence, erase, rename, copy, read and write.
//
// Names are matched without case when they do not exist as written (last
// component only, paths.h). Every routine sets FERROR (file_error.h) to 0 or
// the DOS-style code of the failure. A file another open holds (handles.h)
// is neither erased nor renamed (FERROR 32), as on the classic systems.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace xb::io {

// FILE(): true when a file (not a directory) matches the name, which may
// hold wildcards in its last component. A name without a directory is
// looked for in SET DEFAULT (the current directory when empty) and then in
// each directory of SET PATH (separated by ';' or ',').
bool file_exists(const std::string& spec);

// FERASE: 0 or -1.
int file_erase(const std::string& path);
// FRENAME: 0 or -1. An existing target is never replaced (FERROR 5), except
// by the same file under another case.
int file_rename(const std::string& from, const std::string& to);

// Writes a file by way of a temporary file beside it (file_beside.h) that
// replaces the target only when `body` (given the temporary's descriptor)
// returned 0 and the bytes are on disk; on any failure the old file is left
// as it was and the temporary is removed. The temporary is locked while it
// is written, and the temporaries of the same target that a killed save
// left (no lock held, a minute old) are removed first. The target keeps its
// access rights. Returns 0 or -errno. FERROR is not touched.
int replace_file(const std::string& path, const std::function<int(int fd)>& body);

// How a copy went.
struct CopyResult {
  enum Stage { Done, Open, Create, Read, Write } stage = Done;
  int os_code = 0;  // DOS-style code when stage != Done
  std::int64_t bytes = 0;
};
// Copies a file; the target is replaced as replace_file does, so a failed
// copy leaves an existing target intact. Copying a file onto itself fails
// (access denied).
CopyResult copy_file(const std::string& from, const std::string& to);

// MEMOREAD: the whole file, or nothing when it cannot be read.
std::optional<std::string> memo_read(const std::string& path);
// MEMOWRIT: writes exactly the text (no end-of-file mark) through
// replace_file. False on failure, with FERROR set.
bool memo_write(const std::string& path, std::string_view text);

}  // namespace xb::io
