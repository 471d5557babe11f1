// Memo text cut into lines of a given width: MEMOLINE, MLCOUNT and MLPOS.
//
// Rules, as the classic runtime has them:
// - CR LF ends a line (a lone LF too, for texts written on this system);
//   the end belongs to its line, so "abc" CR LF is one line, not two.
// - A soft break (chr(141) LF, left by the memo editor's word wrap) is
//   ignored: the text is wrapped again at the width asked for.
// - A tab moves to the next multiple of the tab size.
// - With word wrap, a line that would pass the width ends after its last
//   blank; a blank that itself falls just past the width is swallowed; a
//   word longer than the width is cut. Without word wrap only line ends
//   end lines, and the part past the width is not shown.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace xb::io {

struct MemoFormat {
  int width = 79;
  int tab = 4;
  bool wrap = true;
};

// The arguments as the routines take them: a width < 1 is 79; a tab size
// < 1 is 1, and one not below the width is the width less one.
MemoFormat memo_format(long long width, long long tab, bool wrap);

// The line that begins at byte `pos`: the bytes [start, end) are shown,
// `next` is where the following line begins.
struct MemoSpan {
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t next = 0;
};
MemoSpan memo_span(std::string_view text, std::size_t pos, const MemoFormat& f);
// The line of a span as MEMOLINE shows it: tabs expanded, padded with
// blanks to the width (for walking a text once, span after span).
std::string memo_span_text(std::string_view text, const MemoSpan& s, const MemoFormat& f);

// MEMOLINE: line n (from 1) with tabs expanded, padded with blanks to the
// width; "" past the last line.
std::string memo_line(std::string_view text, const MemoFormat& f, long long line);
// MLCOUNT: how many lines the text has (0 for "").
long long memo_line_count(std::string_view text, const MemoFormat& f);
// MLPOS: the position (from 1) where line n begins; the length plus one
// past the last line.
long long memo_line_pos(std::string_view text, const MemoFormat& f, long long line);

}  // namespace xb::io
