/*
 * Cuts one text line into views, by separator or by length, and keeps in a cursor where the last
 * cut ended. The first request for a separator records all its positions; later requests with the
 * same separator only index into them. Both ways of cutting update the same next position, so a
 * cut by length can continue after a separator piece. A process-wide pointer names the cursor in
 * use.
 */
#include "engine/text_pieces.h"

#include <algorithm>

namespace engine {

namespace {

TextLineCursor* g_active_text_line = nullptr;

// One-character separators are compared directly, without a general text comparison.
bool text_pieces_same(std::string_view a, std::string_view b) {
  return a.size() == b.size() && (a.size() == 1 ? a[0] == b[0] : a == b);
}

// Where each separator of the line begins, found from left to right.
void text_pieces_split(TextLineCursor& cursor, std::string_view separator) {
  const std::string_view line = cursor.line;
  cursor.separators.clear();
  if (separator.size() == 1) {
    const char c = separator[0];
    for (std::size_t i = 0; i < line.size(); ++i)
      if (line[i] == c) cursor.separators.push_back(i);
  } else {
    // The search resumes behind each match, so matches do not overlap. The separator must not be
    // empty, or the search would not move on; piece_by_separator handles that case before calling.
    for (std::size_t at = line.find(separator); at != std::string_view::npos; at = line.find(separator, at + separator.size()))
      cursor.separators.push_back(at);
  }
  if (!text_pieces_same(cursor.split_separator, separator)) cursor.split_separator.assign(separator);
  cursor.split = true;
}

}  // namespace

// Example: "a;b;c" has separators at 1 and 3. Piece 2 has index 1, starts at 1 + 1 = 2 and is 3 -
// 2 = 1 long, giving "b"; next becomes 4.
std::string_view piece_by_separator(TextLineCursor& cursor, std::string_view separator, std::optional<int> n) {
  const int wanted = n ? *n : cursor.last_piece + 1;
  cursor.last_piece = wanted;
  const std::string_view line = cursor.line;
  if (wanted < 1) return {};
  if (separator.empty()) {
    cursor.next = line.size();
    return wanted == 1 ? line : std::string_view();
  }
  if (!cursor.split || !text_pieces_same(cursor.split_separator, separator)) text_pieces_split(cursor, separator);
  const std::vector<std::size_t>& at = cursor.separators;
  const auto index = static_cast<std::size_t>(wanted - 1);  // the separators before the piece
  if (index > at.size()) {
    cursor.next = line.size();
    return {};
  }
  const std::size_t start = index == 0 ? 0 : at[index - 1] + separator.size();
  if (index == at.size()) {
    cursor.next = line.size();
    return line.substr(start);
  }
  cursor.next = at[index] + separator.size();
  return line.substr(start, at[index] - start);
}

std::string_view piece_by_length(TextLineCursor& cursor, int length, std::optional<int> position) {
  std::size_t start = cursor.next;
  if (position) {
    // An invalid position leaves the cursor as it was.
    if (*position < 1) return {};
    start = static_cast<std::size_t>(*position - 1);
  }
  if (length < 1 || start >= cursor.line.size()) {
    // A cut that yields nothing can move the cursor forward but not back.
    cursor.next = std::max(start, cursor.next);
    return {};
  }
  const std::string_view out = std::string_view(cursor.line).substr(start, static_cast<std::size_t>(length));
  cursor.next = start + out.size();
  return out;
}

std::string_view without_quote(std::string_view piece, std::string_view quote) {
  // The piece must have room for two quotes, so a single quote character on its own is kept.
  if (quote.empty() || piece.size() < 2 * quote.size()) return piece;
  if (piece.compare(0, quote.size(), quote) != 0) return piece;
  if (piece.compare(piece.size() - quote.size(), quote.size(), quote) != 0) return piece;
  return piece.substr(quote.size(), piece.size() - 2 * quote.size());
}

TextLineCursor* active_text_line() { return g_active_text_line; }

// Remembering the previous cursor lets imports nest; the objects must end in reverse order of
// creation. The cursor itself is not owned and must outlive this object.
ActiveTextLine::ActiveTextLine(TextLineCursor& cursor) : previous_(g_active_text_line) {
  g_active_text_line = &cursor;
}

ActiveTextLine::~ActiveTextLine() { g_active_text_line = previous_; }

}  // namespace engine
