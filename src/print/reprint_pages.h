// The pages of a disk list to print again, found in its bytes (pure).
//
// A list file is its printer initialisation sequence (LSEQ bytes) and then
// its pages: page 1 begins right after the sequence and page n after the
// (n-1)th form feed. The file is read to its true end: byte 26 and NUL are
// data. A sequence length beyond the file's size takes the whole file.
//
// `select_pages(body, first, last)` over the bytes after the sequence gives
// the byte range [begin, end) of pages first..last: `end` is just after the
// form feed that ends page `last`, or the end of the body when the file ends
// first (`ended_by_form_feed` false). A body with fewer than first - 1 form
// feeds has nothing to print (`empty`). first < 1 counts as 1; last below
// first gives nothing.
//
// `next_list_line(body, from, end)` cuts the next line of the range: its
// text and its end, one of CR LF, LF CR, CR, LF, FF or none at the range's
// end. A form feed also ends a line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace print {

struct PageSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool ended_by_form_feed = false;
  bool empty = true;
};

PageSpan select_pages(std::string_view body, int first, int last);

enum class LineEnd { kNone, kCrLf, kLfCr, kCr, kLf, kFormFeed };

struct ListLine {
  std::string_view text;
  LineEnd end = LineEnd::kNone;
  std::size_t next = 0;  // where the following line begins
};

ListLine next_list_line(std::string_view body, std::size_t from, std::size_t end);

// The bytes of a line end (CR LF, LF CR, CR, LF, FF, "").
std::string_view line_end_bytes(LineEnd e);

}  // namespace print
