/*
 * Turns the text between '&' and ';' into one character. entity_character sends anything starting
 * with '#' to numeric and looks other names up in two tables, first the Latin-1 block and then the
 * scattered rest. Zero means "no such reference", which lets the caller keep the source text as it
 * stands, so a malformed number and an invalid one must stay distinct: the first gives 0, the
 * second U+FFFD.
 */
#include "xbase/html/entities.h"

#include <algorithm>
#include <array>
#include <utility>

namespace xb::html {

namespace {

// U+00A0 .. U+00FF in order.
constexpr std::array<std::string_view, 96> kLatin1 = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

// Names outside the Latin-1 block, each with its own code since these are not contiguous. Case
// matters: "Dagger" and "dagger" are different characters.
constexpr std::pair<std::string_view, char32_t> kOthers[] = {
    {"quot", 0x22},     {"amp", 0x26},      {"apos", 0x27},     {"lt", 0x3C},       {"gt", 0x3E},
    {"Abreve", 0x102},  {"abreve", 0x103},  {"Aogon", 0x104},   {"aogon", 0x105},   {"Cacute", 0x106},
    {"cacute", 0x107},  {"Ccaron", 0x10C},  {"ccaron", 0x10D},  {"Dcaron", 0x10E},  {"dcaron", 0x10F},
    {"Eogon", 0x118},   {"eogon", 0x119},   {"Ecaron", 0x11A},  {"ecaron", 0x11B},  {"Lstrok", 0x141},
    {"lstrok", 0x142},  {"Nacute", 0x143},  {"nacute", 0x144},  {"Ncaron", 0x147},  {"ncaron", 0x148},
    {"Odblac", 0x150},  {"odblac", 0x151},  {"OElig", 0x152},   {"oelig", 0x153},   {"Rcaron", 0x158},
    {"rcaron", 0x159},  {"Sacute", 0x15A},  {"sacute", 0x15B},  {"Scedil", 0x15E},  {"scedil", 0x15F},
    {"Scaron", 0x160},  {"scaron", 0x161},  {"Tcedil", 0x162},  {"tcedil", 0x163},  {"Tcaron", 0x164},
    {"tcaron", 0x165},  {"Uring", 0x16E},   {"uring", 0x16F},   {"Udblac", 0x170},  {"udblac", 0x171},
    {"Yuml", 0x178},    {"Zacute", 0x179},  {"zacute", 0x17A},  {"Zdot", 0x17B},    {"zdot", 0x17C},
    {"Zcaron", 0x17D},  {"zcaron", 0x17E},  {"fnof", 0x192},    {"circ", 0x2C6},    {"caron", 0x2C7},
    {"tilde", 0x2DC},   {"ensp", 0x2002},   {"emsp", 0x2003},   {"thinsp", 0x2009}, {"zwnj", 0x200C},
    {"zwj", 0x200D},    {"lrm", 0x200E},    {"rlm", 0x200F},    {"ndash", 0x2013},  {"mdash", 0x2014},
    {"lsquo", 0x2018},  {"rsquo", 0x2019},  {"sbquo", 0x201A},  {"ldquo", 0x201C},  {"rdquo", 0x201D},
    {"bdquo", 0x201E},  {"dagger", 0x2020}, {"Dagger", 0x2021}, {"bull", 0x2022},   {"hellip", 0x2026},
    {"permil", 0x2030}, {"prime", 0x2032},  {"Prime", 0x2033},  {"lsaquo", 0x2039}, {"rsaquo", 0x203A},
    {"euro", 0x20AC},   {"trade", 0x2122},  {"larr", 0x2190},   {"uarr", 0x2191},   {"rarr", 0x2192},
    {"darr", 0x2193},   {"minus", 0x2212},  {"ne", 0x2260},     {"le", 0x2264},     {"ge", 0x2265},
};

char32_t numeric(std::string_view digits, int base) {
  // Eight hex digits at most fill 32 bits, so v cannot overflow below. Leading zeros count too:
  // nine digits give U+FFFD whatever their value.
  if (digits.empty() || digits.size() > 8) return 0xFFFD;
  char32_t v = 0;
  for (const char c : digits) {
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      // A character that is no digit in this base means the text is not a reference at all, as in
      // "#12a".
      return 0;
    }
    v = v * base + d;
  }
  // Values that parse but name no character: zero, those past the Unicode range, and surrogates.
  // Returning v for zero would wrongly say "not a reference".
  if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0xFFFD;
  return v;
}

}  // namespace

char32_t entity_character(std::string_view name) {
  if (name.size() >= 2 && name[0] == '#') {
    // "#xE9" passes "E9" with base 16, giving 14 * 16 + 9 = 233; "#233" reaches the same character
    // through base 10.
    if (name[1] == 'x' || name[1] == 'X') return numeric(name.substr(2), 16);
    return numeric(name.substr(1), 10);
  }
  if (const auto it = std::find(kLatin1.begin(), kLatin1.end(), name); it != kLatin1.end()) {
    // The position in the table is the offset from U+00A0: "eacute" is at index 73, and 160 + 73 =
    // 233, or U+00E9. Adding, dropping or moving a name would shift the ones after it.
    return static_cast<char32_t>(0xA0 + (it - kLatin1.begin()));
  }
  for (const auto& [n, c] : kOthers) {
    if (n == name) return c;
  }
  return 0;
}

}  // namespace xb::html
