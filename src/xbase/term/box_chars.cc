/*
 * Translates between box characters and their four-letter codes through one table, and uses both
 * directions to draw lines in a text buffer. A drawing step turns each neighbour into its code,
 * takes the letter that faces the cursor's position, overrides the one in the direction of travel
 * and turns the result back into a character. The table's order matters, because some characters
 * stand in several rows.
 */
#include "xbase/term/box_chars.h"

#include <array>
#include <utility>

#include "xbase/term/keys.h"

namespace xb {

namespace {

struct BoxRow {
  const char* code;
  unsigned char ch;
};

// The 48 rows, in the order of the table the help page shows.
constexpr std::array<BoxRow, 48> kBoxTable = {{
    {"  SS", 218}, {" SSS", 194}, {" SS ", 191}, {"S SS", 195}, {"SSSS", 197}, {"SSS ", 180}, {"S  S", 192},
    {"SS S", 193}, {"SS  ", 217}, {"S S ", 179}, {" S S", 196}, {"  DD", 201}, {" DDD", 203}, {" DD ", 187},
    {"D DD", 204}, {"DDDD", 206}, {"DDD ", 185}, {"D  D", 200}, {"DD D", 202}, {"DD  ", 188}, {"D D ", 186},
    {" D D", 205}, {"  DS", 214}, {" SDS", 210}, {" SD ", 183}, {"D DS", 199}, {"DSDS", 215}, {"DSD ", 182},
    {"D  S", 211}, {"DS S", 208}, {"DS  ", 189}, {"  SD", 213}, {" DSD", 209}, {" DS ", 184}, {"S SD", 198},
    {"SDSD", 216}, {"SDS ", 181}, {"S  D", 212}, {"SD D", 207}, {"SD  ", 190}, {"  S ", 179}, {"S   ", 179},
    {"   S", 196}, {" S  ", 196}, {"  D ", 186}, {"D   ", 186}, {" D  ", 205}, {"   D", 205},
}};

// The values are the positions of the letters in a code, so they index the code strings directly.
enum BoxSide { kBoxUp = 0, kBoxLeft = 1, kBoxDown = 2, kBoxRight = 3 };

// The byte of the text at a position, a blank past a line's end or the text.
char box_text_at(const TextBuffer& b, int row, int col) {
  if (row < 0 || col < 0 || row >= static_cast<int>(b.lines.size())) return ' ';
  const TextLine& s = b.lines[static_cast<std::size_t>(row)];
  return col < static_cast<int>(s.size()) ? s[static_cast<std::size_t>(col)] : ' ';
}

// The letter of the neighbour's code on its side facing the position.
char facing(const TextBuffer& b, int row, int col, BoxSide side_of_neighbour) {
  return schar_code(box_text_at(b, row, col))[static_cast<std::size_t>(side_of_neighbour)];
}

// The row must already exist; only the column may lie past the line's end.
void put_box_char(TextBuffer& b, int row, int col, char c) {
  TextLine& s = b.lines[static_cast<std::size_t>(row)];
  if (static_cast<int>(s.size()) <= col) s.resize(static_cast<std::size_t>(col) + 1, ' ');
  s[static_cast<std::size_t>(col)] = c;
}

// Pads up to the column but not over it, so the cursor may stand just after the last character.
void pad_line_to(TextBuffer& b, int row, int col) {
  TextLine& s = b.lines[static_cast<std::size_t>(row)];
  if (static_cast<int>(s.size()) < col) s.resize(static_cast<std::size_t>(col), ' ');
}

}  // namespace

// The match is exact on all four letters, so a pair the table lacks, such as "S D " (single up,
// double down), gives a blank.
char schar(std::string_view code) {
  for (const BoxRow& r : kBoxTable) {
    if (code == r.code) return static_cast<char>(r.ch);
  }
  return ' ';
}

// The first row wins: 179 stands in three rows and gives "S S ", the line that runs both ways.
std::string schar_code(char c) {
  for (const BoxRow& r : kBoxTable) {
    if (static_cast<unsigned char>(c) == r.ch) return r.code;
  }
  return "    ";
}

// With 196 (" S S") to the left and blanks elsewhere, kDown in mode 'S' builds " SS ", which is
// 191, a corner turning down. The character already at the position is not read.
char draw_char(const TextBuffer& b, int row, int col, int arrow, char mode) {
  std::string code(4, ' ');
  code[kBoxUp] = facing(b, row - 1, col, kBoxDown);
  code[kBoxLeft] = facing(b, row, col - 1, kBoxRight);
  code[kBoxDown] = facing(b, row + 1, col, kBoxUp);
  code[kBoxRight] = facing(b, row, col + 1, kBoxLeft);
  switch (arrow) {
    case key::kUp: code[kBoxUp] = mode; break;
    case key::kDown: code[kBoxDown] = mode; break;
    case key::kLeft: code[kBoxLeft] = mode; break;
    case key::kRight: code[kBoxRight] = mode; break;
    default: break;
  }
  return schar(code);
}

bool draw_move(TextBuffer& b, int arrow, char mode) {
  keep_in_view(b);
  int row = b.row, col = b.col;
  switch (arrow) {
    case key::kUp: --row; break;
    case key::kDown: ++row; break;
    case key::kLeft: --col; break;
    case key::kRight: ++col; break;
    default: return false;
  }
  if (row < 0 || col < 0) return false;
  // Only a move down from the last line gets here; the new line must exist before pad_line_to
  // reaches for it.
  if (row >= static_cast<int>(b.lines.size())) b.lines.emplace_back();
  // The cursor still stands on the old position here, which is where the character goes; it moves
  // only after both lines have been written.
  const char c = draw_char(b, b.row, b.col, arrow, mode);
  put_box_char(b, b.row, b.col, c);
  pad_line_to(b, row, col);
  b.row = row;
  b.col = col;
  b.changed = true;
  keep_in_view(b);
  return true;
}

}  // namespace xb
