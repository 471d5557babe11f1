// The lines of a text file read a block at a time, cut as text_lines()
// (text_parse.h) cuts a whole text: CR LF, LF or a lone CR end a line, a
// last line without an end counts, an end-of-file mark (chr(26)) as the
// file's very last byte does not. It holds one block and the longest line,
// never the whole file.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>
#include <string_view>

namespace xb::io {

class TextLineReader {
 public:
  explicit TextLineReader(const std::string& path, std::size_t block = std::size_t{1} << 18);
  // False when the file cannot be opened for reading.
  bool is_open() const { return in_.is_open(); }
  // The next line, valid until the next call; false at the end of the file
  // or when a read fails (failed() then).
  bool next(std::string_view& line);
  bool failed() const { return failed_; }

 private:
  void fill();
  std::size_t line_end(std::size_t from);

  std::ifstream in_;
  std::size_t block_;
  std::string buffer_;
  std::size_t at_ = 0;  // where the next line begins in buffer_
  bool end_ = false;    // the file is read to its end
  static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
  std::size_t next_lf_ = kUnknown, next_cr_ = kUnknown;  // the next LF and CR found
  bool failed_ = false;
};

}  // namespace xb::io
