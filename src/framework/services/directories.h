// Directories and files on disk as the program sees them: tests for files
// and directories, directory chains, the current-directory stack, recursive
// listings, the search on PATH, copying, the file-name case setting and the
// rights of files the utility edition makes.
//
// File-name case: the full program asks for upper-case file names (names it
// builds for files it creates get an upper-case last component; tables made
// on other systems are found whatever their case). The utility edition uses
// names as given for these routines.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/date.h"
#include "xbase/registry.h"

namespace services {

// File-name case modes: 0 as given, 1 lower, 2 upper.
inline constexpr int kCaseAsGiven = 0;
inline constexpr int kCaseUpper = 2;

// H_SETFILECASE: sets the mode when `doit` (the utility edition always
// sets it) and returns the previous one; 0 when nothing was done.
int H_SETFILECASE(int mode = kCaseUpper, bool doit = false);
int file_case();
// A path with its last component in the current case mode (directories
// are never touched).
std::string cased(std::string_view path);

bool H_ISDIR(std::string_view path);
bool H_FILEEX(std::string_view path);
// "" malformed or missing, "V" a bare drive, "D" a directory, "F" a file.
std::string H_FDEXIST(std::string_view path);
// H_MD: makes every missing directory of the chain, each with the shared
// rights (kSharedRights); true when the whole path is a directory afterwards.
bool H_MD(std::string_view dir);
bool H_DIRREMOVE(std::string_view dir);
// H_DIRCHANGE: 0 on success, else the DOS-style code. H_DISKCHANGE: -1
// (no drives here). H_CURDRIVE: "" (no drives here).
int H_DIRCHANGE(std::string_view dir);
int H_DISKCHANGE(std::string_view drive);
std::string H_CURDRIVE();
bool H_PUSHD(std::string_view dir);
bool H_POPD();

// One entry of H_DIRREC: the path (directory joined with the name), size,
// date, time "hh:mm:ss" and attributes ("D" for a directory).
struct ListingEntry {
  std::string path;
  std::int64_t size = 0;
  xb::Date date;
  std::string time;
  std::string attributes;
};
// Files of the directory first, then each subdirectory's own entry followed
// by its contents, each group by name. The walk goes through directory
// descriptors: links (to directories too) are listed, never entered, nor is
// a directory on another device; a directory met twice is entered once, and
// there is no depth limit. An unreadable directory is listed and skipped; a
// dangling link is a file of size 0.
std::vector<ListingEntry> H_DIRREC(std::string_view dir);

// The erase of one file or link of a tree being removed: its directory's
// descriptor, its name there and its path; true when it is gone.
using TreeErase = std::function<bool(int dir_fd, const std::string& name, const std::string& path)>;
// Removes the directory `root` and everything below it: files and links are
// erased (never a link's target; `erase`, or unlinkat when empty),
// directories removed bottom-up. Refuses a root that is a link or not a
// directory; stops with false at the first failure (an unreadable directory
// or one on another device included).
bool remove_tree(const std::string& root, const TreeErase& erase = {});

// H_FILEONPATH: the name itself when it exists, else the first directory of
// PATH holding it joined with the name; "" when none.
std::string H_FILEONPATH(std::string_view name);
// H_HFDATTRIB: adds the shared rights (kSharedRights) to an existing file or
// directory, in both programs; true when it has them afterwards, false when
// it is missing, stat fails or chmod fails (nothing changed then).
bool H_HFDATTRIB(std::string_view path);
// H_COPYFILE: true when the target exists afterwards (and has its rights).
bool H_COPYFILE(std::string_view from, std::string_view to);

void register_directory_functions(xb::Registry& r);

}  // namespace services
