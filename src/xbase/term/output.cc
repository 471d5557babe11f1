/*
 * Turns a value into bytes and sends them, with an attribute, to the screen or to the printer
 * sink. disp_out goes straight to the screen, while the dev_ functions look up the device setting
 * on each call, so a position and its text meet only if the setting stays the same between them.
 */
#include "xbase/term/output.h"

#include "xbase/names.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/transform.h"
#include "xbase/term/term.h"

namespace xb {

namespace {

bool device_is_screen() {
  const std::string device = upper_name(rt().settings.device);
  return device.empty() || device == "SCREEN";
}

void device_write(std::string_view bytes, std::string_view color) {
  Term& t = term();
  if (device_is_screen()) {
    t.screen().write(bytes, output_attr(color));
  } else if (t.printer) {
    t.printer->out(bytes);
  }
}

}  // namespace

std::string display_text(const Value& v) {
  switch (v.type()) {
    case Type::String:
      return v.str();
    case Type::Nil:
      return "NIL";
    case Type::Number:
    case Type::Date:
    case Type::Logical:
      return transform(v, "");
    case Type::Ref:
      // A reference shows whatever it refers to, by these same rules.
      return display_text(v.deref());
    default:
      // Other types give no bytes, so writing them leaves the cursor where it is.
      return {};
  }
}

Attr output_attr(std::string_view color) {
  if (auto a = color_item(color, 0)) return *a;
  return screen().attr();
}

void disp_out(const Value& v, std::string_view color) { screen().write(display_text(v), output_attr(color)); }

void dev_pos(int row, int col) {
  Term& t = term();
  if (device_is_screen()) {
    t.screen().set_pos(row, col);
  } else if (t.printer) {
    t.printer->pos(row, col);
  }
}

void dev_out(const Value& v, std::string_view color) { device_write(display_text(v), color); }

void dev_out_picture(const Value& v, std::string_view picture, std::string_view color) {
  // display_text follows a reference itself; transform is handed the value already dereferenced.
  device_write(picture.empty() ? display_text(v) : transform(v.deref(), picture), color);
}

void say(int row, int col, const Value& v, std::string_view picture, std::string_view color) {
  dev_pos(row, col);
  dev_out_picture(v, picture, color);
}

}  // namespace xb
