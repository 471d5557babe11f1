// Where a stored text runs: a catalogue row or a field whose text the
// program evaluates (a hook, a window filter, a check formula, a field's
// validation, a general command). While an ErrorSite lives, a run-time
// error that ends the program names the innermost site after the error's
// own text, so that the row or field to mend can be found.
//
//   services::ErrorSite site("J_ FISIER 02 FILV");
//   xb::eval_text(filv);   // an error here ends with "... (J_ FISIER 02 FILV)"
//
// Sites nest (a general command run from a hook names the command); they
// are kept per runtime and given back on every way out, a break included.
#pragma once

#include <string>

namespace services {

class ErrorSite {
 public:
  explicit ErrorSite(std::string what);
  ~ErrorSite();
  ErrorSite(const ErrorSite&) = delete;
  ErrorSite& operator=(const ErrorSite&) = delete;
};

// The innermost site, "" outside every site.
std::string current_error_site();

}  // namespace services
