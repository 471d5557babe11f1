// Registration of the XML classes for stored expressions.
#include "xbase/xml/functions.h"

#include "xbase/xml/objects.h"

namespace xb::xml {

void register_xml_functions(Registry& r) {
  r.add("TXMLDOCUMENT", [](Args&) { return Value(std::static_pointer_cast<Object>(std::make_shared<DocumentObject>())); });
  r.add("TXMLNODE", [](Args&) { return new_free_node(); });
  // The outer lambda fixes the kind and returns the function to register. The kind is captured by
  // value because the registered function runs after this call has returned, when a reference to
  // the parameter would dangle.
  auto iterator = [](IteratorObject::Kind kind) {
    return [kind](Args&) { return Value(std::static_pointer_cast<Object>(std::make_shared<IteratorObject>(kind))); };
  };
  r.add("TXMLITERATOR", iterator(IteratorObject::Kind::Plain));
  r.add("TXMLITERATORSCAN", iterator(IteratorObject::Kind::Scan));
  r.add("TXMLITERATORREGEX", iterator(IteratorObject::Kind::Regex));
}

}  // namespace xb::xml
