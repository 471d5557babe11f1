#include "xbase/io/file_beside.h"

#include <fcntl.h>
#include <sys/random.h>

#include <cerrno>
#include <utility>

#include "xbase/runtime.h"

namespace xb::io {

std::string beside_name(const std::string& path) {
  unsigned char bytes[8] = {};
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  std::string name = path + ".~";
  for (unsigned char b : bytes) name += static_cast<char>('a' + b % 26);
  return name;
}

FileBeside::FileBeside(std::string path, const std::string& suffix) : FileBeside(std::move(path), rt().fs(), suffix) {}

FileBeside::FileBeside(std::string path, FileSystem& fs, const std::string& suffix) : path_(std::move(path)), fs_(fs) {
  fd_ = -EEXIST;
  for (int tries = 0; tries < 16 && fd_ == -EEXIST; ++tries) {
    temp_ = beside_name(path_) + suffix;
    fd_ = fs_.open(temp_, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  }
  if (fd_ < 0) temp_.clear();
}

FileBeside::~FileBeside() { abandon(); }

int FileBeside::commit() {
  if (fd_ < 0) return fd_ == -1 ? -EBADF : fd_;
  int r = fs_.sync(fd_);
  const int closed = fs_.close(fd_);
  fd_ = -1;
  if (r == 0) r = closed;
  struct ::stat st {};
  if (r == 0 && fs_.stat(path_, &st) == 0) fs_.chmod(temp_, st.st_mode & 07777);
  if (r == 0) r = fs_.rename(temp_, path_);
  if (r < 0) {
    fs_.unlink(temp_);
  }
  temp_.clear();
  return r;
}

void FileBeside::abandon() {
  if (fd_ >= 0) fs_.close(fd_);
  fd_ = -1;
  if (!temp_.empty()) fs_.unlink(temp_);
  temp_.clear();
}

}  // namespace xb::io
