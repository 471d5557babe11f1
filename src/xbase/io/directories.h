// Directories: listing (DIRECTORY, DIRECTORYRECURSE), changing, making and
// removing them, the current directory, free disk space and memory.
//
// Listings are sorted by name ("." and ".." first) so that they read the same
// on every machine; the classic systems gave them in disk order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/date.h"
#include "xbase/value.h"

namespace xb::io {

// One row of DIRECTORY(): {name, size, date, time, attributes}.
struct DirRow {
  std::string name;
  std::int64_t size = 0;  // 0 for directories
  Date date;              // local date of the last change
  std::string time;       // "hh:mm:ss"
  std::string attributes;  // "D" for a directory, "R" for a file no one may write, else ""
};

// A row from what stat() tells of an entry (local date and time of `mtime`;
// size 0 for a directory).
DirRow dir_row(std::string name, bool is_dir, std::int64_t size, std::int64_t mtime, unsigned mode);

// The entries of the mask's directory whose names match the mask's last
// component (paths.h; an empty mask or one ending in '/' lists every entry).
// Directories are listed only when the attributes hold "D"; then "." and
// ".." come too, below the root, when the mask matches them. "H" and "S"
// change nothing (no file here is hidden or system).
std::vector<DirRow> list_directory(const std::string& mask, std::string_view attributes);
// The matching entries of the mask's directory and of every directory below
// it, with names given as the mask's directory plus the path below it
// ("data/sub/x.txt"). Links to directories elsewhere are listed but not
// entered, so the walk stays inside the tree and ends.
std::vector<DirRow> list_directory_tree(const std::string& mask, std::string_view attributes);
// The rows as the array DIRECTORY() returns.
ArrayPtr directory_array(const std::vector<DirRow>& rows);

// DIRCHANGE, MAKEDIR, DIRREMOVE: 0, or the DOS-style code (also in FERROR).
int change_dir(const std::string& path);
int make_dir(const std::string& path);
int remove_dir(const std::string& path);
// CURDIR(): the current directory without its leading separator ("" at the
// root).
std::string current_dir();

}  // namespace xb::io
