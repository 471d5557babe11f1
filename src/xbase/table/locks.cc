#include "xbase/table/locks.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

#include "xbase/table/dbf_format.h"

namespace xb::table {

int hold_share_mode(const File& file, bool exclusive) {
  return file.lock(F_OFD_SETLK, exclusive ? F_WRLCK : F_RDLCK, dbf::kShareModeByte, 1);
}

TransferGuard::TransferGuard(const File& file, bool active, bool write, std::uint32_t first, std::uint32_t count) {
  if (!active || count == 0) return;
  const std::int64_t start = dbf::kTransferBase + first;
  for (;;) {
    const int r = file.lock(F_OFD_SETLKW, write ? F_WRLCK : F_RDLCK, start, count);
    if (r == 0) break;
    // Interrupted: wait again. A file system without locks: go on unguarded.
    if (r != -EINTR) return;
  }
  file_ = &file;
  start_ = start;
  length_ = count;
}

TransferGuard::~TransferGuard() {
  if (file_) file_->lock(F_OFD_SETLK, F_UNLCK, start_, length_);
}

short TableLocks::kind() const { return file_->writable() ? F_WRLCK : F_RDLCK; }

bool TableLocks::lock_record(std::uint32_t recno) {
  if (holds_record(recno)) {
    records_.insert(recno);
    return true;
  }
  if (file_->lock(F_OFD_SETLK, kind(), dbf::kLockBase + recno, 1) < 0) return false;
  records_.insert(recno);
  return true;
}

void TableLocks::unlock_record(std::uint32_t recno) {
  if (!records_.erase(recno)) return;
  // Inside an own file lock the byte belongs to the file lock too.
  if (!file_lock_) file_->lock(F_OFD_SETLK, F_UNLCK, dbf::kLockBase + recno, 1);
}

bool TableLocks::lock_file() {
  if (file_lock_) return true;
  if (file_->lock(F_OFD_SETLK, kind(), dbf::kLockBase, dbf::kFileLockLength) < 0) return false;
  file_lock_ = true;
  return true;
}

void TableLocks::unlock_all() {
  if (file_lock_ || !records_.empty() || header_) {
    file_->lock(F_OFD_SETLK, F_UNLCK, dbf::kLockBase, dbf::kFileLockLength);
  }
  records_.clear();
  file_lock_ = false;
  header_ = false;
}

void TableLocks::unlock_file() {
  if (!file_lock_) return;
  file_lock_ = false;
  // The operating system merged the bytes of what is held besides into the
  // file lock: the stretches between them are released, they stay.
  std::int64_t from = dbf::kLockBase + (header_ ? 1 : 0);
  for (const std::uint32_t r : records_) {
    const std::int64_t at = dbf::kLockBase + r;
    if (at > from) file_->lock(F_OFD_SETLK, F_UNLCK, from, at - from);
    from = std::max(from, at + 1);
  }
  const std::int64_t end = dbf::kLockBase + dbf::kFileLockLength;
  if (end > from) file_->lock(F_OFD_SETLK, F_UNLCK, from, end - from);
}

bool TableLocks::lock_header(Clock& clock) {
  if (file_lock_) return true;
  const double deadline = clock.monotonic() + 2.0;
  for (int tries = 0;; ++tries) {
    if (file_->lock(F_OFD_SETLK, kind(), dbf::kLockBase, 1) == 0) {
      header_ = true;
      return true;
    }
    // Only a file lock covers the last byte of the file-lock range; one held
    // elsewhere lasts long, so give up at once. Asked, not tried: a lock
    // placed there, however briefly, could make that station's file lock
    // fail.
    LockHeld held;
    if (file_->lock_held(kind(), dbf::kLockBase + dbf::kFileLockLength - 1, 1, held) > 0) return false;
    if (clock.monotonic() >= deadline || tries > 20000) return false;
    clock.sleep(0.0005);
  }
}

void TableLocks::unlock_header() {
  if (!header_) return;
  header_ = false;
  if (!file_lock_) file_->lock(F_OFD_SETLK, F_UNLCK, dbf::kLockBase, 1);
}

}  // namespace xb::table
