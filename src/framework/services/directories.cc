/*
 * Answers questions about files and directories, changes the current directory, makes directory
 * chains and copies files, and reads or removes whole trees. The tree work shares one walk:
 * walk_tree opens the root, walk_open_dir reads and sorts a directory and calls the visitor, and
 * walk_sub descends into a subdirectory and calls walk_open_dir again. H_DIRREC plugs in callbacks
 * that collect entries, remove_tree callbacks that erase them. The file-name case mode and the
 * stack of pushed directories live in runtime state, so they last between calls.
 */
#include "framework/services/directories.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <set>
#include <utility>

#include "framework/services/blanks.h"
#include "framework/services/paths.h"
#include "platform/workstation.h"
#include "xbase/io/directories.h"
#include "xbase/io/files.h"
#include "xbase/io/paths.h"
#include "xbase/names.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/codepage.h"

namespace services {

namespace {

struct FileCaseState {
  int mode = kCaseAsGiven;
};

struct DirectoryStack {
  std::vector<std::string> dirs;
};

bool directories_utility_edition() { return xb::rt().state<platform::Edition>().linux_utility; }

// Rights are added to the present mode, never taken away. When all the shared bits are there
// already, chmod is not called; that matters for files of another user, where an ordinary user's
// chmod would fail although nothing needs changing.
bool give_rights(const std::string& path) {
  struct ::stat st;
  xb::FileSystem& fs = xb::rt().fs();
  if (fs.stat(path, &st) != 0) return false;
  // The mask keeps the setuid, setgid and sticky bits along with the permissions, so the chmod
  // below does not clear them.
  const unsigned mode = st.st_mode & 07777;
  if ((mode & platform::kSharedRights) == platform::kSharedRights) return true;
  return fs.chmod(path, mode | platform::kSharedRights) == 0;
}

// One entry met by the tree walk, addressed relative to its directory's
// descriptor.
struct TreeEntry {
  // Borrowed, not owned: the descriptor is closed when the walk leaves that directory, so a
  // callback must not keep it for later use.
  int dir_fd = -1;   // the directory holding it (open for the walk)
  std::string name;  // its name there
  std::string path;  // the walk's root joined with the names below it
  struct ::stat st {};  // the entry itself (links not followed)
  enum Kind { kFile, kDirectory, kLinkedDirectory, kForeignDirectory } kind = kFile;
};

// What the walk does with what it meets. Each callback answers false to stop
// the walk (which then answers false).
struct TreeVisitor {
  std::function<bool(const TreeEntry&)> file;       // files, links, devices...
  std::function<bool(const TreeEntry&)> directory;  // every directory-like entry, before its contents
  std::function<bool(const TreeEntry&)> left;       // a real directory, after its contents
  std::function<bool(const TreeEntry&)> unreadable; // a real directory that cannot be opened or read
};

using VisitedSet = std::set<std::pair<dev_t, ino_t>>;

struct DirCloser {
  DIR* dir;
  ~DirCloser() {
    if (dir) ::closedir(dir);
  }
};

// The entries of an open directory, sorted by name, with their kinds; false
// when it cannot be read.
bool read_entries(int fd, const std::string& path, dev_t device, std::vector<TreeEntry>& out) {
  // closedir also closes the descriptor given to fdopendir. Reading through a duplicate leaves
  // `fd` open, which the entries still need as their dir_fd for later openat, fstatat and unlinkat
  // calls.
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return false;
  DIR* d = ::fdopendir(copy);
  if (d == nullptr) {
    ::close(copy);
    return false;
  }
  DirCloser closer{d};
  // readdir answers null both at the end and on an error; errno is what tells the two apart after
  // the loop.
  errno = 0;
  while (const struct ::dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    TreeEntry t;
    t.dir_fd = fd;
    t.name = name;
    t.path = H_ADDPATH(name, path);
    if (::fstatat(fd, name.c_str(), &t.st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // vanished meanwhile
    if (S_ISDIR(t.st.st_mode)) {
      // `device` is the root's device, handed down unchanged, so a mount point is foreign at
      // whatever depth it is met.
      t.kind = t.st.st_dev == device ? TreeEntry::kDirectory : TreeEntry::kForeignDirectory;
    } else if (S_ISLNK(t.st.st_mode)) {
      struct ::stat target {};
      // This second look follows the link, but t.st keeps the link's own data. A link to a file,
      // or one whose target is gone, stays kFile.
      if (::fstatat(fd, name.c_str(), &target, 0) == 0 && S_ISDIR(target.st_mode)) t.kind = TreeEntry::kLinkedDirectory;
    }
    out.push_back(std::move(t));
    // The look through a dangling link sets errno; left there, it would make a normal end of the
    // directory look like a read error.
    errno = 0;
  }
  if (errno != 0) return false;
  std::sort(out.begin(), out.end(), [](const TreeEntry& a, const TreeEntry& b) { return a.name < b.name; });
  return true;
}

bool walk_open_dir(int fd, const TreeEntry* self, const std::string& path, dev_t device, VisitedSet& visited,
                   const TreeVisitor& v);

// Enters one real directory through its parent's descriptor (never through
// a link: a directory swapped for a link meanwhile is refused by O_NOFOLLOW).
bool walk_sub(const TreeEntry& e, dev_t device, VisitedSet& visited, const TreeVisitor& v) {
  // A directory already met answers true, so the walk goes on without entering it. This also ends
  // loops, such as a bind mount that leads back to a directory above it.
  if (!visited.insert({e.st.st_dev, e.st.st_ino}).second) return true;
  const int fd = ::openat(e.dir_fd, e.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // The visitor decides here: H_DIRREC's callback carries on, remove_tree's stops the walk.
  if (fd < 0) return v.unreadable(e);
  const bool ok = walk_open_dir(fd, &e, e.path, device, visited, v);
  ::close(fd);
  return ok;
}

// Files first, then each directory followed by its contents. `self` is the
// directory's own entry (none for the root).
bool walk_open_dir(int fd, const TreeEntry* self, const std::string& path, dev_t device, VisitedSet& visited,
                   const TreeVisitor& v) {
  std::vector<TreeEntry> entries;
  // The root has no entry to hand to `unreadable`, so failing to read it ends the walk with false.
  if (!read_entries(fd, path, device, entries)) return self != nullptr && v.unreadable(*self);
  // The entries were all read before the first callback, so a callback may erase files without
  // disturbing the reading of the directory.
  for (const TreeEntry& e : entries) {
    if (e.kind == TreeEntry::kFile && !v.file(e)) return false;
  }
  for (const TreeEntry& e : entries) {
    if (e.kind == TreeEntry::kFile) continue;
    if (!v.directory(e)) return false;
    if (e.kind != TreeEntry::kDirectory) continue;
    // `left` runs once walk_sub has closed the subdirectory, while the parent's descriptor is
    // still open; remove_tree relies on this to remove the emptied directory by its name in the
    // parent. It also runs after an unreadable directory that the visitor accepted.
    if (!walk_sub(e, device, visited, v) || !v.left(e)) return false;
  }
  return true;
}

// Walks the tree below the directory `root` ("" the current one); `follow`
// lets the root itself be a link. False when the root cannot be opened or a
// callback stopped the walk.
bool walk_tree(const std::string& root, bool follow, const TreeVisitor& v) {
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW);
  const int fd = ::open(root.empty() ? "." : root.c_str(), flags);
  if (fd < 0) return false;
  struct ::stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (ok) {
    // The root is entered in the set beforehand, so meeting it again further down does not start
    // it over.
    VisitedSet visited{{st.st_dev, st.st_ino}};
    ok = walk_open_dir(fd, nullptr, root, st.st_dev, visited, v);
  }
  ::close(fd);
  return ok;
}

// A link keeps its own name and path but shows the size, time and mode of its target. The kind
// found by the walk, not the mode, decides whether the row is a directory.
ListingEntry listing_entry(const TreeEntry& e) {
  struct ::stat st = e.st;
  if (S_ISLNK(st.st_mode) && ::fstatat(e.dir_fd, e.name.c_str(), &st, 0) != 0) {
    st = e.st;  // a dangling link: a file of size 0
    st.st_size = 0;
  }
  const bool is_dir = e.kind != TreeEntry::kFile;
  const xb::io::DirRow row = xb::io::dir_row(e.name, is_dir, st.st_size, st.st_mtime, st.st_mode);
  return ListingEntry{e.path, row.size, row.date, row.time, row.attributes};
}

}  // namespace

int H_SETFILECASE(int mode, bool doit) {
  FileCaseState& s = xb::rt().state<FileCaseState>();
  if (!doit && !directories_utility_edition()) return 0;
  const int previous = s.mode;
  s.mode = mode;
  return previous;
}

int file_case() { return xb::rt().state<FileCaseState>().mode; }

// With the upper-case mode, "data/Stoc.dbf" has its slash at 4, so the name starts at 5 and the
// result is "data/STOC.DBF". Without a slash the whole text is the name; after a trailing slash
// the name is empty and the path comes back unchanged. The utility edition ignores the stored
// mode.
std::string cased(std::string_view path) {
  const int mode = directories_utility_edition() ? kCaseAsGiven : file_case();
  if (mode == kCaseAsGiven) return std::string(path);
  const std::size_t slash = path.rfind('/');
  const std::size_t from = slash == std::string_view::npos ? 0 : slash + 1;
  const std::string name(path.substr(from));
  return std::string(path.substr(0, from)) + (mode == kCaseUpper ? xb::upper852(name) : xb::lower852(name));
}

bool H_ISDIR(std::string_view path) { return !path.empty() && xb::rt().fs().is_dir(std::string(path)); }

bool H_FILEEX(std::string_view path) { return !path.empty() && xb::io::file_exists(std::string(path)); }

std::string H_FDEXIST(std::string_view path_in) {
  const std::string path = trim(path_in);
  if (!H_PATHVALID(path)) return {};
  // The bare drive is answered before the disk is looked at, so "V" does not mean that the drive
  // exists.
  if (!H_DRIVE(path).empty() && path.size() == 2) return "V";
  const std::string resolved = xb::io::resolve_case(path);
  struct ::stat st;
  if (xb::rt().fs().stat(resolved, &st) != 0) return {};
  // Whatever is not a directory counts as "F", devices and sockets included.
  return S_ISDIR(st.st_mode) ? "D" : "F";
}

bool H_MD(std::string_view dir_in) {
  const PathSystem& ps = path_system();
  std::string dir = H_CUTSL(H_ABSPATH(trim(dir_in)));
  if (dir.empty()) return false;
  xb::FileSystem& fs = xb::rt().fs();
  if (fs.is_dir(dir)) return true;
  std::size_t from = 0;
  if (!H_DRIVE(dir).empty()) from = 2;
  if (from < dir.size() && dir[from] == ps.separator) ++from;
  // The loop runs one past the last character so that the final component, which has no separator
  // after it, is handled too. With '/' as separator, "/a/b" starts at 1 and yields "/a" at i = 2
  // and "/a/b" at i = 4. Directories made before a failure stay.
  for (std::size_t i = from; i <= dir.size(); ++i) {
    if (i != dir.size() && dir[i] != ps.separator) continue;
    const std::string prefix = dir.substr(0, i);
    if (prefix.empty() || fs.is_dir(prefix)) continue;
    if (fs.mkdir(prefix, 0777) != 0) return false;
    // mkdir's mode is reduced by the process umask, so the shared rights are added separately.
    // Directories that existed already were skipped above and keep their rights.
    if (!give_rights(prefix)) return false;
  }
  return fs.is_dir(dir);
}

bool H_DIRREMOVE(std::string_view dir) { return xb::io::remove_dir(trim(dir)) == 0; }

int H_DIRCHANGE(std::string_view dir) { return xb::io::change_dir(trim(dir)); }

int H_DISKCHANGE(std::string_view) { return -1; }

// Empty unless the path system is a Windows one; then it is that system's current drive.
std::string H_CURDRIVE() { return path_system().windows ? path_system().current_drive : std::string(); }

// The current directory is read before the change and pushed only after it succeeds, so a failed
// call leaves the stack as it was.
bool H_PUSHD(std::string_view dir) {
  std::string here(1, '/');
  here += xb::io::current_dir();
  if (H_DIRCHANGE(dir) != 0) return false;
  xb::rt().state<DirectoryStack>().dirs.push_back(here);
  return true;
}

bool H_POPD() {
  DirectoryStack& s = xb::rt().state<DirectoryStack>();
  if (s.dirs.empty()) return false;
  const std::string dir = s.dirs.back();
  // The entry is dropped before the change is tried, so a directory that cannot be entered again
  // does not block those below it on the stack.
  s.dirs.pop_back();
  return H_DIRCHANGE(dir) == 0;
}

std::vector<ListingEntry> H_DIRREC(std::string_view dir) {
  std::vector<ListingEntry> out;
  const auto list = [&](const TreeEntry& e) {
    out.push_back(listing_entry(e));
    return true;
  };
  const auto go_on = [](const TreeEntry&) { return true; };
  // The walk's answer is not used: a root that cannot be opened gives an empty list. A blank `dir`
  // lists the current directory, and the root itself may be a link.
  walk_tree(trim(dir), true, TreeVisitor{list, list, go_on, go_on});
  return out;
}

bool remove_tree(const std::string& root, const TreeErase& erase) {
  struct ::stat st {};
  // lstat looks at the link itself, so a linked root is refused here; walk_tree opens the root
  // with O_NOFOLLOW as well, in case it is swapped in between.
  if (::lstat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;  // a link or no directory
  const auto stop = [](const TreeEntry&) { return false; };
  const auto erase_file = [&](const TreeEntry& e) {
    return erase ? erase(e.dir_fd, e.name, e.path) : ::unlinkat(e.dir_fd, e.name.c_str(), 0) == 0;
  };
  const auto enter = [&](const TreeEntry& e) {
    if (e.kind == TreeEntry::kLinkedDirectory) return erase_file(e);  // the link goes, never its target
    // False for a directory on another device, which stops the whole removal. What was erased
    // before that point stays erased.
    return e.kind == TreeEntry::kDirectory;
  };
  const auto remove_dir = [](const TreeEntry& e) { return ::unlinkat(e.dir_fd, e.name.c_str(), AT_REMOVEDIR) == 0; };
  if (!walk_tree(root, false, TreeVisitor{erase_file, enter, remove_dir, stop})) return false;
  // The walk never passes the root to a callback, so it is removed here, last, once it is empty.
  return ::rmdir(root.c_str()) == 0;
}

std::string H_FILEONPATH(std::string_view name_in) {
  const std::string name = trim(name_in);
  if (name.empty()) return {};
  if (xb::rt().fs().exists(xb::io::resolve_case(name))) return name;
  const std::string path = platform::env_or_empty("PATH");
  std::string dir;
  // Running to path.size() inclusive handles the last directory, which has no separator after it.
  // With ':' as separator, "/bin::/opt" tries /bin, skips the empty part and tries /opt at the
  // end.
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != platform::kPathListSeparator) {
      dir += path[i];
      continue;
    }
    if (!dir.empty()) {
      const std::string candidate = H_ADDSL(dir) + name;
      // Case resolution serves the test alone; the answer keeps the name as the caller spelled it.
      if (xb::rt().fs().exists(xb::io::resolve_case(candidate))) return candidate;
    }
    dir.clear();
  }
  return {};
}

bool H_HFDATTRIB(std::string_view path) {
  // Both programs share the data directory between users: the group keeps
  // the right to write what either makes.
  return give_rights(std::string(path));
}

bool H_COPYFILE(std::string_view from, std::string_view to) {
  const std::string target(to);
  xb::io::copy_file(std::string(from), target);
  if (!xb::rt().fs().exists(target)) return false;
  return H_HFDATTRIB(target);
}

void register_directory_functions(xb::Registry& r) {
  using xb::Args;
  using xb::Value;
  r.add("H_SETFILECASE", [](Args& a) -> Value {
    return Value(H_SETFILECASE(static_cast<int>(a.integer(0, kCaseUpper)), a.logical(1, false)));
  });
  r.add("H_ISDIR", [](Args& a) -> Value { return Value(H_ISDIR(a.str(0))); });
  r.add("H_FILEEX", [](Args& a) -> Value { return Value(H_FILEEX(a.str(0))); });
  r.add("H_DIRECTORY", [](Args& a) -> Value {
    return Value(xb::io::directory_array(xb::io::list_directory(a.str(0), a.str(1))));
  });
  r.add("H_FDEXIST", [](Args& a) -> Value { return Value(H_FDEXIST(a.str(0))); });
  // An argument that is not a string answers false without touching the disk.
  r.add("H_MD", [](Args& a) -> Value { return Value(a[0].is_string() && H_MD(a.str(0))); });
  r.add("H_DIRREMOVE", [](Args& a) -> Value { return Value(H_DIRREMOVE(a.str(0))); });
  r.add("H_DIRCHANGE", [](Args& a) -> Value { return Value(H_DIRCHANGE(a.str(0))); });
  r.add("H_DISKCHANGE", [](Args& a) -> Value { return Value(H_DISKCHANGE(a.str(0))); });
  r.add("H_CURDRIVE", [](Args&) -> Value { return Value(H_CURDRIVE()); });
  r.add("H_PUSHD", [](Args& a) -> Value { return Value(H_PUSHD(a.str(0))); });
  r.add("H_POPD", [](Args&) -> Value { return Value(H_POPD()); });
  r.add("H_DIRREC", [](Args& a) -> Value {
    xb::ArrayPtr list = xb::make_array();
    for (const ListingEntry& e : H_DIRREC(a.str(0))) {
      // The element order is fixed for callers that index it: path, size, date, time, attributes,
      // the same as the filter's entry in H_DIRDBF except that a path stands in place of the name.
      list->items.push_back(Value(xb::make_array({Value(e.path), Value(static_cast<long long>(e.size)), Value(e.date),
                                                  Value(e.time), Value(e.attributes)})));
    }
    return Value(list);
  });
  r.add("H_FILEONPATH", [](Args& a) -> Value { return Value(H_FILEONPATH(a.str(0))); });
  r.add("H_HFDATTRIB", [](Args& a) -> Value { return Value(H_HFDATTRIB(a.str(0))); });
  r.add("H_COPYFILE", [](Args& a) -> Value { return Value(H_COPYFILE(a.str(0), a.str(1))); });
}

}  // namespace services
