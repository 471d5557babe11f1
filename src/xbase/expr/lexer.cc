/*
 * Cuts expression text into tokens on demand. Each call of next skips blanks, picks a scanning
 * method from the first one to three characters, and that method moves pos_ past what it took. The
 * kind of the last token is remembered, because a "[" opens a subscript after an operand and a
 * string elsewhere. Names with & pieces come out as one token whose pieces keep their source
 * spans. Faults leave through fail as exceptions, so a returned token is always complete.
 */
#include "xbase/expr/lexer.h"

#include <algorithm>
#include <charconv>

#include "xbase/expr/limits.h"
#include "xbase/names.h"

namespace xb::expr {

// Plain ASCII ranges, independent of the locale: bytes from 128 up are not name characters and are
// accepted only inside strings.
bool is_name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The dotted words: logical literals and operators.
struct DottedWord {
  std::string_view word;
  Tok kind;
  bool value;
};
constexpr DottedWord kDottedWords[] = {
    {"T", Tok::Logical, true}, {"F", Tok::Logical, false}, {"Y", Tok::Logical, true},
    {"N", Tok::Logical, false}, {"AND", Tok::And, false},  {"OR", Tok::Or, false},
    {"NOT", Tok::Not, false},
};

// The dotted word starting at text[i] (a '.'), or nullptr; `length` gets its
// length with both dots.
const DottedWord* dotted_word_at(std::string_view text, std::size_t i, std::size_t& length) {
  // At most four letters are scanned, enough for the longest word, and a closing dot must follow.
  // For ".AND." at 0, j stops at 4, the word is three letters and length becomes 5. Two dots in a
  // row give nullptr.
  std::size_t j = i + 1;
  while (j < text.size() && j - i <= 4 && is_name_start(text[j])) ++j;
  if (j >= text.size() || text[j] != '.' || j == i + 1) return nullptr;
  const std::string_view word = text.substr(i + 1, j - i - 1);
  for (const DottedWord& d : kDottedWords) {
    if (iequals(word, d.word)) {
      length = j - i + 1;
      return &d;
    }
  }
  return nullptr;
}

}  // namespace

std::string_view token_name(Tok kind) {
  switch (kind) {
    case Tok::End: return "end of text";
    case Tok::Number: return "number";
    case Tok::String: return "string";
    case Tok::Date: return "date";
    case Tok::Logical: return "logical";
    case Tok::Ident: return "name";
    case Tok::Macro: return "macro";
    case Tok::Amp: return "'&'";
    case Tok::Assign: return "':='";
    case Tok::PlusAssign: return "'+='";
    case Tok::MinusAssign: return "'-='";
    case Tok::StarAssign: return "'*='";
    case Tok::SlashAssign: return "'/='";
    case Tok::PercentAssign: return "'%='";
    case Tok::PowerAssign: return "'^='";
    case Tok::Inc: return "'++'";
    case Tok::Dec: return "'--'";
    case Tok::Plus: return "'+'";
    case Tok::Minus: return "'-'";
    case Tok::Star: return "'*'";
    case Tok::Slash: return "'/'";
    case Tok::Percent: return "'%'";
    case Tok::Power: return "'^'";
    case Tok::Equal: return "'='";
    case Tok::Exact: return "'=='";
    case Tok::NotEqual: return "'<>'";
    case Tok::Less: return "'<'";
    case Tok::LessEqual: return "'<='";
    case Tok::Greater: return "'>'";
    case Tok::GreaterEqual: return "'>='";
    case Tok::Dollar: return "'$'";
    case Tok::Not: return "'.NOT.'";
    case Tok::And: return "'.AND.'";
    case Tok::Or: return "'.OR.'";
    case Tok::LParen: return "'('";
    case Tok::RParen: return "')'";
    case Tok::LBracket: return "'['";
    case Tok::RBracket: return "']'";
    case Tok::LBrace: return "'{'";
    case Tok::RBrace: return "'}'";
    case Tok::Pipe: return "'|'";
    case Tok::Comma: return "','";
    case Tok::Colon: return "':'";
    case Tok::Arrow: return "'->'";
    case Tok::At: return "'@'";
  }
  return "token";
}

void Lexer::fail(std::string message, std::size_t pos) const {
  // The text is copied into the error because text_ is only a view, and its owner may be gone by
  // the time the exception is caught.
  throw CompileError{std::move(message), std::string(text_), pos};
}

void Lexer::skip_blanks() {
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
    ++pos_;
  }
}

// Tells "a[1]", where the bracket follows a name, from "x + [abc]", where it follows an operator
// and starts a string. A new token kind that can end an operand has to be added here.
bool Lexer::after_operand() const {
  switch (last_) {
    case Tok::Number:
    case Tok::String:
    case Tok::Date:
    case Tok::Logical:
    case Tok::Ident:
    case Tok::Macro:
    case Tok::RParen:
    case Tok::RBracket:
    case Tok::RBrace: return any_;
    default: return false;
  }
}

Token Lexer::next() {
  skip_blanks();
  Token t;
  // Neither pos_ nor last_ changes here, so further calls keep returning End.
  if (pos_ >= text_.size()) {
    t.kind = Tok::End;
    t.pos = t.end = text_.size();
    return t;
  }
  const char c = text_[pos_];
  // Must be tested before the plain number, which would otherwise take the "0" and leave
  // "d2024..." behind as a name.
  if (c == '0' && (peek(pos_ + 1) == 'd' || peek(pos_ + 1) == 'D') && is_digit(peek(pos_ + 2))) {
    t = date();
  } else if (is_digit(c)) {
    t = number();
  } else if (c == '.') {
    t = dotted();
  } else if (c == '"' || c == '\'') {
    t = string_literal(c);
  } else if (c == '[' && !after_operand()) {
    // An opening "[" is closed by "]", so a further "[" inside is ordinary content.
    t = string_literal(']');
  } else if (is_name_start(c) || (c == '&' && is_name_start(peek(pos_ + 1)))) {
    // An "&" not followed by a name character, as in "&(", goes on to symbol and becomes Amp.
    t = name();
  } else {
    t = symbol();
  }
  last_ = t.kind;
  any_ = true;
  return t;
}

Token Lexer::number() {
  Token t;
  t.kind = Tok::Number;
  t.pos = pos_;
  std::size_t i = pos_;
  while (i < text_.size() && is_digit(text_[i])) ++i;
  std::size_t decimals = 0;
  // digits_end bounds the text to convert, while i marks where the token ends; they differ only
  // for "5.", whose point is consumed but not converted.
  std::size_t digits_end = i;
  if (at(i, '.')) {
    if (is_digit(peek(i + 1))) {
      std::size_t j = i + 1;
      while (j < text_.size() && is_digit(text_[j])) ++j;
      decimals = j - i - 1;
      digits_end = j;
      // The point is left alone before a letter or another dot, so "5.AND." yields the number 5
      // and then the dotted word.
      i = j;
    } else if (!is_name_start(peek(i + 1)) && peek(i + 1) != '.') {
      // "5." : a number with its point and no decimals.
      digits_end = i;
      ++i;
    }
  }
  double value = 0;
  const char* first = text_.data() + pos_;
  const char* last = text_.data() + digits_end;
  // from_chars ignores the locale, so the point is the decimal separator everywhere. Requiring ptr
  // to reach last ensures that the whole span was converted.
  auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || ptr != last) fail("number out of range", pos_);
  // Capped before the narrowing cast. "12.50" carries 2 decimals; 25 written decimals count as 20,
  // though all digits went into the value.
  t.number = Number{value, 0, static_cast<std::int8_t>(std::min<std::size_t>(decimals, kMaxDecimals))};
  pos_ = i;
  t.end = i;
  return t;
}

Token Lexer::date() {
  Token t;
  t.kind = Tok::Date;
  t.pos = pos_;
  std::size_t i = pos_ + 2;
  std::size_t j = i;
  while (j < text_.size() && is_digit(text_[j])) ++j;
  // Exactly eight digits are needed, with no name character right after: 0d20240229 is read as
  // 2024, 2 and 29, while 0d2024022 is refused.
  if (j - i != 8 || is_name_char(peek(j))) fail("invalid date", pos_);
  auto field = [&](std::size_t from, std::size_t n) {
    int v = 0;
    for (std::size_t k = from; k < from + n; ++k) v = v * 10 + (text_[k] - '0');
    return v;
  };
  const int y = field(i, 4);
  const int m = field(i + 4, 2);
  const int d = field(i + 6, 2);
  // All zeros is the literal for the empty date. It is handled apart because from_ymd's empty
  // result is taken as an invalid date below.
  if (y == 0 && m == 0 && d == 0) {
    t.date = Date{};
  } else {
    t.date = Date::from_ymd(y, m, d);
    if (t.date.empty()) fail("invalid date", pos_);
  }
  pos_ = j;
  t.end = j;
  return t;
}

Token Lexer::string_literal(char close) {
  Token t;
  t.kind = Tok::String;
  t.pos = pos_;
  // There are no escapes: the first closing character ends the string. An unterminated string is
  // reported at its opening quote.
  const std::size_t stop = text_.find(close, pos_ + 1);
  if (stop == std::string_view::npos) fail("unterminated string", pos_);
  t.text.assign(text_.substr(pos_ + 1, stop - pos_ - 1));
  pos_ = stop + 1;
  t.end = pos_;
  return t;
}

Token Lexer::dotted() {
  // number starts at the point here, with no digits before it, so ".5" has one decimal.
  if (is_digit(peek(pos_ + 1))) return number();
  std::size_t length = 0;
  const DottedWord* d = dotted_word_at(text_, pos_, length);
  if (!d) fail("unexpected '.'", pos_);
  Token t;
  t.kind = d->kind;
  t.logical = d->value;
  t.pos = pos_;
  pos_ += length;
  t.end = pos_;
  return t;
}

void Lexer::macro_piece(std::vector<MacroPiece>& pieces) {
  MacroPiece p;
  p.variable = true;
  p.begin = pos_;
  ++pos_;  // '&'
  const std::size_t start = pos_;
  while (pos_ < text_.size() && is_name_char(text_[pos_])) ++pos_;
  p.text.assign(text_.substr(start, pos_ - start));
  // A '.' ends the macro name, unless it opens a dotted word (&x.AND.y).
  std::size_t length = 0;
  // In "&x.abc" the dot belongs to the macro: piece x spans [0, 4) with the dot...
  if (at(pos_, '.') && !dotted_word_at(text_, pos_, length)) ++pos_;
  p.end = pos_;
  pieces.push_back(std::move(p));
}

// Gathers adjoining literal and & pieces into one token: "pre&x.1" gives the literal "pre", the
// variable x and the literal "1". The first character was checked by next, so a plain name cannot
// start with a digit.
Token Lexer::name() {
  Token t;
  t.pos = pos_;
  std::vector<MacroPiece> pieces;
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (is_name_char(c)) {
      const std::size_t start = pos_;
      while (pos_ < text_.size() && is_name_char(text_[pos_])) ++pos_;
      MacroPiece p;
      p.text.assign(text_.substr(start, pos_ - start));
      p.begin = start;
      p.end = pos_;
      pieces.push_back(std::move(p));
    } else if (c == '&' && is_name_start(peek(pos_ + 1))) {
      macro_piece(pieces);
    } else {
      break;
    }
  }
  t.end = pos_;
  const bool macro = std::any_of(pieces.begin(), pieces.end(), [](const MacroPiece& p) { return p.variable; });
  if (macro) {
    t.kind = Tok::Macro;
    t.pieces = std::move(pieces);
  } else {
    t.kind = Tok::Ident;
    // The name keeps its letters as written; no case folding happens here.
    t.text.assign(text_.substr(t.pos, t.end - t.pos));
  }
  return t;
}

Token Lexer::symbol() {
  struct Symbol {
    std::string_view text;
    Tok kind;
  };
  // Longest first, so "**=" wins over "**" and "*".
  static constexpr Symbol kSymbols[] = {
      {"**=", Tok::PowerAssign}, {":=", Tok::Assign},        {"+=", Tok::PlusAssign}, {"-=", Tok::MinusAssign},
      {"*=", Tok::StarAssign},   {"/=", Tok::SlashAssign},   {"%=", Tok::PercentAssign},
      {"^=", Tok::PowerAssign},  {"++", Tok::Inc},           {"--", Tok::Dec},        {"**", Tok::Power},
      {"==", Tok::Exact},        {"!=", Tok::NotEqual},      {"<>", Tok::NotEqual},   {"<=", Tok::LessEqual},
      {">=", Tok::GreaterEqual}, {"->", Tok::Arrow},         {"+", Tok::Plus},        {"-", Tok::Minus},
      {"*", Tok::Star},          {"/", Tok::Slash},          {"%", Tok::Percent},     {"^", Tok::Power},
      {"=", Tok::Equal},         {"#", Tok::NotEqual},       {"<", Tok::Less},        {">", Tok::Greater},
      {"$", Tok::Dollar},        {"!", Tok::Not},            {"(", Tok::LParen},      {")", Tok::RParen},
      {"[", Tok::LBracket},      {"]", Tok::RBracket},       {"{", Tok::LBrace},      {"}", Tok::RBrace},
      {"|", Tok::Pipe},          {",", Tok::Comma},          {":", Tok::Colon},       {"@", Tok::At},
      {"&", Tok::Amp},
  };
  const std::string_view rest = text_.substr(pos_);
  for (const Symbol& s : kSymbols) {
    // Near the end of the text substr yields fewer characters, so a longer symbol just fails to
    // match. A new symbol must stand before any shorter one that it begins with.
    if (rest.substr(0, s.text.size()) == s.text) {
      Token t;
      t.kind = s.kind;
      t.pos = pos_;
      pos_ += s.text.size();
      t.end = pos_;
      return t;
    }
  }
  fail("unexpected character", pos_);
}

}  // namespace xb::expr
