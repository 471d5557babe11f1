// The text view window (kind "v"): a text file of any size shown in a
// window, paged, scrolled and searched with the keys, the wheel and the
// bottom-row buttons, and H_VIEWFILE, which runs it full screen.
//
// The items slot holds "file:" + path; the state slot the caller's settings
// {1 -, 2 tab width 4, 3 fit mode true, 4 -, 5 page length 66, 6 maximum
// line length (visible width in fit mode, 1024 otherwise), 7 cursor row 1,
// 8 cursor column 1, 9 line number 1, 10 text column 1}; a short, NIL or
// wrongly typed entry takes its default, as do a page length of 0 or less
// and a maximum length outside 1..1024. The kind-data slot holds the open
// view: the file, its stamp and the lines of one screen.
//
// The file stays open while the window exists. Before every key the stamp
// (modification time at full resolution and size, read by path) is read
// again: a vanished file empties the view ("Eroare fisier: " + path) and
// every key but the exits beeps; a changed one shows "Modificari de alt
// utilizator !" and reopens the file by its path from the beginning.
#pragma once

#include <string>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace print::viewer {

using xb::Value;

Value H_NEWTEXTWINDOW(const std::string& type, const Value& top, const Value& left, const Value& bottom,
                      const Value& right, const Value& title, const Value& palette, const Value& items,
                      const Value& settings);

// Runs the viewer full screen on a file: true when left with Enter, false
// with Esc. Flags "P"/"L" offer Alt L (printing through X_LIST), "P", "L"
// or "V" offer Alt V (the general command "RUND  ").
bool H_VIEWFILE(const std::string& path, const Value& title, const Value& line_length, const Value& page_length,
                const std::string& flags);

void register_viewer_functions(xb::Registry& r);

}  // namespace print::viewer
