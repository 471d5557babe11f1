#include "xbase/io/handles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>

#include "xbase/error.h"
#include "xbase/io/families.h"
#include "xbase/io/file_error.h"
#include "xbase/io/paths.h"
#include "xbase/runtime.h"

namespace xb::io {

namespace {

constexpr int kInvalidFunction = 1;
constexpr int kInvalidHandle = 6;
constexpr int kInvalidAccess = 12;
constexpr int kSeekError = 25;

struct OpenFile {
  int access = kOpenRead;  // what the caller asked for, checked on every read and write
  std::string path;
};

// The handles of one runtime, closed when the runtime ends.
class HandleTable {
 public:
  explicit HandleTable(Runtime& r) : runtime_(r) {}
  ~HandleTable() {
    for (const auto& [fd, file] : files) runtime_.fs().close(fd);
  }
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

  std::map<int, OpenFile> files;

 private:
  Runtime& runtime_;
};

HandleTable& table() { return rt().state<HandleTable>(); }

// The open file of a handle, or nullptr with FERROR 6.
OpenFile* find(int handle) {
  auto& files = table().files;
  auto it = files.find(handle);
  if (it == files.end()) {
    set_ferror(kInvalidHandle);
    return nullptr;
  }
  return &it->second;
}

enum class Lock { Taken, Conflict, Unsupported };

Lock take(int fd, short type, std::int64_t byte) {
  const int r = rt().fs().lock(fd, F_OFD_SETLK, type, byte, 1);
  if (r == 0) return Lock::Taken;
  if (r == -EAGAIN || r == -EACCES) return Lock::Conflict;
  // A descriptor without the access the lock type needs, or a file system
  // without these locks: the open goes on without that guard.
  return Lock::Unsupported;
}

// True when another open holds any lock on the byte. Tested by taking a
// write lock (which needs a writable descriptor) and going back to what this
// descriptor held there before.
bool held_by_other(int fd, std::int64_t byte, bool held_here) {
  const Lock probe = take(fd, F_WRLCK, byte);
  if (probe == Lock::Taken) take(fd, held_here ? F_RDLCK : F_UNLCK, byte);
  return probe == Lock::Conflict;
}

// Takes the sharing locks of an open; false on a conflict.
bool lock_for_sharing(int fd, bool writer, int share) {
  const bool exclusive = share == kShareExclusive || share == kShareDenyRead;
  const bool deny_write = share == kShareDenyWrite;
  Lock l = take(fd, exclusive ? F_WRLCK : F_RDLCK, kShareLockByte);
  // A read-only descriptor cannot hold the write lock: the file is still
  // guarded against exclusive opens by others.
  if (l == Lock::Unsupported && exclusive) l = take(fd, F_RDLCK, kShareLockByte);
  if (l == Lock::Conflict) return false;
  if (writer && take(fd, F_RDLCK, kWriterLockByte) == Lock::Conflict) return false;
  if (deny_write && take(fd, F_RDLCK, kDenyWriteLockByte) == Lock::Conflict) return false;
  if (writer && held_by_other(fd, kDenyWriteLockByte, deny_write)) return false;
  if (deny_write && held_by_other(fd, kWriterLockByte, writer)) return false;
  return true;
}

int access_flags(int access) {
  switch (access) {
    case kOpenWrite: return O_WRONLY;
    case kOpenReadWrite: return O_RDWR;
    default: return O_RDONLY;
  }
}

bool denied(int r) { return r == -EACCES || r == -EPERM || r == -EROFS; }

int remember(int fd, int access, std::string path) {
  table().files[fd] = OpenFile{access, std::move(path)};
  set_ferror(0);
  return fd;
}

}  // namespace

int file_open(const std::string& name, int mode) {
  const int access = mode & 3;
  const int share = mode & 0x70;
  if (access == 3) {
    set_ferror(kInvalidAccess);
    return -1;
  }
  FileSystem& fs = rt().fs();
  const std::string path = resolve_case(name);
  if (fs.is_dir(path)) {
    set_ferror(os_code::kAccessDenied);
    return -1;
  }
  const bool writer = access != kOpenRead;
  // The descriptor is opened for reading and writing whenever the locks need
  // it (a write lock, or testing another open's lock); the handle itself
  // keeps to the access asked for.
  const bool locks_need_write = writer || share == kShareExclusive || share == kShareDenyRead ||
                                share == kShareDenyWrite;
  const int wanted = access_flags(access);
  int fd = fs.open(path, locks_need_write ? O_RDWR : wanted);
  if (fd < 0 && locks_need_write && wanted != O_RDWR && denied(fd)) fd = fs.open(path, wanted);
  if (fd < 0) {
    set_ferror(dos_code(fd, path));
    return -1;
  }
  if (!lock_for_sharing(fd, writer, share)) {
    fs.close(fd);
    set_ferror(os_code::kSharingViolation);
    return -1;
  }
  return remember(fd, access, path);
}

int file_create(const std::string& name, int attributes) {
  FileSystem& fs = rt().fs();
  const std::string path = resolve_case(name);
  const bool existed = fs.exists(path);
  // Not truncated at open: a file that another station holds exclusively
  // must come through untouched.
  const int fd = fs.open(path, O_RDWR | O_CREAT, (attributes & kAttrReadOnly) ? 0444 : 0666);
  if (fd < 0) {
    set_ferror(dos_code(fd, path));
    return -1;
  }
  if (!lock_for_sharing(fd, true, kShareDenyNone)) {
    fs.close(fd);
    if (!existed) fs.unlink(path);
    set_ferror(os_code::kSharingViolation);
    return -1;
  }
  if (const int r = fs.truncate(fd, 0); r < 0) {
    fs.close(fd);
    set_ferror(dos_code(r, path));
    return -1;
  }
  return remember(fd, kOpenReadWrite, path);
}

std::string file_read(int handle, std::size_t n) {
  OpenFile* f = find(handle);
  if (!f) return {};
  if (f->access == kOpenWrite) {
    set_ferror(os_code::kAccessDenied);
    return {};
  }
  std::string out(n, '\0');
  std::size_t done = 0;
  while (done < n) {
    const long r = rt().fs().read(handle, out.data() + done, n - done);
    if (r == -EINTR) continue;
    if (r < 0) {
      set_ferror(os_code_from_errno(static_cast<int>(-r)));
      out.resize(done);
      return out;
    }
    if (r == 0) break;
    done += static_cast<std::size_t>(r);
  }
  out.resize(done);
  set_ferror(0);
  return out;
}

std::size_t file_write(int handle, std::string_view bytes) {
  OpenFile* f = find(handle);
  if (!f) return 0;
  if (f->access == kOpenRead) {
    set_ferror(os_code::kAccessDenied);
    return 0;
  }
  FileSystem& fs = rt().fs();
  if (bytes.empty()) {
    const std::int64_t pos = fs.seek(handle, 0, SEEK_CUR);
    const int r = pos < 0 ? static_cast<int>(pos) : fs.truncate(handle, pos);
    set_ferror(r < 0 ? os_code_from_errno(-r) : 0);
    return 0;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const long r = fs.write(handle, bytes.data() + done, bytes.size() - done);
    if (r == -EINTR) continue;
    if (r <= 0) {
      set_ferror(r < 0 ? os_code_from_errno(static_cast<int>(-r)) : os_code::kDiskFull);
      return done;
    }
    done += static_cast<std::size_t>(r);
  }
  set_ferror(0);
  return done;
}

std::int64_t file_seek(int handle, std::int64_t offset, int origin) {
  if (!find(handle)) return -1;
  int whence;
  switch (origin) {
    case 0: whence = SEEK_SET; break;
    case 1: whence = SEEK_CUR; break;
    case 2: whence = SEEK_END; break;
    default: set_ferror(kInvalidFunction); return -1;
  }
  const std::int64_t r = rt().fs().seek(handle, offset, whence);
  if (r < 0) {
    set_ferror(r == -EINVAL ? kSeekError : os_code_from_errno(static_cast<int>(-r)));
    return -1;
  }
  set_ferror(0);
  return r;
}

bool file_close(int handle) {
  if (!find(handle)) return false;
  table().files.erase(handle);
  const int r = rt().fs().close(handle);
  set_ferror(r < 0 ? os_code_from_errno(-r) : 0);
  return r == 0;
}

bool file_eof(int handle) {
  if (!find(handle)) return true;
  FileSystem& fs = rt().fs();
  const std::int64_t pos = fs.seek(handle, 0, SEEK_CUR);
  const std::int64_t size = fs.size(handle);
  set_ferror(0);
  return pos < 0 || size < 0 || pos >= size;
}

Holder file_holder(const std::string& path) {
  FileSystem& fs = rt().fs();
  int fd = fs.open(path, O_RDWR);
  const bool writable = fd >= 0;
  if (fd < 0) fd = fs.open(path, O_RDONLY);
  if (fd < 0) return Holder::None;
  Holder h = Holder::None;
  if (take(fd, F_RDLCK, kShareLockByte) == Lock::Conflict) {
    h = Holder::Exclusive;
  } else if (writable && take(fd, F_WRLCK, kShareLockByte) == Lock::Conflict) {
    h = Holder::Shared;
  }
  fs.close(fd);  // drops the test locks with the descriptor
  return h;
}

int file_descriptor(int handle) {
  const auto& files = table().files;
  return files.count(handle) ? handle : -1;
}

}  // namespace xb::io

// ---- Registered routines ---------------------------------------------------

namespace xb::io {

namespace {

int handle_arg(const Args& a) { return static_cast<int>(a.integer(0, -1)); }

}  // namespace

void register_handle_functions(Registry& r) {
  r.add("FOPEN", [](Args& a) { return Value(file_open(a.str(0), static_cast<int>(a.integer(1, 0)))); });
  r.add("FCREATE", [](Args& a) { return Value(file_create(a.str(0), static_cast<int>(a.integer(1, 0)))); });
  r.add("FCLOSE", [](Args& a) { return Value(file_close(handle_arg(a))); });
  r.add("FERROR", [](Args&) { return Value(ferror_code()); }, Purity::Pure);
  // FREAD(handle, @buffer, bytes): the bytes replace the start of the
  // buffer, never more than its length; returns how many were read.
  r.add("FREAD", [](Args& a) {
    if (!a.is_ref(1) || !a[1].is_string()) {
      set_ferror(kInvalidFunction);
      return Value(0);
    }
    std::string buffer = a[1].str();
    const long long asked = a.integer(2, 0);
    const std::size_t n = asked <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(asked), buffer.size());
    const std::string got = file_read(handle_arg(a), n);
    buffer.replace(0, got.size(), got);
    a.set(1, Value(std::move(buffer)));
    return Value(got.size());
  });
  // FREADSTR(handle, bytes): the text up to the first chr(0), which is
  // consumed; the position ends just after what was returned.
  r.add("FREADSTR", [](Args& a) {
    const int h = handle_arg(a);
    const long long asked = a.integer(1, 0);
    std::string got = file_read(h, asked <= 0 ? 0 : static_cast<std::size_t>(asked));
    const std::size_t nul = got.find('\0');
    if (nul != std::string::npos) {
      const int code = ferror_code();
      file_seek(h, -static_cast<std::int64_t>(got.size() - nul - 1), 1);
      set_ferror(code);
      got.resize(nul);
    }
    return Value(std::move(got));
  });
  // FWRITE(handle, text [, bytes]). Anything but text writes nothing (and
  // does not truncate).
  r.add("FWRITE", [](Args& a) {
    if (!a[1].is_string()) {
      set_ferror(kInvalidFunction);
      return Value(0);
    }
    std::string_view text = a[1].str();
    if (a.has(2)) {
      const long long n = a.integer(2, 0);
      text = text.substr(0, n <= 0 ? 0 : static_cast<std::size_t>(n));
    }
    return Value(file_write(handle_arg(a), text));
  });
  r.add("FSEEK", [](Args& a) {
    return Value(static_cast<long long>(file_seek(handle_arg(a), a.integer(1, 0), static_cast<int>(a.integer(2, 0)))));
  });
  r.add("HB_FEOF", [](Args& a) { return Value(file_eof(handle_arg(a))); });
}

}  // namespace xb::io
