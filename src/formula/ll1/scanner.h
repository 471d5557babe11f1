// Scanning: a text becomes a list of tokens through a language's automaton
// (automaton.h), and each token is classified against the caller's keyword and
// special-symbol lists.
//
// The scanner keeps one pushed-back character between tokens, as the language
// definitions expect: a token ends when its final state has no transition for
// the next character, which is pushed back and starts the next token; a
// pushed-back blank is dropped. So blanks before a token are skipped, and an
// empty text, a text of blanks or a text ending in a blank fails to scan
// (callers trim first). A byte that no transition takes, in a state that is not
// final, is a lexical error.
//
// Tokens hold views into the scanned text, which must outlive them.
// Classifying never evaluates the text: a number is a token that has the shape
// of a decimal literal.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formula/ll1/automaton.h"

namespace formula::ll1 {

// Token classes.
inline constexpr int kEmptyClass = 0;
inline constexpr int kFirstIdentifierClass = 1;  // bucket of A (and of any non-letter)
inline constexpr int kLastIdentifierClass = 26;  // bucket of Z
inline constexpr int kSpecialSymbolClass = 27;
inline constexpr int kKeywordClass = 28;
inline constexpr int kNumberClass = 29;

struct Token {
  int klass = kEmptyClass;
  // Keyword and special symbol: 1-based position in the caller's list.
  // Identifier: 0 when it is the first identifier filed in its bucket, else its
  // 1-based position among the bucket's further identifiers. Otherwise 0.
  int index = 0;
  std::string_view text;  // trimmed; for a number this is its value

  bool is_identifier() const { return klass >= kFirstIdentifierClass && klass <= kLastIdentifierClass; }
  friend bool operator==(const Token&, const Token&) = default;
};

// The keyword and special-symbol spellings a compilation recognises; each
// spelling is also the name of the grammar terminal it stands for. Matching
// is exact (case and length).
struct WordSet {
  std::vector<std::string> keywords;
  std::vector<std::string> special_symbols;
};

// The identifier table of one compilation: 29 buckets, each holding a first
// identifier and a list of further ones, compared exactly. Texts are views
// into the scanned text.
class IdentifierTable {
 public:
  static constexpr int kBuckets = 29;

  void clear();

  // Files an identifier in its bucket (1..29) and gives its index: 0 when it
  // is (or becomes) the bucket's first identifier, else its 1-based position
  // in the bucket's list. An identifier filed before keeps its place.
  int file(int bucket, std::string_view text);

  // The identifier filed at (bucket, index); empty when there is none.
  std::string_view text(int bucket, int index) const;

 private:
  struct Bucket {
    std::optional<std::string_view> first;
    std::vector<std::string_view> further;
  };
  std::array<Bucket, kBuckets> buckets_;
  std::unordered_map<std::string_view, int> index_of_;  // text -> index (its bucket is fixed by the text)
};

// Whether a text has the shape of a decimal literal: digits with an optional
// decimal point and further digits, or a point followed by digits.
bool is_number_literal(std::string_view text);

// HASHING: the class of a token text, in this order: empty 0, keyword 28,
// special symbol 27, number 29, else the identifier bucket of its upper-cased
// first letter (A 1 .. Z 26; a first character that is not a letter 1).
int HASHING(std::string_view text, const WordSet& words);

// HASH_ADDITEM: the Token of a text, filing identifiers in the table.
Token HASH_ADDITEM(std::string_view text, const WordSet& words, IdentifierTable& identifiers);

// One scan of one text. Not copyable (it refers to the automaton and text,
// which must outlive it).
class Scanner {
 public:
  Scanner(const Automaton& automaton, std::string_view text) : automaton_(automaton), text_(text) {}
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  enum class Result { token, end, error };

  // GETNEXTITEM: reads the next token text, trimmed of blanks. `end` when the
  // text is used up; `error` on a lexical error (see error_position()).
  Result GETNEXTITEM(std::string_view& token);

  // Offset of the byte that stopped the scan; the text's size when it was the
  // end of the text.
  std::size_t error_position() const { return error_position_; }

 private:
  static constexpr int kEnd = -1;  // the end of the text, fed after its last byte

  const Automaton& automaton_;
  std::string_view text_;
  std::size_t read_ = 0;       // next byte to read
  int pushed_ = ' ';           // the pushed-back character, or kEnd when there is none
  std::size_t pushed_at_ = 0;  // its offset
  std::size_t error_position_ = 0;
};

struct ScanOutcome {
  bool ok = false;
  std::size_t error_position = 0;  // when !ok
};

// P_SCAN: the tokens of the text, in order. On a lexical error the tokens read
// before it stay in `tokens`. `identifiers` is cleared first.
ScanOutcome P_SCAN(const Automaton& automaton, std::string_view text, const WordSet& words,
                   IdentifierTable& identifiers, std::vector<Token>& tokens);

}  // namespace formula::ll1
