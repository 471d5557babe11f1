/*
 * Cleans, splits, folds, escapes and scans texts for stored expressions, working byte by byte.
 * Character folding builds a 256-entry table from the built-in letters, a code page or the
 * caller's own pair, and passes the text through fold, which keeps its length; H_CVLOC relies on
 * that to report positions in the original name. Wrong arguments give NIL in H_SPLITSTR but end
 * the program in H_CVCHAR and H_CVHTML. The registration function also defines a few helpers
 * directly as lambdas, which feed keys, repeat a block or remember a text.
 */
#include "framework/services/text_tools.h"
#include "xbase/blanks.h"

#include <array>

#include "framework/services/end.h"
#include "framework/ui/messages.h"
#include "framework/ui/window.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/codepage.h"
#include "xbase/term/term.h"

namespace services {

namespace {

// The Romanian and Hungarian letters folded by default, and their bases.
constexpr char32_t kAccented[] = {0x0103, 0x00EE, 0x00E2, 0x015F, 0x0163, 0x0102, 0x00CE, 0x00C2,
                                  0x015E, 0x0162, 0x00E1, 0x00C1, 0x00E9, 0x00C9, 0x00ED, 0x013A,
                                  0x00F3, 0x00D3, 0x00F6, 0x00D6, 0x0151, 0x0150, 0x00FA, 0x00DA,
                                  0x00FC, 0x00DC, 0x0171, 0x0170, 0x00E4, 0x00C4, 0x00EB, 0x00CB};
// Paired by position with kAccented and read up to that array's length, so both need the same
// number of entries.
constexpr std::string_view kAccentedBases = "aiastAIASTaAeEiIoOoOoOuUuUuUaAeE";

// Characters 128-255 of code pages 852 and 437 folded to plain ones.
constexpr std::string_view kFold852 =
    "CueaauccleOoiZACELIooLlSsOUTtLxcaiouAaZzEe-zCs<>   ||AAES||--Zz----|-|Aa----|-| dDDEdNIIe--  TU O ONnnSsRUrUyYt' ~"
    "         uRr  ";
constexpr std::string_view kFold437 =
    "CueaaaaceeeiiiAAE  ooouuyOU    faiounN   --   <>   ||||--||--------|-|||----|-|--------||--"
    "                                     ";
// high_half takes entry i for byte 128 + i; a shorter string would quietly turn the last bytes
// into blanks, and a longer one would be cut.
static_assert(kFold852.size() == 128 && kFold437.size() == 128);

using Table = std::array<unsigned char, 256>;  // replacement per byte (identity when not folded)

Table identity() {
  Table t;
  for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
  return t;
}

// Only the listed letters change; other bytes, including the remaining ones above 127, stay as
// they are.
Table default_table() {
  Table t = identity();
  for (std::size_t i = 0; i < std::size(kAccented); ++i) {
    t[xb::unicode_to_cp852(kAccented[i])] = static_cast<unsigned char>(kAccentedBases[i]);
  }
  return t;
}

// Bytes 0-127 stay as they are. Bytes past the end of the string become blanks: with 3
// replacements, 128-130 get them and 131-255 turn blank.
Table high_half(std::string_view replacements) {
  Table t = identity();
  for (std::size_t i = 0; i < 128; ++i) t[128 + i] = static_cast<unsigned char>(i < replacements.size() ? replacements[i] : ' ');
  return t;
}

Table table_1250() {
  Table t = high_half("");
  const std::string_view upper = "RAAAALCCCEEEEIIDDNNOOOOxRUUUUYT";
  const std::string_view lower = "raaaalccceeeeiiddnnoooo ruuuuyt";
  for (std::size_t i = 0; i < upper.size(); ++i) t[0xC0 + i] = static_cast<unsigned char>(upper[i]);
  for (std::size_t i = 0; i < lower.size(); ++i) t[0xE0 + i] = static_cast<unsigned char>(lower[i]);
  const std::pair<int, char> single[] = {
      {0x8A, 'S'}, {0x8C, 'S'}, {0x8D, 'T'}, {0x8E, 'Z'}, {0x8F, 'Z'}, {0x9A, 's'}, {0x9C, 's'}, {0x9D, 't'},
      {0x9E, 'z'}, {0x9F, 'z'}, {0xA3, 'L'}, {0xA5, 'A'}, {0xAA, 'S'}, {0xAF, 'Z'}, {0xB3, 'l'}, {0xB9, 'a'},
      {0xBA, 's'}, {0xBC, 'L'}, {0xBE, 'l'}, {0xBF, 'z'}, {0x84, '"'}, {0x93, '"'}, {0x94, '"'}, {0x91, '\''},
      {0x92, '\''}, {0xB4, '\''}, {0x82, ','}, {0x8B, '<'}, {0xAB, '<'}, {0x9B, '>'}, {0xBB, '>'}, {0x95, '.'},
      {0x96, '-'}, {0x97, '-'}, {0xAC, '-'}, {0xA6, '|'}, {0xBD, '~'}, {0xD7, 'x'},
  };
  // Applied last, so an entry here wins over the two runs placed from 0xC0 and 0xE0. A byte
  // covered by none of them keeps what high_half gave it.
  for (const auto& [code, c] : single) t[static_cast<std::size_t>(code)] = static_cast<unsigned char>(c);
  return t;
}

std::string fold(const Table& t, std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(t[static_cast<unsigned char>(c)]);
  return out;
}

// ASCII letters only, whatever the locale, so an accented letter ends an identifier.
bool is_ident_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_ident(char c) { return is_ident_start(c) || (c >= '0' && c <= '9'); }

// Checks the shape that H_CVHTML later reads without further tests: each item an array whose first
// two entries are texts. An empty array passes.
bool text_pairs(const xb::Value& v) {
  if (!v.is_array()) return false;
  for (const xb::Value& item : v.arr().items) {
    const xb::Value& p = item.deref();
    if (!p.is_array() || !p.arr().at1(1).is_string() || !p.arr().at1(2).is_string()) return false;
  }
  return true;
}

// Kept in the runtime's state, so the text set by one CALC_FLD call is there for the next.
struct CalcField {
  std::string text;
};

}  // namespace

// 356 exceeds the largest byte, so the difference is never negative. "A" (65) gives 291 mod 256 =
// 35, and 35 gives 321 mod 256 = 65 again, which is why H_DECODE can simply call this function.
std::string H_ENCODE(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>((356 - static_cast<unsigned char>(c)) % 256);
  return out;
}

std::string H_DECODE(std::string_view text) { return H_ENCODE(text); }

std::string H_TRIMDBSPACE(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Compares with the last character kept. A run at the start also shrinks to one blank instead
    // of vanishing: "  a   b" becomes " a b".
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out;
}

std::string H_UCARS(std::string_view text) {
  std::string out;
  for (char c : xb::lower852(text)) {
    if (c != ' ') out += c;
  }
  return out;
}

// Checks the arguments, cuts the text at the list separator, then cuts each element. With ";" and
// "=" the text "a=1;b=2" first gives "a=1" and "b=2", then {{"a","1"},{"b","2"}}. A single element
// that cannot be split makes the whole result NIL.
xb::Value H_SPLITSTR(const xb::Value& list, const xb::Value& list_separator, const xb::Value& element_separators) {
  if (!list.is_string()) return {};
  const bool has_list_sep = !list_separator.is_nil();
  const bool has_elem_seps = !element_separators.is_nil();
  if (has_list_sep && (!list_separator.is_string() || list_separator.str().size() != 1)) return {};
  if (has_elem_seps && (!element_separators.is_string() || element_separators.str().empty())) return {};
  if (!has_list_sep && !has_elem_seps) return {};
  // A character in both roles would be used up by the list split, leaving no element that still
  // holds it.
  if (has_list_sep && has_elem_seps && element_separators.str().find(list_separator.str()[0]) != std::string::npos) {
    return {};
  }
  const std::string& text = list.str();
  if (text.empty()) return xb::Value(xb::make_array());
  // One element split at the element separators, each present exactly once
  // and in their order.
  auto split_element = [&](const std::string& element) -> std::optional<xb::ArrayPtr> {
    const std::string& seps = element_separators.str();
    for (char s : seps) {
      if (std::count(element.begin(), element.end(), s) != 1) return std::nullopt;
    }
    xb::ArrayPtr parts = xb::make_array();
    std::size_t from = 0;
    for (char s : seps) {
      const std::size_t at = element.find(s);
      // The separator stands before the end of the previous piece, so the order is wrong: with
      // "=:" the text "a:b=c" has "=" at 3 and ":" at 1, and is refused. A separator listed twice
      // also fails here.
      if (at < from) return std::nullopt;
      parts->items.push_back(xb::Value(element.substr(from, at - from)));
      from = at + 1;
    }
    parts->items.push_back(xb::Value(element.substr(from)));
    return parts;
  };
  if (!has_list_sep) {
    auto parts = split_element(text);
    return parts ? xb::Value(*parts) : xb::Value();
  }
  std::vector<std::string> elements;
  std::string cur;
  for (char c : text) {
    if (c == list_separator.str()[0]) {
      elements.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // A list separator at the end opens no empty element, while one in the middle does: "a;;b;"
  // gives "a", "" and "b".
  if (!cur.empty()) elements.push_back(cur);
  xb::ArrayPtr out = xb::make_array();
  for (const std::string& e : elements) {
    if (has_elem_seps) {
      auto parts = split_element(e);
      if (!parts) return {};
      out->items.push_back(xb::Value(*parts));
    } else {
      out->items.push_back(xb::Value(e));
    }
  }
  return xb::Value(out);
}

std::string H_CVCHAR(const xb::Value& text, const xb::Value& table) {
  if (!text.is_string()) H_END(1, "tip parametru eronat in h_CvChar()");
  if (table.is_nil()) {
    static const Table t = default_table();
    return fold(t, text.str());
  }
  if (table.is_array()) {
    const std::string sources = table.arr().at1(1).str_or();
    const std::string replacements = table.arr().at1(2).str_or();
    Table t = identity();
    // Runs from the end so that the first of several equal sources wins: sources "aa" with
    // replacements "xy" turn "a" into "x". A source without a replacement at its position stays
    // unchanged.
    for (std::size_t i = sources.size(); i-- > 0;) {
      if (i < replacements.size()) t[static_cast<unsigned char>(sources[i])] = static_cast<unsigned char>(replacements[i]);
    }
    return fold(t, text.str());
  }
  const std::string page = table.str_or();
  if (page == "852") {
    static const Table t = high_half(kFold852);
    return fold(t, text.str());
  }
  if (page == "437") {
    static const Table t = high_half(kFold437);
    return fold(t, text.str());
  }
  if (page == "1250") {
    static const Table t = table_1250();
    return fold(t, text.str());
  }
  H_END(1, "tip parametru eronat in h_CvChar()");
}

// For "Iasi (jud)" the folded text is "IASI (JUD)"; the part in parentheses and the blank are
// dropped and each "I" is read as "A", so the key is "AASA" with positions 1, 2, 3, 4. A name that
// is not text gives empty texts and an empty array.
xb::Value H_CVLOC(const xb::Value& name) {
  if (!name.is_string()) return xb::Value(xb::make_array({xb::Value(""), xb::Value(""), xb::Value(xb::make_array())}));
  const std::string folded = xb::upper852(H_CVCHAR(name));
  std::string key;
  xb::ArrayPtr positions = xb::make_array();
  int depth = 0;
  for (std::size_t i = 0; i < folded.size(); ++i) {
    char c = folded[i];
    if (c == '(') {
      ++depth;
      continue;
    }
    if (c == ')') {
      // A stray ")" is ignored, while an unclosed "(" drops the rest of the name.
      if (depth > 0) --depth;
      continue;
    }
    if (depth > 0) continue;
    if (c == 'I') c = 'A';
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      key += c;
      positions->items.push_back(xb::Value(static_cast<int>(i + 1)));
    }
  }
  return xb::Value(xb::make_array({name, xb::Value(key), xb::Value(positions)}));
}

std::string H_CVHTML(const xb::Value& text, const xb::Value& basic, const xb::Value& codepage) {
  // An empty page name is accepted and means the same as none.
  const bool page_ok = codepage.is_nil() ||
                       (codepage.is_string() && (codepage.str().empty() || codepage.str() == "437" ||
                                                 codepage.str() == "852" || codepage.str() == "1250")) ||
                       text_pairs(codepage);
  if (!text.is_string() || !(basic.is_nil() || basic.is_logical() || text_pairs(basic)) || !page_ok) {
    H_END(1, "tip parametru eronat in h_CvHtml()");
  }
  // An empty entry means the character is copied unchanged, so a pair with an empty replacement
  // does not delete its character.
  std::array<std::string, 256> map;
  auto reference = [](unsigned code) { return "&#" + std::to_string(code) + ";"; };
  if (basic.is_nil() || (basic.is_logical() && basic.logical())) {
    for (unsigned char c : std::string("\n\x15\"&'><^~")) map[c] = reference(c);
  } else if (basic.is_array()) {
    for (const xb::Value& item : basic.arr().items) {
      const std::string from = item.deref().arr().at1(1).str();
      if (!from.empty()) map[static_cast<unsigned char>(from[0])] = item.deref().arr().at1(2).str();
    }
  }
  // Comes after the basic set, so a named page replaces whatever `basic` gave for bytes 128-255;
  // entries below 128 remain.
  if (codepage.is_string() && !codepage.str().empty()) {
    for (unsigned c = 128; c < 256; ++c) {
      const unsigned char b = static_cast<unsigned char>(c);
      char32_t u = codepage.str() == "852"   ? xb::cp852_to_unicode(b)
                   : codepage.str() == "437" ? xb::cp437_to_unicode(b)
                                             : xb::cp1250_to_unicode(b);
      // A byte without a character on its page becomes a blank. For 1250 a "?" counts as no
      // character too, since the real "?" is byte 63 and lies outside this loop.
      map[c] = (u == 0 || u == 0xFFFD || (codepage.str() == "1250" && u == U'?')) ? std::string(" ")
                                                                                    : reference(static_cast<unsigned>(u));
    }
  } else if (codepage.is_array()) {
    for (const xb::Value& item : codepage.arr().items) {
      const std::string from = item.deref().arr().at1(1).str();
      // Pairs for bytes up to 127 are skipped here; those can be given through `basic`.
      if (!from.empty() && static_cast<unsigned char>(from[0]) > 127) {
        map[static_cast<unsigned char>(from[0])] = item.deref().arr().at1(2).str();
      }
    }
  }
  std::string out;
  for (char c : text.str()) {
    const std::string& m = map[static_cast<unsigned char>(c)];
    if (m.empty()) {
      out += c;
    } else {
      out += m;
    }
  }
  return out;
}

// Tries each occurrence of the first character as a start and skips blanks in the text unless a
// blank is wanted next. "AB" in "xA  B" starts at index 1 and ends before index 5, so the position
// is 2 and the length 4, blanks included.
int H_ATB(std::string_view chars, std::string_view text, int* position, int* length) {
  if (position) *position = 0;
  if (length) *length = 0;
  if (chars.empty()) return 0;
  for (std::size_t start = text.find(chars[0]); start != std::string_view::npos; start = text.find(chars[0], start + 1)) {
    std::size_t i = start + 1;
    std::size_t k = 1;
    for (; k < chars.size(); ++k) {
      while (i < text.size() && text[i] == ' ' && chars[k] != ' ') ++i;
      if (i >= text.size() || text[i] != chars[k]) break;
      ++i;
    }
    if (k == chars.size()) {
      if (position) *position = static_cast<int>(start + 1);
      if (length) *length = static_cast<int>(i - start);
      return static_cast<int>(start + 1);
    }
  }
  return 0;
}

std::optional<std::string> H_GETATOM(std::string_view text, int position) {
  // Positions count from 1; one outside the text gives no name, which lets H_ISHTMXML ask about a
  // "<" that ends the text.
  if (position < 1 || static_cast<std::size_t>(position) > text.size()) return std::nullopt;
  std::size_t i = static_cast<std::size_t>(position - 1);
  if (!is_ident_start(text[i])) return std::nullopt;
  const std::size_t start = i;
  while (i < text.size() && is_ident(text[i])) ++i;
  return std::string(text.substr(start, i - start));
}

bool H_ISHTMXML(std::string_view text_in) {
  std::string text;
  for (char c : text_in) {
    if (c != ' ') text += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  for (std::size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
    // `at` counts from 0 and H_GETATOM from 1, so the character after "<" is at + 2. "</" gives no
    // name and is passed over.
    const auto name = H_GETATOM(text, static_cast<int>(at + 2));
    if (!name) continue;
    // A closing tag of the same whole identifier ("</ab" does not close "<a").
    const std::string closing = "</" + *name;
    for (std::size_t end = text.find(closing, at + 1); end != std::string::npos; end = text.find(closing, end + 1)) {
      const std::size_t after = end + closing.size();
      if (after == text.size() || !is_ident(text[after])) return true;
    }
  }
  return false;
}

std::string H_EOLCONV(std::string_view target, std::string_view text) {
  std::string out;
  if (target == "W") {
    for (std::size_t i = 0; i < text.size(); ++i) {
      // Looks back at the input, so a line feed that already has its CR gets no second one:
      // "a\nb\r\n" becomes "a\r\nb\r\n". A line feed at the very start gets a CR too.
      if (text[i] == '\n' && (i == 0 || (text[i - 1] != '\r' && static_cast<unsigned char>(text[i - 1]) != 141))) {
        out += '\r';
      }
      out += text[i];
    }
    return out;
  }
  if (target == "L") {
    for (std::size_t i = 0; i < text.size(); ++i) {
      // Only a CR directly before a line feed is dropped; a lone one stays.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      out += text[i];
    }
    return out;
  }
  return std::string(text);
}

xb::Value H_WAITBLOCK(const xb::Value& window, const xb::Value& block) {
  ui::H_CREATEWINDOW(window);
  ui::H_MESHLP("Asteptati !");
  xb::Value result;
  try {
    result = xb::eval(block);
  } catch (const xb::ErrorException&) {
    // Closed before the error goes on, so the caller's handler does not run with this window still
    // open. A Break gets the same treatment below.
    ui::H_DESTROYWINDOW(window);
    throw;
  } catch (const xb::Break&) {
    ui::H_DESTROYWINDOW(window);
    throw;
  }
  ui::H_DESTROYWINDOW(window);
  return result;
}

void register_text_tool_functions(xb::Registry& r) {
  using xb::Args;
  using xb::Purity;
  using xb::Value;
  // The entries registered without Purity::Pure can end the program, write to their arguments,
  // evaluate a caller's block or touch runtime state. H_CVLOC can be pure because it calls
  // H_CVCHAR only with a text and the default table.
  r.add("H_ENCODE", [](Args& a) -> Value { return Value(H_ENCODE(a.str(0))); }, Purity::Pure);
  r.add("H_DECODE", [](Args& a) -> Value { return Value(H_DECODE(a.str(0))); }, Purity::Pure);
  r.add("H_TRIMDBSPACE", [](Args& a) -> Value { return Value(H_TRIMDBSPACE(a.str(0))); }, Purity::Pure);
  r.add("H_UCARS", [](Args& a) -> Value { return Value(H_UCARS(a.str(0))); }, Purity::Pure);
  r.add("H_SPLITSTR", [](Args& a) -> Value { return H_SPLITSTR(a[0], a[1], a[2]); }, Purity::Pure);
  r.add("H_CVCHAR", [](Args& a) -> Value { return Value(H_CVCHAR(a[0], a[1])); });
  r.add("H_CVLOC", [](Args& a) -> Value { return H_CVLOC(a[0]); }, Purity::Pure);
  r.add("H_CVHTML", [](Args& a) -> Value { return Value(H_CVHTML(a[0], a[1], a[2])); });
  r.add("H_ATB", [](Args& a) -> Value {
    int position = 0;
    int length = 0;
    const int at = H_ATB(a.str(0), a.str(1), &position, &length);
    // Written back without a match as well, both as 0.
    a.set(2, Value(position));
    a.set(3, Value(length));
    return Value(at);
  });
  r.add("H_GETATOM", [](Args& a) -> Value {
    const auto name = H_GETATOM(a.str(0), static_cast<int>(a.integer(1, 1)));
    // The third argument changes only when a name was found; otherwise the caller keeps its old
    // value.
    if (name) a.set(2, Value(*name));
    return Value(name.has_value());
  });
  r.add("H_ISHTMXML", [](Args& a) -> Value { return Value(H_ISHTMXML(a.str(0))); }, Purity::Pure);
  r.add("H_EOLCONV", [](Args& a) -> Value { return Value(H_EOLCONV(a.str(0), a.str(1))); }, Purity::Pure);
  r.add("H_KEYBOARD", [](Args& a) -> Value {
    xb::Keyboard& k = xb::keyboard();
    // A std::function, so that it can call itself: nested arrays are walked in order. Numbers go
    // in as key codes and texts as characters; other values are ignored.
    std::function<void(const Value&)> put = [&](const Value& v) {
      if (v.is_number()) {
        k.put(static_cast<int>(v.num()));
      } else if (v.is_string()) {
        k.put_text(v.str());
      } else if (v.is_array()) {
        for (const Value& item : v.arr().items) put(item.deref());
      }
    };
    for (const Value& v : a.values()) put(v.deref());
    return Value();
  });
  r.add("H_WAITBLOCK", [](Args& a) -> Value { return H_WAITBLOCK(a[0], a[1]); });
  r.add("H_LOOPBLOCK", [](Args& a) -> Value {
    Value last;
    for (;;) {
      // Evaluated before each pass, the first included. Anything but a logical true ends the loop,
      // and the result is NIL when the body never ran.
      const Value go = xb::eval(a[1]);
      if (!go.is_logical() || !go.logical()) break;
      last = xb::eval(a[0]);
    }
    return last;
  });
  r.add("CALC_FLD", [](Args& a) -> Value {
    CalcField& f = xb::rt().state<CalcField>();
    // Without a text argument the call only reads back the remembered text.
    if (a[0].is_string()) {
      f.text = xb::rtrim(a[0].str());
    }
    return Value(f.text);
  });
}

}  // namespace services
