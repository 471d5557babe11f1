// The lexer of stored expressions: turns expression text into tokens, one at
// a time, for the parser.
//
// The lexer keeps a view of the text; the text must outlive it. Keywords and
// operators are case-insensitive (.and. .AnD.). Strings are bytes: any byte,
// NUL and 128-255 included, may appear between the quotes. A fault (an
// unterminated string, a stray character, a date that is no real day) is
// thrown as a CompileError carrying the byte position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/compile.h"
#include "xbase/value.h"

namespace xb::expr {

enum class Tok : std::uint8_t {
  End,
  Number,
  String,
  Date,
  Logical,  // .T. .F. .Y. .N.
  Ident,    // a plain name
  Macro,    // &name, &name. or a name with &name pieces inside it
  Amp,      // & before "(" : a macro of a whole expression
  // Assignments.
  Assign,       // :=
  PlusAssign,   // +=
  MinusAssign,  // -=
  StarAssign,   // *=
  SlashAssign,  // /=
  PercentAssign,  // %=
  PowerAssign,  // ^= **=
  Inc,          // ++
  Dec,          // --
  // Operators.
  Plus,
  Minus,
  Star,
  Slash,
  Percent,
  Power,    // ** ^
  Equal,    // =
  Exact,    // ==
  NotEqual,  // != <> #
  Less,
  LessEqual,
  Greater,
  GreaterEqual,
  Dollar,
  Not,  // ! .NOT.
  And,  // .AND.
  Or,   // .OR.
  // Punctuation.
  LParen,
  RParen,
  LBracket,
  RBracket,
  LBrace,
  RBrace,
  Pipe,
  Comma,
  Colon,
  Arrow,  // ->
  At,     // @
};

// One piece of a macro name: literal name characters, or the name of a
// variable whose text is put in its place. [begin, end) is the piece's span
// in the source, the "&" and a terminating "." included for a variable.
struct MacroPiece {
  bool variable = false;
  std::string text;
  std::size_t begin = 0;
  std::size_t end = 0;
};

struct Token {
  Tok kind = Tok::End;
  std::size_t pos = 0;  // first byte
  std::size_t end = 0;  // one past the last byte
  std::string text;     // name (as written), string contents
  Number number;
  Date date;
  bool logical = false;
  std::vector<MacroPiece> pieces;  // Macro
};

// A short name of a token kind for messages ("number", "')'").
std::string_view token_name(Tok kind);

class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  // The next token; Tok::End at the end of the text (and after it).
  Token next();

 private:
  [[noreturn]] void fail(std::string message, std::size_t pos) const;
  bool at(std::size_t i, char c) const { return i < text_.size() && text_[i] == c; }
  char peek(std::size_t i) const { return i < text_.size() ? text_[i] : '\0'; }

  void skip_blanks();
  Token number();
  Token date();
  Token string_literal(char close);
  Token dotted();  // .T. .AND. ... or a number starting with "."
  Token name();    // a name, possibly with macro pieces
  void macro_piece(std::vector<MacroPiece>& pieces);
  Token symbol();

  // True when the last token ends an operand, so "[" opens a subscript and
  // not a string.
  bool after_operand() const;

  std::string_view text_;
  std::size_t pos_ = 0;
  Tok last_ = Tok::End;
  bool any_ = false;
};

bool is_name_start(char c);
bool is_name_char(char c);

}  // namespace xb::expr
