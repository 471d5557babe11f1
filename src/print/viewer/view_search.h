// The viewer's search (Ctrl Q): the form "Cautare text" with the field
// "Text:" (20 characters, picture "@!K"), centred on the text area, then the
// search through the view; "Text negasit" when the text is not there.
#pragma once

#include <string>

#include "print/viewer/text_view.h"
#include "xbase/value.h"

namespace print::viewer {

inline constexpr int kSearchWidth = 20;

// `text` is the field's content, kept between the searches of one view.
// False when the form was abandoned, the text is empty or not found.
bool ask_and_search(const xb::Value& window, TextView& view, int rows, int columns, std::string& text);

}  // namespace print::viewer
