/*
 * Reads a screen cell by cell and builds strings from it, either the characters as UTF-8 through
 * the screen's current code page or the attributes as hex digits. It changes nothing on the
 * screen.
 */
#include "xbase/term/screen_text.h"
#include "xbase/blanks.h"

#include "xbase/stdlib/codepage.h"

namespace xb {

char32_t glyph(unsigned char byte, CodePage cp) {
  return cp == CodePage::Cp437 ? cp437_to_unicode(byte) : cp852_to_unicode(byte);
}

std::string row_text(const Screen& screen, int row) {
  std::string out;
  for (int c = 0; c < screen.cols(); ++c) append_utf8(out, glyph(screen.cell(row, c).ch, screen.code_page()));
  return out;
}

std::string screen_text(const Screen& screen) {
  std::string out;
  for (int r = 0; r < screen.rows(); ++r) {
    // A blank row still leaves its line end, so line numbers in the dump match screen rows.
    out += rtrim(row_text(screen, r));
    out += '\n';
  }
  return out;
}

std::string screen_attributes(const Screen& screen) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (int r = 0; r < screen.rows(); ++r) {
    for (int c = 0; c < screen.cols(); ++c) {
      const Attr a = screen.cell(r, c).attr;
      // The high four bits come first: 0x1F becomes "1F".
      out += hex[a >> 4];
      out += hex[a & 15];
    }
    out += '\n';
  }
  return out;
}

}  // namespace xb
