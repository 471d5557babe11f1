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
//   - All through the given file system (the runtime's by default).
#pragma once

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
  std::string path_;
  std::string temp_;
  FileSystem& fs_;
  int fd_ = -1;
};

// "<path>.~" + eight random letters.
std::string beside_name(const std::string& path);

}  // namespace xb::io
