#include "xbase/io/text_line_reader.h"

namespace xb::io {

TextLineReader::TextLineReader(const std::string& path, std::size_t block)
    : in_(path, std::ios::binary), block_(block == 0 ? 1 : block) {}

void TextLineReader::fill() {
  buffer_.erase(0, at_);
  at_ = 0;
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

bool TextLineReader::next(std::string_view& line) {
  if (!in_.is_open() || failed_) return false;
  std::size_t from = at_;  // where the search for a line end goes on
  for (;;) {
    std::size_t i = from;
    while (i < buffer_.size() && buffer_[i] != '\r' && buffer_[i] != '\n') ++i;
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
