/*
 * Converts text between code pages 852, 437 and 1250, Unicode and UTF-8, and answers case
 * questions for 852 letters. The constexpr arrays hold one Unicode value per high byte. Reading a
 * byte is an index into them, while going back is a search through them. The case tables and the
 * 852/1250 byte maps are derived from those arrays once, on first use, and only read afterwards,
 * so no call has to come before another. UTF-8 passes one character at a time through read_utf8
 * and append_utf8, and whole-text conversions loop over these or over a byte map.
 */
#include "xbase/stdlib/codepage.h"

#include <array>
#include <cstdint>

namespace xb {

namespace {

// Bytes 0-31 and 127 as the screen shows them in both 852 and 437.
constexpr std::array<char32_t, 32> kControlGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
// Byte 127 lies outside the 32 control glyphs, so both screen_glyph and unicode_to_cp852 test for
// it separately.
constexpr char32_t kHouse = 0x2302;

// Upper halves (bytes 128-255).
constexpr std::array<char32_t, 128> kHigh852 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7,
    0x0142, 0x00EB, 0x0150, 0x0151, 0x00EE, 0x0179, 0x00C4, 0x0106,
    0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A,
    0x015B, 0x00D6, 0x00DC, 0x0164, 0x0165, 0x0141, 0x00D7, 0x010D,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0104, 0x0105, 0x017D, 0x017E,
    0x0118, 0x0119, 0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x011A,
    0x015E, 0x2563, 0x2551, 0x2557, 0x255D, 0x017B, 0x017C, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x0102, 0x0103,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x0111, 0x0110, 0x010E, 0x00CB, 0x010F, 0x0147, 0x00CD, 0x00CE,
    0x011B, 0x2518, 0x250C, 0x2588, 0x2584, 0x0162, 0x016E, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x0143, 0x0144, 0x0148, 0x0160, 0x0161,
    0x0154, 0x00DA, 0x0155, 0x0170, 0x00FD, 0x00DD, 0x0163, 0x00B4,
    0x00AD, 0x02DD, 0x02DB, 0x02C7, 0x02D8, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x02D9, 0x0171, 0x0158, 0x0159, 0x25A0, 0x00A0,
};

constexpr std::array<char32_t, 128> kHigh437 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// 0 marks the five bytes 1250 leaves undefined.
constexpr std::array<char32_t, 128> kHigh1250 = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0000, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Lower-case 852 letter and its upper-case partner (ASCII apart).
struct CasePair {
  unsigned char lower;
  unsigned char upper;
};
// Each row serves both directions, so a letter must appear in one row only. For example {0xC7,
// 0xC6} makes upper[0xC7] = 0xC6 and lower[0xC6] = 0xC7.
constexpr CasePair kCasePairs[] = {
    {0x81, 0x9A},
    {0x82, 0x90},
    {0x83, 0xB6},
    {0x84, 0x8E},
    {0x85, 0xDE},
    {0x86, 0x8F},
    {0x87, 0x80},
    {0x88, 0x9D},
    {0x89, 0xD3},
    {0x8B, 0x8A},
    {0x8C, 0xD7},
    {0x92, 0x91},
    {0x93, 0xE2},
    {0x94, 0x99},
    {0x96, 0x95},
    {0x98, 0x97},
    {0x9C, 0x9B},
    {0x9F, 0xAC},
    {0xA0, 0xB5},
    {0xA1, 0xD6},
    {0xA2, 0xE0},
    {0xA3, 0xE9},
    {0xA5, 0xA4},
    {0xA7, 0xA6},
    {0xA9, 0xA8},
    {0xAB, 0x8D},
    {0xAD, 0xB8},
    {0xBE, 0xBD},
    {0xC7, 0xC6},
    {0xD0, 0xD1},
    {0xD4, 0xD2},
    {0xD8, 0xB7},
    {0xE4, 0xE3},
    {0xE5, 0xD5},
    {0xE7, 0xE6},
    {0xEA, 0xE8},
    {0xEC, 0xED},
    {0xEE, 0xDD},
    {0xFB, 0xEB},
    {0xFD, 0xFC},
};
constexpr unsigned char kSharpS = 0xE1;  // a letter with no upper-case form

// Lookup by byte value, filled in layers: identity first, then the ASCII letters, then the 852
// pairs. Bytes no layer touches, such as digits and box characters, keep mapping to themselves.
struct CaseTables {
  std::array<unsigned char, 256> upper{};
  std::array<unsigned char, 256> lower{};
  std::array<bool, 256> alpha{};
  CaseTables() {
    for (int b = 0; b < 256; ++b) {
      upper[b] = lower[b] = static_cast<unsigned char>(b);
      alpha[b] = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
    }
    for (int b = 'a'; b <= 'z'; ++b) {
      upper[b] = static_cast<unsigned char>(b - 32);
      lower[b - 32] = static_cast<unsigned char>(b);
    }
    for (const CasePair& p : kCasePairs) {
      upper[p.lower] = p.upper;
      lower[p.upper] = p.lower;
      alpha[p.lower] = alpha[p.upper] = true;
    }
    // Set by hand because the letter has no row in kCasePairs; its upper and lower entries stay
    // the identity.
    alpha[kSharpS] = true;
  }
};

// A function-local static is built at the first call, and the language makes that initialization
// thread-safe.
const CaseTables& case_tables() {
  static const CaseTables tables;
  return tables;
}

// The low half is the same for both pages; `high` supplies only bytes 128-255, hence the offset of
// 128.
char32_t screen_glyph(unsigned char byte, const std::array<char32_t, 128>& high) {
  if (byte < 32) return kControlGlyphs[byte];
  if (byte == 127) return kHouse;
  if (byte < 128) return byte;
  return high[byte - 128];
}

}  // namespace

// The lead byte gives the number of continuation bytes, and each of those adds six bits. For
// example C4 83 starts with c = 4 and ends as (4 << 6) | 3 = U+0103. The caller must keep i below
// s.size(), since s[i] is read unchecked.
char32_t read_utf8(std::string_view s, std::size_t& i) {
  const unsigned char b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra;
  char32_t c;
  // The smallest value that needs this sequence length; anything lower is an overlong form and is
  // refused below.
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, c = b0 & 0x07, min = 0x10000;
  } else {
    ++i;
    return 0xFFFD;
  }
  // The last byte needed is at i + extra, so the sequence is cut short when that index reaches the
  // size.
  if (i + extra >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    const unsigned char b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      // Moving one byte, not the whole expected length, keeps what follows: C4 41 gives U+FFFD and
      // then 'A'.
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (b & 0x3F);
  }
  // C0 80 would decode to 0, below min 0x80. Lead bytes F5-F7 pass the mask above but end up
  // beyond U+10FFFF, so they are caught here.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += extra + 1;
  return c;
}

namespace {

// Swaps only bytes from 128 up, so ASCII and control bytes pass through and the length never
// changes.
std::string translate_bytes(std::string_view bytes, const std::array<unsigned char, 128>& high) {
  std::string out(bytes);
  for (char& ch : out) {
    const unsigned char b = static_cast<unsigned char>(ch);
    if (b >= 128) ch = static_cast<char>(high[b - 128]);
  }
  return out;
}

// Byte maps between the upper halves of 1250 and 852, joined through their Unicode values. For
// example 852 byte 0xA5 is U+0105, which 1250 holds at 0xB9, so from852[0x25] = 0xB9. Box
// characters have no match and keep '?'.
struct AnsiTables {
  std::array<unsigned char, 128> to852{};
  std::array<unsigned char, 128> from852{};
  AnsiTables() {
    for (int i = 0; i < 128; ++i) {
      const char32_t c = kHigh1250[i];
      // Only real 852 characters: a 1250 bullet must not become a control byte.
      const unsigned char b = c == 0 ? '?' : unicode_to_cp852(c);
      to852[i] = b < 128 ? '?' : b;
      from852[i] = '?';
    }
    for (int i = 0; i < 128; ++i) {
      const char32_t c = kHigh852[i];
      for (int j = 0; j < 128; ++j) {
        // The zeros marking undefined 1250 bytes cannot match here, because kHigh852 contains no
        // zero.
        if (kHigh1250[j] == c) {
          from852[i] = static_cast<unsigned char>(128 + j);
          break;
        }
      }
    }
  }
};

const AnsiTables& ansi_tables() {
  static const AnsiTables tables;
  return tables;
}

}  // namespace

char32_t cp852_to_unicode(unsigned char byte) { return screen_glyph(byte, kHigh852); }
char32_t cp437_to_unicode(unsigned char byte) { return screen_glyph(byte, kHigh437); }
char32_t cp1250_to_unicode(unsigned char byte) {
  if (byte < 128) return byte;
  const char32_t c = kHigh1250[byte - 128];
  return c == 0 ? 0xFFFD : c;
}

// The order of the steps decides the result: ASCII and control characters return unchanged, then
// the comma-below letters, the upper half, and last the glyphs of the control bytes.
unsigned char unicode_to_cp852(char32_t c) {
  if (c < 128) return static_cast<unsigned char>(c);
  switch (c) {
    case 0x0218: return 0xB8;  // S comma below -> S cedilla
    case 0x0219: return 0xAD;
    case 0x021A: return 0xDD;  // T comma below -> T cedilla
    case 0x021B: return 0xEE;
    default: break;
  }
  // Searched before the control glyphs because U+00A7 is in both tables: it gives 0xF5, not
  // control byte 21.
  for (int i = 0; i < 128; ++i) {
    if (kHigh852[i] == c) return static_cast<unsigned char>(128 + i);
  }
  // Starts at 1 because glyph 0 is the blank U+0020, which has already returned as ASCII.
  for (int i = 1; i < 32; ++i) {
    if (kControlGlyphs[i] == c) return static_cast<unsigned char>(i);
  }
  if (c == kHouse) return 127;
  return '?';
}

void append_utf8(std::string& out, char32_t c) {
  // Replacing the value first means the branches below only see encodable characters.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // The lead byte takes the bits above the low six, and the next byte takes those six: U+0103
    // gives C4 83.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Reads kHigh852 directly instead of calling cp852_to_unicode, which would turn a line feed (10)
// into the glyph U+25D9.
std::string cp852_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const unsigned char b = static_cast<unsigned char>(ch);
    append_utf8(out, b < 128 ? b : kHigh852[b - 128]);
  }
  return out;
}

std::string utf8_to_cp852(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const char32_t c = read_utf8(utf8, i);
    out += static_cast<char>(c == 0xFFFD ? '?' : unicode_to_cp852(c));
  }
  return out;
}

std::string cp1250_to_cp852(std::string_view bytes) { return translate_bytes(bytes, ansi_tables().to852); }
std::string cp852_to_cp1250(std::string_view bytes) { return translate_bytes(bytes, ansi_tables().from852); }

unsigned char upper852(unsigned char c) { return case_tables().upper[c]; }
unsigned char lower852(unsigned char c) { return case_tables().lower[c]; }

std::string upper852(std::string_view s) {
  std::string out(s);
  const auto& t = case_tables().upper;
  // The cast to unsigned char is needed where char is signed: byte 0xA5 would otherwise be a
  // negative index.
  for (char& ch : out) ch = static_cast<char>(t[static_cast<unsigned char>(ch)]);
  return out;
}

std::string lower852(std::string_view s) {
  std::string out(s);
  const auto& t = case_tables().lower;
  for (char& ch : out) ch = static_cast<char>(t[static_cast<unsigned char>(ch)]);
  return out;
}

bool is_alpha852(unsigned char c) { return case_tables().alpha[c]; }
bool is_upper852(unsigned char c) { return is_alpha852(c) && lower852(c) != c; }
// kSharpS is its own upper-case form, so comparing with upper852 alone would not count it as lower
// case.
bool is_lower852(unsigned char c) { return is_alpha852(c) && (upper852(c) != c || c == kSharpS); }

}  // namespace xb
