/*
 * Checks the loosely typed arguments of stored expressions before they reach the runtime's file
 * system, and turns each refusal or failure into -1.
 */
#include "platform/file_modes.h"

#include <sys/stat.h>

#include <cmath>

#include "xbase/filesystem.h"
#include "xbase/runtime.h"

namespace platform {

int H_CHMOD(const xb::Value& path, const xb::Value& mode) {
  if (!path.is_string() || path.str().empty() || !mode.is_number()) return -1;
  const double m = mode.num();
  // Has to precede the cast, which is undefined for NaN or out-of-range values. The mode is a
  // plain number: 420 passes as octal 0644, while 420.5 and 4096 (above 07777) are refused.
  if (!std::isfinite(m) || m < 0 || m > 07777 || m != std::floor(m)) return -1;
  return xb::rt().fs().chmod(path.str(), static_cast<unsigned>(m)) == 0 ? 0 : -1;
}

long H_RATTRIB(const xb::Value& path) {
  if (!path.is_string() || path.str().empty()) return -1;
  struct ::stat st;
  if (xb::rt().fs().stat(path.str(), &st) != 0) return -1;
  return static_cast<long>(st.st_mode);
}

void register_file_mode_functions(xb::Registry& r) {
  r.add("H_CHMOD", [](xb::Args& a) { return xb::Value(H_CHMOD(a[0], a[1])); });
  r.add("H_RATTRIB", [](xb::Args& a) { return xb::Value(H_RATTRIB(a[0])); });
  r.add("GETSHORTFILENAME", [](xb::Args& a) { return a[0]; });
}

}  // namespace platform
