#include "xbase/table/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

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

bool is_temp_name(const std::string& name) {
  const std::size_t at = name.rfind(".~");
  if (at == std::string::npos || at == 0 || at + 2 == name.size()) return false;
  return name.find_first_not_of("0123456789", at + 2) == std::string::npos;
}

}  // namespace

std::string temp_beside(const std::string& path) { return path + ".~" + std::to_string(::getpid()); }

File create_beside(FileSystem& fs, const std::string& path) {
  File f = create_file(fs, temp_beside(path));
  if (f.is_open()) f.lock(F_OFD_SETLK, F_WRLCK, kBesideLock, 1);
  return f;
}

void remove_stale_temps(FileSystem& fs, const std::string& dir) {
  std::vector<DirEntry> entries;
  if (fs.list(dir.empty() ? "." : dir, entries) < 0) return;
  const std::int64_t now = ::time(nullptr);
  for (const DirEntry& e : entries) {
    if (e.is_dir || !is_temp_name(e.name) || now - e.mtime < kStaleSeconds) continue;
    const std::string path = dir + e.name;
    const int fd = fs.open(path, O_RDONLY);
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

std::string find_file(FileSystem& fs, const std::string& path) {
  if (path.empty()) return {};
  if (fs.exists(path)) return path;
  const std::size_t start = last_component(path);
  const std::string dir = start ? path.substr(0, start) : std::string();
  const std::string name = path.substr(start);
  std::vector<DirEntry> entries;
  if (fs.list(dir.empty() ? "." : dir, entries) < 0) return {};
  for (const DirEntry& e : entries) {
    if (!e.is_dir && iequals(e.name, name)) return dir + e.name;
  }
  return {};
}

}  // namespace xb::table
