#include "engine/text_pieces.h"

#include <algorithm>

namespace engine {

namespace {

TextLineCursor* g_active_text_line = nullptr;

}  // namespace

std::string_view piece_by_separator(TextLineCursor& cursor, std::string_view separator, std::optional<int> n) {
  const int wanted = n ? *n : cursor.last_piece + 1;
  cursor.last_piece = wanted;
  const std::string_view line = cursor.line;
  if (wanted < 1) return {};
  if (separator.empty()) {
    cursor.next = line.size();
    return wanted == 1 ? line : std::string_view();
  }
  std::size_t start = 0;
  int i = 1;
  if (cursor.known_piece >= 1 && cursor.known_piece <= wanted && cursor.known_separator == separator) {
    i = cursor.known_piece;
    start = cursor.known_start;
  }
  for (; i < wanted; ++i) {
    const std::size_t at = line.find(separator, start);
    if (at == std::string_view::npos) {
      cursor.next = line.size();
      return {};
    }
    start = at + separator.size();
  }
  cursor.known_piece = wanted;
  cursor.known_start = start;
  if (cursor.known_separator != separator) cursor.known_separator = separator;
  const std::size_t end = line.find(separator, start);
  if (end == std::string_view::npos) {
    cursor.next = line.size();
    return line.substr(start);
  }
  cursor.next = end + separator.size();
  return line.substr(start, end - start);
}

std::string_view piece_by_length(TextLineCursor& cursor, int length, std::optional<int> position) {
  std::size_t start = cursor.next;
  if (position) {
    if (*position < 1) return {};
    start = static_cast<std::size_t>(*position - 1);
  }
  if (length < 1 || start >= cursor.line.size()) {
    cursor.next = std::max(start, cursor.next);
    return {};
  }
  const std::string_view out = std::string_view(cursor.line).substr(start, static_cast<std::size_t>(length));
  cursor.next = start + out.size();
  return out;
}

std::string_view without_quote(std::string_view piece, std::string_view quote) {
  if (quote.empty() || piece.size() < 2 * quote.size()) return piece;
  if (piece.compare(0, quote.size(), quote) != 0) return piece;
  if (piece.compare(piece.size() - quote.size(), quote.size(), quote) != 0) return piece;
  return piece.substr(quote.size(), piece.size() - 2 * quote.size());
}

TextLineCursor* active_text_line() { return g_active_text_line; }

ActiveTextLine::ActiveTextLine(TextLineCursor& cursor) : previous_(g_active_text_line) {
  g_active_text_line = &cursor;
}

ActiveTextLine::~ActiveTextLine() { g_active_text_line = previous_; }

}  // namespace engine
