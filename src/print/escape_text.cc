/*
 * Converts between hex texts, raw bytes and the readable form, and takes printer initialisation
 * strings apart and puts them together. The strict and lenient readers both go through pairs_of,
 * which rejects a whole text on the first bad pair, so no caller sees half a list. Splitting and
 * merging work on hex text for the editing side, while route_of_init works on bytes already
 * converted and finds where a job goes. Nothing here keeps state between calls; the registered
 * wrappers hand results back through their by-reference arguments.
 */
#include "print/escape_text.h"

#include <vector>

#include "xbase/blanks.h"

namespace print {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// The value of a hex digit (either case), or -1.
int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool upper_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// The high four bits come first, so 0x1B gives '1' then 'B'.
std::string hex_of(unsigned char b) { return {kDigits[b >> 4], kDigits[b & 15]}; }

// The pairs of a hex list ("1B,40" -> {"1B","40"}); nothing when an element
// is not two digits (upper-case only when `strict`) followed by "," or the end.
std::optional<std::vector<std::string>> pairs_of(std::string_view text, bool strict) {
  std::vector<std::string> out;
  // Each element takes three characters, two digits and a separator. In "1B,40" the pairs start at
  // 0 and 3; "1B,4" fails at i = 3 because its second digit would lie past the end.
  for (std::size_t i = 0; i < text.size(); i += 3) {
    if (i + 1 >= text.size()) return std::nullopt;
    const char a = text[i];
    const char b = text[i + 1];
    const bool ok = strict ? upper_hex(a) && upper_hex(b) : digit_value(a) >= 0 && digit_value(b) >= 0;
    if (!ok) return std::nullopt;
    // Only the character after the pair is tested, so a text that ends in a comma, such as "1B,",
    // still passes with one pair.
    if (i + 2 < text.size() && text[i + 2] != ',') return std::nullopt;
    out.push_back({a, b});
  }
  return out;
}

unsigned char byte_of(std::string_view pair) {
  // The pair must have two characters. Callers check the digits first, so the fallback to 0 is not
  // their error signal.
  const int a = digit_value(pair[0]);
  const int b = digit_value(pair[1]);
  return static_cast<unsigned char>(a < 0 || b < 0 ? 0 : a * 16 + b);
}

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out += ',';
    out += p;
  }
  return out;
}

// The systems an initialisation string may begin with, as bytes after ESC.
constexpr std::string_view kSystems[] = {"DOS", "WIN", "WIS"};

}  // namespace

bool escape_text_valid(std::string_view text) { return pairs_of(xb::rtrim(text), false).has_value(); }

std::string X_CVSECV(std::string_view text) {
  const std::optional<std::vector<std::string>> pairs = pairs_of(xb::rtrim(text), false);
  if (!pairs) return {};
  std::string out;
  for (const std::string& p : *pairs) out += static_cast<char>(byte_of(p));
  // Only a lone zero byte becomes empty; "00,00" keeps both of its bytes.
  return out == std::string(1, '\0') ? std::string() : out;
}

std::string escape_text_of(std::string_view bytes) {
  std::vector<std::string> parts;
  for (char c : bytes) parts.push_back(hex_of(static_cast<unsigned char>(c)));
  return join(parts);
}

std::optional<std::string> X_SHEX2SCAR(std::string_view hex) {
  const std::optional<std::vector<std::string>> pairs = pairs_of(xb::rtrim(hex), true);
  if (!pairs) return std::nullopt;
  std::vector<std::string> parts;
  for (const std::string& p : *pairs) {
    const unsigned char b = byte_of(p);
    // "1B,40,0F" becomes "Esc,@,0F". The comma stays "2C" because it would otherwise read back as
    // a separator.
    if (b == 0x1B) parts.push_back("Esc");
    else if (b > 0x20 && b < 0x7F && b != ',') parts.push_back(std::string(1, static_cast<char>(b)));
    else parts.push_back(p);
  }
  return xb::widened(join(parts), hex.size());
}

std::optional<std::string> X_SCAR2SHEX(std::string_view readable) {
  const std::string text = xb::rtrim(readable);
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view e = std::string_view(text).substr(start, end - start);
    // A single character stands for itself even when it is a digit: "7" gives "37", while the two
    // characters "7F" are taken as a hex pair. An empty element, as in "A,,B", matches no branch
    // and fails the whole text.
    if (e.size() == 1) {
      parts.push_back(hex_of(static_cast<unsigned char>(e[0])));
    } else if (e.size() == 2 && digit_value(e[0]) >= 0 && digit_value(e[1]) >= 0) {
      parts.push_back(hex_of(byte_of(e)));
    } else if (e.size() == 3 && (e[0] == 'E' || e[0] == 'e') && (e[1] == 'S' || e[1] == 's') &&
               (e[2] == 'C' || e[2] == 'c')) {
      parts.push_back("1B");
    } else {
      return std::nullopt;
    }
    start = end + 1;
    // When the last element has no comma after it, end equals the text size and the loop simply
    // stops. This test is true only when the comma found was the final character.
    if (end + 1 == text.size()) return std::nullopt;  // a trailing separator
  }
  return xb::widened(join(parts), readable.size());
}

SiniParts X_SPLIT_SINI(std::string_view mode, std::string_view sini) {
  const std::string text = xb::rtrim(sini);
  // The elements, as written (malformed ones too: they end up in the sequence).
  std::vector<std::string> e;
  // Cutting by position, not by comma, keeps element i at offset 3 * i, which the later substr
  // relies on.
  for (std::size_t i = 0; i < text.size(); i += 3) e.push_back(text.substr(i, 2));
  auto at = [&](std::size_t i, std::string_view pair) { return i < e.size() && e[i] == pair; };
  SiniParts p;
  p.system = "   ";
  std::size_t pos = 0;
  bool name_section = false;
  for (std::string_view s : kSystems) {
    // All four elements must match as upper-case text: "1B,44,4F,53" is ESC "DOS". Without a
    // system the name section is not looked for either, and everything goes to the sequence.
    if (at(0, "1B") && at(1, hex_of(s[0])) && at(2, hex_of(s[1])) && at(3, hex_of(s[2]))) {
      p.system = std::string(s);
      pos = 4;
      if (at(4, "1B") && at(5, "70")) p.flag = name_section = true;
      else if (s == "DOS" && at(4, "1B") && at(5, "64")) name_section = true;
      break;
    }
  }
  if (name_section) {
    pos += 2;
    // The name runs until a byte below 20, a malformed element or the end. In
    // "1B,44,4F,53,1B,70,48,50,00,1B,40" pos goes from 4 to 6, the name is "HP", the 00 is stepped
    // over and pos ends at 9.
    while (pos < e.size() && e[pos].size() == 2 && digit_value(e[pos][0]) >= 0 && digit_value(e[pos][1]) >= 0 &&
           byte_of(e[pos]) >= 0x20) {
      p.name += static_cast<char>(byte_of(e[pos]));
      ++pos;
    }
    if (at(pos, "00")) ++pos;
  }
  // With pos 9 the rest starts at character 27, which leaves "1B,40" in the example above.
  std::string rest = pos * 3 < text.size() ? text.substr(pos * 3) : std::string();
  if (mode == "M") {
    if (std::optional<std::string> r = X_SHEX2SCAR(rest)) rest = *r;
  }
  p.name = xb::widened(std::move(p.name), 50);
  p.sequence = xb::widened(xb::rtrim(rest), 200);
  return p;
}

std::string X_MERGE_SINI(std::string_view mode, const SiniParts& parts) {
  std::vector<std::string> out;
  const std::string system = xb::trim(parts.system);
  const std::string name = xb::rtrim(parts.name);
  if (!system.empty()) {
    out.push_back("1B");
    for (char c : system) out.push_back(hex_of(static_cast<unsigned char>(c)));
  }
  if (!xb::trim(name).empty()) {
    out.push_back("1B");
    // The mirror of the split: "64" comes back only for DOS with the flag off, so a change to one
    // function's choice must be made in the other.
    out.push_back(system == "DOS" && !parts.flag ? "64" : "70");
    for (char c : name) out.push_back(hex_of(static_cast<unsigned char>(c)));
    out.push_back("00");
  }
  std::string sequence = xb::rtrim(parts.sequence);
  if (mode == "M") {
    if (std::optional<std::string> hex = X_SCAR2SHEX(sequence)) sequence = xb::rtrim(*hex);
  }
  // The sequence is already a comma-separated list and is joined as one part; an empty one is left
  // out so that no trailing comma appears.
  if (!sequence.empty()) out.push_back(sequence);
  return xb::rtrim(join(out));
}

SiniRoute route_of_init(std::string_view bytes) {
  SiniRoute r;
  std::size_t pos = 0;
  for (std::string_view s : kSystems) {
    if (bytes.size() >= 4 && bytes[0] == '\x1B' && bytes.substr(1, 3) == s) {
      r.system = std::string(s);
      pos = 4;
      break;
    }
  }
  if (!r.system.empty() && pos + 1 < bytes.size() && bytes[pos] == '\x1B' &&
      (bytes[pos + 1] == 'p' || bytes[pos + 1] == 'd')) {
    // Only a "p" section names a queue. A "d" name is skipped in the same way but leaves the queue
    // empty, so H_BEGPRINT takes the plain device path.
    const bool named = bytes[pos + 1] == 'p';
    pos += 2;
    std::string name;
    while (pos < bytes.size() && static_cast<unsigned char>(bytes[pos]) >= 0x20) name += bytes[pos++];
    if (pos < bytes.size() && bytes[pos] == '\0') ++pos;
    if (named) r.queue = xb::trim(name);
  }
  r.rest = std::string(bytes.substr(pos));
  return r;
}

void register_escape_text_functions(xb::Registry& r) {
  r.add("X_CVSECV", [](xb::Args& a) { return xb::Value(X_CVSECV(a.str(0))); }, xb::Purity::Pure);
  r.add("X_SHEX2SCAR", [](xb::Args& a) {
    const std::optional<std::string> out = X_SHEX2SCAR(a.str(0));
    // On a malformed text the second argument gets the input back unchanged, and the result tells
    // the caller which case it was.
    a.set(1, xb::Value(out ? *out : a.str(0)));
    return xb::Value(out.has_value());
  });
  r.add("X_SCAR2SHEX", [](xb::Args& a) {
    const std::optional<std::string> out = X_SCAR2SHEX(a.str(0));
    a.set(1, xb::Value(out ? *out : a.str(0)));
    return xb::Value(out.has_value());
  });
  r.add("X_SPLIT_SINI", [](xb::Args& a) {
    const SiniParts p = X_SPLIT_SINI(a.str(0), a.str(1));
    a.set(2, xb::Value(p.system));
    a.set(3, xb::Value(p.name));
    a.set(4, xb::Value(p.sequence));
    a.set(5, xb::Value(p.flag));
    return xb::Value();
  });
  r.add("X_MERGE_SINI", [](xb::Args& a) {
    const SiniParts p{a.str(2), a.str(3), a.str(4), a.logical(5)};
    a.set(1, xb::Value(X_MERGE_SINI(a.str(0), p)));
    return xb::Value();
  });
}

}  // namespace print
