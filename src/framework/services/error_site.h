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
// "Cimpul J_A1 CMPF", where id is what `id` views when an error asks, so
// the walk moves it from field to field by moving its own view. It keeps
// views only: opening it and walking build no text and allocate nothing
// (the text is built when an error asks for it). While `id` is empty it
// names nothing and the site around it is named instead. `id`, and what it
// and the text view, must outlive the site.
class FieldErrorSite {
 public:
  // `sites` is the runtime's (error_sites()), which a hot caller may keep.
  FieldErrorSite(ErrorSites& sites, const std::string_view& id, std::string_view text);
  ~FieldErrorSite();
  FieldErrorSite(const FieldErrorSite&) = delete;
  FieldErrorSite& operator=(const FieldErrorSite&) = delete;
  void set_text(std::string_view text) { text_ = text; }
  // "Cimpul " + id + " " + text, or "" while id is empty.
  std::string named() const;

 private:
  ErrorSites& sites_;
  const std::string_view& id_;
  std::string_view text_;
};

// The runtime's sites.
ErrorSites& error_sites();

// The innermost site, "" outside every site.
std::string current_error_site();

}  // namespace services
