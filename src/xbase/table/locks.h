// The classic lock scheme of a DBF, as open-file-description locks (so two
// opens conflict even inside one process, and closing one descriptor never
// drops another's locks):
//   record r   byte 1 000 000 000 + r
//   header     byte 1 000 000 000 (held while appending)
//   file       1 000 000 000 bytes from 1 000 000 000
//   share mode byte 0x7FFFFFFF: read lock = open shared, write lock = open
//              exclusive (held for the life of the open)
//   transfer   byte 2^32 + r, held only while record r is read or written
//              (TransferGuard; 2^32 itself for the header's count)
// A table opened read-only can only place read locks; they still keep
// writers of other stations out.
//
// TableLocks remembers what this open holds, because the operating system
// merges a record lock into an own file lock: releasing is done exactly for
// what was taken.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "xbase/clock.h"
#include "xbase/table/file.h"

namespace xb::table {

// Places the share-mode lock; 0 or -errno (EAGAIN/EACCES: another open
// conflicts).
int hold_share_mode(const File& file, bool exclusive);

// Holds the transfer guard of records first..first+count-1 (0: the header)
// for one read or write in shared use, so a reader never sees a record half
// written by another station: a read lock around a read, a write lock around
// a write. Waits for the other side, which holds it for one pread or pwrite
// only. Does nothing when `active` is false (exclusive opens).
class TransferGuard {
 public:
  TransferGuard(const File& file, bool active, bool write, std::uint32_t first, std::uint32_t count = 1);
  ~TransferGuard();
  TransferGuard(const TransferGuard&) = delete;
  TransferGuard& operator=(const TransferGuard&) = delete;

 private:
  const File* file_ = nullptr;
  std::int64_t start_ = 0;
  std::int64_t length_ = 0;
};

class TableLocks {
 public:
  explicit TableLocks(const File& file) : file_(&file) {}

  // Tries once; true when the record is held (also when already held).
  bool lock_record(std::uint32_t recno);
  void unlock_record(std::uint32_t recno);
  // Tries once to lock the whole file.
  bool lock_file();
  // Releases every record and the file lock.
  void unlock_all();
  // Releases the file lock alone: the records (and the header) held
  // besides stay held.
  void unlock_file();
  // The header lock for an append: waits a short while for another
  // station's append to end; false at once when another station holds the
  // file lock, or after the wait.
  bool lock_header(Clock& clock);
  void unlock_header();

  bool holds_file() const { return file_lock_; }
  bool holds_record(std::uint32_t recno) const { return file_lock_ || records_.count(recno) > 0; }
  std::vector<std::uint32_t> records() const { return {records_.begin(), records_.end()}; }

 private:
  short kind() const;

  const File* file_;
  std::set<std::uint32_t> records_;
  bool file_lock_ = false;
  bool header_ = false;
};

}  // namespace xb::table
