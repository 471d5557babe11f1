// Screen attributes and the classic colour strings.
//
// An attribute is the classic byte: the foreground colour in bits 0-3 (bit 3
// is "bright", written "+"), the background in bits 4-6, and bit 7 for a
// blinking foreground, which the terminals here show as a bright background
// (written "*" anywhere, or "+" after the background letter).
//
// Colour letters: N black 0, B blue 1, G green 2, BG cyan 3, R red 4,
// RB magenta 5, GR brown 6, W white 7 (letters add up, in any order); a
// number 0-15 may stand for the letters. Special forms: "I" inverse (N/W),
// "U" underline (blue on black, as colour screens show it), "X" blank
// (N/N). Letters are read without case; anything else is ignored.
//
// A colour string holds up to five comma-separated colours, the slots of
// SETCOLOR: standard, enhanced, border, background, unselected. An empty item
// keeps the slot's colour.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace xb {

using Attr = std::uint8_t;

inline constexpr Attr make_attr(int fg, int bg) { return static_cast<Attr>((fg & 0x0F) | ((bg & 0x0F) << 4)); }
inline constexpr int fg_of(Attr a) { return a & 0x0F; }
// The background with bit 7 as "bright": 0-15.
inline constexpr int bg_of(Attr a) { return (a >> 4) & 0x0F; }

inline constexpr Attr kDefaultAttr = 0x07;  // W/N

// One colour ("W+/B", "n/w", "I", "15/1"). An empty or blank text gives
// nullopt (the caller keeps what it had).
std::optional<Attr> parse_color(std::string_view spec);
// The letter form of an attribute: "W+/B", "N/W", "GR+/N*".
std::string color_name(Attr a);

enum ColorSlot : int { kStandard = 0, kEnhanced = 1, kBorder = 2, kBackground = 3, kUnselected = 4 };
inline constexpr int kColorSlots = 5;

// The five slots of SETCOLOR, starting as "W/N,N/W,N/N,N/N,N/W".
struct ColorSet {
  std::array<Attr, kColorSlots> slots{0x07, 0x70, 0x00, 0x00, 0x70};

  Attr operator[](int slot) const { return slots[static_cast<std::size_t>(slot)]; }
  // Applies a colour string: item i replaces slot i; an empty item keeps it.
  void apply(std::string_view colors);
  // The five slots as a colour string.
  std::string to_string() const;
};

// The n-th (0-based) comma-separated item of a colour string, as an
// attribute, or nullopt when the item is missing or empty.
std::optional<Attr> color_item(std::string_view colors, int n);

}  // namespace xb
