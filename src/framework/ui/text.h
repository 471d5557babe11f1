// Bringing values to an exact width (H_PADR, H_PADL, H_PADC, H_PADM), the
// line position of a wrapped text (H_MLPOS) and the type of an expression
// text with alias names checked as expressions (H_TYPE).
//
// A text at least as long as the width is cut to its first `width`
// characters, also by H_PADL; anything shorter is filled with the fill
// character (default blank) on the right, the left or both sides. Numbers
// become text in their trimmed STR form, dates as DTOC, other values "".
// H_PADR of an array joins the trimmed elements with the fill character,
// cuts the first line of at most `width` characters after the last of the
// break characters (default " ,.;:-") and pads that line, trimmed.
#pragma once

#include <string>
#include <string_view>

#include "xbase/value.h"

namespace ui {

std::string H_PADR(const xb::Value& v, long long width, const xb::Value& fill = {}, const xb::Value& breaks = {});
std::string H_PADL(const xb::Value& v, long long width, const xb::Value& fill = {});
std::string H_PADC(const xb::Value& v, long long width, const xb::Value& fill = {});
// The left text, blanks and the right text filling exactly the width; when
// the two are as long as the width or longer, the first `width` characters
// of the two joined.
std::string H_PADM(const std::string& left, const std::string& right, long long width);
// MLPOS: where line `line` of the text wrapped at `width` begins (from 1).
long long H_MLPOS(std::string_view text, long long width, long long line, long long tab, bool wrap);
// TYPE of the text after every identifier standing before "->" that begins
// with a letter or "_" has been put in parentheses.
std::string H_TYPE(std::string_view text);
// The text H_TYPE hands to TYPE.
std::string parenthesize_aliases(std::string_view text);

}  // namespace ui
