/*
 * Turns document bytes into a pugixml tree and back into text, and gives the view of its nodes
 * that scripts work with. Parsing runs in stages: size, decoding, pugixml, character references,
 * then a walk over the tree; the first failure leaves an empty document. The last child of the
 * document is a holding element for nodes without a place, and the navigation functions hide it,
 * so callers should use them in place of pugixml's own. An element with nothing but text is shown
 * as one node with data. Names and data cross this boundary in code page 852, while the tree and
 * the written text are UTF-8.
 */
#include "xbase/xml/tree.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "xbase/objects/utf8.h"
#include "xbase/stdlib/codepage.h"

namespace xb::xml {

namespace {

// XML allows no such character in a name, so a parsed element cannot be mistaken for the holding
// element.
constexpr const char* kHoldingName = "\x01held";
// pugixml's defaults skip declarations, doctypes, comments and processing instructions; these
// flags make them nodes, so they survive reading and writing. Text of blanks alone between tags is
// still dropped by default.
constexpr unsigned kParseFlags =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype | pugi::parse_comments | pugi::parse_pi;

// The name alone is not enough: only an element directly below the document counts.
bool is_holding(pugi::xml_node n) {
  return n.type() == pugi::node_element && n.parent().type() == pugi::node_document &&
         std::string_view(n.name()) == kHoldingName;
}

bool is_text(pugi::xml_node n) { return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata; }

// An element whose children are all text: its text is its data.
bool collapsed(pugi::xml_node n) {
  // An element without children is not collapsed. In <a>x<b/></a> the text x stands beside an
  // element, so it is handed out as a node of its own.
  if (n.type() != pugi::node_element || !n.first_child()) return false;
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
    if (!is_text(c)) return false;
  }
  return true;
}

// Line and column (1-based, columns in UTF-8 characters) of a byte offset.
void place_of(std::string_view text, std::size_t offset, ParseStatus& s) {
  // An offset past the end is taken as the end, so the loop below stays within the text.
  offset = std::min(offset, text.size());
  s.line = 1;
  s.column = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++s.line;
      s.column = 1;
    } else if ((c & 0xC0) != 0x80) {
      // Only the first byte of a UTF-8 character moves the column; continuation bytes have the
      // form 10xxxxxx. With a two-byte character at the start of a line, the character after it is
      // at column 2.
      ++s.column;
    }
  }
}

// With placed false the position is left out, for faults that concern the document as a whole,
// such as its size or encoding.
ParseStatus failure(ParseCode code, std::string what, std::string_view text, std::size_t offset, bool placed = true) {
  ParseStatus s;
  s.code = code;
  s.message = std::move(what);
  if (placed) {
    place_of(text, offset, s);
    s.message += " at line " + std::to_string(s.line) + ", column " + std::to_string(s.column);
  }
  return s;
}

// The encoding named by the XML declaration, lower-cased; empty when there
// is none or the declaration is not well formed (the parser then says so).
std::string declared_encoding(std::string_view text) {
  if (text.substr(0, 5) != "<?xml") return {};
  std::size_t i = 5;
  auto blank = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  };
  auto name_char = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':' ||
           c == '.' || c == '-';
  };
  while (i < text.size()) {
    blank();
    const std::size_t start = i;
    while (i < text.size() && name_char(text[i])) ++i;
    const std::string_view name = text.substr(start, i - start);
    blank();
    // This is also the normal way out: at the closing "?>" no name is found, so a declaration
    // without an encoding gives the empty string.
    if (name.empty() || i >= text.size() || text[i] != '=') return {};
    ++i;
    blank();
    if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) return {};
    const std::size_t close = text.find(text[i], i + 1);
    if (close == std::string_view::npos) return {};
    // For <?xml version="1.0" encoding="IBM852"?> the first round reads version and steps past its
    // closing quote, and the second finds encoding and returns "ibm852".
    if (name == "encoding") return lower852(text.substr(i + 1, close - i - 1));
    i = close + 1;
  }
  return {};
}

bool one_of(const std::string& s, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [&](const char* n) { return s == n; });
}

// The document text as UTF-8 for the parser, or a failure.
ParseStatus to_parser_text(std::string_view text, std::string& out, pugi::xml_encoding& encoding) {
  encoding = pugi::encoding_utf8;
  // A UTF-16 byte-order mark decides before any declaration is looked at. The bytes go to pugixml
  // as they are, and it detects the byte order.
  if (text.size() >= 2 && ((text[0] == '\xFE' && text[1] == '\xFF') || (text[0] == '\xFF' && text[1] == '\xFE'))) {
    encoding = pugi::encoding_auto;  // UTF-16 with its byte-order mark
    out.assign(text);
    return {};
  }
  // The mark is removed before the text is stored, so later offsets count from the first real
  // character.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const std::string enc = declared_encoding(text);
  if (enc.empty() || one_of(enc, {"utf-8", "utf8", "us-ascii", "ascii"})) {
    // UTF-8 is the default when no encoding is declared. The bytes are checked here because
    // pugixml does not validate them, and the position of the first bad one can still be reported.
    const std::size_t bad = objects::first_invalid_utf8(text);
    if (bad != std::string_view::npos) return failure(kBadEncoding, "invalid UTF-8", text, bad);
    out.assign(text);
  } else if (one_of(enc, {"ibm852", "ibm-852", "cp852", "852"})) {
    // The declaration in the converted text still names the old encoding. That does no harm, as
    // pugixml is told explicitly that the text is UTF-8.
    out = cp852_to_utf8(text);
  } else if (one_of(enc, {"windows-1250", "cp1250"})) {
    out.clear();
    for (const char c : text) append_utf8(out, cp1250_to_unicode(static_cast<unsigned char>(c)));
  } else if (one_of(enc, {"iso-8859-1", "latin1", "iso8859-1"})) {
    out.clear();
    // In ISO-8859-1 the byte value is the code point: 0xE9 becomes U+00E9.
    for (const char c : text) append_utf8(out, static_cast<unsigned char>(c));
  } else if (one_of(enc, {"utf-16", "utf16"})) {
    encoding = pugi::encoding_auto;
    out.assign(text);
  } else {
    return failure(kUnknownEncoding, "unsupported encoding " + enc, text, 0, false);
  }
  return {};
}

bool valid_text(const char* s) { return objects::first_invalid_utf8(s) == std::string_view::npos; }

// A node whose name, value or attributes are not valid UTF-8 (a character
// reference to a value that is no character makes such bytes).
bool valid_node(pugi::xml_node n) {
  if (!valid_text(n.name()) || !valid_text(n.value())) return false;
  for (pugi::xml_attribute a : n.attributes()) {
    if (!valid_text(a.name()) || !valid_text(a.value())) return false;
  }
  return true;
}

// A code point XML allows as a character.
bool xml_character(unsigned long v) {
  return v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) || (v >= 0xE000 && v <= 0xFFFD) ||
         (v >= 0x10000 && v <= 0x10FFFF);
}

// The offset of the first character reference to no character (0, a
// surrogate, past U+10FFFF, a control other than tab and line ends), left
// out comments, CDATA sections and processing instructions, where "&#" is
// plain text; npos when there is none. The parser would drop or mangle
// what such a reference stands in.
std::size_t first_bad_reference(std::string_view s) {
  // Returns the offset just after the end mark, or the end of the text when the mark is missing,
  // so the scan always moves forward.
  const auto skip_to = [&s](std::size_t from, std::string_view end) {
    const std::size_t at = s.find(end, from);
    return at == std::string_view::npos ? s.size() : at + end.size();
  };
  for (std::size_t i = 0; i < s.size();) {
    if (s.compare(i, 4, "<!--") == 0) {
      i = skip_to(i + 4, "-->");
    } else if (s.compare(i, 9, "<![CDATA[") == 0) {
      i = skip_to(i + 9, "]]>");
    } else if (s.compare(i, 2, "<?") == 0) {
      i = skip_to(i + 2, "?>");
    } else if (s.compare(i, 2, "&#") == 0) {
      std::size_t j = i + 2;
      const bool hex = j < s.size() && s[j] == 'x';
      if (hex) ++j;
      unsigned long value = 0;
      const std::size_t first_digit = j;
      for (; j < s.size(); ++j) {
        const char c = s[j];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) break;
        // The value is capped at 0x110000, one past the last code point. A long run of digits
        // therefore cannot overflow and wrap round to a valid character.
        value = std::min<unsigned long>(value * (hex ? 16 : 10) + static_cast<unsigned long>(digit), 0x110000);
      }
      // "&#x1F;" gives 31, a control character, and is reported; "&#65;" passes. A sequence
      // without digits or without the semicolon is no reference and is stepped over.
      if (j > first_digit && j < s.size() && s[j] == ';' && !xml_character(value)) return i;
      i = j;
    } else {
      ++i;
    }
  }
  return std::string_view::npos;
}

// The name of an attribute the element has twice, or "".
std::string repeated_attribute(pugi::xml_node n) {
  // The views point at names stored in the tree, which does not change here. Sorting brings equal
  // names together, so comparing neighbours finds a repeat.
  std::vector<std::string_view> names;
  for (pugi::xml_attribute a : n.attributes()) names.emplace_back(a.name());
  std::sort(names.begin(), names.end());
  const auto twice = std::adjacent_find(names.begin(), names.end());
  return twice == names.end() ? std::string() : std::string(*twice);
}

// Walks the parsed tree without recursion: the first node nested deeper
// than the limit, holding bytes that are not UTF-8 or an attribute twice
// is a fault.
ParseStatus check_tree(pugi::xml_node top, std::string_view source) {
  // offset_debug is negative when pugixml knows no position for the node; the start of the text is
  // used then.
  auto at = [&](pugi::xml_node n) { return static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, n.offset_debug())); };
  // Top-level nodes are at depth 1, and text counts as a level: in <a><b>x</b></a> the x is at
  // depth 3.
  std::size_t depth = 1;
  for (pugi::xml_node n = top.first_child(); n;) {
    if (depth > kMaxDepth) {
      return failure(kTooDeep, "nesting deeper than " + std::to_string(kMaxDepth) + " levels", source, at(n));
    }
    if (!valid_node(n)) return failure(kBadEncoding, "a character reference to no character", source, at(n));
    if (const std::string twice = repeated_attribute(n); !twice.empty()) {
      return failure(kMalformed, "attribute " + twice + " given twice", source, at(n));
    }
    if (n.first_child()) {
      n = n.first_child();
      ++depth;
      continue;
    }
    // Climbs until a node has a sibling to go on with, taking back one level per step. Arriving at
    // top means the whole tree has been seen.
    while (n != top && !n.next_sibling()) {
      n = n.parent();
      --depth;
    }
    if (n == top) break;
    n = n.next_sibling();
  }
  return {};
}

// The bits are tested in this order, so a style with both 2 and 4 set indents with a tab. Whatever
// has neither, such as 1, gets two blanks.
const char* indent_of(int style) {
  if (style & 2) return "\t";
  if (style & 4) return "   ";
  return "  ";
}

unsigned format_of(int style) { return style == 0 ? pugi::format_raw : pugi::format_indent; }

}  // namespace

// Even a tree that is never parsed needs the holding element: new_free_node appends to it straight
// away.
Tree::Tree() {
  holding_ = doc_.append_child(pugi::node_element);
  holding_.set_name(kHoldingName);
}

ParseStatus Tree::parse(std::string_view text) {
  // This removes the holding element too, so holding_ is not valid again until it is made anew
  // further down.
  doc_.remove_children();
  ParseStatus status;
  if (text.size() > kMaxDocumentBytes) {
    status = failure(kTooLarge, "document larger than " + std::to_string(kMaxDocumentBytes) + " bytes", text, 0, false);
  } else {
    pugi::xml_encoding encoding;
    status = to_parser_text(text, source_, encoding);
    if (status.code == kOk) {
      // load_buffer works on its own copy, so source_ stays unchanged for turning offsets into
      // lines and columns.
      const pugi::xml_parse_result r = doc_.load_buffer(source_.data(), source_.size(), kParseFlags, encoding);
      // Input without any element gets its own code, apart from malformed text, and no position.
      if (r.status == pugi::status_no_document_element) {
        status = failure(kEmpty, "no element", source_, 0, false);
      } else if (!r) {
        status = failure(kMalformed, r.description(), source_, static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, r.offset)));
      } else if (const std::size_t bad = encoding == pugi::encoding_utf8 ? first_bad_reference(source_)
                                                                        : std::string_view::npos;
                 bad != std::string_view::npos) {
        // The search reads source_ byte by byte, so it is made only for UTF-8 input; a UTF-16
        // document goes straight to check_tree.
        status = failure(kBadEncoding, "a character reference to no character", source_, bad);
      } else {
        status = check_tree(doc_, source_);
      }
    }
  }
  // pugixml keeps the part it parsed before an error. It is dropped, so a failed parse shows an
  // empty document and not half of one.
  if (status.code != kOk) {
    doc_.reset();
    source_.clear();
  }
  // Made after loading, because loading replaces the contents of the document and because this
  // element has to come last.
  holding_ = doc_.append_child(pugi::node_element);
  holding_.set_name(kHoldingName);
  // The tree is UTF-8 now, whatever the text declared.
  if (pugi::xml_node decl = doc_.first_child(); decl.type() == pugi::node_declaration && decl.attribute("encoding")) {
    decl.attribute("encoding").set_value("UTF-8");
  }
  return status;
}

std::size_t Tree::line_of(pugi::xml_node n) const {
  const std::ptrdiff_t offset = n.offset_debug();
  if (offset < 0 || static_cast<std::size_t>(offset) > source_.size()) return 0;
  // The table of line starts is built on the first request, so documents whose lines are not asked
  // for do not pay for it.
  if (line_starts_.empty()) {
    line_starts_.push_back(0);
    for (std::size_t i = 0; i < source_.size(); ++i) {
      if (source_[i] == '\n') line_starts_.push_back(i + 1);
    }
  }
  return static_cast<std::size_t>(
      std::upper_bound(line_starts_.begin(), line_starts_.end(), static_cast<std::size_t>(offset)) -
      line_starts_.begin());
}

std::string Tree::text(int style, bool declaration) const {
  std::ostringstream out;
  pugi::xml_node first = first_child(doc_);
  // A declaration is added only when the document does not begin with one, since XML allows just
  // one.
  if (declaration && first.type() != pugi::node_declaration) {
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" << (style ? "\n" : "");
  }
  // The top-level nodes are printed one at a time, because printing the document as a whole would
  // write the holding element too.
  for (pugi::xml_node n = first; n; n = next_sibling(n)) n.print(out, indent_of(style), format_of(style));
  return out.str();
}

// The XML declaration is reported as a processing instruction; name_of gives it the matching name
// "xml".
int node_type(pugi::xml_node n) {
  switch (n.type()) {
    case pugi::node_element: return kTag;
    case pugi::node_comment: return kComment;
    case pugi::node_pi:
    case pugi::node_declaration: return kPi;
    case pugi::node_doctype: return kDirective;
    case pugi::node_cdata: return kCdata;
    case pugi::node_document: return kDocument;
    default: return kData;
  }
}

pugi::xml_node first_child(pugi::xml_node n) {
  // The text of a collapsed element is reached through its data, so no child is shown.
  if (collapsed(n)) return {};
  pugi::xml_node c = n.first_child();
  return is_holding(c) ? pugi::xml_node() : c;
}

pugi::xml_node next_sibling(pugi::xml_node n) {
  // Held nodes lie side by side only for storage. They are unrelated, so none is shown as the
  // sibling of another.
  if (is_holding(n.parent())) return {};
  pugi::xml_node s = n.next_sibling();
  return is_holding(s) ? pugi::xml_node() : s;
}

pugi::xml_node previous_sibling(pugi::xml_node n) {
  if (is_holding(n.parent()) || is_holding(n)) return {};
  // The result needs no test for the holding element: it is the last child of the document, so it
  // precedes nothing.
  return n.previous_sibling();
}

// A top-level node has the document as its parent, while a held node has none.
pugi::xml_node parent(const Tree&, pugi::xml_node n) {
  pugi::xml_node p = n.parent();
  return is_holding(p) ? pugi::xml_node() : p;
}

// Goes down first, then to the next sibling of the node or of its nearest ancestor that has one.
// Stopping at top keeps the walk in its subtree: with a as top in <a><b/><c/></a>, the node after
// c is empty even if a has siblings.
pugi::xml_node next_in_tree(pugi::xml_node n, pugi::xml_node top) {
  if (pugi::xml_node c = first_child(n)) return c;
  for (pugi::xml_node cur = n; cur && cur != top; cur = cur.parent()) {
    if (pugi::xml_node s = next_sibling(cur)) return s;
  }
  return {};
}

std::string to_utf8(std::string_view cp852) { return cp852_to_utf8(cp852); }
std::string to_cp852(std::string_view utf8) { return utf8_to_cp852(utf8); }

std::string name_of(pugi::xml_node n) {
  if (n.type() == pugi::node_declaration) return "xml";
  return to_cp852(n.name());
}

std::string data_of(pugi::xml_node n) {
  switch (n.type()) {
    case pugi::node_element: {
      if (!collapsed(n)) return {};
      std::string utf8;
      // The pieces are joined in order: <a>x<![CDATA[y]]></a> has the data "xy".
      for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) utf8 += c.value();
      return to_cp852(utf8);
    }
    case pugi::node_document: return {};
    default: return to_cp852(n.value());
  }
}

void set_data(pugi::xml_node n, std::string_view cp852) {
  if (n.type() == pugi::node_document) return;
  if (n.type() != pugi::node_element) {
    n.set_value(to_utf8(cp852).c_str());
    return;
  }
  // Text children of a collapsed element are never handed out: they may go.
  if (collapsed(n)) n.remove_children();
  // Empty data adds no text node, so an element that held only text is left without children.
  if (cp852.empty()) return;
  // Children still present here mean the element holds more than text. The new text then goes in
  // front of them: setting x on <a><b/></a> gives <a>x<b/></a>, and data_of still returns an empty
  // string for it.
  pugi::xml_node text = n.first_child() ? n.prepend_child(pugi::node_pcdata) : n.append_child(pugi::node_pcdata);
  text.set_value(to_utf8(cp852).c_str());
}

// Other types keep the name they have; the call does nothing for them.
void set_name(pugi::xml_node n, std::string_view cp852) {
  if (n.type() == pugi::node_element || n.type() == pugi::node_pi) n.set_name(to_utf8(cp852).c_str());
}

// Counts ancestors up to and including the document: 0 for the document, 1 for a top-level node. A
// held node has depth 0, as the holding element is not counted.
std::size_t depth_of(pugi::xml_node n) {
  std::size_t depth = 0;
  for (pugi::xml_node p = n.parent(); p && !is_holding(p); p = p.parent()) ++depth;
  return depth;
}

std::string path_of(pugi::xml_node n) {
  std::vector<std::string> names;
  // Collects names from the node upwards and reverses them below. A node that is not an element
  // gives an empty path, and a held subtree's path starts at its own top.
  for (pugi::xml_node p = n; p && p.type() == pugi::node_element && !is_holding(p); p = p.parent()) {
    names.push_back(name_of(p));
  }
  std::string out;
  for (auto it = names.rbegin(); it != names.rend(); ++it) out += "/" + *it;
  return out;
}

std::string node_text(pugi::xml_node n, int style) {
  std::ostringstream out;
  if (n.type() == pugi::node_document) {
    // As in Tree::text, the children are printed singly to keep the holding element out; no
    // declaration is added here.
    for (pugi::xml_node c = first_child(n); c; c = next_sibling(c)) c.print(out, indent_of(style), format_of(style));
  } else {
    n.print(out, indent_of(style), format_of(style));
  }
  return out.str();
}

}  // namespace xb::xml
