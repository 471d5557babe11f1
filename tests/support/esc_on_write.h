// A file system for tests of long operations that Esc may stop: the
// machine's file system that, once armed, presses Esc (puts it in the
// running runtime's keyboard) the first time a file whose path ends with a
// given name is written, so Esc comes while the operation writes its first
// record. Installed as the runtime's file system before any file is opened
// (the files keep the file system they were opened with).
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "xbase/filesystem.h"
#include "xbase/term/keyboard.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace testing_support {

class EscOnFirstWrite final : public xb::PosixFileSystem {
 public:
  explicit EscOnFirstWrite(std::string file_name) : name_(std::move(file_name)) {}

  int open(const std::string& path, int flags, unsigned mode) override {
    const int fd = PosixFileSystem::open(path, flags, mode);
    if (fd >= 0 && path.size() >= name_.size() && path.compare(path.size() - name_.size(), name_.size(), name_) == 0) {
      watched_.insert(fd);
    }
    return fd;
  }
  int close(int fd) override {
    watched_.erase(fd);
    return PosixFileSystem::close(fd);
  }
  long pwrite(int fd, const void* buf, std::size_t n, std::int64_t offset) override {
    press(fd);
    return PosixFileSystem::pwrite(fd, buf, n, offset);
  }
  long write(int fd, const void* buf, std::size_t n) override {
    press(fd);
    return PosixFileSystem::write(fd, buf, n);
  }
  void arm() { armed_ = true; }
  bool pressed() const { return pressed_; }

 private:
  void press(int fd) {
    if (!armed_ || pressed_ || !watched_.count(fd)) return;
    pressed_ = true;
    xb::keyboard().put(xb::key::kEsc);
  }
  std::string name_;
  std::set<int> watched_;
  bool armed_ = false;
  bool pressed_ = false;
};

}  // namespace testing_support
