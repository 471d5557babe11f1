#include "xbase/table/file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <unordered_map>
#include <utility>

#include "xbase/names.h"
#include "xbase/table/errors.h"

namespace xb::table {

File create_file(FileSystem& fs, const std::string& path) {
  for (;;) {
    const int fd = fs.open(path, O_RDWR | O_CREAT | O_TRUNC, 0666);
    if (fd >= 0) return File(fs, fd, path, true);
    if (!raise_retry(table_error(ErrorCode::Create, sub::kCreate, path, "Create error", -fd))) return File();
  }
}

File& File::operator=(File&& o) noexcept {
  if (this != &o) {
    close();
    fs_ = o.fs_;
    fd_ = o.fd_;
    path_ = std::move(o.path_);
    writable_ = o.writable_;
    o.fd_ = -1;
  }
  return *this;
}

std::size_t File::read_at(void* buf, std::size_t n, std::int64_t offset) const {
  const long r = fs_->pread(fd_, buf, n, offset);
  if (r < 0) io_failure(false, path_, static_cast<int>(-r));
  return static_cast<std::size_t>(r);
}

void File::read_exact(void* buf, std::size_t n, std::int64_t offset) const {
  if (read_at(buf, n, offset) != n) corrupt(path_, "file cut short");
}

int File::try_write_at(const void* buf, std::size_t n, std::int64_t offset) const {
  const long r = fs_->pwrite(fd_, buf, n, offset);
  if (r < 0) return static_cast<int>(-r);
  return static_cast<std::size_t>(r) == n ? 0 : ENOSPC;
}

void File::write_at(const void* buf, std::size_t n, std::int64_t offset) const {
  if (const int err = try_write_at(buf, n, offset)) io_failure(true, path_, err);
}

std::int64_t File::size() const {
  const std::int64_t s = fs_->size(fd_);
  if (s < 0) io_failure(false, path_, static_cast<int>(-s));
  return s;
}

struct ::stat File::status() const {
  struct ::stat st {};
  const int r = fs_->fstat(fd_, &st);
  if (r < 0) io_failure(false, path_, -r);
  return st;
}

void File::truncate(std::int64_t size) const {
  const int r = fs_->truncate(fd_, size);
  if (r < 0) io_failure(true, path_, -r);
}

void File::sync() const {
  const int r = fs_->sync(fd_);
  if (r < 0) io_failure(true, path_, -r);
}

void File::close() {
  if (fd_ >= 0) {
    fs_->close(fd_);  // closing this description drops exactly its own locks
    fd_ = -1;
  }
}

int File::lock(int cmd, short type, std::int64_t start, std::int64_t len) const {
  return fs_->lock(fd_, cmd, type, start, len);
}

namespace {

// The byte of a file written beside another that its writer holds.
constexpr std::int64_t kBesideLock = std::int64_t{1} << 41;
constexpr std::int64_t kStaleSeconds = 60;

// The suffix of the files written beside: the mark, then 16 hex digits no
// other station can foresee.
constexpr char kBesideMark[] = ".~vm";
constexpr std::size_t kBesideDigits = 16;
constexpr int kBesideTries = 32;  // fresh names tried when one is taken

std::string unforeseeable_digits() {
  std::uint8_t bytes[kBesideDigits / 2] = {};
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t r = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

bool all_of_set(const std::string& s, std::size_t from, const char* set) {
  return from < s.size() && s.find_first_not_of(set, from) == std::string::npos;
}

// Creates `name` afresh: nothing there before it, no link followed.
int create_fresh(FileSystem& fs, const std::string& name, unsigned mode) {
  return fs.open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

bool planted(int err) { return err == EEXIST || err == ELOOP || err == EISDIR; }

}  // namespace

bool is_temp_name(const std::string& name) {
  // A table, memo or index name, then this program's suffix (or the one of
  // its earlier versions: ".~" and a process number).
  std::size_t at = name.rfind(kBesideMark);
  bool ours = at != std::string::npos && name.size() == at + 4 + kBesideDigits && all_of_set(name, at + 4, "0123456789abcdef");
  if (!ours) {
    at = name.rfind(".~");
    ours = at != std::string::npos && all_of_set(name, at + 2, "0123456789");
  }
  if (!ours || at < 5) return false;
  const std::string ext = name.substr(at - 4, 4);
  return iequals(ext, ".dbf") || iequals(ext, ".dbt") || iequals(ext, ".ntx");
}

File create_beside(FileSystem& fs, const std::string& path) {
  for (;;) {
    int err = EEXIST;
    for (int attempt = 0; attempt < kBesideTries; ++attempt) {
      const std::string name = path + kBesideMark + unforeseeable_digits();
      const int fd = create_fresh(fs, name, 0666);
      if (fd >= 0) {
        File f(fs, fd, name, true);
        f.lock(F_OFD_SETLK, F_WRLCK, kBesideLock, 1);
        return f;
      }
      err = -fd;
      // Something planted at the name (a file, a link, a directory): another.
      if (!planted(err)) break;
    }
    if (!raise_retry(table_error(ErrorCode::Create, sub::kCreate, path + kBesideMark, "Create error", err))) return File();
  }
}

File open_scratch(FileSystem& fs, const std::string& near) {
  // An unnamed file: nothing to plant, nothing left by a kill. In the
  // directory of `near` first, else in the temporary directory.
  const char* tmp = std::getenv("TMPDIR");
  const std::string dirs[] = {dir_part(near).empty() ? std::string(".") : dir_part(near),
                              tmp && *tmp ? std::string(tmp) : std::string("/tmp")};
  for (const std::string& dir : dirs) {
    const int fd = fs.open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return File(fs, fd, near, true);
  }
  // A file system without unnamed files: a fresh name, gone at once.
  for (int attempt = 0; attempt < kBesideTries; ++attempt) {
    std::string name = dirs[1];
    if (name.back() != '/') name += '/';
    name += "varmolt-" + unforeseeable_digits() + ".srt";
    const int fd = create_fresh(fs, name, 0600);
    if (fd >= 0) {
      fs.unlink(name);
      return File(fs, fd, near, true);
    }
    if (!planted(-fd)) break;
  }
  return File();
}

void remove_stale_temps(FileSystem& fs, const std::string& dir) {
  std::vector<DirEntry> entries;
  if (fs.list(dir.empty() ? "." : dir, entries) < 0) return;
  const std::int64_t now = ::time(nullptr);
  for (const DirEntry& e : entries) {
    if (e.is_dir || !is_temp_name(e.name) || now - e.mtime < kStaleSeconds) continue;
    const std::string path = dir + e.name;
    const int fd = fs.open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    const File f(fs, fd, path, false);
    LockHeld held;
    if (f.lock_held(F_WRLCK, kBesideLock, 1, held) == 0) fs.unlink(path);
  }
}

void rename_over(FileSystem& fs, const std::string& from, const std::string& to) {
  const int r = fs.rename(from, to);
  if (r < 0) {
    fs.unlink(from);
    io_failure(true, to, -r);
  }
}

int File::lock_held(short type, std::int64_t start, std::int64_t len, LockHeld& held) const {
  return fs_->lock_held(fd_, type, start, len, held);
}

// ---- File names ------------------------------------------------------------

namespace {

std::size_t last_component(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

std::string base_name(const std::string& path) { return path.substr(last_component(path)); }

std::string dir_part(const std::string& path) { return path.substr(0, last_component(path)); }

std::string with_extension(const std::string& path, const std::string& ext) {
  const std::string base = base_name(path);
  if (base.find('.') != std::string::npos) return path;
  return path + ext;
}

std::string replace_extension(const std::string& path, const std::string& ext) {
  const std::size_t start = last_component(path);
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || dot < start) return path + ext;
  return path.substr(0, dot) + ext;
}

namespace {

// The spellings a name usually has on disk, its own first: the extension in
// capitals (a table asked as "cmps" + ".dbf" is CMPS.DBF), the whole name in
// capitals, the whole name in small letters. Each with the number of its rule.
std::vector<std::pair<int, std::string>> find_file_spellings(const std::string& name) {
  std::vector<std::pair<int, std::string>> out;
  const auto add = [&](int rule, std::string s) {
    for (const auto& o : out)
      if (o.second == s) return;
    out.emplace_back(rule, std::move(s));
  };
  add(0, name);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) {
    std::string s = name;
    for (std::size_t i = dot; i < s.size(); ++i) s[i] = ascii_upper(s[i]);
    add(1, std::move(s));
  }
  std::string upper = name;
  std::string lower = name;
  for (char& c : upper) c = ascii_upper(c);
  for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  add(2, std::move(upper));
  add(3, std::move(lower));
  return out;
}

// The rule that found the last file of each directory: the files of one
// directory are mostly spelled alike, so it is tried first next time. Only
// an order of trying: a spelling is taken only when it exists now.
std::unordered_map<std::string, int>& find_file_rules() {
  thread_local std::unordered_map<std::string, int> rules;
  return rules;
}

}  // namespace

std::string find_file(FileSystem& fs, const std::string& path) {
  if (path.empty()) return {};
  const std::size_t start = last_component(path);
  const std::string dir = start ? path.substr(0, start) : std::string();
  const std::string name = path.substr(start);
  std::vector<std::pair<int, std::string>> spellings = find_file_spellings(name);
  auto& rules = find_file_rules();
  const auto known = rules.find(dir);
  if (known != rules.end()) {
    std::stable_partition(spellings.begin(), spellings.end(),
                          [&](const std::pair<int, std::string>& s) { return s.first == known->second; });
  }
  const auto remember = [&](int rule) {
    if (known != rules.end()) {
      known->second = rule;
      return;
    }
    if (rules.size() >= 256) rules.clear();
    rules.emplace(dir, rule);
  };
  // A likely spelling that exists is one the listing below would match too:
  // a stat instead of reading the whole directory. (Several files whose
  // names differ only in case: which one is taken was never defined, the
  // listing's order being the directory's.)
  for (const auto& [rule, spelling] : spellings) {
    if (rule == 0) {
      if (fs.exists(path)) {
        remember(0);
        return path;
      }
      continue;
    }
    struct ::stat st {};
    if (fs.stat(dir + spelling, &st) == 0 && !S_ISDIR(st.st_mode)) {
      remember(rule);
      return dir + spelling;
    }
  }
  std::vector<DirEntry> entries;
  if (fs.list(dir.empty() ? "." : dir, entries) < 0) return {};
  for (const DirEntry& e : entries) {
    if (!e.is_dir && iequals(e.name, name)) return dir + e.name;
  }
  return {};
}

}  // namespace xb::table
