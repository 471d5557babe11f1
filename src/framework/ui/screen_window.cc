// The full-screen background window (kind "s", H_NEWSCREEN).
#include "framework/ui/drivers.h"
#include "framework/ui/palette.h"
#include "framework/ui/text.h"
#include "framework/ui/window.h"
#include "xbase/term/image_value.h"
#include "xbase/term/term.h"

namespace ui {

namespace {

// The title area spans columns 20 to 59 of row 0, since 20 + 40 - 1 = 59; saving, drawing and
// restoring all use these two numbers.
constexpr int kTitleLeft = 20;
constexpr int kTitleWidth = 40;

// Kind data: {saved title area, saved help row}.
Value paint_background(std::span<const Value> args) {
  Window w(args[0]);
  xb::Screen& s = xb::screen();
  w.put(Window::kKindData, Value(xb::make_array(2)));
  // The help row goes into slot 2 with or without a title, while slot 1 is filled only when there
  // is a title text, so restore_background tests each slot for an image.
  w.set_data_at(2, xb::image_value(s.save(s.max_row(), 0, s.max_row(), s.max_col())));
  const Value title = element(w.items(), 2);
  if (title.is_string()) {
    // An empty title blanks the 40 columns; a title that is no string leaves row 0 untouched and
    // unsaved.
    const std::string text = title.str().empty() ? std::string(kTitleWidth, ' ') : title.str();
    w.set_data_at(1, xb::image_value(s.save(0, kTitleLeft, 0, kTitleLeft + kTitleWidth - 1)));
    const int slot = H_SETCOLOR(kTitleColor);
    s.put(0, kTitleLeft, H_PADC(Value(text), kTitleWidth), s.attr());
    // Puts the earlier colour slot back, so that the fill and the box below are not drawn in the
    // title colour.
    H_SETCOLOR(slot);
  }
  const std::string fill = element(w.items(), 1).str_or(" ");
  s.fill(w.top(), w.left(), w.bottom(), w.right(), static_cast<unsigned char>(fill.empty() ? ' ' : fill[0]), s.attr());
  // Only a window ending just above the help row gets this one-row box: with max_row 24, that
  // means bottom 23.
  if (w.bottom() == s.max_row() - 1) s.box(w.bottom(), w.left(), w.bottom(), w.right(), kBox, s.attr());
  return Value();
}

// Runs from H_DESTROYWINDOW before the window's own saved area goes back. With the default top of
// 1, rows 0 and max_row lie outside that area, hence the separate images.
Value restore_background(std::span<const Value> args) {
  Window w(args[0]);
  xb::Screen& s = xb::screen();
  if (const xb::ScreenImage* title = xb::image_of(w.data_at(1))) s.restore(0, kTitleLeft, *title);
  if (const xb::ScreenImage* help = xb::image_of(w.data_at(2))) s.restore(s.max_row(), 0, *help);
  return Value();
}

Value refuse_activation(std::span<const Value>) { misuse("Fereastra de tip ECRAN nu poate fi activata !"); }

}  // namespace

Value H_NEWSCREEN(const std::string& type, const Value& top, const Value& bottom, const Value& title,
                  const Value& palette, const Value& items) {
  const xb::Screen& s = xb::screen();
  const std::string kind_type = type.find('s') == std::string::npos ? type + "s" : type;
  // The fill character and the title travel together as the window's items, where paint_background
  // reads them as elements 1 and 2. The ordinary title argument stays NIL, so H_CREATEWINDOW draws
  // no title row inside the window.
  const Value fill = length(items) > 0 ? element(items, 1) : Value(" ");
  Window w(H_NEWWINDOW(kind_type, top.is_number() ? top : Value(1), Value(0),
                       bottom.is_number() ? bottom : Value(s.max_row() - 1), Value(s.max_col()), Value(), palette,
                       make_record({fill, title}), Value(), Value()));
  w.put(Window::kFrameBlock, Value());
  w.put(Window::kCreate2, native(paint_background));
  w.put(Window::kDestroy, native(restore_background));
  w.put(Window::kActivate, native(refuse_activation));
  w.put(Window::kDeactivate, native(refuse_activation));
  return w.value();
}

}  // namespace ui
