/*
 * Screens out bad paths, roots and plain files first, then lets remove_tree walk the directory
 * with a callback that picks how an entry is erased.
 */
#include "framework/services/tree_delete.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "framework/services/directories.h"
#include "framework/services/locking.h"
#include "framework/services/paths.h"

namespace services {

bool X_DELTREE(const xb::Value& dir) {
  if (!dir.is_string() || dir.str().empty()) return false;
  int depth = 0;
  if (!H_PATHVALID(dir.str(), &depth)) return false;
  std::string path = H_ABSPATH(dir.str());
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // A path of slashes alone is trimmed down to "/" by the loop above, so the root is tested on the
  // result too.
  if (depth <= 0 || path == "/") return false;
  const std::string kind = H_FDEXIST(path);
  if (kind == "F") return false;
  if (kind != "D") return true;
  // Links go as links (the retrying erase looks through them); files with
  // the retrying erase.
  return remove_tree(path, [](int dir_fd, const std::string& name, const std::string& file) {
    struct stat st{};
    // AT_SYMLINK_NOFOLLOW describes the link itself; without it S_ISLNK could not hold and the
    // link would reach H_SAFEERASE.
    if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
      return ::unlinkat(dir_fd, name.c_str(), 0) == 0;
    }
    return H_SAFEERASE(file);
  });
}

}  // namespace services
