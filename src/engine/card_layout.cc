/*
 * Measures a card from its fields, renders its values and lines as text, and spreads cards over
 * the paper. card_geometry sizes the three parts through card_part; card_value then needs the part
 * its field belongs to, and card_lines takes the resulting texts with the same geometry.
 * card_spacing needs only the card's outer size and uses card_fit across and, on paged paper,
 * down. Nothing is kept between calls, so the caller carries the geometry from step to step.
 */
#include "engine/card_layout.h"

#include <algorithm>

#include "engine/list_layout.h"
#include "xbase/blanks.h"

namespace engine {

// Integer digits and decimals are maximised separately, so the value can be wider than any single
// field: numbers of 8 with 2 decimals (5 integer digits) and 6 with none give 6 + 1 + 2 = 9.
CardPart card_part(const std::vector<CardField>& fields, int base) {
  CardPart out;
  if (fields.empty()) return out;
  int others = 0;
  for (const CardField& f : fields) {
    if (f.type == 'N') {
      out.integers = std::max(out.integers, f.width - (f.decimals > 0 ? f.decimals + 1 : 0));
      out.decimals = std::max(out.decimals, f.decimals);
    } else {
      others = std::max(others, f.width);
    }
  }
  out.value = std::max(out.integers + (out.decimals > 0 ? out.decimals + 1 : 0), others);
  out.width = base + out.value;
  return out;
}

CardGeometry card_geometry(const std::vector<CardField>& header, const std::vector<CardField>& left,
                           const std::vector<CardField>& right) {
  CardGeometry g;
  g.header = card_part(header, 26);
  g.left = card_part(left, 22);
  g.right = card_part(right, 22);
  // Each column present adds two and the frame two more: columns of 30 and 32 make 62 + 2 + 2 + 2
  // = 68.
  int body = g.left.width + g.right.width;
  if (g.left.width > 0) body += 2;
  if (g.right.width > 0) body += 2;
  if (body > 0) body += 2;
  g.width = std::max(g.header.width, body);
  const bool both = g.left.width > 0 && g.right.width > 0;
  // The gap takes up what a wide header leaves over. Columns of 30 and 32 in a card of 68 get 68 -
  // 2 - 62 - 2 = 2 blanks between them; a header of 80 raises that to 14.
  g.gap = std::max(0, g.width - 2 - g.left.width - g.right.width - (both ? 2 : 1));
  return g;
}

std::string card_value(std::string_view text, const CardField& field, const CardPart& part) {
  std::string out(text);
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  if (field.type != 'N') return out;
  // The room depends on the field's own decimals, which lines up the decimal points: with 6
  // integer digits in the part, "12.50" is set in 9 and "300" in 6, so both units digits end in
  // the sixth place.
  const int room = part.integers + (field.decimals > 0 ? field.decimals + 1 : 0);
  const std::string digits = xb::trim(out);
  // A number that fills or exceeds its room is returned whole; the unsigned subtraction below
  // would wrap for a longer one.
  if (static_cast<int>(digits.size()) >= room) return digits;
  return std::string(static_cast<std::size_t>(room) - digits.size(), ' ') + digits;
}

namespace {

std::string card_rule(int w, char left, char right) {
  std::string out(1, left);
  out.append(static_cast<std::size_t>(std::max(w - 2, 0)), box::kHorizontal);
  out += right;
  return out;
}

std::string card_framed(std::string_view inside, int w) {
  std::string out(1, box::kVertical);
  out += xb::padded(inside, static_cast<std::size_t>(std::max(w - 2, 0)));
  out += box::kVertical;
  return out;
}

// The 22 is the label's 20 plus ": " and must agree with the base card_geometry passes for body
// columns.
std::string card_entry_text(const CardEntry& e, int part_width) {
  std::string out = xb::padded(e.label, 20);
  out += ": ";
  out += xb::padded(e.value, static_cast<std::size_t>(std::max(part_width - 22, 0)));
  return out;
}

}  // namespace

std::vector<std::string> card_lines(const CardGeometry& g, std::string_view company, std::string_view period,
                                    const std::vector<CardEntry>& header, const std::vector<CardEntry>& left,
                                    const std::vector<CardEntry>& right) {
  std::vector<std::string> out;
  const int w = g.width;
  if (w <= 0) return out;
  out.push_back(card_rule(w, box::kTopLeft, box::kTopRight));
  // Four places go to the frame and a blank on each side. With w = 40, a company of 20 and a
  // period of 10 share the line with 6 blanks between them.
  const int inner = w - 4;
  if (inner >= static_cast<int>(company.size() + period.size())) {
    std::string line(company);
    line.append(static_cast<std::size_t>(inner) - company.size() - period.size(), ' ');
    line += period;
    out.push_back(card_framed(" " + line + " ", w));
  } else {
    // The company is printed whole or not at all: w - 3 is the inside of the frame less the
    // leading blank. The period gets its own line either way.
    if (static_cast<int>(company.size()) <= w - 3) out.push_back(card_framed(" " + std::string(company), w));
    out.push_back(card_framed(" " + std::string(period), w));
  }
  for (const CardEntry& e : header) {
    std::string line = " ";
    line += xb::padded(e.label, 20);
    line += ": ";
    line += e.value;
    out.push_back(card_framed(line, w));
  }
  if (g.left.width > 0 || g.right.width > 0) {
    out.push_back(card_rule(w, box::kLeftJunction, box::kRightJunction));
    const std::size_t rows = std::max(left.size(), right.size());
    for (std::size_t k = 0; k < rows; ++k) {
      std::string line = " ";
      // When the left column has run out of entries, blanks of its full width keep the right
      // column in place.
      if (k < left.size()) line += card_entry_text(left[k], g.left.width);
      else if (g.left.width > 0) line.append(static_cast<std::size_t>(g.left.width), ' ');
      if (g.left.width > 0) line.append(static_cast<std::size_t>(g.gap), ' ');
      if (k < right.size()) line += card_entry_text(right[k], g.right.width);
      out.push_back(card_framed(line, w));
    }
  }
  out.push_back(card_rule(w, box::kBottomLeft, box::kBottomRight));
  return out;
}

namespace {

struct CardFit {
  int count = 1;
  int gap = 0;
  int margin = 0;
};

// A card counts as fitting only with a blank on both sides, hence size + 2. Room 136 and size 40
// give 136 / 42 = 3 cards, 16 left over, a gap of 16 / 3 / 2 = 2 and a margin of (16 - 12) / 2 =
// 2.
CardFit card_fit(int room, int size) {
  CardFit f;
  const int fit = size + 2 > 0 ? room / (size + 2) : 0;
  if (fit < 1) return f;  // none fits: one, no gap, no margin
  f.count = fit;
  const int left_over = room - size * fit;
  f.gap = left_over / fit / 2;
  f.margin = (left_over - 2 * f.gap * fit) / 2;
  return f;
}

}  // namespace

CardSpacing card_spacing(int card_width, int card_height, int room, int page_length) {
  CardSpacing s;
  const CardFit across = card_fit(room, card_width);
  s.across = across.count;
  s.gap = across.gap;
  s.margin = across.margin;
  s.print_width = room - s.margin - 1;
  // Continuous paper, like a page holding fewer than two cards, keeps the defaults: one line
  // between cards and top row 0.
  if (page_length == 9999) return s;
  const CardFit down = card_fit(page_length, card_height);
  if (down.count <= 1) return s;
  s.vertical_gap = down.gap;
  s.top_row = down.margin;
  return s;
}

}  // namespace engine
