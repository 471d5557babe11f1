// The mouse: whether it may be used, the zones each window builds over its
// items, the bar of buttons on the two bottom rows, and which member of a
// running multi-window set lies under the mouse.
//
// Zone ids inside a window: "M" item, "X" close mark, "L" data area, "F"
// column heading, "C" calendar day, "T" text area. Bottom-bar buttons: "?"
// Help, "f" Fx, "h" F1, "A" |<, "U" <<, "u" <, "d" >, "D" >>, "Z" >|,
// "S" Enter, "s" Alege, "x" Esc, "P" Lipire. A bottom-bar zone is two rows
// tall (the row above the help row counts) and carries its label with a
// blank on each side.
//
// The mouse counts as absent until H_MSTART; the first test after it reads
// the environment variable H_MOUSE ("OFF" keeps it off).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "framework/ui/records.h"

namespace ui {

void H_MSTART();
// H_MPRESENT: a given flag sets the cached one; the result is the cached
// flag and the terminal's mouse together.
bool H_MPRESENT(std::optional<bool> force = std::nullopt);
// H_MEVENT: codes 1001..1007.
bool H_MEVENT(int code);

struct ZoneHit {
  MouseZone zone;
  int index = 0;  // from 1 in the window's zone list
};
// H_MZONE: the first active zone of the window (NIL: the active window)
// whose id begins with `id` ("" matches every zone) and holds the mouse.
std::optional<ZoneHit> H_MZONE(const Value& w, std::string_view id = {});
// H_MOVERW: the mouse lies in the window's rectangle.
bool H_MOVERW(const Value& w);
// H_MSETACTIVE: the active flag of a zone (by index, or the one under the
// mouse), set when `active` is given; returns the previous flag.
bool H_MSETACTIVE(const Value& w, std::optional<bool> active, std::optional<int> index);
// H_MMWIN: the index of a member without "I" under the mouse: of `windows`
// when it is a list; else, of the innermost running multi-window set, a
// member other than `w` (0 when `w` is not in that set). 0 for none.
int H_MMWIN(const Value& windows, const Value& w);
// H_MEXIT: the window shows a close mark.
bool H_MEXIT(const Value& w);
// H_ROW24MZONES: the top row of the bottom-bar zones.
int H_ROW24MZONES();
// H_BLD24MZONES: appends bottom-bar buttons ({id, label[, active]}) to a
// zone list, centred.
void H_BLD24MZONES(const Value& zones, const Value& buttons);
// H_PMESSMZONE: paints the bottom bar and the close mark's hover state.
void H_PMESSMZONE(const Value& zones);

// The window has an active bottom-bar button.
bool has_active_bar_button(const Window& w);
// The id of the bottom-bar button under the mouse ("" for none).
std::string bar_button_at_mouse(const Window& w);
// The mouse is on the window's (active) close mark.
bool on_close_mark(const Window& w);
// The cargo (an item index) of the "M" zone under the mouse, 0 for none.
int item_at_mouse(const Window& w);
// The zones of a window kind: a close-mark zone and the bottom-bar buttons
// ({id, label} pairs), appended to the window's list.
void add_close_mark_zone(const Window& w);
void add_bar_buttons(const Window& w, std::initializer_list<std::pair<const char*, const char*>> buttons);

// What every run loop does with a mouse move: over a bar button or the
// close mark it repaints the bar and remembers that something is lit; the
// first move elsewhere after that repaints it once more.
class Hover {
 public:
  void on_move(const Window& w);

 private:
  bool lit_ = false;
};

}  // namespace ui
