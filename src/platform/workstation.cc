/*
 * Looks up environment variables and, for the user and machine names, falls back to system calls
 * when the variable is missing or empty.
 */
#include "platform/workstation.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

std::optional<std::string> env(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

std::string env_or_empty(std::string_view name) { return env(name).value_or(std::string()); }

std::string user_name() {
  if (auto v = env("USERNAME"); v && !v->empty()) return *v;
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return pw->pw_name;
  return env_or_empty("USER");
}

std::string computer_name() {
  if (auto v = env("COMPUTERNAME"); v && !v->empty()) return *v;
  // The zeroed buffer and the length one short of its size keep a truncated name terminated.
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) == 0) return host;
  return {};
}

}  // namespace platform
