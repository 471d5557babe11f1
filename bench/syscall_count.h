// The machine's file system, counting the calls the table layer makes
// through it: every call (each is one system call, or two for an open that
// creates), the lock calls alone, and the 1 KiB pages written to index
// (.ntx) files. The benchmarks install it in their runtime and print the
// counts per operation: exact figures, unlike times on a busy machine.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "xbase/filesystem.h"

namespace bench {

struct SyscallCounts {
  std::uint64_t calls = 0;
  std::uint64_t locks = 0;
  std::uint64_t index_bytes = 0;  // written to index files
};

class CountingFs final : public xb::PosixFileSystem {
 public:
  SyscallCounts counts;
  bool trace = false;  // each call to stderr (a look at where an operation's calls go)

  void note(const char* call, int fd, std::int64_t a = 0, std::int64_t b = 0, std::int64_t c = 0) {
    if (!trace) return;
    auto it = names_.find(fd);
    std::fprintf(stderr, "  %-9s %-14s %lld %lld %lld\n", call, it == names_.end() ? "?" : it->second.c_str(),
                 static_cast<long long>(a), static_cast<long long>(b), static_cast<long long>(c));
  }

  int open(const std::string& path, int flags, unsigned mode) override {
    ++counts.calls;
    const int fd = PosixFileSystem::open(path, flags, mode);
    if (fd >= 0) names_[fd] = path.substr(path.rfind('/') + 1);
    note("open", fd);
    if (fd >= 0) {
      std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : path;
      for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (ext == ".ntx") index_fds_.insert(fd); else index_fds_.erase(fd);
    }
    return fd;
  }
  int close(int fd) override {
    ++counts.calls;
    note("close", fd);
    index_fds_.erase(fd);
    return PosixFileSystem::close(fd);
  }
  long pread(int fd, void* buf, std::size_t n, std::int64_t offset) override {
    ++counts.calls;
    note("pread", fd, static_cast<std::int64_t>(n), offset);
    return PosixFileSystem::pread(fd, buf, n, offset);
  }
  long pwrite(int fd, const void* buf, std::size_t n, std::int64_t offset) override {
    ++counts.calls;
    note("pwrite", fd, static_cast<std::int64_t>(n), offset);
    if (index_fds_.count(fd)) counts.index_bytes += n;
    return PosixFileSystem::pwrite(fd, buf, n, offset);
  }
  long read(int fd, void* buf, std::size_t n) override {
    ++counts.calls;
    note("read", fd, static_cast<std::int64_t>(n));
    return PosixFileSystem::read(fd, buf, n);
  }
  long write(int fd, const void* buf, std::size_t n) override {
    ++counts.calls;
    note("write", fd, static_cast<std::int64_t>(n));
    return PosixFileSystem::write(fd, buf, n);
  }
  int truncate(int fd, std::int64_t size) override {
    ++counts.calls;
    note("truncate", fd, size);
    return PosixFileSystem::truncate(fd, size);
  }
  int sync(int fd) override {
    ++counts.calls;
    note("sync", fd);
    return PosixFileSystem::sync(fd);
  }
  std::int64_t size(int fd) override {
    ++counts.calls;
    note("size", fd);
    return PosixFileSystem::size(fd);
  }
  int fstat(int fd, struct ::stat* st) override {
    ++counts.calls;
    note("fstat", fd);
    return PosixFileSystem::fstat(fd, st);
  }
  int lock(int fd, int cmd, short type, std::int64_t start, std::int64_t len) override {
    ++counts.calls;
    ++counts.locks;
    note(type == 2 ? "unlock" : type == 1 ? "wrlock" : "rdlock", fd, start, len, cmd);
    return PosixFileSystem::lock(fd, cmd, type, start, len);
  }
  int lock_held(int fd, short type, std::int64_t start, std::int64_t len, xb::LockHeld& held) override {
    ++counts.calls;
    ++counts.locks;
    note("lockheld", fd, start, len);
    return PosixFileSystem::lock_held(fd, type, start, len, held);
  }
  int stat(const std::string& path, struct ::stat* st) override {
    ++counts.calls;
    return PosixFileSystem::stat(path, st);
  }
  int unlink(const std::string& path) override {
    ++counts.calls;
    return PosixFileSystem::unlink(path);
  }
  int rename(const std::string& from, const std::string& to) override {
    ++counts.calls;
    return PosixFileSystem::rename(from, to);
  }

 private:
  std::set<int> index_fds_;
  std::map<int, std::string> names_;
};

// Prints the counts between `before` and now, per operation.
inline void print_counts(const char* what, const SyscallCounts& before, const SyscallCounts& now, double ops) {
  std::printf("%-34s %.2f syscalls (%.2f lock calls), %.2f index pages written per operation\n", what,
              static_cast<double>(now.calls - before.calls) / ops, static_cast<double>(now.locks - before.locks) / ops,
              static_cast<double>(now.index_bytes - before.index_bytes) / 1024.0 / ops);
}

}  // namespace bench
