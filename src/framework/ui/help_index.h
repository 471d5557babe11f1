// The help index that Shift F1 opens in every window: a pull-down titled
// "Ajutor" of the documentation commands (when the catalog knows the
// general-command table) and of the help pages, each page being a message
// window. Each window kind remembers, for the life of the process, the entry
// last chosen in its index.
#pragma once

#include <string>
#include <vector>

#include "framework/ui/records.h"

namespace ui {

// H_PMESSAGES: shows the index and returns the entry chosen (the remembered
// one when nothing was chosen). A page entry shows the pages from that page
// on; the last page shown is the entry remembered.
int H_PMESSAGES(const Value& pages, int remembered);

// The index over `pages`, remembering its place under `kind` ("menu",
// "options", "message", "window").
void show_help_index(const Value& pages, const std::string& kind);

// A help page (a message window in the "HELP" palette) titled `title`
// listing `lines`, without the help index's own Shift F1.
Value key_lines_page(const std::string& title, const std::vector<std::string>& lines);

// The navigation page of a menu bar or pull-down (a bar attached to a
// browse: "Taste de navigare si selectare in meniu").
Value menu_navigation_page(const Window& w);
// H_HLPMENU: the menu help index: exit keys, navigation keys, function keys.
void H_HLPMENU(const Value& w);
// The Shift F1 action of menus: H_HLPMENU of the active window.
Value menu_help_action();
// The options dialog's help index.
void options_help(const Value& w);
Value options_help_action();

}  // namespace ui
