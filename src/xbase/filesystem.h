// The file-system seam. Every file the runtime touches (tables, indexes,
// memos, text files, directories) goes through the runtime's FileSystem, so a
// test can make chosen paths fail ("access denied" cannot be provoked with
// permissions when tests run as root).
//
// Calls mirror POSIX: a result < 0 is the negated errno.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace xb {

// A lock that another open holds (what a lock query finds).
struct LockHeld {
  short type = 0;  // F_RDLCK or F_WRLCK
  std::int64_t start = 0;
  std::int64_t len = 0;  // 0: to the end of the file and beyond
};

struct DirEntry {
  std::string name;
  bool is_dir = false;
  std::int64_t size = 0;
  std::int64_t mtime = 0;  // seconds since the epoch
  unsigned mode = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual int open(const std::string& path, int flags, unsigned mode = 0666) = 0;
  virtual int close(int fd) = 0;
  virtual long pread(int fd, void* buf, std::size_t n, std::int64_t offset) = 0;
  virtual long pwrite(int fd, const void* buf, std::size_t n, std::int64_t offset) = 0;
  virtual long read(int fd, void* buf, std::size_t n) = 0;
  virtual long write(int fd, const void* buf, std::size_t n) = 0;
  virtual std::int64_t seek(int fd, std::int64_t offset, int whence) = 0;
  virtual int truncate(int fd, std::int64_t size) = 0;
  virtual int sync(int fd) = 0;
  virtual std::int64_t size(int fd) = 0;
  // What stat() gives, for the open file itself (its size and identity in
  // one call, whatever has become of its name since it was opened).
  virtual int fstat(int fd, struct ::stat* st) = 0;
  // fcntl with an open-file-description lock (F_OFD_SETLK / F_OFD_SETLKW):
  // `type` is F_RDLCK, F_WRLCK or F_UNLCK.
  virtual int lock(int fd, int cmd, short type, std::int64_t start, std::int64_t len) = 0;
  // The query form (F_OFD_GETLK): whether a lock of `type` on the range
  // would conflict with one another open holds, without placing anything.
  // 1 with the conflicting lock in `held`, 0 when none, or -errno.
  virtual int lock_held(int fd, short type, std::int64_t start, std::int64_t len, LockHeld& held) = 0;

  virtual int stat(const std::string& path, struct ::stat* st) = 0;
  virtual int unlink(const std::string& path) = 0;
  virtual int rename(const std::string& from, const std::string& to) = 0;
  virtual int mkdir(const std::string& path, unsigned mode = 0777) = 0;
  virtual int rmdir(const std::string& path) = 0;
  virtual int chmod(const std::string& path, unsigned mode) = 0;
  // The entries of a directory (without "." and ".."), or -errno.
  virtual int list(const std::string& dir, std::vector<DirEntry>& out) = 0;
  virtual std::string cwd() = 0;
  virtual int chdir(const std::string& path) = 0;
  // Free bytes on the file system of the path, or -errno.
  virtual std::int64_t free_space(const std::string& path) = 0;

  // Convenience: true when the path exists (file or directory).
  bool exists(const std::string& path);
  bool is_dir(const std::string& path);
};

// The machine's file system.
class PosixFileSystem : public FileSystem {
 public:
  int open(const std::string& path, int flags, unsigned mode) override;
  int close(int fd) override;
  long pread(int fd, void* buf, std::size_t n, std::int64_t offset) override;
  long pwrite(int fd, const void* buf, std::size_t n, std::int64_t offset) override;
  long read(int fd, void* buf, std::size_t n) override;
  long write(int fd, const void* buf, std::size_t n) override;
  std::int64_t seek(int fd, std::int64_t offset, int whence) override;
  int truncate(int fd, std::int64_t size) override;
  int sync(int fd) override;
  std::int64_t size(int fd) override;
  int fstat(int fd, struct ::stat* st) override;
  int lock(int fd, int cmd, short type, std::int64_t start, std::int64_t len) override;
  int lock_held(int fd, short type, std::int64_t start, std::int64_t len, LockHeld& held) override;
  int stat(const std::string& path, struct ::stat* st) override;
  int unlink(const std::string& path) override;
  int rename(const std::string& from, const std::string& to) override;
  int mkdir(const std::string& path, unsigned mode) override;
  int rmdir(const std::string& path) override;
  int chmod(const std::string& path, unsigned mode) override;
  int list(const std::string& dir, std::vector<DirEntry>& out) override;
  std::string cwd() override;
  int chdir(const std::string& path) override;
  std::int64_t free_space(const std::string& path) override;
};

// The machine's file system with injected failures: every operation on a
// path that contains one of the given fragments fails with the given errno
// (opens for writing only, when `writes_only` is set). A full disk: files
// whose path contains a fragment given to fill() cannot grow; a write past
// their end puts what fits before the end and fails with ENOSPC.
class FaultyFileSystem final : public PosixFileSystem {
 public:
  void fail(std::string path_fragment, int err, bool writes_only = false) {
    rules_.push_back({std::move(path_fragment), err, writes_only});
  }
  void fill(std::string path_fragment) { full_.push_back(std::move(path_fragment)); }
  void clear() {
    rules_.clear();
    full_.clear();
  }

  int open(const std::string& path, int flags, unsigned mode) override;
  int close(int fd) override;
  long pwrite(int fd, const void* buf, std::size_t n, std::int64_t offset) override;
  long write(int fd, const void* buf, std::size_t n) override;
  int truncate(int fd, std::int64_t size) override;
  int stat(const std::string& path, struct ::stat* st) override;
  int unlink(const std::string& path) override;
  int rename(const std::string& from, const std::string& to) override;
  int mkdir(const std::string& path, unsigned mode) override;
  int rmdir(const std::string& path) override;
  int list(const std::string& dir, std::vector<DirEntry>& out) override;

 private:
  struct Rule {
    std::string fragment;
    int err;
    bool writes_only;
  };
  int check(const std::string& path, bool writing) const;
  bool full(int fd) const;
  std::vector<Rule> rules_;
  std::vector<std::string> full_;
  std::map<int, std::string> paths_;  // of the open descriptors
};

}  // namespace xb
