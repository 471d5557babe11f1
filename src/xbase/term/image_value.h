// A saved screen area as a runtime value (what SAVESCREEN returns and
// RESTSCREEN takes): an object holding a ScreenImage, never a string whose
// length would have to be guessed at. From stored expressions it answers
// the messages rows, cols, char(row, col) and attr(row, col), 0-based.
#pragma once

#include "xbase/term/screen.h"
#include "xbase/value.h"

namespace xb {

class ScreenImageObject final : public Object {
 public:
  explicit ScreenImageObject(ScreenImage i) : image(std::move(i)) {}
  std::string class_name() const override { return "SCREENIMAGE"; }
  Value send(std::string_view message, std::span<const Value> args) override;
  ScreenImage image;
};

Value image_value(ScreenImage image);
// The image inside a value, or nullptr when the value holds none.
const ScreenImage* image_of(const Value& v);

}  // namespace xb
