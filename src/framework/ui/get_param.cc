/*
 * Edits a single value in a popup form. The arguments are checked and compiled first, so a wrong
 * one ends the program before anything is drawn. The value then goes into the PRIVATE sParam, to
 * which the GET is bound, and is read back from there after the window closes. The frame's size
 * and place are worked out in between from the label, title and picture.
 */
#include "framework/ui/get_param.h"

#include <algorithm>

#include "framework/services/end.h"
#include "framework/ui/drivers.h"
#include "framework/ui/form/cargo.h"
#include "framework/ui/form/form.h"
#include "framework/ui/records.h"
#include "framework/ui/texts.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/transform.h"
#include "xbase/term/term.h"
#include "xbase/variables.h"

namespace ui {

namespace {

constexpr int kLabelMax = 20;

bool text_or_nil(const Value& v) { return v.is_nil() || v.is_string(); }

bool given_text(const Value& v) { return v.is_string() && !v.str().empty(); }

// The compiled expression, NIL when none is given; a text that does not
// compile ends the program with `message`.
Value compiled(const Value& v, const char* message) {
  if (!text_or_nil(v)) services::H_END(1, message);
  // An empty text counts as no expression, not as one that fails to compile.
  if (!given_text(v)) return Value();
  xb::BlockPtr block = xb::try_compile(v.str());
  if (!block) services::H_END(1, message);
  return Value(block);
}

// Rounds down for negative numbers too, where plain division rounds towards zero: -3 gives -2, not
// -1.
int floor_half(int n) { return n >= 0 ? n / 2 : (n - 1) / 2; }

}  // namespace

bool H_GETPARAM(Value& value, const Value& title, const Value& label, const Value& help, const Value& valid,
                const Value& picture, const Value& top, const Value& left, int given_width) {
  xb::CallFrame frame("H_GETPARAM");
  if (!text_or_nil(title)) services::H_END(1, "parametru titlu, functia: h_GParam()");
  if (!text_or_nil(label)) services::H_END(1, "parametru titlu cimp, functia: h_GParam()");
  const Value help_block = compiled(help, "parametru formula ajutor, functia: h_GParam()");
  Value valid_block = compiled(valid, "parametru formula validare, functia: h_GParam()");
  if (valid_block.is_nil()) valid_block = Value(xb::compile(".T."));
  if (!(value.is_string() || value.is_number() || value.is_date() || value.is_logical())) {
    value = Value(std::string(20, ' '));
  }
  xb::PrivateFrame privates;
  privates.declare("sParam", value);

  const std::string pic = picture.str_or();
  const std::string name = label.str_or().substr(0, kLabelMax);
  const bool titled = given_text(title);
  const int height = titled ? 7 : 5;
  // The picture's width is measured by formatting the present value, so a number through "999.99"
  // takes 6 columns.
  const int shown = pic.empty() ? 50 : static_cast<int>(xb::transform(value, pic).size());
  int width = shown;
  // A label of 4 characters before a field of 50 makes 50 + 5 + 4 + 1 = 60 columns.
  if (!name.empty()) width += 5 + static_cast<int>(name.size()) + 1;
  if (titled) width = std::max(width, static_cast<int>(title.str().size()) + 4);
  if (given_width > 0) width = given_width;
  // The field's column inside the frame.
  const int field_col = !name.empty() ? static_cast<int>(name.size()) + 3
                        : given_width > 0 ? std::max(0, floor_half(width - 2 - shown))
                                          : 1;
  const xb::Screen& s = xb::screen();
  // On a screen whose last row is 24, a height of 5 gives row 9, and the frame ends at row 13.
  const int row = top.is_number() ? static_cast<int>(top.num()) : floor_half(s.max_row() - height);
  const int col = left.is_number() ? static_cast<int>(left.num()) : floor_half(s.max_col() - width);

  auto items = xb::make_array();
  if (!name.empty()) {
    items->items.push_back(make_record({Value(1), Value(1), Value(xb::make_block([name](std::span<const Value>) {
                                                       return Value(name + ":");
                                                     })),
                                        Value("")}));
  }
  // With a 4-character label the field starts in column 7, after the label in 1 to 4, its colon in
  // 5 and a blank in 6.
  auto get = xb::make_get(1, field_col, xb::var_block("sParam"), "sParam", pic);
  get->post_block = valid_block;
  get->cargo = form::GetCargo::make(text_of(help_block.is_nil() ? "H_MESESC" : "H_MESF1ESC"), help_block,
                                    form::kValid)
                   .value();
  items->items.emplace_back(std::static_pointer_cast<xb::Object>(get));

  const Value w = form::H_NEWGETWINDOW("O", Value(row), Value(col), Value(row + height - 1), Value(col + width - 1),
                                       titled ? title : Value(), Value("GET"), Value(items), Value());
  const Value result = H_POPUPWINDOW(w);
  // The value is handed back whatever the form answered, so a caller that must ignore an abandoned
  // edit has to test the result. It has to be read here, while `privates` still holds sParam.
  value = xb::rt().vars.get("sParam");
  return result.logical_or(false);
}

}  // namespace ui
