// The readable text of an HTML page: tags dropped, character references
// decoded, the line structure kept.
//
// The page is bytes as fetched or read: its charset is the one its <meta>
// names (UTF-8, windows-1250, ISO-8859-2 read as windows-1250, ISO-8859-1,
// IBM852); without one, UTF-8 when the bytes are valid UTF-8, else code page
// 852 (a runtime text). <br> ends a line; paragraphs, headings, lists, tables
// and other blocks begin on a line of their own (paragraphs and headings
// after an empty line); runs of white space outside <pre> become one blank;
// comments, scripts, styles and the title give no text. Lines end with
// CR LF; the text has no leading or trailing empty lines.
//
// Any input converts, in time and memory linear in its size, without
// recursion.
#pragma once

#include <string>
#include <string_view>

namespace xb::html {

// As Unicode characters.
std::u32string page_text(std::string_view page);
// The text of the page's <title>, white space collapsed.
std::u32string page_title(std::string_view page);

// In code page 852 (HTMLTOOEM) or windows-1250 (HTMLTOANSI). Characters the
// code page lacks become their nearest plain form (quotes, dashes, "...",
// "EUR") or '?'.
std::string to_oem(std::u32string_view text);
std::string to_ansi(std::u32string_view text);

}  // namespace xb::html
