/*
 * Finds, tests and rewrites field ids and column names inside expression texts by plain character
 * scanning, without parsing the expression. Two ways of searching are used. The left-to-right
 * scanners cut the text into tokens and ask `is_field_id` about them, while replacing or looking
 * up one known id searches for its text from the right and then checks the neighbouring
 * characters. Retargeting columns and rewriting keys use a substring replacement that ignores
 * token borders. The functions share no state, so what counts as an id depends on the codes passed
 * in.
 */
#include "engine/field_ids.h"

#include <algorithm>
#include <cctype>

#include "xbase/blanks.h"

namespace engine {

namespace {

std::string field_ids_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Only `s` is upper-cased, so `prefix` must be given in upper case or it never matches.
bool field_ids_starts_with_nocase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && field_ids_upper(s.substr(0, prefix.size())) == prefix;
}

// The end of the token that starts at `i` (a first character).
std::size_t field_ids_token_end(std::string_view s, std::size_t i) {
  while (i < s.size() && is_id_token_char(s[i])) ++i;
  return i;
}

// Whether the occurrence of a text of length n at p stands as a whole token.
bool field_ids_whole_at(std::string_view s, std::size_t p, std::size_t n) {
  if (p > 0 && is_id_token_char(s[p - 1])) return false;
  if (p + n < s.size() && is_id_token_char(s[p + n])) return false;
  return true;
}

// Start positions of the whole-token occurrences of `what`, found from the
// right end, each search window ending before the previous match.
std::vector<std::size_t> field_ids_matches(std::string_view s, std::string_view what, bool first_only) {
  std::vector<std::size_t> found;
  // The size test also protects the unsigned subtraction below from wrapping round.
  if (what.empty() || what.size() > s.size()) return found;
  std::size_t max_start = s.size() - what.size();
  for (;;) {
    const std::size_t p = s.rfind(what, max_start);
    if (p == std::string_view::npos) break;
    if (field_ids_whole_at(s, p, what.size())) {
      found.push_back(p);
      if (first_only || p < what.size()) break;
      // The next match must end at or before p. In "J_01+J_01" the first hit is at 5, so the next
      // search starts at 1 at the latest and finds 0; there p is less than 4, no room is left, and
      // the loop stops.
      max_start = p - what.size();
    } else {
      if (p == 0) break;
      // A rejected hit moves the window by one character only, since a whole token may still
      // overlap it.
      max_start = p - 1;
    }
  }
  return found;
}

std::string field_ids_replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  // An empty `from` would be found at every position without advancing `i`, and the loop would not
  // end.
  if (from.empty()) return std::string(text);
  std::size_t i = 0;
  for (;;) {
    const std::size_t p = text.find(from, i);
    if (p == std::string_view::npos) break;
    out.append(text.substr(i, p - i));
    out.append(to);
    i = p + from.size();
  }
  out.append(text.substr(i));
  return out;
}

}  // namespace

bool is_id_first_char(char c) { return c == '_' || (c >= 'A' && c <= 'Z'); }

bool is_id_token_char(char c) { return is_id_first_char(c) || (c >= '0' && c <= '9'); }

bool is_field_id(std::string_view token, const FileCodes& codes) {
  if (token.size() < 2 || token.size() > 6) return false;
  if (!std::all_of(token.begin(), token.end(), is_id_token_char) || !is_id_first_char(token[0])) return false;
  // The token is upper-case by now and codes are compared as they stand, so a code with lower-case
  // letters matches nothing.
  for (const std::string& code : codes) {
    if (code.size() == 2 && token.substr(0, 2) == code) return true;
  }
  return false;
}

std::string field_column(std::string_view id) {
  const std::string_view name = xb::rtrimmed(id);
  if (name.empty()) return std::string(id);
  std::string out = "S";
  out.append(name);
  return out;
}

std::string translate_ids(std::string_view text, const FileCodes& codes, const IdTranslation& translate) {
  if (text.empty()) return std::string(text);
  const std::string_view s = xb::trimmed(text);
  std::string out;
  out.reserve(s.size() + 16);
  std::size_t i = 0;
  while (i < s.size()) {
    // A digit met outside a token is copied alone, so in "1J_01" the scan still sees J_01 as a
    // token, whereas `contains_field_id` rejects it because of the digit before it.
    if (!is_id_first_char(s[i])) {
      out.push_back(s[i++]);
      continue;
    }
    const std::size_t end = field_ids_token_end(s, i);
    const std::string_view token = s.substr(i, end - i);
    if (is_field_id(token, codes)) {
      out.append(translate(token));
    } else {
      out.append(token);
    }
    // Scanning goes on after the source token, so ids inside the translated text are not
    // translated again.
    i = end;
  }
  return out;
}

std::string first_field_id(std::string_view text, const FileCodes& codes) {
  const std::string_view s = xb::rtrimmed(text);
  std::size_t i = 0;
  while (i < s.size()) {
    if (!is_id_first_char(s[i])) {
      ++i;
      continue;
    }
    const std::size_t end = field_ids_token_end(s, i);
    const std::string_view token = s.substr(i, end - i);
    if (is_field_id(token, codes)) return std::string(token);
    i = end;
  }
  return {};
}

std::string replace_field_id(std::string_view text, std::string_view old_id, std::string_view new_id) {
  const std::string_view from = xb::rtrimmed(old_id);
  const std::string_view to = xb::rtrimmed(new_id);
  const std::vector<std::size_t> at = field_ids_matches(text, from, false);
  std::string out(text);
  for (std::size_t p : at) out.replace(p, from.size(), to);  // right to left: earlier positions stay
  return out;
}

bool contains_field_id(std::string_view text, std::string_view id) {
  return !field_ids_matches(text, xb::trimmed(id), true).empty();
}

// Matching is by prefix, without token borders, because the code is followed by the rest of the
// column name: from J_ to K_, SJ_01 becomes SK_01.
std::string retarget_columns(std::string_view text, std::string_view old_code, std::string_view new_code) {
  std::string from = "S";
  from.append(old_code);
  std::string to = "S";
  to.append(new_code);
  return field_ids_replace_all(text, from, to);
}

std::string columns_to_ids(std::string_view code, std::string_view text) {
  if (text.empty()) return std::string(text);
  const std::string_view s = xb::trimmed(text);
  std::string alias_prefix(code);
  alias_prefix.append("->S");
  std::string aliased = alias_prefix;
  aliased.append(code);
  std::string column = "S";
  column.append(code);
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    if (!is_id_first_char(s[i])) {
      out.push_back(s[i++]);
      continue;
    }
    // An alias and its column are joined into one token, so with code J_ both J_->SJ_01 and SJ_01
    // give J_01, while K_->SJ_01 is copied whole.
    std::size_t end = field_ids_token_end(s, i);
    while (s.substr(end, 3) == "->S") end = field_ids_token_end(s, end + 3);
    const std::string_view token = s.substr(i, end - i);
    if (!code.empty() && token.substr(0, aliased.size()) == aliased) {
      out.append(token.substr(alias_prefix.size()));
    } else if (!code.empty() && token.substr(0, column.size()) == column) {
      out.append(token.substr(1));
    } else {
      out.append(token);
    }
    i = end;
  }
  return out;
}

std::string key_over_current_file(std::string_view key, std::string_view key_code, std::string_view current_code) {
  std::string k;
  for (char c : key)
    if (c != ' ') k.push_back(c);
  std::string column = "S";
  column.append(key_code);
  // This must come before the general replacement, which would turn the trailing column into a
  // bare code. With J_ and K_, "SJ_01 + SJ_" becomes SJ_01+"T" and then K_01+"T".
  if (k.size() >= column.size() && k.compare(k.size() - column.size(), column.size(), column) == 0) {
    k.replace(k.size() - column.size(), column.size(), "\"T\"");
  }
  return field_ids_replace_all(k, column, current_code);
}

std::string index_lead_field(std::string_view key, std::string_view code, const FileCodes& codes) {
  std::string k;
  for (char c : key)
    if (c != ' ') k.push_back(c);
  // `rest` is a view into `k`, so `k` must stay unchanged from here on.
  std::string_view rest = k;
  // The wrappers are tried in this order, once each; a key starting with DESCEND(H_DTOC( keeps the
  // inner call and gives "".
  if (k.find("AA.LL.ZZ") != std::string::npos && field_ids_starts_with_nocase(rest, "H_DTOC(")) rest.remove_prefix(7);
  if (field_ids_starts_with_nocase(rest, "DESCEND(")) rest.remove_prefix(8);
  std::string column = "S";
  column.append(code);
  if (code.empty() || rest.substr(0, column.size()) != column) return {};
  // The "S" is skipped because the scanner would otherwise read SJ_01 as one token that does not
  // begin with the code J_. DESCEND(SJ_01) thus yields J_01, padded with two blanks.
  const std::string id = first_field_id(rest.substr(1), codes);
  return id.empty() ? id : xb::padded(id, 6);
}

std::string runtime_type_of_field(std::string_view type, std::string_view mode) {
  const std::string t(type);
  // The mode matters for "M" alone; "T" and "F" give "C" in any mode.
  if (t == "T" || t == "F" || (mode == "D" && t == "M")) return "C";
  return t;
}

}  // namespace engine
