#include "xbase/term/text_line.h"

#include <algorithm>
#include <cstring>
#include <ostream>

namespace xb {

void TextLine::move_gap(std::size_t at) {
  at = std::min(at, size());
  char* p = bytes_.data();
  if (at < gap_) {
    std::memmove(p + at + gap_size_, p + at, gap_ - at);
  } else if (at > gap_) {
    std::memmove(p + gap_, p + gap_ + gap_size_, at - gap_);
  }
  gap_ = at;
}

void TextLine::widen_gap(std::size_t n) {
  if (gap_size_ >= n) return;
  // Grown by half the line at least, so typing costs a constant on average.
  const std::size_t more = std::max(n - gap_size_, size() / 2 + 16);
  bytes_.insert(gap_ + gap_size_, more, '\0');
  gap_size_ += more;
}

void TextLine::insert(std::size_t pos, std::size_t n, char c) {
  move_gap(pos);
  widen_gap(n);
  std::fill_n(bytes_.begin() + static_cast<std::ptrdiff_t>(gap_), n, c);
  gap_ += n;
  gap_size_ -= n;
}

void TextLine::insert(std::size_t pos, std::string_view s) {
  move_gap(pos);
  widen_gap(s.size());
  std::copy(s.begin(), s.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(gap_));
  gap_ += s.size();
  gap_size_ -= s.size();
}

void TextLine::erase(std::size_t pos, std::size_t n) {
  if (pos >= size()) return;
  move_gap(pos);
  gap_size_ += std::min(n, size() - pos);
}

void TextLine::resize(std::size_t n, char c) {
  if (n < size()) {
    move_gap(n);
    bytes_.resize(n);
    gap_size_ = 0;
  } else {
    append(n - size(), c);
  }
}

void TextLine::clear() {
  bytes_.clear();
  gap_ = 0;
  gap_size_ = 0;
}

// Appending needs no gap move: the bytes after the gap end the string (an
// empty run when the gap is at the end).
TextLine& TextLine::operator+=(std::string_view s) {
  bytes_.append(s);
  return *this;
}

TextLine& TextLine::operator+=(char c) { return append(1, c); }

TextLine& TextLine::operator+=(const TextLine& s) {
  if (&s == this) return *this += str();
  s.append_to(bytes_);
  return *this;
}

TextLine& TextLine::append(std::size_t n, char c) {
  bytes_.append(n, c);
  return *this;
}

std::string TextLine::substr(std::size_t pos, std::size_t n) const {
  std::string out;
  if (pos >= size()) return out;
  const std::size_t end = n >= size() - pos ? size() : pos + n;
  out.reserve(end - pos);
  if (pos < gap_) out.append(bytes_, pos, std::min(end, gap_) - pos);
  if (end > gap_) {
    const std::size_t from = std::max(pos, gap_);
    out.append(bytes_, from + gap_size_, end - from);
  }
  return out;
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

void TextLine::append_to(std::string& out) const {
  out.append(bytes_, 0, gap_);
  out.append(bytes_, gap_ + gap_size_);
}

void TextLine::append_to(std::string& out, std::size_t pos, std::size_t n) const {
  const std::size_t end = pos + std::min(n, size() - std::min(pos, size()));
  if (pos < gap_) out.append(bytes_, pos, std::min(end, gap_) - pos);
  if (end > gap_) {
    const std::size_t from = std::max(pos, gap_);
    out.append(bytes_, from + gap_size_, end - from);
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
