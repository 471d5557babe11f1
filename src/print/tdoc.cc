#include "print/tdoc.h"

#include "xbase/blanks.h"
#include "xbase/html/entities.h"
#include "xbase/stdlib/codepage.h"
#include "xbase/term/alert.h"

namespace print {

namespace {

constexpr std::string_view kBegin = "#INCEPUT";
constexpr std::string_view kEnd = "#SFIRSITFORMULAR";
constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kFonts =
    "<w:rPr>\r\n<w:rFonts w:ascii=\"Courier New\" w:h-ansi=\"Courier New\" w:cs=\"Courier New\"/>\r\n"
    "<wx:font wx:val=\"Courier New\"/>\r\n</w:rPr>\r\n";

// The end of the line that starts at `from`: the position of its CR LF or
// LF (or the text's size), and in `next` where the following line begins.
std::size_t line_end(std::string_view s, std::size_t from, std::size_t& next) {
  const std::size_t lf = s.find('\n', from);
  if (lf == std::string_view::npos) {
    next = s.size();
    return s.size();
  }
  next = lf + 1;
  return lf > from && s[lf - 1] == '\r' ? lf - 1 : lf;
}

// The body between the marker lines (each marker only when present).
std::string_view template_body(std::string_view t) {
  const std::size_t begin = t.find(kBegin);
  if (begin != std::string_view::npos) {
    std::size_t next = 0;
    line_end(t, begin, next);
    t.remove_prefix(next);
  }
  const std::size_t end = t.rfind(kEnd);
  if (end != std::string_view::npos && end > 0 && t[end - 1] == '\n') {
    t = t.substr(0, end >= 2 && t[end - 2] == '\r' ? end - 2 : end - 1);
  } else if (end == 0) {
    t = {};
  }
  return t;
}

void append_escaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
}

// The text with its character references decoded (to code page 852 for the
// characters beyond ASCII); unknown references stay as written.
std::string decode_references(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const std::size_t semi = s[i] == '&' ? s.find(';', i) : std::string_view::npos;
    if (semi == std::string_view::npos || semi - i > 12) {
      out += s[i];
      continue;
    }
    const std::string_view name = s.substr(i + 1, semi - i - 1);
    const char32_t c = xb::html::entity_character(name);
    if (c == 0) {
      out += s[i];
      continue;
    }
    out += c < 128 ? static_cast<char>(c) : static_cast<char>(xb::unicode_to_cp852(c));
    i = semi;
  }
  return out;
}

// "<w:t>" or "<w:t ...>" at `at`: the position after its ">", else npos.
std::size_t text_open_end(std::string_view s, std::size_t at) {
  if (s.compare(at, 4, "<w:t") != 0 || at + 4 >= s.size()) return std::string_view::npos;
  const char c = s[at + 4];
  if (c != '>' && c != ' ' && c != '\r' && c != '\n' && c != '\t') return std::string_view::npos;
  const std::size_t gt = s.find('>', at + 4);
  if (gt == std::string_view::npos || s[gt - 1] == '/') return std::string_view::npos;
  return gt + 1;
}

// Step 1: no blanks, CR or LF right after ">" (a run's text keeps its
// leading blanks); then CR LF between "><" (not inside an empty run text)
// and before " xmlns:".
std::string normalise(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 4);
  std::size_t tag_start = std::string_view::npos;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '<') tag_start = i;
    if (c == ' ' && s.compare(i, 7, " xmlns:") == 0) out += kCrLf;
    out += c;
    if (c != '>') continue;
    const bool run_text = tag_start != std::string_view::npos && text_open_end(s, tag_start) == i + 1;
    std::size_t j = i + 1;
    while (j < s.size() && (s[j] == '\r' || s[j] == '\n' || (s[j] == ' ' && !run_text))) ++j;
    // An empty run text stays empty.
    if (j < s.size() && s[j] == '<' && !run_text) out += kCrLf;
    i = j - 1;
  }
  return out;
}

// Step 2: placeholders split across runs joined into the run where they
// begin; the markup skipped follows the closing brace.
std::string join_placeholders(std::string_view s, std::vector<std::string>& errors) {
  std::string out;
  out.reserve(s.size());
  bool in_text = false;
  std::size_t i = 0;
  while (i < s.size()) {
    if (!in_text) {
      if (s[i] == '<') {
        const std::size_t open = text_open_end(s, i);
        if (open != std::string_view::npos) {
          out.append(s.substr(i, open - i));
          i = open;
          in_text = true;
          continue;
        }
      }
      out += s[i++];
      continue;
    }
    if (s.compare(i, 6, "</w:t>") == 0) {
      in_text = false;
      continue;
    }
    if (s[i] != '{') {
      out += s[i++];
      continue;
    }
    // Collect from the brace.
    std::string placeholder = "{";
    std::string skipped;
    std::size_t j = i + 1;
    bool closed = false;
    bool broken = false;
    while (j < s.size()) {
      if (s[j] == '}') {
        placeholder += '}';
        ++j;
        closed = true;
        break;
      }
      if (s.compare(j, 6, "</w:t>") == 0) {
        std::size_t k = j;
        std::size_t open = std::string_view::npos;
        for (; k < s.size(); ++k) {
          if (s[k] != '<') continue;
          if (s.compare(k, 6, "</w:p>") == 0) break;
          if ((open = text_open_end(s, k)) != std::string_view::npos) break;
        }
        if (open == std::string_view::npos) {
          broken = true;
          break;
        }
        skipped.append(s.substr(j, open - j));
        j = open;
        continue;
      }
      placeholder += s[j++];
    }
    if (closed) {
      out.append(placeholder).append(skipped);
      i = j;
      continue;
    }
    errors.push_back(std::string("Eroare la:").append(placeholder));
    if (!broken) {  // unclosed to the end: the rest as it stands
      out.append(s.substr(i));
      break;
    }
    out += '{';
    ++i;
  }
  return out;
}

// The concatenated run texts of a paragraph, references decoded.
std::string paragraph_text(std::string_view p) {
  std::string text;
  for (std::size_t i = p.find("<w:t"); i != std::string_view::npos; i = p.find("<w:t", i + 1)) {
    const std::size_t open = text_open_end(p, i);
    if (open == std::string_view::npos) continue;
    const std::size_t close = p.find("</w:t>", open);
    if (close == std::string_view::npos) break;
    text.append(p.substr(open, close - open));
    i = close;
  }
  return decode_references(text);
}

// Step 3: "#"-paragraphs back to template lines.
std::string template_lines(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t p = s.find("<w:p", i);
    while (p != std::string_view::npos && !(p + 4 < s.size() && std::string_view(" >\r\n\t").find(s[p + 4]) !=
                                                                    std::string_view::npos)) {
      p = s.find("<w:p", p + 1);
    }
    const std::size_t end = p == std::string_view::npos ? p : s.find("</w:p>", p);
    if (end == std::string_view::npos) {
      out.append(s.substr(i));
      break;
    }
    const std::size_t after = end + 6;
    const std::string_view para = s.substr(p, after - p);
    out.append(s.substr(i, p - i));
    i = after;
    // A template line: the paragraph's text begins, after blanks, with "#"
    // (a word processor may keep the blanks in a run of their own).
    const std::string text = paragraph_text(para);
    if (xb::trimmed(text).empty() || xb::trimmed(text)[0] != '#') {
      out.append(para);
      continue;
    }
    const std::string_view marker = xb::trimmed(text);
    if (marker == kBegin || marker == kEnd) {
      if (out.size() >= 2 && out.compare(out.size() - 2, 2, kCrLf) == 0) out.resize(out.size() - 2);
      continue;
    }
    out.append(xb::rtrim(text));
  }
  return out;
}

}  // namespace

std::string TDOCTOXML(std::string_view tdoc) {
  const std::string_view body = template_body(tdoc);
  std::string out;
  out.reserve(body.size() * 2);
  for (std::size_t from = 0; from < body.size();) {
    std::size_t next = 0;
    const std::size_t end = line_end(body, from, next);
    const std::string_view line = body.substr(from, end - from);
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos || line[first] != '#') {
      out.append(body.substr(from, next - from));
    } else {
      out.append("<w:p>\r\n<w:pPr>\r\n").append(kFonts).append("</w:pPr>\r\n<w:r>\r\n").append(kFonts).append("<w:t>");
      append_escaped(out, line);
      out.append("</w:t>\r\n</w:r>\r\n</w:p>\r\n");
    }
    from = next;
  }
  // The template is in code page 852; the document is UTF-8.
  return xb::cp852_to_utf8(out);
}

std::string XMLTOTDOC(std::string_view xml, std::vector<std::string>* errors) {
  std::vector<std::string> local;
  // The document is UTF-8 (as TDOCTOXML writes it and a word processor
  // saves it); the template goes back to code page 852.
  const std::string bytes = xb::utf8_to_cp852(xml);
  std::string text = template_lines(join_placeholders(normalise(bytes), errors ? *errors : local));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n')) text.pop_back();
  return std::string(kBegin).append(kCrLf).append(text).append(kCrLf).append(kEnd);
}

void register_tdoc_functions(xb::Registry& r) {
  r.add("TDOCTOXML", [](xb::Args& a) { return xb::Value(a[0].is_string() ? TDOCTOXML(a[0].str()) : std::string()); });
  r.add("XMLTOTDOC", [](xb::Args& a) {
    if (!a[0].is_string()) return xb::Value(std::string());
    std::vector<std::string> errors;
    std::string out = XMLTOTDOC(a[0].str(), &errors);
    for (const std::string& e : errors) xb::alert(e);
    return xb::Value(std::move(out));
  });
}

}  // namespace print
