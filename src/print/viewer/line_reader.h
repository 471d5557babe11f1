// Reading the lines of a text file forwards and backwards from any line,
// in blocks, without ever holding more than the lines asked for (READLN and
// the line-start search of the text viewer and the text printer).
//
// Lines end at CR LF (one end of two bytes), at a lone CR or at a lone LF;
// LF CR is two ends. A TAB becomes one blank; every other byte, NUL
// included, stays as it is. A non-empty text after the last line end is the
// last line; a file ending with a line end has no empty line after it.
//
// A line longer than the maximum length is cut at its start + k * maximum:
// in fit mode every part is a record of its own (the last one holds the
// rest); otherwise only the first part is a record and the rest is skipped.
// Backward reading finds the start of the line first, so it cuts exactly
// where forward reading does: for any file, reading it backwards from its
// end gives the records of reading it forwards, in reverse order.
//
// Records are named by the offset of their first byte. Forward reading
// starts at a record's offset; backward reading gives the records that lie
// before a record's offset (or before the end of the file).
//
// The line-start search remembers its last answer: a later search for an
// offset between that start and the offset it was made for is answered
// without reading, so paging back through a long line reads it once.
//
// A read error stops reading: the records read so far are returned and
// failed() is true until reset().
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace print::viewer {

struct LineRecord {
  std::int64_t offset = 0;  // of the first byte in the file, 0-based
  std::string text;
  bool operator==(const LineRecord&) const = default;
};

// Reads up to n bytes at an absolute offset into `into`; returns the number
// read (fewer only at the end of the file), or -1 on a read error.
using ReadAt = std::function<long long(std::int64_t offset, char* into, std::size_t n)>;

inline constexpr int kBlockSize = 2048;

class LineReader {
 public:
  // Over an open numeric file handle (xbase/io/handles.h); the handle's
  // position is left where it was.
  LineReader(int handle, int max_length, bool fit, int block_size = kBlockSize);
  LineReader(ReadAt read, int max_length, bool fit, int block_size = kBlockSize);

  // Up to n records, the first at `from` (which must be a record's offset).
  // Fewer than n: the end of the file was reached.
  std::vector<LineRecord> forward(std::int64_t from, int n);
  // Up to n records ending just before the record at `before` (or before
  // the end of the file when `before` is its size), in file order.
  std::vector<LineRecord> backward(std::int64_t before, int n);
  // How many records there are from the record at `from` to the end of the
  // file, walked without keeping their text; `last` gets the offset of the
  // last one (`from` when there is none). Stops early on a read error.
  std::int64_t count_to_end(std::int64_t from, std::int64_t& last);
  // The offset of the first byte of the line holding `offset`: after the
  // last line end before it, 0 when there is none.
  std::int64_t line_start(std::int64_t offset);

  // Forgets the cached block and line-start answer (the file changed) and
  // clears the error.
  void reset();

  int max_length() const { return max_; }
  bool fit() const { return fit_; }
  bool failed() const { return failed_; }
  // Bytes read from the file so far (for measuring).
  std::int64_t bytes_read() const { return bytes_read_; }

 private:
  // The byte at pos, or -1 at and past the end of the file (or on error).
  // `backwards` chooses the block that ends at pos rather than starts there.
  int at(std::int64_t pos, bool backwards);
  bool load(std::int64_t start);
  // Scans the line from `start` for its first end byte, keeping up to
  // `keep` bytes of its text (TABs as blanks). Returns where the text stops
  // and sets end_length: 1 or 2 for a line end there, 0 for the end of the
  // file (or an error), -1 when `limit` came first.
  std::int64_t scan_line(std::int64_t start, std::int64_t limit, std::size_t keep,
                         int& end_length, std::string& kept);
  // Appends the records of the line [start, end) whose text is `kept`.
  void cut_forward(std::int64_t start, std::int64_t end, const std::string& kept,
                   std::vector<LineRecord>& out, std::size_t n);
  std::string text(std::int64_t from, std::int64_t to);

  ReadAt read_;
  int max_;
  bool fit_;
  int block_;
  std::vector<char> buf_;
  std::int64_t buf_start_ = 0;
  std::int64_t buf_len_ = 0;
  bool buf_valid_ = false;
  std::int64_t eof_ = -1;  // known end of file, -1 while unknown
  bool failed_ = false;
  std::int64_t bytes_read_ = 0;
  std::int64_t found_start_ = -1;  // last line-start search: its answer
  std::int64_t found_for_ = -1;    // and the offset it was made for
};

}  // namespace print::viewer
