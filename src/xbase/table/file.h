// An open file of the table layer: a descriptor of the runtime's file
// system, closed when the object ends. Reads and writes at an offset; a
// failure is raised through the error block naming the file (see errors.h),
// so callers only see complete transfers or a short read at the end.
//
// The FileSystem must outlive the File (the runtime owns both; tables close
// before the runtime's services go).
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "xbase/filesystem.h"

namespace xb::table {

class File {
 public:
  File() = default;
  File(FileSystem& fs, int fd, std::string path, bool writable) : fs_(&fs), fd_(fd), path_(std::move(path)), writable_(writable) {}
  ~File() { close(); }
  File(File&& o) noexcept { *this = std::move(o); }
  File& operator=(File&& o) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  bool writable() const { return writable_; }
  FileSystem& fs() const { return *fs_; }

  // Reads up to n bytes; returns how many were there (short at the end).
  std::size_t read_at(void* buf, std::size_t n, std::int64_t offset) const;
  // Reads exactly n bytes or reports the file as damaged (cut short).
  void read_exact(void* buf, std::size_t n, std::int64_t offset) const;
  void write_at(const void* buf, std::size_t n, std::int64_t offset) const;
  // Writes n bytes without raising: 0, or the errno of a failure (ENOSPC for
  // a short write). Part of the bytes may have reached the file then.
  int try_write_at(const void* buf, std::size_t n, std::int64_t offset) const;
  std::int64_t size() const;
  // The file's status (size, inode) in one call; raises as size() does.
  struct ::stat status() const;
  void truncate(std::int64_t size) const;
  void sync() const;
  void close();
  // Gives up the descriptor without closing it (its locks stay with it).
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

  // fcntl open-file-description lock (F_OFD_SETLK / F_OFD_SETLKW);
  // returns 0 or -errno.
  int lock(int cmd, short type, std::int64_t start, std::int64_t len) const;
  // Whether another open holds a lock that a `type` lock on the range would
  // conflict with (FileSystem::lock_held): 1 (filled in), 0, or -errno.
  int lock_held(short type, std::int64_t start, std::int64_t len, LockHeld& held) const;

 private:
  FileSystem* fs_ = nullptr;
  int fd_ = -1;
  std::string path_;
  bool writable_ = false;
};

// Creates a file (emptied when it was there) for reading and writing. A
// failure goes to the error block as "Create error" and is tried again while
// the block asks for it; a closed File when it gives up.
File create_file(FileSystem& fs, const std::string& path);

// Creates a file beside `path` that is written whole and then renamed over
// it (a process killed meanwhile leaves `path` as it was): at a fresh name,
// `path` + ".~vm" + 16 hex digits no other station can foresee, with
// O_CREAT|O_EXCL|O_NOFOLLOW, so a file, link or directory planted at a name
// is never opened (another name is tried). The File carries its name. It
// holds a lock for as long as this open of it lasts, so no station takes it
// for debris. A closed File when the error block gave up.
File create_beside(FileSystem& fs, const std::string& path);
// An unnamed scratch file (O_TMPFILE) in the directory of `near`, else in
// $TMPDIR or /tmp; the File carries the name `near` for messages. Closed
// when none could be made.
File open_scratch(FileSystem& fs, const std::string& near);
// Whether a file name is one create_beside() makes (or an earlier version
// made): a table, memo or index name and the program's own suffix.
bool is_temp_name(const std::string& name);
// Removes from directory `dir` the files of that kind (is_temp_name) that a process killed
// while writing them left: no open holds their lock and they were last
// written over a minute ago (a file just made may not hold its lock yet).
void remove_stale_temps(FileSystem& fs, const std::string& dir);
// The directory part of a path ("" for a bare name), with its slash.
std::string dir_part(const std::string& path);
// Renames `from` over `to` (the old `to` goes), or raises naming `to`; the
// file `from` is removed on failure.
void rename_over(FileSystem& fs, const std::string& from, const std::string& to);

// ---- File names ------------------------------------------------------------

// Adds `ext` (".dbf") when the last path component has no extension.
std::string with_extension(const std::string& path, const std::string& ext);
// Replaces the extension of the last component (or adds one).
std::string replace_extension(const std::string& path, const std::string& ext);
// The existing file a name refers to: the name itself, else the entry of
// its directory whose name matches the last component without regard to
// case (files made on other systems differ in case). Directories are taken
// as given. Empty when none exists. The spelling that last worked in a
// directory is tried first there (per thread); which of several files whose
// names differ only in case is taken is not defined.
std::string find_file(FileSystem& fs, const std::string& path);
// The last path component.
std::string base_name(const std::string& path);

}  // namespace xb::table
