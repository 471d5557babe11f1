/*
 * Tests for, erases, renames and copies files, and reads or writes a whole file as one string.
 * Names are mostly passed through resolve_case first, and operations that would disturb a file
 * check who holds it open before touching it. Whole-file writes, copies included, go through
 * replace_file, so the target changes only when the new contents are complete. Failures become
 * DOS-style codes kept for ferror_code(), which the registered routines return negated, leave for
 * the program to query, or, for __COPYFILE, raise as an error that can be retried.
 */
#include "xbase/io/files.h"
#include "xbase/blanks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "xbase/error.h"
#include "xbase/io/families.h"
#include "xbase/io/file_beside.h"
#include "xbase/io/file_error.h"
#include "xbase/io/handles.h"
#include "xbase/io/paths.h"
#include "xbase/runtime.h"

namespace xb::io {

namespace {

constexpr std::size_t kCopyChunk = 64 * 1024;

// Compares device and inode rather than names, so two spellings or links of one file count as the
// same. If either cannot be examined the answer is false.
bool same_file(const std::string& a, const std::string& b) {
  struct ::stat sa {};
  struct ::stat sb {};
  FileSystem& fs = rt().fs();
  return fs.stat(a, &sa) == 0 && fs.stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool is_file(const std::string& path) {
  struct ::stat st {};
  return rt().fs().stat(path, &st) == 0 && !S_ISDIR(st.st_mode);
}

// Gives the directories to search, each either empty or usable as a prefix. A name with its own
// directory is looked for only there; otherwise the default directory comes first, then the
// entries of the path setting in order.
std::vector<std::string> search_dirs(const std::string& spec_dir) {
  if (!spec_dir.empty()) return {spec_dir};
  const Settings& s = rt().settings;
  auto with_slash = [](std::string d) {
    if (!d.empty() && d.back() != '/') d += '/';
    return d;
  };
  std::vector<std::string> dirs{with_slash(s.default_dir)};
  std::string item;
  // The loop runs one step past the end so that the last entry is added as well. Blanks around
  // entries and empty entries are dropped: "data; lib ," gives "data/" and "lib/".
  for (std::size_t i = 0; i <= s.path.size(); ++i) {
    if (i == s.path.size() || s.path[i] == ';' || s.path[i] == ',') {
      item = rtrim(item);
      if (!item.empty()) dirs.push_back(with_slash(item));
      item.clear();
    } else if (!(item.empty() && s.path[i] == ' ')) {
      item += s.path[i];
    }
  }
  return dirs;
}

// Writes all the bytes to the descriptor; 0 or -errno.
int write_all(int fd, std::string_view bytes) {
  FileSystem& fs = rt().fs();
  std::size_t done = 0;
  while (done < bytes.size()) {
    const long r = fs.write(fd, bytes.data() + done, bytes.size() - done);
    if (r == -EINTR) continue;
    if (r < 0) return static_cast<int>(r);
    // A write that takes no bytes would repeat forever, so it is reported as a full disk.
    if (r == 0) return -ENOSPC;
    done += static_cast<std::size_t>(r);
  }
  return 0;
}

// The reasons a file may not be erased or renamed; 0 when it may.
int erase_blocker(const std::string& path) {
  FileSystem& fs = rt().fs();
  struct ::stat st {};
  if (const int r = fs.stat(path, &st); r < 0) return dos_code(r, path);
  if (S_ISDIR(st.st_mode)) return os_code::kAccessDenied;
  // Any holder blocks the operation here, shared ones included, whereas memo_write below refuses
  // only an exclusive one.
  if (file_holder(path) != Holder::None) return os_code::kSharingViolation;
  return 0;
}

}  // namespace

bool file_exists(const std::string& spec) {
  const PathParts parts = split_path(spec);
  if (parts.name.empty()) return false;
  FileSystem& fs = rt().fs();
  for (const std::string& dir : search_dirs(parts.dir)) {
    if (has_wildcards(parts.name)) {
      std::vector<DirEntry> entries;
      // A search directory that cannot be listed is passed over and the next one is tried.
      if (fs.list(dir.empty() ? std::string(".") : dir, entries) < 0) continue;
      for (const DirEntry& e : entries) {
        if (!e.is_dir && mask_match(parts.name, e.name)) return true;
      }
    } else if (is_file(resolve_case(dir + parts.name))) {
      return true;
    }
  }
  return false;
}

int file_erase(const std::string& name) {
  const std::string path = resolve_case(name);
  if (const int code = erase_blocker(path)) {
    set_ferror(code);
    return -1;
  }
  const int r = rt().fs().unlink(path);
  set_ferror(r < 0 ? dos_code(r, path) : 0);
  return r < 0 ? -1 : 0;
}

int file_rename(const std::string& from_name, const std::string& to) {
  const std::string from = resolve_case(from_name);
  if (const int code = erase_blocker(from)) {
    set_ferror(code);
    return -1;
  }
  const std::string existing = resolve_case(to);
  // An existing target is not overwritten. The exception is the source itself, so a change of
  // letter case goes through when resolve_case maps the new name to the old file.
  if (rt().fs().exists(existing) && !same_file(existing, from)) {
    set_ferror(os_code::kAccessDenied);
    return -1;
  }
  // The target is used as the caller spelled it, not as resolved, so the file takes exactly the
  // new name.
  const int r = rt().fs().rename(from, to);
  set_ferror(r < 0 ? dos_code(r, to) : 0);
  return r < 0 ? -1 : 0;
}

// `body` writes the contents and returns 0 or a negative error; it must leave the descriptor open,
// because commit syncs and closes it. Returns 0, or the error of creating, writing or committing,
// with the old file untouched unless the rename took place.
int replace_file(const std::string& path, const std::function<int(int fd)>& body) {
  // The temporary's name begins with the target's, in the same directory, so
  // the rename is atomic and a rule about the target covers it too; its
  // writer's lock tells a live save from a killed one's leftover.
  FileBeside file(path);
  if (file.fd() < 0) return file.fd();
  const int r = body(file.fd());
  if (r != 0) return r;  // the temporary goes with `file`
  return file.commit();
}

CopyResult copy_file(const std::string& from_name, const std::string& to_name) {
  CopyResult result;
  const std::string from = resolve_case(from_name);
  const std::string to = resolve_case(to_name);
  // Copying a file onto itself is refused before anything is opened, also when the two names are
  // links to one file.
  if (same_file(from, to)) {
    result.stage = CopyResult::Create;
    result.os_code = os_code::kAccessDenied;
    return result;
  }
  const int in = file_open(from, kOpenRead | kShareDenyNone);
  if (in < 0) {
    result.stage = CopyResult::Open;
    result.os_code = ferror_code();
    return result;
  }
  FileSystem& fs = rt().fs();
  // Set once the body runs, which tells a temporary that could not be created from a failure later
  // on.
  bool created = false;
  const int r = replace_file(to, [&](int out) {
    created = true;
    std::vector<char> buf(kCopyChunk);
    for (;;) {
      const long n = fs.read(in, buf.data(), buf.size());
      if (n == -EINTR) continue;
      if (n < 0) {
        result.stage = CopyResult::Read;
        return static_cast<int>(n);
      }
      // Reading no bytes means the end of the source; returning 0 lets replace_file commit the
      // copy.
      if (n == 0) return 0;
      if (const int w = write_all(out, std::string_view(buf.data(), static_cast<std::size_t>(n))); w < 0) {
        result.stage = CopyResult::Write;
        return w;
      }
      result.bytes += n;
    }
  });
  file_close(in);
  if (r < 0) {
    // The stage is still Done when neither reading nor writing failed in the body. The error then
    // came from the commit, counted as Write, or from creating the temporary, counted as Create.
    if (result.stage == CopyResult::Done) result.stage = created ? CopyResult::Write : CopyResult::Create;
    result.os_code = dos_code(r, to);
    // The target was not replaced, so no bytes count as copied even if some reached the temporary.
    result.bytes = 0;
  }
  // Stored after file_close, so that closing the source does not leave its own code in place of
  // the copy's.
  set_ferror(result.os_code);
  return result;
}

std::optional<std::string> memo_read(const std::string& path) {
  const int h = file_open(path, kOpenRead | kShareDenyNone);
  if (h < 0) return std::nullopt;
  const std::int64_t size = rt().fs().size(h);
  // The size is only a first guess: when it is 0 or cannot be told, nothing is asked for here and
  // the loop below reads the contents in chunks.
  std::string text = file_read(h, size > 0 ? static_cast<std::size_t>(size) : 0);
  // Saved now because the calls that follow set the shared code again; it is put back after the
  // close.
  const int code = ferror_code();
  // A file that grew meanwhile is read to its new end.
  while (code == 0 && !file_eof(h)) {
    const std::string more = file_read(h, kCopyChunk);
    if (more.empty()) break;
    text += more;
  }
  file_close(h);
  if (code) {
    set_ferror(code);
    return std::nullopt;
  }
  return text;
}

bool memo_write(const std::string& name, std::string_view text) {
  const std::string path = resolve_case(name);
  if (file_holder(path) == Holder::Exclusive) {
    set_ferror(os_code::kSharingViolation);
    return false;
  }
  const int r = replace_file(path, [&](int fd) { return write_all(fd, text); });
  set_ferror(r < 0 ? dos_code(r, path) : 0);
  return r == 0;
}

// ---- Registered routines ---------------------------------------------------

namespace {

void copy_with_errors(const std::string& from, const std::string& to) {
  // Each round copies the whole file anew. The loop ends on success or when raise_retry returns
  // false, so after a refused retry the caller returns normally without a copy.
  for (;;) {
    const CopyResult c = copy_file(from, to);
    if (c.stage == CopyResult::Done) return;
    Error e;
    switch (c.stage) {
      case CopyResult::Open: e = Error::generic(ErrorCode::Open, "BASE", 2012, "Open error"); break;
      case CopyResult::Read: e = Error::generic(ErrorCode::Read, "BASE", 2016, "Read error"); break;
      case CopyResult::Write: e = Error::generic(ErrorCode::Write, "BASE", 2016, "Write error"); break;
      default: e = Error::generic(ErrorCode::Create, "BASE", 2012, "Create error"); break;
    }
    e.os_code = c.os_code;
    e.operation = "__COPYFILE";
    // The error names the file at fault: the source when opening or reading failed, otherwise the
    // target.
    e.filename = c.stage == CopyResult::Open || c.stage == CopyResult::Read ? from : to;
    if (!raise_retry(std::move(e))) return;
  }
}

}  // namespace

void register_file_functions(Registry& r) {
  // An argument that is not a string gives false instead of an error.
  r.add("FILE", [](Args& a) { return Value(a[0].is_string() && file_exists(a.str(0))); }, Purity::Pure);
  r.add("FERASE", [](Args& a) { return Value(file_erase(a.str(0))); });
  r.add("FRENAME", [](Args& a) { return Value(file_rename(a.str(0), a.str(1))); });
  r.add("__COPYFILE", [](Args& a) {
    copy_with_errors(a.str(0), a.str(1));
    return Value();
  });
  // The extended library's forms: bytes copied, and 0 or the negated code.
  r.add("FILECOPY", [](Args& a) { return Value(static_cast<long long>(copy_file(a.str(0), a.str(1)).bytes)); });
  r.add("RENAMEFILE", [](Args& a) { return Value(file_rename(a.str(0), a.str(1)) == 0 ? 0 : -ferror_code()); });
  r.add("DELETEFILE", [](Args& a) { return Value(file_erase(a.str(0)) == 0 ? 0 : -ferror_code()); });
  // A file that cannot be read gives an empty string, just as an empty file does; FERROR tells the
  // two apart.
  r.add("MEMOREAD", [](Args& a) { return Value(memo_read(a.str(0)).value_or(std::string())); });
  r.add("MEMOWRIT", [](Args& a) { return Value(a[1].is_string() && memo_write(a.str(0), a.str(1))); });
}

}  // namespace xb::io
