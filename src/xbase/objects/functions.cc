// Registration of the runtime's objects for stored expressions.
#include "xbase/functions.h"
#include "xbase/html/functions.h"
#include "xbase/objects/create_object.h"
#include "xbase/xml/functions.h"

namespace xb {

void register_object_functions(Registry& r) {
  xml::register_xml_functions(r);
  html::register_html_functions(r);
  objects::register_create_object(r);
}

}  // namespace xb
