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
//
// Memory: a line is 24 bytes plus one block of its bytes (none when empty,
// text_line_store.h: a short one rounded up to 16 bytes in a shared slab),
// sized when the line is made; a text of short lines pays little more than
// its bytes. The gap a change opens grows by half the line up to 64 KB, so
// a huge line does not double when typed in. Cutting a line short (resize
// to less) moves no bytes and gives back the room once it is large;
// erasing at the front of a huge line lends the pages it held there to the
// blocks of short lines (the rows cut from it) and closes the gap once the
// gap outgrows the bytes. A line holds at most 4 GB - 1 (std::length_error
// beyond).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace xb {

class TextLine {
 public:
  static constexpr std::size_t npos = std::string::npos;

  TextLine() = default;
  TextLine(std::string_view s);  // NOLINT: a line from its text
  TextLine(const std::string& s) : TextLine(std::string_view(s)) {}  // NOLINT
  TextLine(const char* s) : TextLine(std::string_view(s)) {}         // NOLINT
  TextLine(const TextLine& other);
  TextLine(TextLine&& other) noexcept;
  TextLine& operator=(const TextLine& other);
  TextLine& operator=(TextLine&& other) noexcept;
  ~TextLine();

  std::size_t size() const { return end_ - gap_size_; }
  bool empty() const { return size() == 0; }
  char operator[](std::size_t i) const { return data_[i < gap_ ? i : i + gap_size_]; }
  char& operator[](std::size_t i) { return data_[i < gap_ ? i : i + gap_size_]; }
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
  // The same as a line of its own (one block, exactly sized).
  TextLine piece(std::size_t pos, std::size_t n = npos) const;
  // Pieces [pos, ends[0]), [ends[0], ends[1]), ... [ends[count - 2],
  // ends[count - 1]) (ends rising, within the line) into to[0], ...,
  // to[count - 1]: as many piece() calls, their blocks taken at once.
  void pieces(std::size_t pos, const std::size_t* ends, std::size_t count, TextLine* to) const;
  std::size_t find(char c, std::size_t from = 0) const;
  std::size_t rfind(char c, std::size_t from = npos) const;
  std::string str() const { return substr(0); }
  // Bytes [pos, pos + n) (cut at the end) in place, when the gap does not
  // fall among them; else an empty view.
  std::string_view view(std::size_t pos, std::size_t n) const;
  void append_to(std::string& out) const;
  // Bytes [pos, pos + n) (cut at the end) appended to `out`.
  void append_to(std::string& out, std::size_t pos, std::size_t n) const;

  // The bytes the line holds, gap included (what it costs in memory).
  std::size_t capacity() const { return cap_; }
  // Room for `n` bytes without another block.
  void reserve(std::size_t n) { reserve_bytes(n, true); }
  // Gives back every byte the line does not use (the gap closed).
  void shrink_to_fit();

  friend bool operator==(const TextLine& a, const TextLine& b);
  friend bool operator==(const TextLine& a, std::string_view b);
  friend bool operator==(const TextLine& a, const std::string& b) { return a == std::string_view(b); }
  friend bool operator==(const TextLine& a, const char* b) { return a == std::string_view(b); }

 private:
  // Puts the gap before byte `at`.
  void move_gap(std::size_t at);
  // Makes the gap at least `n` bytes wide.
  void widen_gap(std::size_t n);
  // Room for `n` bytes in all (the block reallocated when smaller).
  void reserve_bytes(std::size_t n, bool exact = false);
  // Returns the room past the end once it is large.
  void give_back_tail();

  // [0, gap_) before the gap, [gap_ + gap_size_, end_) after it, in a block
  // of cap_ bytes from malloc.
  char* data_ = nullptr;
  std::uint32_t cap_ = 0;
  std::uint32_t end_ = 0;
  std::uint32_t gap_ = 0;
  std::uint32_t gap_size_ = 0;
};

std::ostream& operator<<(std::ostream& out, const TextLine& line);

}  // namespace xb
