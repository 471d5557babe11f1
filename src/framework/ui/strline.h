// Cutting the next line off a text (H_STRLINE), for printing wrapped texts
// and for padding a list of words to a width.
//
// A line ends, in this order of preference:
//   1. at a CR LF whose line before it fits in the width (the pair is
//      dropped);
//   2. at a lone CR whose line before it fits (the CR is dropped);
//   3. when the text is longer than the width, after the rightmost break
//      character among its first `width` characters (the break character
//      stays on the line), or hard after `width` characters when there is
//      none;
//   4. otherwise the whole text is the line.
// A lone LF is no line end. A width below 1 counts as 1, so a caller looping
// until the text is empty always gets somewhere.
#pragma once

#include <string>
#include <string_view>

#include "xbase/registry.h"

namespace ui {

inline constexpr std::string_view kLineBreaks = " .,;";

// Returns the line and leaves the rest in `text`.
std::string H_STRLINE(std::string& text, long long width, std::string_view breaks = kLineBreaks);

// The same rules on a position inside a text that is never copied: the
// line from `pos`, and `pos` moved past it. Each call looks at no more than
// the width's worth of text, so wrapping a long text takes time in
// proportion to its length.
std::string_view next_line(std::string_view text, std::size_t& pos, long long width,
                           std::string_view breaks = kLineBreaks);

// H_STRLINE for stored expressions (text by reference, width, break
// characters; NIL break characters mean " .,;").
void register_strline_functions(xb::Registry& r);

}  // namespace ui
