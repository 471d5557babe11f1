// Colour palettes and colour slots, and the frame characters.
//
// The colour table (a DBF opened as "col") holds one palette per active row:
// a name and twelve colours, which the colour slots 2..13 select (2 normal,
// 3 selected, 4 unselected, 5 bright, 6 locked, 7 blind, 8 title, 9 border,
// 10 active border, 11 help row, 12 warning, 13 error). Palettes are
// numbered from 1 in table order. Applying slot 2 sets the composite
// "NORMAL,SELECTED,,,UNSELECT" so input fields get SELECTED and unselected
// buttons UNSELECT; any other slot sets that one colour. With no palette
// loaded the colour is "N/W" and the palette number 0.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "xbase/value.h"

namespace ui {

// Colour slots.
enum ColorSlot : int {
  kNormal = 2,
  kSelected = 3,
  kUnselected = 4,
  kBright = 5,
  kLocked = 6,
  kBlind = 7,
  kTitleColor = 8,
  kBorder = 9,
  kActiveBorder = 10,
  kHelpColor = 11,
  kWarningColor = 12,
  kErrorColor = 13,
};

// Frame characters (code page 852): the box clockwise from the top-left
// corner, and junction sets in the order top, right, bottom, left.
inline constexpr std::string_view kBox = "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3";
inline constexpr std::string_view kPlainJunctions = "\xC2\xB4\xC1\xC3";
inline constexpr std::string_view kSingleDoubleJunctions = "\xD2\xB5\xD0\xC6";
inline constexpr unsigned char kLine = 0xC4;
inline constexpr unsigned char kVertical = 0xB3;

// The junctions drawn while a window is created or deactivated: the
// single-to-double set with BOX_SD=ON, else the plain set.
std::string_view creating_junctions();

// H_LOADCOLORS: loads the palettes from file_name + ".DBF" in the current
// directory, else in `path`. Any failure ends the program with code 1 and
// "Fisierul Palete de culori absent/eronat !".
void H_LOADCOLORS(const std::string& path, const std::string& file_name);

// H_SETPALETTE: selects palette `number` (clamped) and applies the current
// colour slot again; returns the previous number. `copy` receives the
// palette that was current ({name, 12 colours}). A NIL number only copies.
int H_SETPALETTE(const xb::Value& number, xb::Value* copy = nullptr);

// H_PALETTENUMBER: the palette of that name; empty, "*" or an unknown name
// gives the next unnamed palette after the remembered window's.
int H_PALETTENUMBER(const xb::Value& name);

// H_SETCOLOR: applies a colour slot and returns the previous one; without a
// slot only returns the current one.
int H_SETCOLOR(std::optional<int> slot = std::nullopt);

// H_BOXSD: the environment variable BOX_SD is "ON" (read once; the screen
// then shows bytes in code page 437, whose junctions those are).
bool H_BOXSD();

// H_SCRISUNICODE: saved screen images are typed images here, never byte
// strings, so this is false.
bool H_SCRISUNICODE();

// The colour text a slot of a palette applies.
std::string slot_colors(int palette, int slot);
// Selects a palette and a colour slot and applies them.
void select_palette_and_slot(int palette, int slot);
int palette_count();

// A window's palette (by number) and the normal slot while it is painted,
// also when it is not the active window; the palette and slot in use
// before are put back at the end.
class PaintScope {
 public:
  explicit PaintScope(int palette_number);
  ~PaintScope();
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;

 private:
  int slot_;
  int palette_;
};

}  // namespace ui
