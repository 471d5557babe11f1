#include "framework/services/error_site.h"

#include <utility>
#include <vector>

#include "xbase/runtime.h"

namespace services {

// One site: its whole text, or a field's id and the text of it that runs.
struct Site {
  std::string text;
  std::string_view field;
  std::string_view field_text;
};

struct ErrorSites {
  std::vector<Site> stack;
};

namespace {

ErrorSites& error_sites() { return xb::rt().state<ErrorSites>(); }

void leave(ErrorSites& s) {
  if (!s.stack.empty()) s.stack.pop_back();
}

}  // namespace

ErrorSite::ErrorSite(std::string what) { error_sites().stack.push_back({std::move(what), {}, {}}); }

ErrorSite::~ErrorSite() { leave(error_sites()); }

FieldErrorSite::FieldErrorSite() : sites_(error_sites()), index_(sites_.stack.size()) { sites_.stack.emplace_back(); }

FieldErrorSite::~FieldErrorSite() { leave(sites_); }

void FieldErrorSite::name(std::string_view id, std::string_view text) {
  if (index_ >= sites_.stack.size()) return;
  Site& s = sites_.stack[index_];
  s.field = id;
  s.field_text = text;
}

std::string current_error_site() {
  const ErrorSites& s = error_sites();
  for (auto it = s.stack.rbegin(); it != s.stack.rend(); ++it) {
    if (!it->text.empty()) return it->text;
    if (it->field.empty()) continue;
    std::string out = "Cimpul ";
    out.append(it->field).append(" ").append(it->field_text);
    return out;
  }
  return {};
}

}  // namespace services
