#include "xbase/term/text_line.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "xbase/term/text_line_store.h"

namespace xb {

namespace {

// The widest gap a change opens at once: typing into a huge line moves its
// tail once per this many bytes typed, and holds no more room than this.
constexpr std::size_t kTextLineGapMax = 64 << 10;
// Room past the end given back to the allocator once it reaches this.
constexpr std::size_t kTextLineGiveBack = 256 << 10;
// An unused front this large may be lent out (text_store_give_front).
constexpr std::size_t kTextLineLendMin = 64 << 10;
constexpr std::size_t kTextLineMax = std::numeric_limits<std::uint32_t>::max();

std::uint32_t text_line_size(std::size_t n) {
  if (n > kTextLineMax) throw std::length_error("text line longer than 4 GB");
  return static_cast<std::uint32_t>(n);
}

char* text_line_block(std::size_t n) { return text_store_take(n); }

}  // namespace

TextLine::TextLine(std::string_view s) {
  end_ = gap_ = cap_ = text_line_size(s.size());
  data_ = text_line_block(s.size());
  if (!s.empty()) std::memcpy(data_, s.data(), s.size());
}

TextLine::TextLine(const TextLine& other) : TextLine(other.piece(0)) {}

TextLine::TextLine(TextLine&& other) noexcept
    : data_(other.data_), cap_(other.cap_), end_(other.end_), gap_(other.gap_), gap_size_(other.gap_size_) {
  other.data_ = nullptr;
  other.cap_ = other.end_ = other.gap_ = other.gap_size_ = 0;
}

TextLine& TextLine::operator=(const TextLine& other) {
  if (&other != this) *this = other.piece(0);
  return *this;
}

TextLine& TextLine::operator=(TextLine&& other) noexcept {
  if (&other == this) return *this;
  if (data_ != nullptr) text_store_give(data_, cap_);
  data_ = other.data_;
  cap_ = other.cap_;
  end_ = other.end_;
  gap_ = other.gap_;
  gap_size_ = other.gap_size_;
  other.data_ = nullptr;
  other.cap_ = other.end_ = other.gap_ = other.gap_size_ = 0;
  return *this;
}

TextLine::~TextLine() { text_store_give(data_, cap_); }

void TextLine::reserve_bytes(std::size_t n, bool exact) {
  if (n <= cap_) return;
  text_line_size(n);
  // Grown by half at least (unless asked exactly), so appending costs a
  // constant on average.
  const std::size_t want =
      exact ? n : std::min(kTextLineMax, std::max(n, static_cast<std::size_t>(cap_) + cap_ / 2));
  data_ = text_store_resize(data_, cap_, want);
  cap_ = static_cast<std::uint32_t>(want);
}

void TextLine::give_back_tail() {
  if (cap_ - end_ < kTextLineGiveBack) return;
  if (end_ == 0) {
    clear();
    return;
  }
  // A smaller block: in place, or for a large one the pages beyond unmapped.
  try {
    data_ = text_store_resize(data_, cap_, end_);
    cap_ = end_;
  } catch (const std::bad_alloc&) {
    // Kept as it is: the room is only not given back.
  }
}

void TextLine::move_gap(std::size_t at) {
  at = std::min(at, size());
  if (at < gap_) {
    std::memmove(data_ + at + gap_size_, data_ + at, gap_ - at);
  } else if (at > gap_) {
    std::memmove(data_ + gap_, data_ + gap_ + gap_size_, at - gap_);
  }
  gap_ = static_cast<std::uint32_t>(at);
}

void TextLine::widen_gap(std::size_t n) {
  if (gap_size_ >= n) return;
  const std::size_t more = std::max(n - gap_size_, std::min(size() / 2 + 16, kTextLineGapMax));
  reserve_bytes(static_cast<std::size_t>(end_) + more, true);  // the gap itself is the room
  const std::size_t after = gap_ + gap_size_;
  std::memmove(data_ + after + more, data_ + after, end_ - after);
  gap_size_ = static_cast<std::uint32_t>(gap_size_ + more);
  end_ = static_cast<std::uint32_t>(end_ + more);
}

void TextLine::insert(std::size_t pos, std::size_t n, char c) {
  if (n == 0) return;
  move_gap(pos);
  widen_gap(n);
  std::memset(data_ + gap_, c, n);
  gap_ = static_cast<std::uint32_t>(gap_ + n);
  gap_size_ = static_cast<std::uint32_t>(gap_size_ - n);
}

void TextLine::insert(std::size_t pos, std::string_view s) {
  if (s.empty()) return;
  move_gap(pos);
  widen_gap(s.size());
  std::memcpy(data_ + gap_, s.data(), s.size());
  gap_ = static_cast<std::uint32_t>(gap_ + s.size());
  gap_size_ = static_cast<std::uint32_t>(gap_size_ - s.size());
}

void TextLine::erase(std::size_t pos, std::size_t n) {
  if (pos >= size()) return;
  move_gap(pos);
  gap_size_ = static_cast<std::uint32_t>(gap_size_ + std::min(n, size() - pos));
  // Bytes taken off the front of a huge line (rows cut from it): its pages
  // there serve the blocks of those rows.
  if (gap_ == 0 && gap_size_ >= kTextLineLendMin && cap_ >= kTextStoreMapMin) {
    const std::size_t lent = text_store_give_front(data_, cap_, gap_size_);
    data_ += lent;
    cap_ = static_cast<std::uint32_t>(cap_ - lent);
    end_ = static_cast<std::uint32_t>(end_ - lent);
    gap_size_ = static_cast<std::uint32_t>(gap_size_ - lent);
  }
  // Bytes taken off the front of a huge line, a piece at a time: once the
  // gap outgrows what is left, the rest closes up and the room goes back.
  if (gap_size_ > kTextLineGiveBack && gap_size_ > size()) {
    move_gap(size());
    end_ = gap_;
    gap_size_ = 0;
    give_back_tail();
  }
}

void TextLine::resize(std::size_t n, char c) {
  if (n >= size()) {
    append(n - size(), c);
    return;
  }
  // Cut where it falls: no byte moves.
  if (n >= gap_) {
    end_ = static_cast<std::uint32_t>(n + gap_size_);
  } else {
    gap_ = end_ = static_cast<std::uint32_t>(n);
    gap_size_ = 0;
  }
  give_back_tail();
}

void TextLine::clear() {
  text_store_give(data_, cap_);
  data_ = nullptr;
  cap_ = end_ = gap_ = gap_size_ = 0;
}

void TextLine::shrink_to_fit() {
  if (cap_ == size()) return;
  *this = piece(0);
}

// Appending needs no gap move: the bytes after the gap end the block (an
// empty run when the gap is at the end).
TextLine& TextLine::operator+=(std::string_view s) {
  if (s.empty()) return *this;
  reserve_bytes(static_cast<std::size_t>(end_) + s.size());
  std::memcpy(data_ + end_, s.data(), s.size());
  end_ = static_cast<std::uint32_t>(end_ + s.size());
  return *this;
}

TextLine& TextLine::operator+=(char c) { return append(1, c); }

TextLine& TextLine::operator+=(const TextLine& s) {
  if (&s == this) return *this += str();
  if (s.empty()) return *this;
  reserve_bytes(static_cast<std::size_t>(end_) + s.size());
  std::memcpy(data_ + end_, s.data_, s.gap_);
  std::memcpy(data_ + end_ + s.gap_, s.data_ + s.gap_ + s.gap_size_, s.end_ - s.gap_ - s.gap_size_);
  end_ = static_cast<std::uint32_t>(end_ + s.size());
  return *this;
}

TextLine& TextLine::append(std::size_t n, char c) {
  if (n == 0) return *this;
  reserve_bytes(static_cast<std::size_t>(end_) + n);
  std::memset(data_ + end_, c, n);
  end_ = static_cast<std::uint32_t>(end_ + n);
  return *this;
}

std::string TextLine::substr(std::size_t pos, std::size_t n) const {
  std::string out;
  if (pos >= size()) return out;
  out.reserve(std::min(n, size() - pos));
  append_to(out, pos, n);
  return out;
}

TextLine TextLine::piece(std::size_t pos, std::size_t n) const {
  TextLine out;
  if (pos >= size()) return out;
  const std::size_t end = n >= size() - pos ? size() : pos + n;
  out.data_ = text_line_block(end - pos);
  out.cap_ = out.end_ = out.gap_ = static_cast<std::uint32_t>(end - pos);
  char* to = out.data_;
  if (pos < gap_) {
    const std::size_t k = std::min<std::size_t>(end, gap_) - pos;
    std::memcpy(to, data_ + pos, k);
    to += k;
  }
  if (end > gap_) {
    const std::size_t from = std::max<std::size_t>(pos, gap_);
    std::memcpy(to, data_ + from + gap_size_, end - from);
  }
  return out;
}

void TextLine::pieces(std::size_t pos, const std::size_t* ends, std::size_t count, TextLine* to) const {
  std::vector<std::size_t> sizes(count);
  std::vector<char*> blocks(count);
  for (std::size_t k = 0, at = pos; k < count; at = ends[k++]) sizes[k] = ends[k] - at;
  text_store_take_each(sizes.data(), count, blocks.data());
  for (std::size_t k = 0, at = pos; k < count; at = ends[k++]) {
    TextLine out;
    if (sizes[k] == 0) {
      to[k] = std::move(out);
      continue;
    }
    out.data_ = blocks[k];
    out.cap_ = out.end_ = out.gap_ = static_cast<std::uint32_t>(sizes[k]);
    char* into = out.data_;
    const std::size_t end = ends[k];
    if (at < gap_) {
      const std::size_t n = std::min<std::size_t>(end, gap_) - at;
      std::memcpy(into, data_ + at, n);
      into += n;
    }
    if (end > gap_) {
      const std::size_t from = std::max<std::size_t>(at, gap_);
      std::memcpy(into, data_ + from + gap_size_, end - from);
    }
    to[k] = std::move(out);
  }
}

std::string_view TextLine::view(std::size_t pos, std::size_t n) const {
  if (pos >= size()) return {};
  const std::size_t end = n >= size() - pos ? size() : pos + n;
  if (end <= gap_) return {data_ + pos, end - pos};
  if (pos >= gap_) return {data_ + pos + gap_size_, end - pos};
  return {};
}

std::size_t TextLine::find(char c, std::size_t from) const {
  for (std::size_t i = from; i < size(); ++i) {
    if ((*this)[i] == c) return i;
  }
  return npos;
}

std::size_t TextLine::rfind(char c, std::size_t from) const {
  if (empty()) return npos;
  for (std::size_t i = std::min(from, size() - 1) + 1; i-- > 0;) {
    if ((*this)[i] == c) return i;
  }
  return npos;
}

void TextLine::append_to(std::string& out) const { append_to(out, 0, npos); }

void TextLine::append_to(std::string& out, std::size_t pos, std::size_t n) const {
  if (pos >= size()) return;
  const std::size_t end = pos + std::min(n, size() - std::min(pos, size()));
  if (pos < gap_) out.append(data_ + pos, std::min<std::size_t>(end, gap_) - pos);
  if (end > gap_) {
    const std::size_t from = std::max<std::size_t>(pos, gap_);
    out.append(data_ + from + gap_size_, end - from);
  }
}

bool operator==(const TextLine& a, const TextLine& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

bool operator==(const TextLine& a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

std::ostream& operator<<(std::ostream& out, const TextLine& line) { return out << line.str(); }

}  // namespace xb
