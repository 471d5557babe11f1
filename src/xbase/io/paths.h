// File names as the file routines see them: the classic wildcard masks, the
// split of a path into directory and name, and the case policy for files
// made on systems that ignore case (a table catalogued as "GRSD.DBF" may sit
// on disk as "grsd.dbf"). The case policy applies to the last component only.
//
// Everything that touches the disk goes through rt().fs().
#pragma once

#include <string>
#include <string_view>

namespace xb::io {

// True when the name holds '*' or '?'.
bool has_wildcards(std::string_view name);

// A classic mask against one file name, ignoring ASCII case: '*' matches any
// run of characters, '?' exactly one. "*" and "*.*" match every name
// (including "." and ".."), "X.*" also matches "X" with no extension, and
// "*." matches only names without a dot.
bool mask_match(std::string_view mask, std::string_view name);

struct PathParts {
  std::string dir;   // with its trailing '/', or empty for the current directory
  std::string name;  // the last component
};
PathParts split_path(std::string_view path);

// HB_FNAMESPLIT / HB_FNAMEMERGE: a name and its extension ("." included;
// a leading dot belongs to the name, so ".profile" has none).
struct NameParts {
  std::string dir;
  std::string name;
  std::string ext;
};
NameParts split_file_name(std::string_view path);
// The directory (a '/' added when missing), the name and the extension (a
// '.' added when missing).
std::string merge_file_name(std::string_view dir, std::string_view name, std::string_view ext);

// The path as it exists on disk: the path itself when it exists as written
// (or names nothing at all), else the entry of its directory whose name
// equals the last component without regard to case.
std::string resolve_case(const std::string& path);

// The DOS-style code of a failed operation on `path`, from -errno or errno:
// like os_code_from_errno, but a missing file whose directory is missing too
// is "path not found" (3) rather than "file not found" (2).
int dos_code(int err, const std::string& path);

}  // namespace xb::io
