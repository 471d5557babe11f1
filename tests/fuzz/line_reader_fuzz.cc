// The text viewer's line reader over any bytes: the first three bytes choose
// the maximum line length, fit mode and the block size, the rest is the
// file. Reading it forwards in chunks must give the lines a plain split
// gives, reading it backwards from the end exactly the same records, and
// counting to the end from a record as many records as follow it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "print/viewer/line_reader.h"
#include "print/viewer/line_walk.h"

namespace {

using print::viewer::LineRecord;

// The lines by the rules, all at once: CR LF, CR or LF end a line, TAB is a
// blank, long lines are cut at the maximum (only the first part kept
// without fit mode), a text after the last end is a line.
std::vector<LineRecord> plain_split(std::string_view bytes, int max, bool fit) {
  std::vector<LineRecord> out;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", start);
    std::size_t next = end;
    if (end == std::string_view::npos) {
      end = next = bytes.size();
    } else {
      next = end + ((bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? 2 : 1);
    }
    std::string text(bytes.substr(start, end - start));
    for (char& c : text) c = c == '\t' ? ' ' : c;
    const std::size_t m = static_cast<std::size_t>(max);
    if (text.empty()) out.push_back({static_cast<std::int64_t>(start), ""});
    for (std::size_t at = 0; at < text.size(); at += m) {
      out.push_back({static_cast<std::int64_t>(start + at), text.substr(at, m)});
      if (!fit) break;
    }
    start = next;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int max = 1 + data[0] % 64;
  const bool fit = data[1] & 1;
  const int block = 2 + data[2] % 40;
  const int chunk = 1 + (data[1] >> 1) % 8;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 3), size - 3);

  const std::vector<LineRecord> expected = plain_split(bytes, max, fit);
  print::viewer::LineReader ahead(print::viewer::testing::memory_reader(bytes), max, fit, block);
  if (print::viewer::testing::walk_forward(ahead, chunk) != expected) std::abort();
  print::viewer::LineReader back(print::viewer::testing::memory_reader(bytes), max, fit, block);
  if (print::viewer::testing::walk_backward(back, static_cast<std::int64_t>(bytes.size()), chunk) != expected)
    std::abort();
  for (const LineRecord& r : expected) {
    if (back.line_start(r.offset) > r.offset) std::abort();
  }
  // Counting from any record to the end meets the records that follow it.
  print::viewer::LineReader counter(print::viewer::testing::memory_reader(bytes), max, fit, block);
  for (std::size_t i = 0; i < expected.size(); i += 1 + expected.size() / 8) {
    std::int64_t last = -1;
    if (counter.count_to_end(expected[i].offset, last) != static_cast<std::int64_t>(expected.size() - i)) std::abort();
    if (last != expected.back().offset) std::abort();
  }
  return 0;
}
