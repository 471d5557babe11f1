#include "xbase/stdlib/codepage.h"

#include <gtest/gtest.h>

namespace xb {
namespace {

struct GlyphCase {
  unsigned char byte;
  char32_t cp852;
  char32_t cp437;
};

TEST(Codepage, BytesShowAsTheirGlyphs) {
  const GlyphCase cases[] = {
      {'A', U'A', U'A'},
      {0x00, U' ', U' '},        // NUL shows as a blank
      {0x10, U'\u25BA', U'\u25BA'},  // triangles used as scroll marks
      {0x11, U'\u25C4', U'\u25C4'},
      {0x18, U'\u2191', U'\u2191'},  // arrows
      {0x19, U'\u2193', U'\u2193'},
      {0x1A, U'\u2192', U'\u2192'},
      {0x1B, U'\u2190', U'\u2190'},
      {0x1E, U'\u25B2', U'\u25B2'},
      {0x1F, U'\u25BC', U'\u25BC'},
      {0x7F, U'\u2302', U'\u2302'},  // house
      {0xB0, U'\u2591', U'\u2591'},  // light shade of the background window
      {0xC9, U'\u2554', U'\u2554'},  // double box corner
      {0xCD, U'\u2550', U'\u2550'},
      {0xDA, U'\u250C', U'\u250C'},  // single box corner
      {0xB5, U'\u00C1', U'\u2561'},  // where the pages differ
      {0xC6, U'\u0102', U'\u255E'},  // A breve / box piece
      {0xC7, U'\u0103', U'\u255F'},
      {0xB8, U'\u015E', U'\u2555'},
      {0xEE, U'\u0163', U'\u03B5'},
      {0x9B, U'\u0164', U'\u00A2'},
      {0xE1, U'\u00DF', U'\u00DF'},
      {0xFF, U'\u00A0', U'\u00A0'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cp852_to_unicode(c.byte), c.cp852) << std::hex << int(c.byte);
    EXPECT_EQ(cp437_to_unicode(c.byte), c.cp437) << std::hex << int(c.byte);
  }
}

TEST(Codepage, EveryVisibleByteComesBack) {
  for (int b = 1; b < 256; ++b) {
    if (b == 0x15) continue;  // its glyph is the section sign, which 852 has at 0xF5
    EXPECT_EQ(unicode_to_cp852(cp852_to_unicode(static_cast<unsigned char>(b))), b) << b;
  }
  EXPECT_EQ(unicode_to_cp852(U'\u00A7'), 0xF5);
  EXPECT_EQ(unicode_to_cp852(U'\u0218'), 0xB8);  // S comma below -> S cedilla
  EXPECT_EQ(unicode_to_cp852(U'\u021B'), 0xEE);  // t comma below -> t cedilla
  EXPECT_EQ(unicode_to_cp852(U'\u20AC'), '?');   // no euro sign in 852
}

TEST(Codepage, Utf8Conversions) {
  struct Case {
    std::string cp852;
    std::string utf8;
  };
  const Case both_ways[] = {
      {"abc", "abc"},
      {"line\r\nnext\ttab", "line\r\nnext\ttab"},  // control bytes stay text
      {"\xC6\xC7\xB6\x83\xD7\x8C\xB8\xAD\xDD\xEE", "ĂăÂâÎîŞşŢţ"},
      {"\xC9\xCD\xBB", "╔═╗"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : both_ways) {
    EXPECT_EQ(cp852_to_utf8(c.cp852), c.utf8);
    EXPECT_EQ(utf8_to_cp852(c.utf8), c.cp852);
  }
  const Case to_852_only[] = {
      {"\xB8\xAD\xDD\xEE", "ȘșȚț"},   // comma-below letters
      {"?", "\xF0\x9F\x98\x80"},     // a character 852 lacks
      {"a?", "a\xC3"},                 // cut sequence
      {"??", "\xC0\xAF"},              // overlong form
      {"???", "\xED\xA0\x80"},         // surrogate
      {"?x", "\x80x"},                 // stray continuation byte
      {"\x18\x7F", "↑⌂"},              // glyphs give their control byte
  };
  for (const auto& c : to_852_only) EXPECT_EQ(utf8_to_cp852(c.utf8), c.cp852) << c.utf8;

  std::string out;
  append_utf8(out, 0x10FFFF);
  append_utf8(out, 0x110000);
  append_utf8(out, 0xD800);
  EXPECT_EQ(out, "\xF4\x8F\xBF\xBF\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Codepage, AnsiAndOem) {
  // Romanian letters in 1250 and 852.
  const std::string ansi = "\xC3\xE3\xC2\xE2\xCE\xEE\xAA\xBA\xDE\xFE";
  const std::string oem = "\xC6\xC7\xB6\x83\xD7\x8C\xB8\xAD\xDD\xEE";
  EXPECT_EQ(cp1250_to_cp852(ansi), oem);
  EXPECT_EQ(cp852_to_cp1250(oem), ansi);
  EXPECT_EQ(cp1250_to_cp852("plain"), "plain");
  EXPECT_EQ(cp1250_to_cp852("\x95\x80\x81"), "???");  // bullet, euro, undefined
  EXPECT_EQ(cp852_to_cp1250("\xB0\xC9"), "??");       // box pieces have no 1250 form
  EXPECT_EQ(cp1250_to_unicode(0x80), U'\u20AC');
  EXPECT_EQ(cp1250_to_unicode(0x81), U'\uFFFD');
}

TEST(Codepage, CaseOf852Letters) {
  struct Pair {
    unsigned char lower, upper;
  };
  const Pair pairs[] = {{'a', 'A'}, {'z', 'Z'}, {0xA5, 0xA4}, {0xC7, 0xC6}, {0x83, 0xB6}, {0x8C, 0xD7},
                        {0xAD, 0xB8}, {0xEE, 0xDD}, {0x81, 0x9A}, {0x82, 0x90}, {0x94, 0x99}, {0xD0, 0xD1}};
  for (const auto& p : pairs) {
    EXPECT_EQ(upper852(p.lower), p.upper) << int(p.lower);
    EXPECT_EQ(lower852(p.upper), p.lower) << int(p.upper);
    EXPECT_TRUE(is_lower852(p.lower));
    EXPECT_TRUE(is_upper852(p.upper));
    EXPECT_FALSE(is_upper852(p.lower));
    EXPECT_FALSE(is_lower852(p.upper));
  }
  // Sharp s is a lower-case letter without an upper-case form.
  EXPECT_EQ(upper852(0xE1), 0xE1);
  EXPECT_TRUE(is_alpha852(0xE1));
  EXPECT_TRUE(is_lower852(0xE1));
  // Not letters: digits, box pieces, the caron accent, the multiplication sign.
  const unsigned char not_letters[] = {'1', ' ', '_', 0xB0, 0xC9, 0xF3, 0x9E};
  for (unsigned char c : not_letters) {
    EXPECT_FALSE(is_alpha852(c)) << int(c);
    EXPECT_EQ(upper852(c), c);
    EXPECT_EQ(lower852(c), c);
  }
  EXPECT_EQ(upper852(std::string("\xC7" "ar\xAD" "a 1")), "\xC6" "AR\xB8" "A 1");
  EXPECT_EQ(lower852(std::string("\xC6" "AR\xB8" "A 1")), "\xC7" "ar\xAD" "a 1");
}

}  // namespace
}  // namespace xb
