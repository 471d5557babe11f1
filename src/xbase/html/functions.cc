/*
 * Registers two pure conversion routines and a page object for stored expressions. The object
 * keeps the raw page and parses it anew for each Text or Title message, so nothing needs
 * refreshing when New replaces the page.
 */
#include "xbase/html/functions.h"

#include <memory>

#include "xbase/html/text.h"
#include "xbase/names.h"

namespace xb::html {

namespace {

class DocumentObject final : public Object, public std::enable_shared_from_this<DocumentObject> {
 public:
  std::string class_name() const override { return "THTMLDOCUMENT"; }
  Value send(std::string_view message, std::span<const Value> args) override {
    const std::string m = upper_name(message);
    if (m == "NEW") {
      // A missing or non-text argument empties the page, dropping one set by an earlier New.
      page_ = !args.empty() && args[0].deref().is_string() ? args[0].deref().str() : std::string();
      // shared_from_this requires that a shared_ptr already owns the object, which the make_shared
      // in the THTMLDOCUMENT routine ensures.
      return Value(std::static_pointer_cast<Object>(shared_from_this()));
    }
    if (m == "TOSTRING") return Value(page_);
    if (m == "TEXT") return Value(to_oem(page_text(page_)));
    if (m == "TITLE") return Value(to_oem(page_title(page_)));
    return Object::send(message, args);
  }

 private:
  std::string page_;
};

}  // namespace

void register_html_functions(Registry& r) {
  r.add("HTMLTOANSI", [](Args& a) { return Value(a[0].is_string() ? to_ansi(page_text(a[0].str())) : std::string()); },
        Purity::Pure);
  r.add("HTMLTOOEM", [](Args& a) { return Value(a[0].is_string() ? to_oem(page_text(a[0].str())) : std::string()); },
        Purity::Pure);
  r.add("THTMLDOCUMENT", [](Args&) { return Value(std::static_pointer_cast<Object>(std::make_shared<DocumentObject>())); });
}

}  // namespace xb::html
