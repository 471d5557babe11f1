// The geometry of a card list: the card's width and lines, and how many
// cards go across and down the paper with what gaps.
//
// Each part of a card (header, left body column, right body column) has a
// value width v: the widest of its numbers (integer digits, plus point and
// decimals) and its other fields. The header is 26 + v wide, a body column
// 22 + v (0 when the part is empty); the card is as wide as the header or
// the body columns with their frame. Line ends inside a value print as
// blanks so that they cannot break the frame.
//
// Spacing: c = cards that fit across (at least 1), the leftover room split
// into a gap on both sides of each card and a left margin; when no card
// fits, the gap and the margin are 0 (the same down the page).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct CardField {
  std::string label;  // TG
  char type = 'C';
  int width = 0;
  int decimals = 0;
};

struct CardPart {
  int integers = 0;  // i: the widest integer part of its numbers
  int decimals = 0;  // d: their most decimals
  int value = 0;     // v
  int width = 0;     // 26 + v (header) or 22 + v (body), 0 when empty
};

CardPart card_part(const std::vector<CardField>& fields, int base);

struct CardGeometry {
  CardPart header, left, right;
  int width = 0;  // w (0: nothing to print)
  int gap = 0;    // blanks between the body columns
};

CardGeometry card_geometry(const std::vector<CardField>& header, const std::vector<CardField>& left,
                           const std::vector<CardField>& right);

// A value's text on a card: numbers right-aligned in i + decimals + 1 (i
// without decimals), line ends as blanks.
std::string card_value(std::string_view text, const CardField& field, const CardPart& part);

struct CardEntry {
  std::string label;
  std::string value;  // from card_value
};

// The card's lines, all `geometry.width` wide (code page 852 frame).
std::vector<std::string> card_lines(const CardGeometry& geometry, std::string_view company,
                                    std::string_view period, const std::vector<CardEntry>& header,
                                    const std::vector<CardEntry>& left, const std::vector<CardEntry>& right);

struct CardSpacing {
  int across = 1;       // cards per row
  int gap = 0;          // blanks on each side of a card
  int margin = 0;       // both left margins
  int print_width = 0;  // room - margin - 1
  int vertical_gap = 1;
  int top_row = 0;
  int bottom_margin = 1;
};

// room = the wider of the two margin pairs + the print width; page length
// 9999 is continuous paper.
CardSpacing card_spacing(int card_width, int card_height, int room, int page_length);

}  // namespace engine
