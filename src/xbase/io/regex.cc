#include "xbase/io/regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <map>
#include <utility>

#include "xbase/error.h"
#include "xbase/io/families.h"
#include "xbase/runtime.h"

namespace xb::io {

namespace {

class MatchData {
 public:
  explicit MatchData(const pcre2_code* code) : data_(pcre2_match_data_create_from_pattern(code, nullptr)) {}
  ~MatchData() { pcre2_match_data_free(data_); }
  MatchData(const MatchData&) = delete;
  MatchData& operator=(const MatchData&) = delete;
  pcre2_match_data* get() const { return data_; }

 private:
  pcre2_match_data* data_;
};

}  // namespace

std::shared_ptr<const Regex> Regex::compile(std::string_view pattern, RegexFlags flags, std::string& error) {
  std::shared_ptr<Regex> r(new Regex());
  r->pattern_ = std::string(pattern);
  r->flags_ = flags;
  const std::uint32_t options = (flags.case_sensitive ? 0 : PCRE2_CASELESS) | (flags.multiline ? PCRE2_MULTILINE : 0);
  int code = 0;
  PCRE2_SIZE offset = 0;
  r->code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &code, &offset,
                           nullptr);
  if (!r->code_) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(code, message, sizeof message);
    error = std::string(reinterpret_cast<const char*>(message)) + " at offset " + std::to_string(offset);
    return nullptr;
  }
  std::uint32_t count = 0;
  pcre2_pattern_info(r->code_, PCRE2_INFO_CAPTURECOUNT, &count);
  r->groups_ = static_cast<int>(count);
  return r;
}

Regex::~Regex() { pcre2_code_free(code_); }

bool Regex::match_at(std::string_view subject, std::size_t from, unsigned options,
                     std::vector<RegexGroup>& groups) const {
  MatchData md(code_);
  const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), from, options,
                             md.get(), nullptr);
  if (rc < 0) return false;  // no match, or a limit reached on a pathological pattern
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.get());
  groups.assign(static_cast<std::size_t>(groups_) + 1, RegexGroup{});
  for (std::size_t g = 0; g < groups.size() && g < static_cast<std::size_t>(rc); ++g) {
    if (ov[2 * g] == PCRE2_UNSET) continue;
    groups[g] = RegexGroup{ov[2 * g], ov[2 * g + 1], true};
  }
  return true;
}

bool Regex::search(std::string_view subject, std::size_t from, std::vector<RegexGroup>& groups) const {
  return from <= subject.size() && match_at(subject, from, 0, groups);
}

void Regex::each_match(std::string_view subject, std::size_t max,
                       const std::function<bool(const std::vector<RegexGroup>&)>& visit) const {
  std::vector<RegexGroup> groups;
  std::size_t pos = 0;
  std::size_t count = 0;
  bool after_empty = false;
  while (pos <= subject.size()) {
    // After an empty match, first look for a non-empty one at the same place;
    // failing that, move on by one byte.
    if (after_empty) {
      if (!match_at(subject, pos, PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED, groups)) {
        ++pos;
        after_empty = false;
        continue;
      }
    } else if (!match_at(subject, pos, 0, groups)) {
      return;
    }
    if (!visit(groups) || (max && ++count >= max)) return;
    // A match that does not move on (empty, or ending where the search
    // began) is treated as empty, so the loop always advances.
    const std::size_t end = std::max(groups[0].end, pos);
    after_empty = groups[0].start == groups[0].end || end == pos;
    pos = end;
  }
}

// ---- Registered routines ---------------------------------------------------

namespace {

// Patterns compiled from text, kept for the next call with the same text.
struct RegexCache {
  std::map<std::pair<std::string, int>, std::shared_ptr<const Regex>> entries;
};

constexpr std::size_t kCacheSize = 64;

Value argument_error(const Args& a, std::string_view routine, std::string description) {
  Error e = Error::generic(ErrorCode::Arg, "BASE", 3012, std::move(description));
  e.operation = std::string(routine);
  e.args = make_array(std::vector<Value>(a.values().begin(), a.values().end()));
  return raise_value(std::move(e));
}

std::shared_ptr<const Regex> compile_cached(const std::string& pattern, RegexFlags flags, std::string& error) {
  auto& entries = rt().state<RegexCache>().entries;
  const auto key = std::make_pair(pattern, (flags.case_sensitive ? 1 : 0) | (flags.multiline ? 2 : 0));
  if (auto it = entries.find(key); it != entries.end()) return it->second;
  auto r = Regex::compile(pattern, flags, error);
  if (!r) return nullptr;
  if (entries.size() >= kCacheSize) entries.clear();
  entries.emplace(key, r);
  return r;
}

// The pattern of argument 0 (an object of HB_REGEXCOMP or text compiled
// with the case and newline flags at the given argument positions). On a
// bad pattern the error block is asked, and its substitute is the routine's
// result.
struct PatternArg {
  std::shared_ptr<const Regex> regex;
  Value failure;
};

PatternArg pattern_arg(const Args& a, std::string_view routine, std::size_t case_at, std::size_t newline_at) {
  const Value& v = a[0];
  if (v.is_object()) {
    if (auto* o = dynamic_cast<RegexObject*>(v.object().get())) return {o->regex, Value()};
  }
  if (!v.is_string()) return {nullptr, argument_error(a, routine, "Argument error")};
  std::string error;
  auto r = compile_cached(v.str(), RegexFlags{a.logical(case_at, true), a.logical(newline_at, false)}, error);
  if (!r) return {nullptr, argument_error(a, routine, "Invalid regular expression: " + error)};
  return {r, Value()};
}

std::string group_text(std::string_view subject, const RegexGroup& g) {
  return g.matched ? std::string(subject.substr(g.start, g.end - g.start)) : std::string();
}

// {text, start, end}: positions from 1, end inclusive; {"", 0, 0} for a
// group that took no part.
Value group_position(std::string_view subject, const RegexGroup& g) {
  if (!g.matched) return Value(make_array({Value(""), Value(0), Value(0)}));
  return Value(make_array({Value(group_text(subject, g)), Value(static_cast<long long>(g.start) + 1),
                           Value(static_cast<long long>(g.end))}));
}

// Group selector of HB_REGEXALL / HB_REGEXREPLACE: 1 the whole match, 2 the
// first group... (0 in HB_REGEXREPLACE is the whole match too).
const RegexGroup* selected(const std::vector<RegexGroup>& groups, long long get) {
  const std::size_t g = get <= 1 ? 0 : static_cast<std::size_t>(get - 1);
  return g < groups.size() ? &groups[g] : nullptr;
}

std::size_t max_arg(const Args& a, std::size_t i) {
  const long long n = a.integer(i, 0);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

}  // namespace

void register_regex_functions(Registry& r) {
  // HB_REGEXCOMP(pattern, case sensitive = .T., newline = .F.)
  r.add("HB_REGEXCOMP", [](Args& a) {
        if (a[0].is_object()) return a[0];
        PatternArg p = pattern_arg(a, "HB_REGEXCOMP", 1, 2);
        if (!p.regex) return p.failure;
        return Value(std::static_pointer_cast<Object>(std::make_shared<RegexObject>(p.regex)));
      },
        Purity::Pure);
  // HB_REGEX(pattern, text, case, newline): {whole, group 1, ...} of the
  // first match, {} when none.
  r.add("HB_REGEX", [](Args& a) {
        PatternArg p = pattern_arg(a, "HB_REGEX", 2, 3);
        if (!p.regex) return p.failure;
        const std::string text = a.str(1);
        std::vector<RegexGroup> groups;
        auto out = make_array();
        if (p.regex->search(text, 0, groups)) {
          for (const RegexGroup& g : groups) out->items.emplace_back(group_text(text, g));
        }
        return Value(out);
      },
        Purity::Pure);
  // HB_REGEXMATCH(pattern, text, case, newline): whether the text holds a match.
  r.add("HB_REGEXMATCH", [](Args& a) {
        PatternArg p = pattern_arg(a, "HB_REGEXMATCH", 2, 3);
        if (!p.regex) return p.failure;
        std::vector<RegexGroup> groups;
        return Value(p.regex->search(a.str(1), 0, groups));
      },
        Purity::Pure);
  // HB_REGEXATX(pattern, text, case, newline): {text, start, end} of every
  // group of the first match, {} when none.
  r.add("HB_REGEXATX", [](Args& a) {
        PatternArg p = pattern_arg(a, "HB_REGEXATX", 2, 3);
        if (!p.regex) return p.failure;
        const std::string text = a.str(1);
        std::vector<RegexGroup> groups;
        auto out = make_array();
        if (p.regex->search(text, 0, groups)) {
          for (const RegexGroup& g : groups) out->items.push_back(group_position(text, g));
        }
        return Value(out);
      },
        Purity::Pure);
  // HB_REGEXALL(pattern, text, case, newline, max matches, get match, only
  // match = .T.): one element per match: with get match 0 the array of
  // every group, else the selected group alone; each group as its text, or
  // as {text, start, end} when only match is .F.
  r.add("HB_REGEXALL", [](Args& a) {
        PatternArg p = pattern_arg(a, "HB_REGEXALL", 2, 3);
        if (!p.regex) return p.failure;
        const std::string text = a.str(1);
        const long long get = a.integer(5, 0);
        const bool only_text = a.logical(6, true);
        auto item = [&](const RegexGroup& g) { return only_text ? Value(group_text(text, g)) : group_position(text, g); };
        auto out = make_array();
        p.regex->each_match(text, max_arg(a, 4), [&](const std::vector<RegexGroup>& groups) {
          if (get <= 0) {
            auto all = make_array();
            for (const RegexGroup& g : groups) all->items.push_back(item(g));
            out->items.emplace_back(all);
          } else {
            const RegexGroup* g = selected(groups, get);
            out->items.push_back(g ? item(*g) : Value(""));
          }
          return true;
        });
        return Value(out);
      },
        Purity::Pure);
  // HB_REGEXREPLACE(pattern, text, replacement, case, newline, max matches,
  // get match): the text with each match (or its selected group) replaced
  // by the replacement, taken literally.
  r.add("HB_REGEXREPLACE", [](Args& a) {
        PatternArg p = pattern_arg(a, "HB_REGEXREPLACE", 3, 4);
        if (!p.regex) return p.failure;
        const std::string text = a.str(1);
        const std::string replacement = a.str(2);
        const long long get = a.integer(6, 0);
        std::string out;
        std::size_t copied = 0;
        p.regex->each_match(text, max_arg(a, 5), [&](const std::vector<RegexGroup>& groups) {
          const RegexGroup* g = selected(groups, get);
          if (g && g->matched && g->start >= copied) {
            out.append(text, copied, g->start - copied);
            out += replacement;
            copied = g->end;
          }
          return true;
        });
        out.append(text, copied, std::string::npos);
        return Value(std::move(out));
      },
        Purity::Pure);
  // HB_REGEXSPLIT(pattern, text, case, newline, max matches): the pieces
  // between the matches.
  r.add("HB_REGEXSPLIT", [](Args& a) {
        PatternArg p = pattern_arg(a, "HB_REGEXSPLIT", 2, 3);
        if (!p.regex) return p.failure;
        const std::string text = a.str(1);
        auto out = make_array();
        std::size_t piece = 0;
        p.regex->each_match(text, max_arg(a, 4), [&](const std::vector<RegexGroup>& groups) {
          const std::size_t start = std::max(groups[0].start, piece);
          out->items.emplace_back(text.substr(piece, start - piece));
          piece = std::max(groups[0].end, start);
          return true;
        });
        out->items.emplace_back(text.substr(piece));
        return Value(out);
      },
        Purity::Pure);
}

}  // namespace xb::io
