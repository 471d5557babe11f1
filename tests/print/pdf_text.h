// The text of a PDF made by the text-to-PDF filter of a print queue, read
// back for tests. That filter embeds a TrueType font by glyph numbers
// (Identity-H) with no table back to characters, so general text
// extractors give garbage: the glyph numbers are turned back into
// characters through the embedded font's own character map. Each text
// string drawn is one line; the lines come in the order drawn.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/stdlib/compression.h"

namespace print::testing {

// Reads the raw PDF bytes in two steps. read_pdf_text first walks the stream objects and inflates
// them, keeping the font program and the drawn contents apart. When the walk is over,
// glyph_characters turns the font into a map from glyph to character, and the hex strings of the
// contents are decoded through it. The font may stand after the text that uses it, so no string is
// decoded during the walk. The page count and size come from plain searches of the uncompressed
// bytes.
struct PdfText {
  int pages = 0;
  double width = 0, height = 0;  // the first page's media box
  std::vector<std::string> lines;  // UTF-8
};

namespace pdf_text_detail {

// Big-endian, as TrueType stores its numbers. Past the end it gives 0, so a missing or cut font
// yields zero counts and the loops over them do not run.
inline unsigned pdf_u16(std::string_view b, std::size_t at) {
  if (at + 2 > b.size()) return 0;
  return static_cast<unsigned>(static_cast<unsigned char>(b[at]) << 8 | static_cast<unsigned char>(b[at + 1]));
}

inline std::uint32_t pdf_u32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(pdf_u16(b, at)) << 16 | pdf_u16(b, at + 2);
}

// Glyph number -> character, from the font's Unicode map (format 4).
inline std::map<unsigned, char32_t> glyph_characters(std::string_view font) {
  std::map<unsigned, char32_t> out;
  std::size_t cmap = 0;
  // The table count is at byte 4; 16-byte records follow from byte 12, with the tag first and the
  // table's offset 8 bytes in.
  for (unsigned i = 0, n = pdf_u16(font, 4); i < n; ++i) {
    const std::size_t rec = 12 + 16 * std::size_t{i};
    if (font.substr(rec, 4) == "cmap") cmap = pdf_u32(font, rec + 8);
  }
  // Offset 0 is the font's own header, so it can stand for "no such table". The empty map then
  // makes each glyph a '?'.
  if (cmap == 0) return out;
  for (unsigned j = 0, n = pdf_u16(font, cmap + 2); j < n; ++j) {
    const std::size_t rec = cmap + 4 + 8 * std::size_t{j};
    const unsigned platform = pdf_u16(font, rec), encoding = pdf_u16(font, rec + 2);
    const std::size_t sub = cmap + pdf_u32(font, rec + 4);
    // Takes a Unicode subtable, Windows (3, 1) or platform 0, in format 4; the first that fits is
    // used and the rest are not looked at.
    if (!((platform == 3 && encoding == 1) || platform == 0) || pdf_u16(font, sub) != 4) continue;
    const unsigned segments = pdf_u16(font, sub + 6) / 2;
    // The 2 added after the end codes skips a padding word. With 3 segments, counted from the
    // subtable: ends at 14, starts at 22, deltas at 28, ranges at 34.
    const std::size_t ends = sub + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                      ranges = deltas + 2 * segments;
    for (unsigned s = 0; s < segments; ++s) {
      const unsigned end = pdf_u16(font, ends + 2 * s), start = pdf_u16(font, starts + 2 * s);
      const unsigned delta = pdf_u16(font, deltas + 2 * s), range = pdf_u16(font, ranges + 2 * s);
      // The limit also passes over the closing 0xFFFF segment and keeps characters within the
      // three bytes put_utf8 can write.
      for (unsigned c = start; c <= end && c < 0x2600; ++c) {
        // A nonzero range is a byte distance counted from its own place in the table. With range 0
        // the sum wraps at 16 bits: 0x41 + 0xFFE3 = 0x10024, cut below to glyph 0x24.
        unsigned g = range == 0 ? c + delta : pdf_u16(font, ranges + 2 * s + range + 2 * (c - start));
        // A 0 from the glyph array means no glyph, so the delta must not turn it into one.
        if (range != 0 && g != 0) g += delta;
        g &= 0xFFFF;
        // emplace keeps the first character met when several share a glyph.
        if (g != 0) out.emplace(g, static_cast<char32_t>(c));
      }
    }
    return out;
  }
  return out;
}

inline void put_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

inline unsigned hex_digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  return 0;
}

}  // namespace pdf_text_detail

inline PdfText read_pdf_text(std::string_view pdf) {
  using namespace pdf_text_detail;
  PdfText text;
  std::string font;
  std::vector<std::string> contents;
  // Every compressed stream whose length is given directly.
  for (std::size_t at = pdf.find("stream"); at != std::string_view::npos; at = pdf.find("stream", at + 6)) {
    // "endstream" holds the same word and starts no data.
    if (at >= 3 && pdf.substr(at - 3, 3) == "end") continue;
    const std::size_t dict = pdf.rfind(" obj", at);
    if (dict == std::string_view::npos) continue;
    const std::string_view head = pdf.substr(dict, at - dict);
    // The blank after the key keeps /Length1 from matching here.
    const std::size_t length_at = head.find("/Length ");
    if (length_at == std::string_view::npos || head.find("/FlateDecode") == std::string_view::npos) continue;
    const std::size_t length = std::stoul(std::string(head.substr(length_at + 8, 12)));
    std::size_t data = at + 6;
    if (pdf.substr(data, 1) == "\r") ++data;
    ++data;  // the line end after "stream"
    const auto inflated = xb::stdlib::inflate_bounded(pdf.substr(data, length), 64u << 20);
    if (!inflated) continue;
    // /Length1 marks an embedded font program; if there are several, the last one read stays.
    if (head.find("/Length1") != std::string_view::npos) {
      font = *inflated;
    } else if (head.find("/Form") != std::string_view::npos) {
      contents.push_back(*inflated);
    }
  }
  const std::map<unsigned, char32_t> characters = glyph_characters(font);
  for (const std::string& c : contents) {
    for (std::size_t open = c.find('<'); open != std::string::npos; open = c.find('<', open + 1)) {
      const std::size_t close = c.find('>', open);
      // Passes over dictionaries and strings not followed by the show operator, moving on by one
      // character.
      if (close == std::string::npos || c.compare(close + 1, 3, " Tj") != 0) continue;
      std::string line;
      // Four hex digits make one glyph: <00240025> gives 0x24 and 0x25. A shorter rest is dropped.
      for (std::size_t i = open + 1; i + 4 <= close; i += 4) {
        const unsigned g = hex_digit(c[i]) << 12 | hex_digit(c[i + 1]) << 8 | hex_digit(c[i + 2]) << 4 | hex_digit(c[i + 3]);
        const auto found = characters.find(g);
        put_utf8(line, found == characters.end() ? U'?' : found->second);
      }
      text.lines.push_back(line);
      open = close;
    }
  }
  for (std::size_t at = pdf.find("/Type /Page"); at != std::string_view::npos; at = pdf.find("/Type /Page", at + 1)) {
    // The nodes of the page tree are /Type /Pages and must not be counted.
    if (pdf.substr(at + 11, 1) != "s") ++text.pages;
  }
  if (const std::size_t box = pdf.find("/MediaBox ["); box != std::string_view::npos) {
    double x0 = 0, y0 = 0;
    // The third and fourth numbers are the size of a box that starts at 0 0; the first two are
    // read to get past them.
    std::sscanf(std::string(pdf.substr(box + 11, 60)).c_str(), "%lf %lf %lf %lf", &x0, &y0, &text.width, &text.height);
  }
  return text;
}

}  // namespace print::testing
