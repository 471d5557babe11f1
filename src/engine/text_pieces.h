// Pieces of a text line read by a text import (TFLD).
//
// A line is cut either at a separator text or by position and length:
//   - separator, piece n: the n-th piece between separators; the last piece
//     runs to the end of the line; "" when the line has fewer pieces;
//   - separator, no n: the piece after the one taken last ("" past the end);
//   - length, position n: the characters from position n (1-based);
//   - length, no n: the characters after the last piece taken.
// A quote text that both begins and ends the piece is removed from its ends.
//
// The cursor lives only while a text import reads its file: the import
// installs it with ActiveTextLine, and TFLD outside one stops the program.
// Pieces are views into the cursor's line: they hold until the next start().
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct TextLineCursor {
  std::string line;
  int last_piece = 0;       // separator pieces: the number of the last taken
  std::size_t next = 0;     // the position after the last piece taken
  // The line cut once at every separator of the kind last asked for (the
  // positions where each one begins), so that any piece is found at once.
  bool split = false;
  std::string split_separator;
  std::vector<std::size_t> separators;

  void start(std::string_view text) {
    line.assign(text);  // the line's storage is kept from one line to the next
    last_piece = 0;
    next = 0;
    split = false;
  }
};

std::string_view piece_by_separator(TextLineCursor& cursor, std::string_view separator, std::optional<int> n);
std::string_view piece_by_length(TextLineCursor& cursor, int length, std::optional<int> position);
std::string_view without_quote(std::string_view piece, std::string_view quote);

// The cursor of the running text import, or nullptr outside one.
TextLineCursor* active_text_line();

// Installs a cursor for the time of a text import (the previous one comes
// back at the end).
class ActiveTextLine {
 public:
  explicit ActiveTextLine(TextLineCursor& cursor);
  ~ActiveTextLine();
  ActiveTextLine(const ActiveTextLine&) = delete;
  ActiveTextLine& operator=(const ActiveTextLine&) = delete;

 private:
  TextLineCursor* previous_;
};

}  // namespace engine
