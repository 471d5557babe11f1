// Where a stored text runs: a catalogue row or a field whose text the
// program evaluates (a hook, a window filter, a check formula, a field's
// validation, calculation formula or initial value, a general command).
// While a site lives, a run-time error that ends the program names the
// innermost site after the error's own text, so that the row or field to
// mend can be found.
//
//   services::ErrorSite site("J_ FISIER 02 FILV");
//   xb::eval_text(filv);   // an error here ends with "... (J_ FISIER 02 FILV)"
//
// Sites nest (a general command run from a hook names the command); they
// are kept per runtime and given back on every way out, a break included.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace services {

struct ErrorSites;

class ErrorSite {
 public:
  explicit ErrorSite(std::string what);
  ~ErrorSite();
  ErrorSite(const ErrorSite&) = delete;
  ErrorSite& operator=(const ErrorSite&) = delete;
};

// The site of a walk over fields whose texts run one after the other (a
// record's calculation): it names "Cimpul " + id + " " + text, e.g.
// "Cimpul J_A1 CMPF". It keeps views only, so opening it and moving it from
// field to field builds no text and allocates nothing (the text is built
// when an error asks for it); the id and text named must outlive the
// naming. Until name() is called it names nothing and the site around it
// is named instead.
class FieldErrorSite {
 public:
  FieldErrorSite();
  ~FieldErrorSite();
  FieldErrorSite(const FieldErrorSite&) = delete;
  FieldErrorSite& operator=(const FieldErrorSite&) = delete;
  void name(std::string_view id, std::string_view text);

 private:
  ErrorSites& sites_;
  std::size_t index_;
};

// The innermost site, "" outside every site.
std::string current_error_site();

}  // namespace services
