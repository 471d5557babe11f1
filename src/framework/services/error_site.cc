#include "framework/services/error_site.h"

#include <utility>
#include <vector>

#include "xbase/runtime.h"

namespace services {

namespace {

struct ErrorSites {
  std::vector<std::string> stack;
};

ErrorSites& error_sites() { return xb::rt().state<ErrorSites>(); }

}  // namespace

ErrorSite::ErrorSite(std::string what) { error_sites().stack.push_back(std::move(what)); }

ErrorSite::~ErrorSite() {
  ErrorSites& s = error_sites();
  if (!s.stack.empty()) s.stack.pop_back();
}

std::string current_error_site() {
  const ErrorSites& s = error_sites();
  return s.stack.empty() ? std::string() : s.stack.back();
}

}  // namespace services
