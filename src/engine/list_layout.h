// The layout of a columnar list: column widths, the box-drawn column titles,
// the group labels and the row of the label that carries the sums.
//
// A column is as wide as the field (a text field at most 50) or its longest
// title line. Its title has depth + 2 lines: a rule of "─" closed by "┬",
// each title line centred and closed by "│", a rule closed by "┴"; a text
// field wider than 50 has no closing junctions (a narrow empty column after
// it carries them). The last column's final "┬"/"┴" become "┐"/"┘". Box
// characters are the code page 852 single-line set.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

namespace box {
constexpr char kTopLeft = '\xDA';
constexpr char kBottomLeft = '\xC0';
constexpr char kVertical = '\xB3';
constexpr char kHorizontal = '\xC4';
constexpr char kTopJunction = '\xC2';
constexpr char kBottomJunction = '\xC1';
constexpr char kTopRight = '\xBF';
constexpr char kBottomRight = '\xD9';
constexpr char kLeftJunction = '\xC3';
constexpr char kRightJunction = '\xB4';
}  // namespace box

using TitleLines = std::array<std::string, 4>;  // TL1-TL4

// The largest k (1-4) with a non-empty k-th title line in some column; 0.
int list_title_depth(const std::vector<TitleLines>& columns);

// A text field wider than this wraps inside a column of this width.
constexpr int kListTextColumn = 50;
// A date column holds the whole printed date (day/month/year), whatever the
// field's width.
constexpr int kListDateColumn = 10;

int list_column_width(char type, int width, const TitleLines& titles);
bool list_column_open_ended(char type, int width);

// The title lines of a data column (depth + 2 lines).
std::vector<std::string> list_column_title(int width, int depth, const TitleLines& titles, bool open_ended);
// The left frame: "┌", "│" per title line, "└".
std::vector<std::string> list_frame_title(int depth);
// The narrow column after an open-ended one: "┬", "│"..., "┴".
std::vector<std::string> list_extension_title(int depth);
// The last column's final junctions become corners.
void close_last_title(std::vector<std::string>& lines);

// " <label>: <key>" (+ " (continuare)" on a following page).
std::string group_header_label(std::string_view label, std::string_view key, bool continued);
// " Total <key>:"
std::string group_total_label(std::string_view key);
// " <key>:" (the innermost group of a summary list on its first column).
std::string group_short_label(std::string_view key);
// The sums print on the label's line unless the longest label can reach
// past the columns before the first total column: then one empty label
// line more follows.
bool needs_extra_label_line(int longest_label, int positions_before_first_total);

// The text centred in `width` (extra blank on the right), cut when longer.
std::string centred(std::string_view text, int width);

}  // namespace engine
