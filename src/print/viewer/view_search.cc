/*
 * Runs a one-field popup form and hands the entered text to the view's search. The field works on
 * a shared copy of the text, which goes back to the caller before the outcome of the form is
 * looked at.
 */
#include "print/viewer/view_search.h"

#include <memory>

#include "framework/services/blanks.h"
#include "framework/ui/drivers.h"
#include "framework/ui/form/cargo.h"
#include "framework/ui/form/form.h"
#include "framework/ui/messages.h"
#include "framework/ui/records.h"
#include "framework/ui/texts.h"
#include "xbase/term/get.h"

namespace print::viewer {

namespace {

constexpr int kFormRows = 7;
constexpr int kFormColumns = 30;

}  // namespace

bool ask_and_search(const xb::Value& window, TextView& view, int rows, int columns, std::string& text) {
  using xb::Value;
  const ui::Window w(window);
  // Centres the form: with 25 rows it starts (25 - 7) / 2 = 9 rows below the window's origin. The
  // max keeps it from starting before the origin when the area is smaller than the form.
  const int top = w.num(ui::Window::kOriginRow) + std::max(0, (rows - kFormRows) / 2);
  const int left = w.num(ui::Window::kOriginCol) + std::max(0, (columns - kFormColumns) / 2);
  auto typed = std::make_shared<Value>(Value(text));
  const Value variable(xb::make_block([typed](std::span<const Value> a) {
    // Called with an argument the block stores it; either way it returns the current text.
    if (!a.empty()) *typed = a[0].deref();
    return *typed;
  }));
  auto field = xb::make_get(1, 8, variable, "CTEXT", "@!K");
  field->cargo = ui::form::GetCargo::make(ui::text_of("H_MESESC"), Value(), ui::form::kValid).value();
  const Value label(xb::make_block([](std::span<const Value>) { return Value("Text:"); }));
  const Value items(xb::make_array({ui::make_record({Value(1), Value(2), label, Value("")}),
                                    Value(std::static_pointer_cast<xb::Object>(field))}));
  const Value form = ui::form::H_NEWGETWINDOW("", Value(top), Value(left), Value(top + kFormRows - 1),
                                              Value(left + kFormColumns - 1), Value("Cautare text"), Value("GET"),
                                              items, Value());
  const bool accepted = ui::H_POPUPWINDOW(form).logical_or(false);
  text = typed->str_or();
  // Cuts or pads to the field width, so an empty entry becomes blanks and must be trimmed for the
  // test below.
  text.resize(kSearchWidth, ' ');
  if (!accepted || services::rtrim(text).empty()) return false;
  if (view.search(text)) return true;
  ui::H_MESWAR("Text negasit", 0.0);
  return true;  // the message said it: no beep as well
}

}  // namespace print::viewer
