/*
 * Writes a file through a randomly named temporary in the same directory and renames it into place
 * on commit. The constructor first sweeps leftovers of the same target, then creates its temporary
 * and locks one byte of it; the caller writes through fd() and ends with commit() or abandon(),
 * and the destructor abandons whatever is left. That lock links the two halves: the sweep removes
 * a lockable temporary only if it can take a read lock on the byte a live writer holds.
 */
#include "xbase/io/file_beside.h"

#include <fcntl.h>
#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <utility>
#include <vector>

#include "xbase/runtime.h"

namespace xb::io {

std::string beside_name(const std::string& path) {
  unsigned char bytes[8] = {};
  std::size_t got = 0;
  while (got < sizeof bytes) {
    // getrandom may be interrupted or deliver fewer bytes than asked, so the loop goes on until
    // all eight are filled.
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  std::string name = path + ".~";
  for (unsigned char b : bytes) name += static_cast<char>('a' + b % 26);
  return name;
}

namespace {

// The byte a writer locks on its temporary: far past any data, and apart
// from the bytes the table layer locks (a temporary may be written as a
// table).
constexpr std::int64_t kBesideWriterByte = std::int64_t{1} << 42;

bool is_beside_temporary(const std::string& name, const std::string& base, const std::string& suffix) {
  constexpr std::size_t kLetters = 8;
  const std::size_t head = base.size() + 2;
  // The exact length is checked first, which keeps the later positions inside the name. For base
  // "a.txt" without a suffix it is 5 + 2 + 8 = 15 characters.
  if (name.size() != head + kLetters + suffix.size()) return false;
  if (name.compare(0, base.size(), base) != 0 || name.compare(base.size(), 2, ".~") != 0) return false;
  if (name.compare(head + kLetters, suffix.size(), suffix) != 0) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(head),
                     name.begin() + static_cast<std::ptrdiff_t>(head + kLetters), [](char c) { return c >= 'a' && c <= 'z'; });
}

// "<base>.~" + digits + "_" + digits: a temporary of replace_file as
// earlier builds named it, whose writers never locked it.
bool is_unlocked_era_temporary(const std::string& name, const std::string& base) {
  const std::size_t head = base.size() + 2;
  if (name.size() <= head || name.compare(0, base.size(), base) != 0 || name.compare(base.size(), 2, ".~") != 0) {
    return false;
  }
  const std::size_t mark = name.find('_', head);
  // Both digit runs must be non-empty: "a.txt.~12_3" passes for base "a.txt", "a.txt.~_3" and
  // "a.txt.~12_" do not.
  if (mark == std::string::npos || mark == head || mark + 1 == name.size()) return false;
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(head), name.begin() + static_cast<std::ptrdiff_t>(mark), digit) &&
         std::all_of(name.begin() + static_cast<std::ptrdiff_t>(mark + 1), name.end(), digit);
}

// Removes one temporary when no writer holds it; the read lock is kept
// while it is removed, so a writer cannot take it up meanwhile.
bool sweep_one_beside(FileSystem& fs, const std::string& temporary) {
  const int fd = fs.open(temporary, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  bool removed = false;
  // F_OFD_SETLK does not wait: it fails at once while a writer holds its write lock, and the file
  // then stays.
  if (fs.lock(fd, F_OFD_SETLK, F_RDLCK, kBesideWriterByte, 1) == 0) removed = fs.unlink(temporary) == 0;
  fs.close(fd);
  return removed;
}

}  // namespace

int sweep_abandoned_beside(const std::string& path, FileSystem& fs, const std::string& suffix, std::int64_t min_age) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::vector<DirEntry> entries;
  if (base.empty() || fs.list(dir.empty() ? std::string(".") : dir, entries) < 0) return 0;
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  int removed = 0;
  for (const DirEntry& e : entries) {
    if (e.is_dir) continue;
    if (is_beside_temporary(e.name, base, suffix)) {
      // A temporary that is too young is skipped before its lock is tried, as its writer may be
      // between creating and locking it.
      if (now - e.mtime < min_age) continue;
    } else if (!suffix.empty() || !is_unlocked_era_temporary(e.name, base) ||
               now - e.mtime < std::max(min_age, kUnlockedAbandonedAfterSeconds)) {
      continue;
    }
    if (sweep_one_beside(fs, dir + e.name)) ++removed;
  }
  return removed;
}

FileBeside::FileBeside(std::string path, const std::string& suffix) : FileBeside(std::move(path), rt().fs(), suffix) {}

FileBeside::FileBeside(std::string path, FileSystem& fs, const std::string& suffix) : path_(std::move(path)), fs_(fs) {
  sweep_abandoned_beside(path_, fs_, suffix);
  // Starting from -EEXIST lets the loop run its first try. Only a name already taken leads to
  // another, up to 16 in all; other errors end the loop and stay in fd_.
  fd_ = -EEXIST;
  for (int tries = 0; tries < 16 && fd_ == -EEXIST; ++tries) {
    temp_ = beside_name(path_) + suffix;
    fd_ = fs_.open(temp_, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  }
  if (fd_ < 0) {
    temp_.clear();
    return;
  }
  // Without a lock (a file system that has none) the temporary is only
  // never swept; the write goes on.
  lock_fd_ = fs_.open(temp_, O_WRONLY | O_CLOEXEC);
  // The lock belongs to this second open of the file, so commit can close fd_ and still hold it
  // during the rename.
  if (lock_fd_ >= 0 && fs_.lock(lock_fd_, F_OFD_SETLK, F_WRLCK, kBesideWriterByte, 1) < 0) {
    fs_.close(lock_fd_);
    lock_fd_ = -1;
  }
}

FileBeside::~FileBeside() { abandon(); }

int FileBeside::commit() {
  // After an earlier commit or abandon fd_ is -1, so a repeated commit reports -EBADF and touches
  // nothing.
  if (fd_ < 0) return fd_ == -1 ? -EBADF : fd_;
  // The data is synced before the rename, so the final name does not point to contents still
  // unwritten. The descriptor is closed even after a failed sync, and the first error is the one
  // kept.
  int r = fs_.sync(fd_);
  const int closed = fs_.close(fd_);
  fd_ = -1;
  if (r == 0) r = closed;
  struct ::stat st {};
  // The old file's access rights are copied before the rename, so the new file appears under the
  // final name with them already set.
  if (r == 0 && fs_.stat(path_, &st) == 0) fs_.chmod(temp_, st.st_mode & 07777);
  if (r == 0) r = fs_.rename(temp_, path_);
  if (r < 0) {
    fs_.unlink(temp_);
  }
  // With the name cleared, the destructor's abandon has nothing left to remove.
  temp_.clear();
  release_lock();
  return r;
}

void FileBeside::abandon() {
  if (fd_ >= 0) fs_.close(fd_);
  fd_ = -1;
  if (!temp_.empty()) fs_.unlink(temp_);
  temp_.clear();
  release_lock();
}

void FileBeside::release_lock() {
  if (lock_fd_ >= 0) fs_.close(lock_fd_);
  lock_fd_ = -1;
}

}  // namespace xb::io
