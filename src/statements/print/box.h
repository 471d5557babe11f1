// The box geometry of a printed statement, as pure functions over the
// column layout of a title row. Lines are code page 852 text with the
// printed-text markup: bold parts between two chr(15).
//
// A layout is the list of entries of one title row: the row title (width
// 50, start 1), the row number ("Nr." / "rd.", width 4, start 52), in the
// detailed print the XML attribute ("Atr.XML", width 10, start 57), then
// each statement column with a heading and a positive width (in the normal
// print only headings not beginning with "<"), each starting one past the
// previous entry's end. A boundary of a layout is the sum of width + 1 of
// its entries up to it; position 0 is the left border.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace statements::print {

// Code page 852 single-line box characters.
inline constexpr char kHorizontal = '\xC4';
inline constexpr char kVertical = '\xB3';
inline constexpr char kTopLeft = '\xDA';
inline constexpr char kTopRight = '\xBF';
inline constexpr char kBottomLeft = '\xC0';
inline constexpr char kBottomRight = '\xD9';
inline constexpr char kLeftTee = '\xC3';
inline constexpr char kRightTee = '\xB4';
inline constexpr char kTopTee = '\xC2';
inline constexpr char kBottomTee = '\xC1';
inline constexpr char kCross = '\xC5';
inline constexpr char kBold = '\x0F';

inline constexpr int kTitleWidth = 50;
inline constexpr int kNumberWidth = 4;
inline constexpr int kXmlWidth = 10;

struct BoxEntry {
  std::vector<std::string> heading;  // heading lines
  int width = 0;
  int start = 0;
  int column = 0;        // the statement column (1-15), 0 for the left block
  bool centred = false;  // statement columns and the XML entry
};

// One statement column of a title row, as stored: heading (trailing blanks
// removed) and width.
struct TitleColumn {
  std::string heading;
  int width = 0;
};

// Whether a column is printed: a heading, a positive width, and in the
// normal print no leading "<".
bool column_printed(const TitleColumn& c, bool detailed);

// The heading lines of a text in a width: "//" at the start is a rule line
// of the full width; a ";" within the first width + 1 characters ends a
// line (and is skipped); a "//" within the first width characters ends a
// line; otherwise the line is cut at the last blank, ",", "-" or ":" that
// fits (H_STRLINE).
std::vector<std::string> heading_lines(std::string_view text, int width);

// The layout of a title row: its title ("" with `has_record` false gives
// 50 blanks) and its 15 columns.
std::vector<BoxEntry> title_layout(std::string_view title, bool has_record, const std::vector<TitleColumn>& columns,
                                   bool detailed);

// The print width of a statement: over all its title rows, the largest of
// 57 (68 detailed) plus width + 1 of every printed column (the same
// columns as the layout, so the box and the width agree).
int print_width(const std::vector<std::vector<TitleColumn>>& title_rows, bool detailed);

// The height of a box header: the largest number of heading lines.
int box_height(const std::vector<BoxEntry>& layout);

// The top line of a fresh box: corner, a top tee before every entry but the
// first, the horizontal lines of each entry in bold, corner.
std::string top_line(const std::vector<BoxEntry>& layout);
// The line joining a box to the previous one (see the header comment of
// box.cc for the characters at each boundary).
std::string joining_line(const std::vector<BoxEntry>& previous, const std::vector<BoxEntry>& layout);
// Heading line k (0-based) of a box header of that height.
std::string heading_row(const std::vector<BoxEntry>& layout, int k);
// The line under the headings; `closing` closes the box there.
std::string under_headings(const std::vector<BoxEntry>& layout, bool closing);
// PRSFTAB: the closing line of a box.
std::string closing_line(const std::vector<BoxEntry>& layout);

// A data row line: the left block (title piece between its attribute
// markup `on` and `off`, row code, XML attribute) and one cell per
// statement column, each cut or padded to its width between vertical
// lines. `cells` is indexed by the statement column - 1.
struct RowText {
  std::string title_piece, on, off, code, coda;
  std::vector<std::string> cells;
};
std::string row_line(const std::vector<BoxEntry>& layout, const RowText& row);

// ATRT: the markup that switches the attribute pair of a title line on
// (`on` true) or off: "B", "I", "U" toggle bold, italic, underline (the
// same either way); a digit 1-4 selects that font when switching on and
// the list's default font when switching off; blanks do nothing.
std::string ATRT(bool on, std::string_view pair);

// The two-column signature block of the legal form: each column as wide as
// its longest text (trailing blanks ignored), texts with "..." filled with
// dots to that width; a third of the free room (when above 3) before the
// left column and a third between; otherwise none before and all of it
// between.
std::vector<std::string> signature_block(const std::vector<std::string>& left, const std::vector<std::string>& right,
                                         int width);

}  // namespace statements::print
