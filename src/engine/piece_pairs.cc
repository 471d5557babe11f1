/*
 * Recognises import sources that merely cut a piece out of a line, and carries them out without
 * the formula. piece_pair parses the source strictly from left to right through one PieceReader,
 * whose position all the parsing steps share, and answers nothing as soon as a form does not fit.
 * take_piece then applies the parsed pair to each line's cursor and converts the piece to the
 * wanted kind.
 */
#include "engine/piece_pairs.h"

#include <cctype>

#include "xbase/stdlib/dates.h"
#include "xbase/stdlib/numbers.h"

namespace engine {

namespace {

// Reads the source text as the formula compiler's lexer would, for the few
// forms a piece pair takes; any other form stops the reading.
class PieceReader {
 public:
  explicit PieceReader(std::string_view text) : text_(text) {}

  void blanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n'))
      ++at_;
  }
  // Takes the character only when it is the next one after blanks, so a failed try lets the caller
  // test for something else.
  bool symbol(char c) {
    blanks();
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  // A name, upper-cased ("" when none begins here).
  std::string name() {
    blanks();
    std::string out;
    if (at_ >= text_.size() || !(std::isalpha(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_')) return out;
    while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_'))
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(text_[at_++])));
    return out;
  }
  // A text in "" or '' (no quote of its kind inside).
  std::optional<std::string> text() {
    // A failed read moves past blanks only, which lets piece_pair_arguments try a whole number at
    // the same place.
    blanks();
    if (at_ >= text_.size() || (text_[at_] != '"' && text_[at_] != '\'')) return std::nullopt;
    const std::size_t stop = text_.find(text_[at_], at_ + 1);
    if (stop == std::string_view::npos) return std::nullopt;
    std::string out(text_.substr(at_ + 1, stop - at_ - 1));
    at_ = stop + 1;
    return out;
  }
  // A whole number in digits, followed by no point, letter or digit.
  std::optional<int> whole() {
    // No sign is accepted, so "-1" is not a whole number here and its source keeps the formula.
    blanks();
    std::size_t i = at_;
    int value = 0;
    while (i < text_.size() && std::isdigit(static_cast<unsigned char>(text_[i]))) {
      // Nine digits are the most taken, 999999999, which fits an int; a tenth ends the reading
      // before value can overflow.
      if (i - at_ >= 9) return std::nullopt;
      value = value * 10 + (text_[i] - '0');
      ++i;
    }
    if (i == at_) return std::nullopt;
    // "12.5" or "12a" is refused outright rather than read as 12, and at_ stays before the digits.
    if (i < text_.size() && (text_[i] == '.' || std::isalnum(static_cast<unsigned char>(text_[i])) || text_[i] == '_'))
      return std::nullopt;
    at_ = i;
    return value;
  }
  bool done() {
    blanks();
    return at_ == text_.size();
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// "TFLD(" already read: its arguments and the closing parenthesis.
bool piece_pair_arguments(PieceReader& in, PiecePair& out) {
  // The first argument's form decides the mode: a quoted text is a separator, bare digits are a
  // length. out may be half filled on false, and piece_pair then discards it.
  if (std::optional<std::string> separator = in.text()) {
    out.separator = std::move(*separator);
  } else if (std::optional<int> length = in.whole()) {
    out.by_length = true;
    out.length = *length;
  } else {
    return false;
  }
  // The quote can only follow a number, so an omitted n, as in TFLD(";",,"'"), is no piece pair.
  if (in.symbol(',')) {
    out.n = in.whole();
    if (!out.n) return false;
    if (in.symbol(',')) {
      out.quote = in.text();
      if (!out.quote) return false;
    }
  }
  return in.symbol(')');
}

}  // namespace

// For example, val( tfld(';', 3) ) gives kind Number, separator ";" and n 3, as names are compared
// in upper case. Only one wrapper is taken, so VAL(VAL(...)) is refused.
std::optional<PiecePair> piece_pair(std::string_view source) {
  PieceReader in(source);
  PiecePair out;
  std::string name = in.name();
  bool wrapped = false;
  if (name == "VAL" || name == "STOD") {
    out.kind = name == "VAL" ? PiecePair::Kind::Number : PiecePair::Kind::Date;
    if (!in.symbol('(')) return std::nullopt;
    wrapped = true;
    name = in.name();
  }
  if (name != "TFLD" || !in.symbol('(') || !piece_pair_arguments(in, out)) return std::nullopt;
  if (wrapped && !in.symbol(')')) return std::nullopt;
  // Anything left over, as in TFLD(";",2)+"x", changes the value, so the whole source must have
  // been read.
  if (!in.done()) return std::nullopt;
  return out;
}

void take_piece(const PiecePair& pair, TextLineCursor& cursor, xb::Value& cell) {
  // Taking the piece is what works on the cursor; the quote is stripped afterwards and before
  // conversion, so VAL and STOD see the bare text.
  std::string_view piece =
      pair.by_length ? piece_by_length(cursor, pair.length, pair.n) : piece_by_separator(cursor, pair.separator, pair.n);
  if (pair.quote) piece = without_quote(piece, *pair.quote);
  switch (pair.kind) {
    case PiecePair::Kind::Text:
      if (cell.is_string()) cell.str_mut().assign(piece);
      else cell = xb::Value(piece);
      return;
    case PiecePair::Kind::Number: cell = xb::val(piece); return;
    case PiecePair::Kind::Date: cell = xb::Value(xb::stod(piece)); return;
  }
}

}  // namespace engine
