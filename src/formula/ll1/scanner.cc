/*
 * Cuts a text into tokens by running the automaton for the longest match, and gives each token a
 * class and an index. P_SCAN drives the loop: GETNEXTITEM delivers the trimmed text of one token,
 * HASH_ADDITEM classifies it, and identifiers are filed in a table grouped by class. The character
 * that ends a token is held back in the scanner for the next call, so each call depends on the
 * state the last one left.
 */
#include "formula/ll1/scanner.h"

#include "xbase/blanks.h"

namespace formula::ll1 {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Positions count from 1 so that 0 can mean absent. The empty text is turned away first, which
// keeps word[0] and text[0] valid.
int position_in(const std::vector<std::string>& list, std::string_view text) {
  if (text.empty()) return 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string& word = list[i];
    // Length and first byte first: most comparisons stop there.
    if (word.size() == text.size() && word[0] == text[0] && word == text) return static_cast<int>(i) + 1;
  }
  return 0;
}

}  // namespace

void IdentifierTable::clear() {
  for (Bucket& b : buckets_) {
    b.first.reset();
    b.further.clear();
  }
  index_of_.clear();
}

// The first three different texts of a bucket get 0, 1 and 2; 0 is the `first` slot, and n above
// it is further[n - 1]. A repeated text gets its old index back, so an index identifies one
// spelling within its bucket.
int IdentifierTable::file(int bucket, std::string_view text) {
  if (const auto found = index_of_.find(text); found != index_of_.end()) return found->second;
  Bucket& b = buckets_.at(static_cast<std::size_t>(bucket - 1));
  int index = 0;
  if (!b.first) {
    b.first = text;
  } else {
    b.further.push_back(text);
    index = static_cast<int>(b.further.size());
  }
  index_of_.emplace(text, index);
  return index;
}

std::string_view IdentifierTable::text(int bucket, int index) const {
  if (bucket < 1 || bucket > kBuckets) return {};
  const Bucket& b = buckets_[static_cast<std::size_t>(bucket - 1)];
  if (index == 0) return b.first.value_or(std::string_view{});
  if (index < 0 || static_cast<std::size_t>(index) > b.further.size()) return {};
  return b.further[static_cast<std::size_t>(index - 1)];
}

// Accepts "12", "12." and ".5", but not "." (no digit) or "1.2.3" (text left after the second run
// of digits). A sign is not part of a number.
bool is_number_literal(std::string_view text) {
  std::size_t i = 0;
  std::size_t digits = 0;
  while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  }
  return digits > 0 && i == text.size();
}

namespace {

// The class of a token text and, for a keyword or special symbol, its
// position in the list.
int classify(std::string_view text, const WordSet& words, int& position) {
  position = 0;
  if (text.empty()) return kEmptyClass;
  // The lists are tried first, so a keyword spelled in letters never reaches the identifier
  // classes. When neither list holds the text, position is back at 0.
  if ((position = position_in(words.keywords, text)) > 0) return kKeywordClass;
  if ((position = position_in(words.special_symbols, text)) > 0) return kSpecialSymbolClass;
  if (is_number_literal(text)) return kNumberClass;
  const char c = text.front();
  // Both cases share a class, "b" and "B" giving 2, but the text is not folded, so "Ab" and "ab"
  // are filed as two entries.
  if (c >= 'a' && c <= 'z') return c - 'a' + 1;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 1;
  return kFirstIdentifierClass;
}

}  // namespace

int HASHING(std::string_view text, const WordSet& words) {
  int position;
  return classify(text, words, position);
}

Token HASH_ADDITEM(std::string_view text, const WordSet& words, IdentifierTable& identifiers) {
  Token token;
  token.text = text;
  token.klass = classify(text, words, token.index);
  if (token.is_identifier()) token.index = identifiers.file(token.klass, text);
  return token;
}

Scanner::Result Scanner::GETNEXTITEM(std::string_view& token) {
  if (read_ >= text_.size() && pushed_ == kEnd) return Result::end;

  int state = automaton_.start();
  std::size_t first = 0;  // the token's bytes are text_[first, last)
  std::size_t last = 0;
  bool consumed = false;

  // Feeds one character; false when the token ended or the scan failed.
  Result outcome = Result::token;
  auto feed = [&](int c, std::size_t at) {
    const int next = c == kEnd ? -1 : automaton_.GETNEWSTATE(state, static_cast<unsigned char>(c));
    if (next >= 0) {
      state = next;
      if (!consumed) first = at;
      last = at + 1;
      consumed = true;
      return true;
    }
    // For "ab+" where only letters continue the token, '+' at offset 2 is held back: the token is
    // bytes [0, 2) and the next one starts at 2.
    if (automaton_.is_final(state) && consumed) {
      pushed_ = c;  // longest match: the character starts the next token
      pushed_at_ = at;
      return false;
    }
    // No transition outside a final state (or a final start state that would
    // accept nothing and never advance): a lexical error.
    error_position_ = at;
    outcome = Result::error;
    return false;
  };

  const int pushed = pushed_;
  pushed_ = kEnd;
  bool going = true;
  // A blank that ended the previous token is dropped; any other held character is fed with its own
  // offset, so the new token starts at the right byte.
  if (pushed != ' ' && pushed != kEnd) going = feed(pushed, pushed_at_);
  while (going) {
    if (read_ < text_.size()) {
      const std::size_t at = read_++;
      going = feed(static_cast<unsigned char>(text_[at]), at);
    } else {
      going = feed(kEnd, text_.size());
    }
  }
  if (outcome == Result::error) return outcome;
  token = xb::trimmed(text_.substr(first, last - first));
  return Result::token;
}

ScanOutcome P_SCAN(const Automaton& automaton, std::string_view text, const WordSet& words,
                   IdentifierTable& identifiers, std::vector<Token>& tokens) {
  identifiers.clear();
  tokens.clear();
  Scanner scanner(automaton, text);
  std::string_view item;
  while (true) {
    switch (scanner.GETNEXTITEM(item)) {
      case Scanner::Result::token:
        tokens.push_back(HASH_ADDITEM(item, words, identifiers));
        break;
      case Scanner::Result::end:
        return {true, 0};
      case Scanner::Result::error:
        return {false, scanner.error_position()};
    }
  }
}

}  // namespace formula::ll1
