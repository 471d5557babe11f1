// How a field editor lays a value out for editing: the picture's functions
// and template, which positions take which characters, and the conversion
// between a value and its edit buffer.
//
// A picture is "@functions template" (either part optional): functions are
// letters after "@" up to the first blank ("!" upper case, "R" template
// literals are not part of a text value, "S<n>" show n columns and scroll,
// "K" clear on the first key, "A" letters only, "E" decimal comma, "Z" blank
// when zero, "D" date ...); the template has one character per position:
//   9 digit (a sign too in a number)   # digit, blank or sign
//   A letter   N letter or digit   X anything   ! anything, upper-cased
//   L logical T/F   Y logical Y/N   $ * digit of a number
// Any other template character is a literal shown as it is. Template
// letters count in either case.
//
// A field without a template gets one from its value: a text "X" per
// character ("!" with "@!"), a number "9" per integer digit, "." and a "9"
// per decimal (from its width and decimals, else ten integer digits), a date
// the SET DATE layout with "9" for its digits, a logical "L".
#pragma once

#include <string>
#include <string_view>

#include "xbase/value.h"

namespace xb {

struct EditMask {
  char type = 'C';        // C N D L
  std::string functions;  // the function letters, upper-cased ("!RS")
  int scroll = 0;         // columns shown with @S, 0 = the whole buffer
  std::string mask;       // one template character per buffer position
  int decimal = -1;       // number: the position of the decimal point, -1 none

  bool has(char function) const { return functions.find(function) != std::string::npos; }
  bool editable(int pos) const;
  // Whether a position takes a character, and the character it stores
  // (upper-cased, T/F or Y/N for logicals); 0 when refused.
  unsigned char accept(int pos, unsigned char c) const;

  // The edit buffer of a value, and the value of a buffer. `like` gives the
  // width of a number (its display width is kept) and the type wanted.
  std::string buffer_of(const Value& v) const;
  Value value_of(std::string_view buffer, const Value& like) const;
  // True when a date buffer holds something that is not a date.
  bool bad_date(std::string_view buffer) const;
  // A buffer with every editable position blank.
  std::string blank_buffer() const;
  // A number's buffer with the sign and digits typed before the decimal
  // point moved right up to it (what "." or "," does while typing).
  std::string align_integer(std::string_view buffer) const;
  // A number's buffer with its thousands separators shown where a digit
  // stands before them and blank elsewhere.
  std::string with_separators(std::string buffer) const;
};

// The mask of a picture for a value (the value decides the type and, when
// the picture has no template, the template).
EditMask make_edit_mask(std::string_view picture, const Value& value);

}  // namespace xb
