/*
 * Keeps each creatable class as a registry routine under a prefixed name and looks it up when
 * CREATEOBJECT runs, so classes may be registered before or after CREATEOBJECT itself.
 */
#include "xbase/objects/create_object.h"

#include <vector>

#include "xbase/error.h"
#include "xbase/names.h"
#include "xbase/runtime.h"

namespace xb::objects {

namespace {

std::string entry_name(std::string_view class_name) { return "CREATEOBJECT:" + upper_name(class_name); }

}  // namespace

void register_object_class(Registry& r, std::string_view class_name, NativeFn make) {
  r.add(entry_name(class_name), std::move(make));
}

void register_create_object(Registry& r) {
  r.add("CREATEOBJECT", [](Args& a) {
    const std::string class_name = a.str(0);
    if (!class_name.empty()) {
      if (const Function* make = rt().registry->find(entry_name(class_name))) {
        // A non-empty class name proves that argument 0 exists, so subspan(1) stays in range; it
        // is empty when nothing follows.
        const std::span<const Value> rest = a.values().subspan(1);
        Args passed(rest);
        return make->fn(passed);
      }
    }
    Error e = Error::generic(ErrorCode::Unsupported, "OLE", 1001, "Could not create object");
    e.operation = "CREATEOBJECT";
    e.args = make_array({a[0]});
    return raise_value(std::move(e));
  });
}

}  // namespace xb::objects
