/*
 * Extracts readable text or the title from an HTML page and encodes it for a code page. decode
 * turns the bytes into Unicode, and walk then makes one pass over the characters, acting on tags,
 * resolving references and sending the remaining characters to a Writer that lays out blanks and
 * lines. The result stays Unicode until to_oem or to_ansi replaces or drops characters and encodes
 * the rest. Broken markup never stops the pass: an unfinished tag or comment runs to the end of
 * the page, and a '<' that opens no tag is text.
 */
#include "xbase/html/text.h"

#include <algorithm>

#include "xbase/html/entities.h"
#include "xbase/objects/utf8.h"
#include "xbase/stdlib/codepage.h"

namespace xb::html {

namespace {

enum class Charset { Utf8, Cp1250, Latin1, Cp852 };

// Looks for the first "charset=" in the opening 4096 bytes, skipping quotes and blanks before the
// name. A name not listed here falls through to the check of the bytes at the end.
Charset charset_of(std::string_view page) {
  const std::string head = lower852(page.substr(0, 4096));
  const std::size_t at = head.find("charset=");
  if (at != std::string::npos) {
    std::size_t i = at + 8;
    while (i < head.size() && (head[i] == '"' || head[i] == '\'' || head[i] == ' ')) ++i;
    const std::string name = head.substr(i, 16);
    if (name.starts_with("utf-8") || name.starts_with("utf8")) return Charset::Utf8;
    if (name.starts_with("windows-1250") || name.starts_with("cp1250") || name.starts_with("iso-8859-2")) {
      return Charset::Cp1250;
    }
    if (name.starts_with("iso-8859-1") || name.starts_with("windows-1252")) return Charset::Latin1;
    if (name.starts_with("ibm852") || name.starts_with("cp852")) return Charset::Cp852;
  }
  // Without a usable declaration, bytes that form valid UTF-8, plain ASCII included, are read as
  // such; a single invalid sequence makes the whole page code page 852.
  return objects::first_invalid_utf8(page) == std::string_view::npos ? Charset::Utf8 : Charset::Cp852;
}

std::u32string decode(std::string_view page) {
  std::u32string out;
  out.reserve(page.size());
  const Charset cs = charset_of(page);
  if (cs == Charset::Utf8) {
    // The byte order mark is not page text; left in, it would reach the Writer as a first
    // character.
    if (page.substr(0, 3) == "\xEF\xBB\xBF") page.remove_prefix(3);
    for (std::size_t i = 0; i < page.size();) out += read_utf8(page, i);
    return out;
  }
  for (const char ch : page) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out += b;
    } else if (cs == Charset::Cp1250) {
      out += cp1250_to_unicode(b);
    } else if (cs == Charset::Latin1) {
      // Latin-1 byte values equal their Unicode code points, so no table is needed.
      out += b;
    } else {
      out += cp852_to_unicode(b);
    }
  }
  return out;
}

bool is_space(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool is_name(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
char32_t lower(char32_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// Elements that begin on a line of their own, and those that also want an
// empty line before them.
bool is_block(std::string_view tag) {
  static constexpr std::string_view kBlocks[] = {
      "address", "article", "aside", "blockquote", "center", "dd",   "div",   "dl",     "dt",     "fieldset",
      "figure",  "footer",  "form",  "header",     "hr",     "li",   "main",  "nav",    "ol",     "section",
      "table",   "tbody",   "tfoot", "thead",      "tr",     "ul",   "pre",   "caption", "body"};
  return std::find(std::begin(kBlocks), std::end(kBlocks), tag) != std::end(kBlocks);
}
bool is_paragraph(std::string_view tag) {
  return tag == "p" || (tag.size() == 2 && tag[0] == 'h' && tag[1] >= '1' && tag[1] <= '6');
}
// Elements whose content is not text of the page.
bool is_hidden(std::string_view tag) { return tag == "script" || tag == "style" || tag == "title" || tag == "head"; }

// What text is written into: line ends, collapsed blanks.
class Writer {
 public:
  void text(char32_t c, bool preformatted) {
    // Dropping the carriage return makes "\r\n" in preformatted text count as one line end.
    if (c == '\r') return;
    if (preformatted && c == '\n') {
      line_break();
      return;
    }
    if (!preformatted && is_space(c)) {
      // A blank is only remembered here and written when a visible character follows on the same
      // line, so "a \n b" becomes "a b" and no line starts or ends with a collapsed blank.
      space_ = true;
      return;
    }
    if (space_ && !line_start_) out_ += ' ';
    space_ = false;
    out_ += c == 0xA0 ? U' ' : c;  // a hard blank stays
    line_start_ = false;
    newlines_ = 0;
  }
  void line_break() {
    out_ += U"\r\n";
    line_start_ = true;
    space_ = false;
    ++newlines_;
  }
  // A block begins on a fresh line; a paragraph after an empty line.
  void block(bool paragraph) {
    // Blocks before the first text add no empty lines at the top, though an explicit line_break
    // still does.
    if (out_.empty()) return;
    // newlines_ counts the line ends since the last character, so adjoining tags don't pile up: in
    // "<p>a</p><p>b</p>" the closing tag writes two and the next opening tag none.
    const int wanted = paragraph ? 2 : 1;
    while (newlines_ < wanted) line_break();
    space_ = false;
  }
  // Neighbouring cells are parted by one blank, and the first cell of a row gets none because its
  // line has just started.
  void cell() { space_ = true; }
  std::u32string finish() {
    std::size_t end = out_.size();
    while (end > 0 && is_space(out_[end - 1])) --end;
    out_.resize(end);
    // Moves the text out, so the Writer is spent after this call.
    return std::move(out_);
  }

 private:
  std::u32string out_;
  bool line_start_ = true;
  bool space_ = false;
  int newlines_ = 0;
};

struct Tag {
  std::string name;  // lower case, ASCII
  bool closing = false;
  std::size_t end = 0;  // past the '>'
};

// The tag at `i` ('<' there), or none when it is not a tag.
bool read_tag(std::u32string_view s, std::size_t i, Tag& tag) {
  std::size_t j = i + 1;
  tag.closing = j < s.size() && s[j] == '/';
  if (tag.closing) ++j;
  // A letter must follow '<' or '</', which keeps "a < b" and "1<2" as text.
  if (j >= s.size() || !((s[j] >= 'a' && s[j] <= 'z') || (s[j] >= 'A' && s[j] <= 'Z'))) return false;
  tag.name.clear();
  while (j < s.size() && is_name(s[j])) tag.name += static_cast<char>(lower(s[j++]));
  char32_t quote = 0;
  // Skips the attributes. A '>' inside quotes does not close the tag, as in <a title="x>y">.
  for (; j < s.size(); ++j) {
    if (quote) {
      if (s[j] == quote) quote = 0;
    } else if (s[j] == '"' || s[j] == '\'') {
      quote = s[j];
    } else if (s[j] == '>') {
      break;
    }
  }
  // When no '>' was found j equals the size, and the limit keeps end from pointing past the text.
  tag.end = std::min(j + 1, s.size());
  return true;
}

// Past the end of the element's content: just past "</name ... >".
std::size_t skip_content(std::u32string_view s, std::size_t from, std::string_view name) {
  for (std::size_t i = from; i + 1 < s.size(); ++i) {
    if (s[i] != '<' || s[i + 1] != '/') continue;
    Tag tag;
    if (!read_tag(s, i, tag)) continue;
    if (tag.end == s.size() || (tag.closing && tag.name == name)) return tag.end;  // no '>' further on: the end
  }
  return s.size();
}

// Past a comment, declaration or processing instruction at `i`.
std::size_t skip_markup(std::u32string_view s, std::size_t i) {
  if (s.substr(i, 4) == U"<!--") {
    const std::size_t end = s.find(U"-->", i + 4);
    // A comment ends just at "-->", so a '>' within it is passed over.
    return end == std::u32string_view::npos ? s.size() : end + 3;
  }
  const std::size_t end = s.find('>', i);
  return end == std::u32string_view::npos ? s.size() : end + 1;
}

// The reference at `i` ('&' there): its character and length, or 0.
char32_t read_reference(std::u32string_view s, std::size_t i, std::size_t& length) {
  std::string name;
  // The limit allows at most 31 characters before the ';', so a stray '&' costs a short look ahead
  // and not a scan of the page.
  for (std::size_t j = i + 1; j < s.size() && j - i <= 32; ++j) {
    if (s[j] == ';') {
      length = j - i + 1;
      return entity_character(name);
    }
    // Letters, digits and '#' alone get through, which also makes the narrowing cast below
    // lossless.
    if (!is_name(s[j]) && s[j] != '#') return 0;
    name += static_cast<char>(s[j]);
  }
  return 0;
}

// Walks the page, writing its text; `title` gathers the title instead.
std::u32string walk(std::string_view page, bool title_only) {
  const std::u32string s = decode(page);
  Writer w;
  bool pre = false;
  bool in_title = false;
  for (std::size_t i = 0; i < s.size();) {
    const char32_t c = s[i];
    if (c == '<') {
      if (i + 1 < s.size() && (s[i + 1] == '!' || s[i + 1] == '?')) {
        i = skip_markup(s, i);
        continue;
      }
      Tag tag;
      if (read_tag(s, i, tag)) {
        i = tag.end;
        if (title_only) {
          if (tag.name == "title") in_title = !tag.closing;
          continue;
        }
        if (!tag.closing && is_hidden(tag.name)) {
          // head itself is not skipped, since a missing </head> would then swallow the whole page;
          // the title, script and style inside it are skipped one by one.
          if (tag.name != "head") i = skip_content(s, i, tag.name);
        } else if (tag.name == "br") {
          w.line_break();
        } else if (tag.name == "pre") {
          w.block(false);
          pre = !tag.closing;
        } else if (is_paragraph(tag.name)) {
          w.block(true);
        } else if (is_block(tag.name)) {
          w.block(false);
        } else if (tag.name == "td" || tag.name == "th") {
          w.cell();
        }
        continue;
      }
    }
    std::size_t length = 1;
    char32_t out = c;
    if (c == '&') {
      if (const char32_t r = read_reference(s, i, length)) {
        // The resolved character goes out as text and is not scanned again, so "&lt;b&gt;" yields
        // "<b>" and opens no tag.
        out = r;
      } else {
        // read_reference sets length even for an unknown name. For "&foo;" it would be 5, so it is
        // put back to 1 and the '&' alone goes out, followed by the rest as ordinary text.
        length = 1;
      }
    }
    i += length;
    if (title_only && !in_title) continue;
    w.text(out, pre && !title_only);
  }
  return w.finish();
}

// The plain form of a character the code pages lack; empty when none.
std::string_view plain_form(char32_t c) {
  switch (c) {
    case 0x2018: case 0x2019: case 0x201A: case 0x2032: case 0x2039: case 0x203A: return "'";
    case 0x201C: case 0x201D: case 0x201E: case 0x2033: return "\"";
    case 0x2013: case 0x2014: case 0x2212: return "-";
    case 0x2026: return "...";
    case 0x2022: return "*";
    case 0x20AC: return "EUR";
    case 0x2122: return "TM";
    case 0x2002: case 0x2003: case 0x2009: return " ";
    default: return {};
  }
}

// The soft hyphen, zero-width characters, direction marks and byte order mark, which to_oem drops.
// References such as "&shy;" and "&zwj;" resolve to these and vanish there.
bool invisible(char32_t c) {
  return c == 0xAD || (c >= 0x200B && c <= 0x200F) || c == 0xFEFF;
}

}  // namespace

std::u32string page_text(std::string_view page) { return walk(page, false); }

std::u32string page_title(std::string_view page) { return walk(page, true); }

std::string to_oem(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t c : text) {
    if (invisible(c)) continue;
    // Plain forms come before the code page and may be longer than one byte: U+2026 becomes three
    // dots, so the reserved size is just a starting point.
    if (const std::string_view p = plain_form(c); !p.empty()) {
      out += p;
    } else {
      out += static_cast<char>(unicode_to_cp852(c));
    }
  }
  return out;
}

// Going through to_oem applies the same replacements, so U+20AC comes out as "EUR" in both
// encodings.
std::string to_ansi(std::u32string_view text) { return cp852_to_cp1250(to_oem(text)); }

}  // namespace xb::html
