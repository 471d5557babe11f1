// Regular expressions over byte strings (PCRE2 pattern syntax, no UTF mode:
// a character is a byte, and without case means ASCII letters only).
//
// Regex is an immutable compiled pattern, safe to share. RegexObject is the
// value HB_REGEXCOMP hands to stored expressions; the other HB_REGEX*
// routines take either such an object or the pattern text (compiled with
// the case and newline flags of the call, through a small cache per runtime).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/value.h"

struct pcre2_real_code_8;

namespace xb::io {

struct RegexFlags {
  bool case_sensitive = true;
  bool multiline = false;  // ^ and $ also match at line ends inside the text
  friend bool operator==(const RegexFlags&, const RegexFlags&) = default;
};

// One group of a match: bytes [start, end); `matched` false for a group
// that took no part in the match.
struct RegexGroup {
  std::size_t start = 0;
  std::size_t end = 0;
  bool matched = false;
};

class Regex {
 public:
  // The compiled pattern, or nullptr with the reason in `error`.
  static std::shared_ptr<const Regex> compile(std::string_view pattern, RegexFlags flags, std::string& error);
  ~Regex();
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;

  const std::string& pattern() const { return pattern_; }
  RegexFlags flags() const { return flags_; }
  // Groups besides the whole match.
  int group_count() const { return groups_; }

  // The first match at or after byte `from`: groups[0] is the whole match,
  // then each group. False when there is none (or the search gave up on a
  // pathological pattern).
  bool search(std::string_view subject, std::size_t from, std::vector<RegexGroup>& groups) const;
  // Every match from the start, left to right, at most `max` (0 = all). An
  // empty match never repeats at the same place. `visit` returns false to
  // stop.
  void each_match(std::string_view subject, std::size_t max,
                  const std::function<bool(const std::vector<RegexGroup>&)>& visit) const;

 private:
  Regex() = default;
  bool match_at(std::string_view subject, std::size_t from, unsigned options, std::vector<RegexGroup>& groups) const;

  std::string pattern_;
  RegexFlags flags_;
  int groups_ = 0;
  pcre2_real_code_8* code_ = nullptr;
};

// The object HB_REGEXCOMP returns.
class RegexObject final : public Object {
 public:
  explicit RegexObject(std::shared_ptr<const Regex> r) : regex(std::move(r)) {}
  std::string class_name() const override { return "REGEX"; }
  std::shared_ptr<const Regex> regex;
};

}  // namespace xb::io
