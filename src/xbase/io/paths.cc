/*
 * Matches, splits, joins and resolves file names. Matching, splitting and joining work on the text
 * alone, while finding a name's stored case and choosing an error code also ask the running
 * runtime's file system. A split directory part keeps its trailing slash, so directory and name
 * join again by plain concatenation, which the case lookup relies on.
 */
#include "xbase/io/paths.h"

#include <cerrno>
#include <vector>

#include "xbase/error.h"
#include "xbase/io/families.h"
#include "xbase/names.h"
#include "xbase/runtime.h"

namespace xb::io {

namespace {

// Plain glob matching ('*' any run, '?' one character), without case.
bool glob(std::string_view mask, std::string_view name) {
  std::size_t m = 0;
  std::size_t n = 0;
  std::size_t star = std::string_view::npos;  // mask position after the last '*'
  std::size_t resume = 0;                     // name position that '*' swallows up to
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || ascii_upper(mask[m]) == ascii_upper(name[n]))) {
      ++m;
      ++n;
    } else if (m < mask.size() && mask[m] == '*') {
      star = ++m;
      resume = n;
    } else if (star != std::string_view::npos) {
      // On a mismatch the latest '*' swallows one more character and the mask restarts just behind
      // it. Mask "*ab" on "aab" fails at the second 'a', resumes at name position 1 and then
      // matches.
      m = star;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace

bool has_wildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

bool mask_match(std::string_view mask, std::string_view name) {
  if (mask == "*" || mask == "*.*") return true;
  // Lets "abc.*" match a name without a dot, such as "ABC", which the plain glob would refuse for
  // want of the '.'.
  if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*" && name.find('.') == std::string_view::npos &&
      glob(mask.substr(0, mask.size() - 2), name)) {
    return true;
  }
  // A single trailing dot asks for names without a dot: "abc." matches "ABC" but not "abc.txt".
  if (mask.size() >= 2 && mask.back() == '.' && mask[mask.size() - 2] != '.') {
    return name.find('.') == std::string_view::npos && glob(mask.substr(0, mask.size() - 1), name);
  }
  return glob(mask, name);
}

PathParts split_path(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {std::string(), std::string(path)};
  return {std::string(path.substr(0, slash + 1)), std::string(path.substr(slash + 1))};
}

NameParts split_file_name(std::string_view path) {
  PathParts parts = split_path(path);
  NameParts out{std::move(parts.dir), std::move(parts.name), {}};
  const std::size_t dot = out.name.rfind('.');
  // A leading dot starts no extension, so ".profile" stays a whole name, while "a.tar.gz" splits
  // into "a.tar" and ".gz".
  if (dot != std::string::npos && dot > 0) {
    out.ext = out.name.substr(dot);
    out.name.resize(dot);
  }
  return out;
}

std::string merge_file_name(std::string_view dir, std::string_view name, std::string_view ext) {
  std::string out(dir);
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  if (!ext.empty() && ext.front() != '.') out += '.';
  out += ext;
  return out;
}

std::string resolve_case(const std::string& path) {
  FileSystem& fs = rt().fs();
  // The exact spelling wins over one that differs in case. When nothing matches, the path comes
  // back unchanged, so file_create can still make the file under the name given.
  if (path.empty() || fs.exists(path)) return path;
  const PathParts parts = split_path(path);
  if (parts.name.empty() || parts.name == "." || parts.name == "..") return path;
  std::vector<DirEntry> entries;
  if (fs.list(parts.dir.empty() ? std::string(".") : parts.dir, entries) < 0) return path;
  for (const DirEntry& e : entries) {
    // If several entries differ only in case, the first one listed is taken.
    if (iequals(e.name, parts.name)) return parts.dir + e.name;
  }
  return path;
}

int dos_code(int err, const std::string& path) {
  if (err < 0) err = -err;
  // ENOENT covers both a missing file and a missing directory; checking the directory part tells
  // them apart. A path without one keeps the plain errno mapping.
  if (err == ENOENT) {
    const PathParts parts = split_path(path);
    if (!parts.dir.empty() && !rt().fs().is_dir(parts.dir)) return os_code::kPathNotFound;
  }
  return os_code_from_errno(err);
}

// ---- Registered routines ---------------------------------------------------

void register_name_functions(Registry& r) {
  // HB_FNAMESPLIT(path, @dir, @name, @ext, @drive): no drives here.
  r.add("HB_FNAMESPLIT", [](Args& a) {
    NameParts parts = split_file_name(a.str(0));
    a.set(1, Value(std::move(parts.dir)));
    a.set(2, Value(std::move(parts.name)));
    a.set(3, Value(std::move(parts.ext)));
    a.set(4, Value(""));
    return Value();
  });
  r.add("HB_FNAMEMERGE", [](Args& a) { return Value(merge_file_name(a.str(0), a.str(1), a.str(2))); },
        Purity::Pure);
}

}  // namespace xb::io
