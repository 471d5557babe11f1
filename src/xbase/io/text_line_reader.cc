#include "xbase/io/text_line_reader.h"

#include <algorithm>
#include <cstring>

namespace xb::io {

TextLineReader::TextLineReader(const std::string& path, std::size_t block)
    : in_(path, std::ios::binary), block_(block == 0 ? 1 : block) {}

void TextLineReader::fill() {
  buffer_.erase(0, at_);
  at_ = 0;
  next_lf_ = next_cr_ = kUnknown;
  const std::size_t kept = buffer_.size();
  buffer_.resize(kept + block_);
  in_.read(buffer_.data() + kept, static_cast<std::streamsize>(block_));
  const auto got = static_cast<std::size_t>(in_.gcount());
  buffer_.resize(kept + got);
  if (got < block_) {
    end_ = true;
    failed_ = in_.bad();
  }
}

// The first CR or LF from `from` on (the buffer's size when none). Where
// the next of each lies is kept, so that a file of LF ends is not searched
// to the end of the block for a CR at every line, nor the other way round.
std::size_t TextLineReader::line_end(std::size_t from) {
  const char* const data = buffer_.data();
  const std::size_t size = buffer_.size();
  const auto find = [&](char c, std::size_t& kept) {
    if (kept == kUnknown || kept < from) {
      const void* p = from < size ? std::memchr(data + from, c, size - from) : nullptr;
      kept = p ? static_cast<std::size_t>(static_cast<const char*>(p) - data) : size;
    }
    return kept;
  };
  return std::min(find('\n', next_lf_), find('\r', next_cr_));
}

bool TextLineReader::next(std::string_view& line) {
  if (!in_.is_open() || failed_) return false;
  std::size_t from = at_;  // where the search for a line end goes on
  for (;;) {
    const std::size_t i = line_end(from);
    // A CR at the end of what is read may be the first half of CR LF.
    if (i < buffer_.size() && !(buffer_[i] == '\r' && i + 1 == buffer_.size() && !end_)) {
      line = std::string_view(buffer_).substr(at_, i - at_);
      at_ = i + 1;
      if (buffer_[i] == '\r' && at_ < buffer_.size() && buffer_[at_] == '\n') ++at_;
      return true;
    }
    if (end_) {
      std::size_t stop = buffer_.size();
      if (stop > at_ && buffer_[stop - 1] == '\x1A') --stop;
      if (at_ >= stop) return false;
      line = std::string_view(buffer_).substr(at_, stop - at_);
      at_ = buffer_.size();
      return true;
    }
    const std::size_t searched = i - at_;
    fill();
    if (failed_) return false;
    from = at_ + searched;
  }
}

}  // namespace xb::io
