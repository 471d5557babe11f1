// A file written under a temporary name beside its final one and renamed
// over it once complete, so that a kill, a full disk or a failed write never
// leaves a half file under the name asked for (the old file, if any, stays
// as it was until the rename).
//
// Contract:
//   - The temporary is created in the final file's directory (the rename is
//     atomic there) with O_EXCL under an unpredictable name: the final
//     name + ".~" + random letters (+ a suffix, for readers that go by the
//     extension); a name taken is never reused or followed.
//   - `commit()` writes nothing itself: it syncs, closes and renames the
//     temporary over the final name (which keeps its access rights when it
//     existed); 0 or -errno, and on failure the temporary is removed.
//   - A FileBeside destroyed without a successful commit (a failure, an
//     error leaving, an abandon) closes and removes its temporary.
//   - The writer holds a write lock on one byte of its temporary, far past
//     the data and apart from the bytes the table layer locks (an
//     open-file-description lock: it holds between processes and between
//     runtimes of one process), from just after creating it until it is
//     renamed or removed; the lock goes with the writer when it is killed.
//   - Before creating its own, a FileBeside sweeps the temporaries of the
//     same final name that a killed writer left (sweep_abandoned_beside).
//   - All through the given file system (the runtime's by default).
#pragma once

#include <cstdint>
#include <string>

#include "xbase/filesystem.h"

namespace xb::io {

class FileBeside {
 public:
  explicit FileBeside(std::string path, const std::string& suffix = "");
  FileBeside(std::string path, FileSystem& fs, const std::string& suffix = "");
  ~FileBeside();
  FileBeside(const FileBeside&) = delete;
  FileBeside& operator=(const FileBeside&) = delete;

  // The temporary's descriptor, or -errno when it could not be created.
  int fd() const { return fd_; }
  const std::string& temporary() const { return temp_; }
  const std::string& path() const { return path_; }
  int commit();
  // Closes and removes the temporary; the final name is left alone.
  void abandon();

 private:
  void release_lock();

  std::string path_;
  std::string temp_;
  FileSystem& fs_;
  int fd_ = -1;
  int lock_fd_ = -1;  // holds the writer's lock, so that closing fd_ reports its errors before the rename
};

// "<path>.~" + eight random letters.
std::string beside_name(const std::string& path);

// A temporary can be abandoned only this long after its last change: the
// writer locks it just after creating it, and the age covers that moment
// (and clocks of a file server and a station that disagree a little).
inline constexpr std::int64_t kAbandonedAfterSeconds = 60;

// Earlier builds named the temporaries of a whole-file save "<path>.~" +
// process number + "_" + a count and never locked them, so nothing tells a
// killed save's from one being written but its age: such a save writes and
// renames in one go, so one untouched this long is no save in progress on
// any station (were it one, its rename would fail and report the failure,
// the old file intact).
inline constexpr std::int64_t kUnlockedAbandonedAfterSeconds = 24 * 3600;

// Removes the temporaries of `path` ("<path>.~" + eight lower-case letters
// + `suffix`, nothing else) that are provably abandoned: no writer holds
// its lock on them (a read lock on the writer's byte can be taken), and
// they are older than `min_age` seconds. A temporary whose lock cannot be
// tried (a file system without locks, no right to read it) is left alone.
// Without a suffix, also the earlier builds' temporaries of `path`
// ("<path>.~" + digits + "_" + digits) older than
// kUnlockedAbandonedAfterSeconds (and `min_age`). The number removed.
int sweep_abandoned_beside(const std::string& path, FileSystem& fs, const std::string& suffix = "",
                           std::int64_t min_age = kAbandonedAfterSeconds);

}  // namespace xb::io
