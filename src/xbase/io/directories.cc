/*
 * Lists directories as rows of name, size, date, time and attributes, and changes, creates and
 * removes directories. A mask is split into a directory and a name pattern; the flat listing
 * filters that directory's sorted entries, while the tree listing descends through walk, and both
 * build their rows with dir_row. The operations that change something pass their result through
 * dir_result, which turns it into a DOS-style code and records it for FERROR. The rest reports the
 * current directory, free disk space and free memory.
 */
#include "xbase/io/directories.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <set>
#include <utility>

#include "xbase/io/families.h"
#include "xbase/io/file_error.h"
#include "xbase/io/paths.h"
#include "xbase/runtime.h"

namespace xb::io {

namespace {

struct ListOptions {
  bool dirs = false;
};

ListOptions options(std::string_view attributes) {
  ListOptions o;
  // Either letter case counts and other characters are ignored, so "HSd" asks for directories just
  // as "D" does.
  for (char c : attributes) o.dirs |= c == 'D' || c == 'd';
  return o;
}

// The mask's directory (as written, "" for the current one) and name mask.
PathParts split_mask(const std::string& mask) {
  PathParts parts = split_path(mask);
  if (parts.name.empty()) parts.name = "*.*";
  return parts;
}

std::string listable(const std::string& dir) { return dir.empty() ? std::string(".") : dir; }

bool same_inode(const struct ::stat& a, const struct ::stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// "." and ".." of a directory that is not the root.
void add_dot_entries(const std::string& dir, const std::string& mask, std::vector<DirRow>& rows) {
  FileSystem& fs = rt().fs();
  // The base must end in one slash before a dot name is added: "data" and "data/" both give
  // "data/", and an empty directory gives "./".
  const std::string base = listable(dir) + (dir.empty() || dir.back() == '/' ? "" : "/");
  struct ::stat self {};
  struct ::stat parent {};
  // At the root "." and ".." are the same inode, which is how the root is recognised; a failing
  // stat also leaves both rows out.
  if (fs.stat(base + ".", &self) < 0 || fs.stat(base + "..", &parent) < 0 || same_inode(self, parent)) return;
  if (mask_match(mask, ".")) rows.push_back(dir_row(".", true, 0, self.st_mtime, self.st_mode));
  if (mask_match(mask, "..")) rows.push_back(dir_row("..", true, 0, parent.st_mtime, parent.st_mode));
}

std::vector<DirEntry> sorted_entries(const std::string& dir) {
  std::vector<DirEntry> entries;
  // A directory that cannot be listed gives no entries rather than an error, so a tree walk goes
  // on with its siblings.
  if (rt().fs().list(listable(dir), entries) < 0) return {};
  std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return entries;
}

// True when the directory's ".." is `parent`: a real subdirectory, not a
// link to a directory elsewhere (whose ".." is the parent of its target).
bool is_child_of(const std::string& child, const struct ::stat& parent) {
  struct ::stat up {};
  return rt().fs().stat(child + "..", &up) == 0 && same_inode(up, parent);
}

// Adds the matching entries below `dir`, which must be empty or end in a slash because names are
// appended to it directly. Subdirectories are entered whether or not they match the mask or are
// listed themselves, so "*.txt" without "D" still finds "sub/a.txt".
void walk(const std::string& dir, const std::string& mask, const ListOptions& o,
          std::set<std::pair<dev_t, ino_t>>& visited, std::vector<DirRow>& rows) {
  struct ::stat st {};
  // Each directory is recorded by device and inode, and one already recorded ends the call, so no
  // directory is listed twice and the recursion cannot circle.
  if (rt().fs().stat(listable(dir), &st) < 0 || !visited.insert({st.st_dev, st.st_ino}).second) return;
  for (const DirEntry& e : sorted_entries(dir)) {
    if ((!e.is_dir || o.dirs) && mask_match(mask, e.name)) {
      rows.push_back(dir_row(dir + e.name, e.is_dir, e.size, e.mtime, e.mode));
    }
    const std::string sub = dir + e.name + "/";
    // The row of a directory is added before its contents, so "sub" comes ahead of "sub/a.txt".
    if (e.is_dir && is_child_of(sub, st)) walk(sub, mask, o, visited, rows);
  }
}

int dir_result(int r, const std::string& path) {
  const int code = r < 0 ? dos_code(r, path) : 0;
  // A success stores 0 too, which clears the code an earlier operation left.
  set_ferror(code);
  return code;
}

}  // namespace

DirRow dir_row(std::string name, bool is_dir, std::int64_t size, std::int64_t mtime, unsigned mode) {
  DirRow row;
  row.name = std::move(name);
  row.size = is_dir ? 0 : size;
  const std::time_t t = static_cast<std::time_t>(mtime);
  std::tm tm {};
  localtime_r(&t, &tm);
  // The tm structure counts years from 1900 and months from 0: March 2024 arrives as 124 and 2 and
  // becomes 2024 and 3.
  row.date = Date::from_ymd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  row.time = buf;
  if (is_dir) {
    row.attributes.assign(1, 'D');
  } else if ((mode & 0222) == 0) {
    row.attributes.assign(1, 'R');
  }
  return row;
}

std::vector<DirRow> list_directory(const std::string& mask, std::string_view attributes) {
  const ListOptions o = options(attributes);
  const PathParts parts = split_mask(mask);
  std::vector<DirRow> rows;
  // The dot rows are added before the sorted entries, which keeps them first whatever the other
  // names are.
  if (o.dirs) add_dot_entries(parts.dir, parts.name, rows);
  for (const DirEntry& e : sorted_entries(parts.dir)) {
    if ((!e.is_dir || o.dirs) && mask_match(parts.name, e.name)) {
      rows.push_back(dir_row(e.name, e.is_dir, e.size, e.mtime, e.mode));
    }
  }
  return rows;
}

std::vector<DirRow> list_directory_tree(const std::string& mask, std::string_view attributes) {
  const PathParts parts = split_mask(mask);
  std::set<std::pair<dev_t, ino_t>> visited;
  std::vector<DirRow> rows;
  walk(parts.dir, parts.name, options(attributes), visited, rows);
  return rows;
}

ArrayPtr directory_array(const std::vector<DirRow>& rows) {
  auto out = make_array();
  out->items.reserve(rows.size());
  for (const DirRow& r : rows) {
    out->items.emplace_back(make_array(
        {Value(r.name), Value(static_cast<long long>(r.size)), Value(r.date), Value(r.time), Value(r.attributes)}));
  }
  return out;
}

int change_dir(const std::string& path) { return dir_result(rt().fs().chdir(path), path); }
// The process's umask still narrows these access rights, so 0777 under a umask of 022 makes a
// directory with 0755.
int make_dir(const std::string& path) { return dir_result(rt().fs().mkdir(path, 0777), path); }
int remove_dir(const std::string& path) { return dir_result(rt().fs().rmdir(path), path); }

std::string current_dir() {
  std::string cwd = rt().fs().cwd();
  while (!cwd.empty() && cwd.front() == '/') cwd.erase(0, 1);
  return cwd;
}

// ---- Registered routines ---------------------------------------------------

void register_directory_functions(Registry& r) {
  r.add("DIRECTORY", [](Args& a) { return Value(directory_array(list_directory(a.str(0), a.str(1)))); },
        Purity::Pure);
  r.add("DIRECTORYRECURSE",
        [](Args& a) { return Value(directory_array(list_directory_tree(a.str(0), a.str(1)))); }, Purity::Pure);
  r.add("DIRCHANGE", [](Args& a) { return Value(change_dir(a.str(0))); });
  r.add("MAKEDIR", [](Args& a) { return Value(make_dir(a.str(0))); });
  r.add("DIRREMOVE", [](Args& a) { return Value(remove_dir(a.str(0))); });
  r.add("CURDIR", [](Args&) { return Value(current_dir()); }, Purity::Pure);
  // DISKSPACE([drive or path]): free bytes where the path lies (a drive
  // number means the current directory).
  r.add("DISKSPACE", [](Args& a) {
        const std::int64_t n = rt().fs().free_space(a[0].is_string() ? a.str(0) : std::string("."));
        // A failed query is negative and is reported as 0 free bytes.
        return Value(static_cast<long long>(n < 0 ? 0 : n));
      },
        Purity::Pure);
  // MEMORY(n): free memory in kilobytes for 0 (text), 1 (largest block) and
  // 2 (run area); 0 for anything else.
  r.add("MEMORY", [](Args& a) {
        const long long kind = a.integer(0, 0);
        if (kind < 0 || kind > 2) return Value(0);
        const long pages = ::sysconf(_SC_AVPHYS_PAGES);
        const long page = ::sysconf(_SC_PAGESIZE);
        // sysconf gives -1 for a value it cannot tell, and the result is then 0. The page count is
        // widened before the product: 262144 pages of 4096 bytes make 1048576 kilobytes.
        return Value(pages > 0 && page > 0 ? static_cast<long long>(pages) * page / 1024 : 0LL);
      },
        Purity::Pure);
}

}  // namespace xb::io
