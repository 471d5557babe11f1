/*
 * Keeps a per-runtime stack of the stored texts being evaluated: constructors push an entry,
 * destructors pop it, and current_error_site() searches from the newest entry down when an error
 * needs a name.
 */
#include "framework/services/error_site.h"

#include <utility>
#include <vector>

#include "xbase/runtime.h"

namespace services {

// One site: its whole text, or a field site that is named when asked.
struct Site {
  std::string text;
  const FieldErrorSite* field = nullptr;
};

struct ErrorSites {
  std::vector<Site> stack;
};

ErrorSites& error_sites() { return xb::rt().state<ErrorSites>(); }

namespace {

void leave(ErrorSites& s) {
  // Removes the top entry whichever site is leaving, so sites must end in the reverse order of
  // their creation.
  if (!s.stack.empty()) s.stack.pop_back();
}

}  // namespace

ErrorSite::ErrorSite(std::string what) { error_sites().stack.push_back({std::move(what), nullptr}); }

ErrorSite::~ErrorSite() { leave(error_sites()); }

FieldErrorSite::FieldErrorSite(ErrorSites& sites, const std::string_view& id, std::string_view text)
    : sites_(sites), id_(id), text_(text) {
  // The stack keeps this object's address, and named() builds the text from it only on request.
  sites_.stack.push_back({{}, this});
}

FieldErrorSite::~FieldErrorSite() { leave(sites_); }

std::string FieldErrorSite::named() const {
  if (id_.empty()) return {};
  std::string out = "Cimpul ";
  out.append(id_).append(" ").append(text_);
  return out;
}

std::string current_error_site() {
  const ErrorSites& s = error_sites();
  for (auto it = s.stack.rbegin(); it != s.stack.rend(); ++it) {
    std::string text = it->field ? it->field->named() : it->text;
    if (!text.empty()) return text;
  }
  return {};
}

}  // namespace services
