#include "framework/services/directories.h"

#include <sys/stat.h>

#include <algorithm>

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

bool utility_edition() { return xb::rt().state<platform::Edition>().linux_utility; }

bool give_rights(const std::string& path) {
  struct ::stat st;
  xb::FileSystem& fs = xb::rt().fs();
  if (fs.stat(path, &st) != 0) return false;
  const unsigned mode = st.st_mode & 07777;
  if ((mode & platform::kSharedRights) == platform::kSharedRights) return true;
  return fs.chmod(path, mode | platform::kSharedRights) == 0;
}

void walk(const std::string& dir, std::vector<ListingEntry>& out, int depth) {
  if (depth > 64) return;
  std::vector<xb::io::DirRow> rows = xb::io::list_directory(dir.empty() ? std::string() : H_ADDSL(dir), "D");
  std::vector<ListingEntry> dirs;
  for (const xb::io::DirRow& row : rows) {
    if (row.name == "." || row.name == "..") continue;
    ListingEntry l{H_ADDPATH(row.name, dir), row.size, row.date, row.time, row.attributes};
    if (row.attributes.find('D') == std::string::npos) {
      out.push_back(std::move(l));
    } else {
      dirs.push_back(std::move(l));
    }
  }
  for (ListingEntry& l : dirs) {
    const std::string path = l.path;
    out.push_back(std::move(l));
    struct ::stat st;
    // A link to a directory is listed but not entered: the walk stays in
    // the tree and ends.
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) continue;
    walk(path, out, depth + 1);
  }
}

}  // namespace

int H_SETFILECASE(int mode, bool doit) {
  FileCaseState& s = xb::rt().state<FileCaseState>();
  if (!doit && !utility_edition()) return 0;
  const int previous = s.mode;
  s.mode = mode;
  return previous;
}

int file_case() { return xb::rt().state<FileCaseState>().mode; }

std::string cased(std::string_view path) {
  const int mode = utility_edition() ? kCaseAsGiven : file_case();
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
  if (!H_DRIVE(path).empty() && path.size() == 2) return "V";
  const std::string resolved = xb::io::resolve_case(path);
  struct ::stat st;
  if (xb::rt().fs().stat(resolved, &st) != 0) return {};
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
  for (std::size_t i = from; i <= dir.size(); ++i) {
    if (i != dir.size() && dir[i] != ps.separator) continue;
    const std::string prefix = dir.substr(0, i);
    if (prefix.empty() || fs.is_dir(prefix)) continue;
    if (fs.mkdir(prefix, utility_edition() ? platform::kSharedRights : 0777) != 0) return false;
    if (utility_edition() && !give_rights(prefix)) return false;
  }
  return fs.is_dir(dir);
}

bool H_DIRREMOVE(std::string_view dir) { return xb::io::remove_dir(trim(dir)) == 0; }

int H_DIRCHANGE(std::string_view dir) { return xb::io::change_dir(trim(dir)); }

int H_DISKCHANGE(std::string_view) { return -1; }

std::string H_CURDRIVE() { return path_system().windows ? path_system().current_drive : std::string(); }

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
  s.dirs.pop_back();
  return H_DIRCHANGE(dir) == 0;
}

std::vector<ListingEntry> H_DIRREC(std::string_view dir) {
  std::vector<ListingEntry> out;
  walk(trim(dir), out, 0);
  return out;
}

std::string H_FILEONPATH(std::string_view name_in) {
  const std::string name = trim(name_in);
  if (name.empty()) return {};
  if (xb::rt().fs().exists(xb::io::resolve_case(name))) return name;
  const std::string path = platform::env_or_empty("PATH");
  std::string dir;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != platform::kPathListSeparator) {
      dir += path[i];
      continue;
    }
    if (!dir.empty()) {
      const std::string candidate = H_ADDSL(dir) + name;
      if (xb::rt().fs().exists(xb::io::resolve_case(candidate))) return candidate;
    }
    dir.clear();
  }
  return {};
}

bool H_HFDATTRIB(std::string_view path) {
  if (!utility_edition()) return true;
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
