/*
 * Ties a package name to its four files: builds their names, finds them on disk, lists the
 * complete packages of a directory and creates new ones. Comparison is done in upper case, while
 * the paths returned keep the spelling found on disk. Nothing is remembered between calls, as each
 * search lists the directory again. A directory that cannot be listed counts as holding no package
 * files.
 */
#include "linux/package_files.h"

#include <algorithm>
#include <ctime>
#include <map>

#include "framework/services/blanks.h"
#include "xbase/filesystem.h"
#include "xbase/names.h"
#include "xbase/runtime.h"
#include "xbase/table/dbf.h"

namespace utility {

namespace {

constexpr std::string_view kForbiddenInPackageName = " \"`~^*-+=|\\[]:;<>,.?/";

std::string with_separator(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

std::string upper_of(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

xb::Date date_of_mtime(std::int64_t mtime) {
  const std::time_t t = static_cast<std::time_t>(mtime);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  // The C structure counts years from 1900 and months from 0, hence the two corrections. The date
  // is the local one.
  return xb::Date::from_ymd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

}  // namespace

bool X_NAMEVALID(const std::string& name) {
  const std::string trimmed = services::trim(name);
  if (trimmed.empty()) return false;
  return trimmed.find_first_of(kForbiddenInPackageName) == std::string::npos;
}

// Name "ab " with part 'G' gives "B_AB_G.DBF".
std::string package_file_name(const std::string& name, char part) {
  std::string file = "B_";
  file.append(upper_of(services::trim(name))).append("_").append(1, part).append(".DBF");
  return file;
}

std::string find_package_file(const std::string& dir, const std::string& name, char part) {
  const std::string wanted = package_file_name(name, part);
  std::vector<xb::DirEntry> entries;
  // An empty directory is listed as ".", but the path returned is then the bare file name, because
  // with_separator leaves an empty string alone.
  if (xb::rt().fs().list(dir.empty() ? "." : dir, entries) != 0) return "";
  for (const xb::DirEntry& e : entries) {
    if (!e.is_dir && upper_of(e.name) == wanted) return with_separator(dir) + e.name;
  }
  return "";
}

int package_parts_present(const std::string& dir, const std::string& name) {
  int n = 0;
  for (char part : kPackageParts) n += find_package_file(dir, name, part).empty() ? 0 : 1;
  return n;
}

std::vector<PackageListEntry> GETPACK(const std::string& dir) {
  std::vector<xb::DirEntry> entries;
  std::vector<PackageListEntry> packages;
  if (xb::rt().fs().list(dir.empty() ? "." : dir, entries) != 0) return packages;
  // Base names (upper case) of the B_*.DBF files, with the _G file's date.
  std::map<std::string, std::int64_t> names;
  for (const xb::DirEntry& e : entries) {
    const std::string upper = upper_of(e.name);
    // Six characters are the shortest that can hold both "B_" and ".DBF", which also keeps the
    // substr below within range.
    if (e.is_dir || upper.size() < 6 || upper.rfind("B_", 0) != 0 || upper.substr(upper.size() - 4) != ".DBF") continue;
    names[upper.substr(0, upper.size() - 4)] = e.mtime;
  }
  // Each round takes the first name left and removes it, alone or with the other parts of its
  // package, so the loop ends and a package is looked at once.
  while (!names.empty()) {
    const std::string first = names.begin()->first;
    const char last = first.back();
    // The shortest base name accepted is five characters, such as "B_A_G"; "B__G" has an empty
    // package name and is dropped.
    if (first.size() < 5 || first[first.size() - 2] != '_' || std::string_view("GSRC").find(last) == std::string_view::npos) {
      names.erase(names.begin());
      continue;
    }
    // Two characters go from each end: "B_AB_C" has six, so substr(2, 2) gives "AB".
    const std::string name = first.substr(2, first.size() - 4);
    int found = 0;
    std::int64_t date = 0;
    for (char part : kPackageParts) {
      auto it = names.find("B_" + name + "_" + std::string(1, part));
      if (it == names.end()) continue;
      ++found;
      if (part == 'G') date = it->second;
      names.erase(it);
    }
    if (found == 4) packages.push_back({xb::padded(name, 4), date_of_mtime(date)});
  }
  return packages;
}

std::optional<std::string> CREATEPACK(const std::string& dir, const std::string& name,
                                      const std::array<std::vector<xb::dbf::Field>, 4>& structures) {
  xb::FileSystem& fs = xb::rt().fs();
  // The renames are finished before the first file is created, so a failed rename leaves no new
  // empty file beside the old ones.
  for (char part : kPackageParts) {
    const std::string existing = find_package_file(dir, name, part);
    if (existing.empty()) continue;
    const std::string backup = existing.substr(0, existing.size() - 4) + ".BAK";
    if (fs.rename(existing, backup) != 0) return "Nu se poate redenumi " + existing;
  }
  for (std::size_t i = 0; i < kPackageParts.size(); ++i) {
    const std::string path = with_separator(dir) + package_file_name(name, kPackageParts[i]);
    if (!xb::table::create_table(path, structures[i])) return "Nu se poate crea " + path;
  }
  return std::nullopt;
}

}  // namespace utility
