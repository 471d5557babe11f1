// One line of the text being edited, held with a gap at the place last
// changed: typing and deleting where the cursor stays costs a constant,
// whatever the line's length (a 10 MB text with no line end is one line);
// a change elsewhere first moves the gap there, which costs the distance.
//
// It offers the part of std::string's interface the editor uses, with the
// same meaning (positions from 0 counting the line's bytes, the gap never
// seen). Reading a byte or a size costs a constant; substr, find, rfind and
// str cost what they return or look through, never the line's length
// beyond it.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace xb {

class TextLine {
 public:
  static constexpr std::size_t npos = std::string::npos;

  TextLine() = default;
  TextLine(std::string s) : bytes_(std::move(s)), gap_(bytes_.size()) {}  // NOLINT: a line from its text
  TextLine(std::string_view s) : bytes_(s), gap_(bytes_.size()) {}        // NOLINT
  TextLine(const char* s) : bytes_(s), gap_(bytes_.size()) {}             // NOLINT

  std::size_t size() const { return bytes_.size() - gap_size_; }
  bool empty() const { return size() == 0; }
  char operator[](std::size_t i) const { return bytes_[i < gap_ ? i : i + gap_size_]; }
  char& operator[](std::size_t i) { return bytes_[i < gap_ ? i : i + gap_size_]; }
  char front() const { return (*this)[0]; }
  char back() const { return (*this)[size() - 1]; }

  void insert(std::size_t pos, std::size_t n, char c);
  void insert(std::size_t pos, std::string_view s);
  void erase(std::size_t pos, std::size_t n = npos);
  void resize(std::size_t n, char c = '\0');
  void clear();
  TextLine& operator+=(std::string_view s);
  TextLine& operator+=(char c);
  TextLine& operator+=(const std::string& s) { return *this += std::string_view(s); }
  TextLine& operator+=(const char* s) { return *this += std::string_view(s); }
  TextLine& operator+=(const TextLine& s);
  TextLine& append(std::string_view s) { return *this += s; }
  TextLine& append(std::size_t n, char c);

  // Bytes [pos, pos + n) (cut at the end).
  std::string substr(std::size_t pos, std::size_t n = npos) const;
  std::size_t find(char c, std::size_t from = 0) const;
  std::size_t rfind(char c, std::size_t from = npos) const;
  std::string str() const { return substr(0); }
  void append_to(std::string& out) const;
  // Bytes [pos, pos + n) (cut at the end) appended to `out`.
  void append_to(std::string& out, std::size_t pos, std::size_t n) const;

  friend bool operator==(const TextLine& a, const TextLine& b);
  friend bool operator==(const TextLine& a, std::string_view b);
  friend bool operator==(const TextLine& a, const std::string& b) { return a == std::string_view(b); }
  friend bool operator==(const TextLine& a, const char* b) { return a == std::string_view(b); }

 private:
  // Puts the gap before byte `at`.
  void move_gap(std::size_t at);
  // Makes the gap at least `n` bytes wide.
  void widen_gap(std::size_t n);

  // The line's bytes with the gap inside: [0, gap_) before it, [gap_ +
  // gap_size_, end) after it.
  std::string bytes_;
  std::size_t gap_ = 0;
  std::size_t gap_size_ = 0;
};

std::ostream& operator<<(std::ostream& out, const TextLine& line);

}  // namespace xb
