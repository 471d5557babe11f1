/*
 * Computes the widths, boxed titles and labels of a columnar list as plain text, without printing
 * anything. One depth is taken over all columns and passed to every title builder, so that the
 * blocks have equally many lines and can be set side by side: left frame, data columns, extension
 * columns. The last block is then closed with corners.
 */
#include "engine/list_layout.h"

#include <algorithm>

#include "xbase/blanks.h"

namespace engine {

// Blank lines above a filled one count: titles "", "Suma", "", "" give depth 2.
int list_title_depth(const std::vector<TitleLines>& columns) {
  int depth = 0;
  for (const TitleLines& t : columns)
    for (int k = 0; k < 4; ++k)
      if (!xb::trimmed(t[static_cast<std::size_t>(k)]).empty()) depth = std::max(depth, k + 1);
  return depth;
}

bool list_column_open_ended(char type, int width) { return type == 'T' && width > kListTextColumn; }

// An open-ended column stays at 50 whatever its titles. Otherwise the longest title line can widen
// it: a text field of 30 with a title of 35 gives 35, and a date field of 8 gives 10.
int list_column_width(char type, int width, const TitleLines& titles) {
  int out = type == 'T' ? std::min(width, kListTextColumn) : width;
  if (type == 'D') out = std::max(out, kListDateColumn);  // a date prints as ZZ/LL/AAAA
  if (list_column_open_ended(type, width)) return kListTextColumn;
  for (const std::string& t : titles) out = std::max(out, static_cast<int>(xb::trimmed(t).size()));
  return out;
}

std::string centred(std::string_view text, int width) {
  if (width <= 0) return {};
  const std::size_t w = static_cast<std::size_t>(width);
  if (text.size() >= w) return std::string(text.substr(0, w));
  // For width 7 and "abcd" the gap is 3: one blank goes left and two go right.
  const std::size_t gap = w - text.size();
  std::string out(gap / 2, ' ');
  out += text;
  out.resize(w, ' ');
  return out;
}

std::vector<std::string> list_column_title(int width, int depth, const TitleLines& titles, bool open_ended) {
  std::vector<std::string> out;
  // A negative width would turn into a huge size in the cast, hence the floor of 0.
  const std::string rule(static_cast<std::size_t>(std::max(width, 0)), box::kHorizontal);
  const auto closed = [open_ended](std::string line, char end) {
    if (!open_ended) line += end;
    return line;
  };
  out.push_back(closed(rule, box::kTopJunction));
  for (int k = 0; k < depth; ++k)
    out.push_back(closed(centred(xb::trimmed(titles[static_cast<std::size_t>(k)]), width), box::kVertical));
  out.push_back(closed(rule, box::kBottomJunction));
  return out;
}

namespace {

std::vector<std::string> list_edge_title(int depth, char top, char bottom) {
  std::vector<std::string> out;
  out.emplace_back(1, top);
  for (int k = 0; k < depth; ++k) out.emplace_back(1, box::kVertical);
  out.emplace_back(1, bottom);
  return out;
}

}  // namespace

std::vector<std::string> list_frame_title(int depth) {
  return list_edge_title(depth, box::kTopLeft, box::kBottomLeft);
}

std::vector<std::string> list_extension_title(int depth) {
  return list_edge_title(depth, box::kTopJunction, box::kBottomJunction);
}

// Only the two rules end in a junction, so title lines keep their vertical bar. An open-ended
// column has no junctions to change, which is why the extension column after it must be the one
// passed here.
void close_last_title(std::vector<std::string>& lines) {
  for (std::string& line : lines) {
    if (line.empty()) continue;
    if (line.back() == box::kTopJunction) line.back() = box::kTopRight;
    else if (line.back() == box::kBottomJunction) line.back() = box::kBottomRight;
  }
}

std::string group_header_label(std::string_view label, std::string_view key, bool continued) {
  std::string out = " ";
  out += xb::trimmed(label);
  out += ": ";
  out += xb::trimmed(key);
  if (continued) out += " (continuare)";
  return out;
}

std::string group_total_label(std::string_view key) {
  std::string out = " Total ";
  out += xb::trimmed(key);
  out += ':';
  return out;
}

std::string group_short_label(std::string_view key) {
  std::string out = " ";
  out += xb::trimmed(key);
  out += ':';
  return out;
}

// A label exactly as long as the space before the first total still fits.
bool needs_extra_label_line(int longest_label, int positions_before_first_total) {
  return longest_label > positions_before_first_total;
}

}  // namespace engine
