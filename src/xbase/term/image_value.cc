/*
 * Wraps a saved screen area in a runtime object whose cells can be read by message, and gets the
 * image back out of such a value.
 */
#include "xbase/term/image_value.h"

#include "xbase/names.h"

namespace xb {

Value ScreenImageObject::send(std::string_view message, std::span<const Value> args) {
  const std::string m = upper_name(message);
  // A missing argument counts as 0, so char() reads row 0, column 0.
  auto arg = [&](std::size_t i) { return static_cast<int>(i < args.size() ? args[i].deref().int_or(0) : 0); };
  if (m == "ROWS") return Value(image.rows());
  if (m == "COLS") return Value(image.cols());
  if (m == "CHAR") return Value(std::string(1, static_cast<char>(image.at(arg(0), arg(1)).ch)));
  if (m == "ATTR") return Value(static_cast<int>(image.at(arg(0), arg(1)).attr));
  return Object::send(message, args);
}

Value image_value(ScreenImage image) {
  return Value(std::static_pointer_cast<Object>(std::make_shared<ScreenImageObject>(std::move(image))));
}

// The pointer points into the object, so it must not outlive it.
const ScreenImage* image_of(const Value& v) {
  const Value& d = v.deref();
  if (!d.is_object()) return nullptr;
  auto* o = dynamic_cast<ScreenImageObject*>(d.object().get());
  return o ? &o->image : nullptr;
}

}  // namespace xb
