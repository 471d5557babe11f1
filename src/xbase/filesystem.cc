/*
 * Carries out file operations through POSIX calls and hands failures back as negated errno values,
 * so callers test the sign and leave errno alone. PosixFileSystem does the real work; positioned
 * reads and writes loop until the whole count is moved, while plain read and write make a single
 * call. FaultyFileSystem sits on top: it checks its rules against the path first and then falls
 * through to the Posix method of the same name. Since later calls see just a descriptor, its open
 * records the path and its close forgets it, which lets the disk-full checks work by descriptor.
 */
#include "xbase/filesystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace xb {

namespace {

// errno is read straight after the wrapped call, before anything else can overwrite it. A failed
// open of an absent file thus gives -ENOENT, while zero and positive results pass unchanged.
int result(int r) { return r < 0 ? -errno : r; }
long result(long r) { return r < 0 ? -static_cast<long>(errno) : r; }

}  // namespace

// Goes through the virtual stat, so an injected ENOENT rule also makes a file look absent here.
// Any stat failure counts as absent, not just a missing name.
bool FileSystem::exists(const std::string& path) {
  struct ::stat st {};
  return stat(path, &st) == 0;
}

bool FileSystem::is_dir(const std::string& path) {
  struct ::stat st {};
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int PosixFileSystem::open(const std::string& path, int flags, unsigned mode) {
  // O_CLOEXEC keeps the descriptor out of programs started by exec. An inherited copy would share
  // the open file description and so keep its locks alive after this process closed the file.
  return result(::open(path.c_str(), flags | O_CLOEXEC, mode));
}
int PosixFileSystem::close(int fd) { return result(::close(fd)); }

long PosixFileSystem::pread(int fd, void* buf, std::size_t n, std::int64_t offset) {
  // Reads until n bytes or the end of the file, across short reads.
  std::size_t done = 0;
  while (done < n) {
    // Both the buffer and the file offset move on by what has already arrived: after 300 of 1000
    // bytes from offset 50, the next call asks for 700 at offset 350.
    const ssize_t r = ::pread(fd, static_cast<char*>(buf) + done, n - done, offset + static_cast<std::int64_t>(done));
    if (r < 0) {
      // A signal before any byte moved is no failure, so the same range is asked for again. Any
      // other error discards the partial count and reports just the errno.
      if (errno == EINTR) continue;
      return -static_cast<long>(errno);
    }
    // End of file: the caller gets fewer than n bytes, possibly 0, and must compare the count
    // itself.
    if (r == 0) break;
    done += static_cast<std::size_t>(r);
  }
  return static_cast<long>(done);
}

long PosixFileSystem::pwrite(int fd, const void* buf, std::size_t n, std::int64_t offset) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t r =
        ::pwrite(fd, static_cast<const char*>(buf) + done, n - done, offset + static_cast<std::int64_t>(done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return -static_cast<long>(errno);
    }
    done += static_cast<std::size_t>(r);
  }
  return static_cast<long>(done);
}

long PosixFileSystem::read(int fd, void* buf, std::size_t n) { return result(static_cast<long>(::read(fd, buf, n))); }
long PosixFileSystem::write(int fd, const void* buf, std::size_t n) {
  return result(static_cast<long>(::write(fd, buf, n)));
}
std::int64_t PosixFileSystem::seek(int fd, std::int64_t offset, int whence) {
  const off_t r = ::lseek(fd, offset, whence);
  return r < 0 ? -static_cast<std::int64_t>(errno) : r;
}
int PosixFileSystem::truncate(int fd, std::int64_t size) { return result(::ftruncate(fd, size)); }
// fdatasync flushes the data and the metadata needed to read it back, such as a changed size, but
// may leave timestamps behind.
int PosixFileSystem::sync(int fd) { return result(::fdatasync(fd)); }
std::int64_t PosixFileSystem::size(int fd) {
  struct ::stat st {};
  if (::fstat(fd, &st) < 0) return -static_cast<std::int64_t>(errno);
  return st.st_size;
}

int PosixFileSystem::fstat(int fd, struct ::stat* st) { return result(::fstat(fd, st)); }

int PosixFileSystem::lock(int fd, int cmd, short type, std::int64_t start, std::int64_t len) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = len;
  fl.l_pid = 0;  // required for open-file-description locks
  return result(::fcntl(fd, cmd, &fl));
}

int PosixFileSystem::lock_held(int fd, short type, std::int64_t start, std::int64_t len, LockHeld& held) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = len;
  fl.l_pid = 0;
  // The query overwrites fl with the conflicting lock, or sets just its type to F_UNLCK when
  // nothing conflicts. That is why the type is tested before anything is copied to held.
  if (::fcntl(fd, F_OFD_GETLK, &fl) < 0) return -errno;
  if (fl.l_type == F_UNLCK) return 0;
  held.type = fl.l_type;
  held.start = fl.l_start;
  held.len = fl.l_len;
  return 1;
}

int PosixFileSystem::stat(const std::string& path, struct ::stat* st) { return result(::stat(path.c_str(), st)); }
int PosixFileSystem::unlink(const std::string& path) { return result(::unlink(path.c_str())); }
int PosixFileSystem::rename(const std::string& from, const std::string& to) {
  return result(::rename(from.c_str(), to.c_str()));
}
int PosixFileSystem::mkdir(const std::string& path, unsigned mode) { return result(::mkdir(path.c_str(), mode)); }
int PosixFileSystem::rmdir(const std::string& path) { return result(::rmdir(path.c_str())); }
int PosixFileSystem::chmod(const std::string& path, unsigned mode) { return result(::chmod(path.c_str(), mode)); }

// Entries are appended, so whatever out already holds stays. An empty dir means the current
// directory.
int PosixFileSystem::list(const std::string& dir, std::vector<DirEntry>& out) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return -errno;
  std::string base = dir.empty() ? std::string(".") : dir;
  // readdir gives bare names, so stat needs the directory in front: "data" and "a.dbf" make
  // "data/a.dbf".
  if (base.back() != '/') base += '/';
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    DirEntry entry;
    entry.name = name;
    struct ::stat st {};
    // stat follows symbolic links, so a link to a directory counts as one. An entry whose stat
    // fails, such as a dangling link, is still listed with the default size, time and mode.
    if (::stat((base + name).c_str(), &st) == 0) {
      entry.is_dir = S_ISDIR(st.st_mode);
      entry.size = st.st_size;
      entry.mtime = st.st_mtime;
      entry.mode = st.st_mode;
    }
    out.push_back(std::move(entry));
  }
  ::closedir(d);
  return 0;
}

std::string PosixFileSystem::cwd() {
  char buf[PATH_MAX];
  return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

int PosixFileSystem::chdir(const std::string& path) { return result(::chdir(path.c_str())); }

std::int64_t PosixFileSystem::free_space(const std::string& path) {
  struct statvfs s {};
  if (::statvfs(path.empty() ? "." : path.c_str(), &s) < 0) return -static_cast<std::int64_t>(errno);
  // f_bavail counts the blocks open to unprivileged users, in units of f_frsize: 1000 blocks of
  // 4096 bytes give 4096000.
  return static_cast<std::int64_t>(s.f_bavail) * static_cast<std::int64_t>(s.f_frsize);
}

int FaultyFileSystem::check(const std::string& path, bool writing) const {
  // Rules are tried in the order they were added and the first match decides the errno, so a broad
  // fragment added early hides a narrower one added later.
  for (const Rule& r : rules_) {
    if ((!r.writes_only || writing) && path.find(r.fragment) != std::string::npos) return -r.err;
  }
  return 0;
}

int FaultyFileSystem::open(const std::string& path, int flags, unsigned mode) {
  // O_CREAT and O_TRUNC change the disk even with read-only access, so they count as writing for
  // rules limited to writes.
  const bool writing = (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC));
  if (int r = check(path, writing)) return r;
  const int fd = PosixFileSystem::open(path, flags, mode);
  if (fd >= 0) paths_[fd] = path;
  return fd;
}
int FaultyFileSystem::close(int fd) {
  // The entry goes before the descriptor is closed, because the system may hand the same number to
  // another file afterwards.
  paths_.erase(fd);
  return PosixFileSystem::close(fd);
}
bool FaultyFileSystem::full(int fd) const {
  const auto it = paths_.find(fd);
  if (it == paths_.end()) return false;
  for (const std::string& f : full_) {
    if (it->second.find(f) != std::string::npos) return true;
  }
  return false;
}
long FaultyFileSystem::pwrite(int fd, const void* buf, std::size_t n, std::int64_t offset) {
  if (full(fd)) {
    const std::int64_t end = size(fd);
    // Overwriting inside the file still works on a full disk; growth alone is refused. With 100
    // bytes in the file, 50 bytes at offset 80 store the first 20 and return -ENOSPC.
    if (offset + static_cast<std::int64_t>(n) > end) {
      if (offset < end) PosixFileSystem::pwrite(fd, buf, static_cast<std::size_t>(end - offset), offset);
      return -ENOSPC;
    }
  }
  return PosixFileSystem::pwrite(fd, buf, n, offset);
}
long FaultyFileSystem::write(int fd, const void* buf, std::size_t n) {
  if (full(fd)) {
    const std::int64_t at = seek(fd, 0, SEEK_CUR);
    // Compares the current position plus n with the size, and unlike pwrite refuses the whole
    // write without storing a part.
    if (at >= 0 && at + static_cast<std::int64_t>(n) > size(fd)) return -ENOSPC;
  }
  return PosixFileSystem::write(fd, buf, n);
}
int FaultyFileSystem::truncate(int fd, std::int64_t size_wanted) {
  if (full(fd) && size_wanted > size(fd)) return -ENOSPC;
  return PosixFileSystem::truncate(fd, size_wanted);
}
int FaultyFileSystem::stat(const std::string& path, struct ::stat* st) {
  // A denied file still exists: only opening it fails. Missing-file rules
  // (ENOENT) hide it from stat too.
  for (const Rule& r : rules_) {
    if (r.err == ENOENT && path.find(r.fragment) != std::string::npos) return -ENOENT;
  }
  return PosixFileSystem::stat(path, st);
}
int FaultyFileSystem::unlink(const std::string& path) {
  if (int r = check(path, true)) return r;
  return PosixFileSystem::unlink(path);
}
int FaultyFileSystem::rename(const std::string& from, const std::string& to) {
  // Either name can trigger a rule, and the old one is checked first, so its errno wins when both
  // match.
  if (int r = check(from, true)) return r;
  if (int r = check(to, true)) return r;
  return PosixFileSystem::rename(from, to);
}
int FaultyFileSystem::mkdir(const std::string& path, unsigned mode) {
  if (int r = check(path, true)) return r;
  return PosixFileSystem::mkdir(path, mode);
}
int FaultyFileSystem::rmdir(const std::string& path) {
  if (int r = check(path, true)) return r;
  return PosixFileSystem::rmdir(path);
}
int FaultyFileSystem::list(const std::string& dir, std::vector<DirEntry>& out) {
  if (int r = check(dir, false)) return r;
  return PosixFileSystem::list(dir, out);
}

}  // namespace xb
