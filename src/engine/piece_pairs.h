// A text import's pairs whose source only takes a piece of the line:
//
//   TFLD(separator or length[, n[, quote]])   the piece's text
//   VAL(TFLD(...))                            its leading number
//   STOD(TFLD(...))                           the date it spells (aaaallzz)
//
// with literal arguments (a text in "" or '', a whole number in digits).
// The import recognises them once per run and takes their pieces without
// evaluating the formula: the same value, and the same moves of the line's
// cursor, as the formula gives, so a later TFLD without n goes on from
// there. Any other source is no piece pair and keeps its formula.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/text_pieces.h"
#include "xbase/value.h"

namespace engine {

struct PiecePair {
  enum class Kind : std::uint8_t { Text, Number, Date };
  Kind kind = Kind::Text;
  bool by_length = false;
  std::string separator;  // the pieces' separator (not by length)
  int length = 0;         // the piece's length (by length)
  std::optional<int> n;   // the piece's number, or its position by length
  std::optional<std::string> quote;
};

// The piece pair a source text is, or none.
std::optional<PiecePair> piece_pair(std::string_view source);

// The piece's value into `cell`; a cell holding a text keeps its storage.
void take_piece(const PiecePair& pair, TextLineCursor& cursor, xb::Value& cell);

}  // namespace engine
