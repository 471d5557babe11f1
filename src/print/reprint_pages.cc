/*
 * Finds the bytes of a page range in a list body and cuts that range into lines. A caller takes
 * begin and end from select_pages, then calls next_list_line repeatedly, passing each returned
 * next as the new from until it reaches end. Line texts are views into the body, so the body must
 * outlive them.
 */
#include "print/reprint_pages.h"

namespace print {

namespace {
constexpr char kFormFeed = '\f';
}

PageSpan select_pages(std::string_view body, int first, int last) {
  PageSpan s;
  if (first < 1) first = 1;
  if (last < first) return s;
  std::size_t pos = 0;
  for (int page = 1; page < first; ++page) {
    const std::size_t ff = body.find(kFormFeed, pos);
    if (ff == std::string_view::npos) return s;
    pos = ff + 1;
  }
  if (pos >= body.size()) return s;  // the wanted page holds no byte
  s.begin = pos;
  s.empty = false;
  // With body "a\fb\fc" and pages 2 to 2, begin is 2 and the loop leaves pos at 4, just past the
  // second form feed.
  for (int page = first; page <= last; ++page) {
    const std::size_t ff = body.find(kFormFeed, pos);
    if (ff == std::string_view::npos) {
      s.end = body.size();
      s.ended_by_form_feed = false;
      return s;
    }
    pos = ff + 1;
  }
  s.end = pos;
  s.ended_by_form_feed = true;
  return s;
}

ListLine next_list_line(std::string_view body, std::size_t from, std::size_t end) {
  ListLine l;
  if (end > body.size()) end = body.size();
  std::size_t i = from;
  while (i < end && body[i] != '\r' && body[i] != '\n' && body[i] != kFormFeed) ++i;
  // The clamped offset keeps substr from throwing when from lies beyond the body.
  l.text = body.substr(from < end ? from : end, i > from ? i - from : 0);
  if (i >= end) {
    l.next = end;
    return l;
  }
  const char c = body[i];
  // A pair must fit before end; a CR as the range's last byte counts alone.
  const bool pair = i + 1 < end && ((c == '\r' && body[i + 1] == '\n') || (c == '\n' && body[i + 1] == '\r'));
  l.end = c == kFormFeed ? LineEnd::kFormFeed
          : pair         ? (c == '\r' ? LineEnd::kCrLf : LineEnd::kLfCr)
          : c == '\r'    ? LineEnd::kCr
                         : LineEnd::kLf;
  l.next = i + (pair ? 2 : 1);
  return l;
}

std::string_view line_end_bytes(LineEnd e) {
  switch (e) {
    case LineEnd::kCrLf: return "\r\n";
    case LineEnd::kLfCr: return "\n\r";
    case LineEnd::kCr: return "\r";
    case LineEnd::kLf: return "\n";
    case LineEnd::kFormFeed: return "\f";
    case LineEnd::kNone: break;
  }
  return {};
}

}  // namespace print
