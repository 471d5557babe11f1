/*
 * Turns a picture and a value into a template, and converts between values and the fixed-length
 * text that is edited under that template. make_edit_mask settles the type, functions, template
 * and decimal point, and the other methods work from those four. Editing and conversion both ask
 * editable() which positions belong to the user, and whatever it refuses is a literal. buffer_of
 * builds on blank_buffer, and value_of reads such a buffer back by the same positions, so a buffer
 * must be used with the mask that laid it out.
 */
#include "xbase/term/edit_mask.h"

#include <cmath>
#include <cstdlib>

#include "xbase/names.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/codepage.h"
#include "xbase/stdlib/dates.h"
#include "xbase/stdlib/numbers.h"

namespace xb {

namespace {

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Any type without its own case, NIL included, is edited as text.
char type_of(const Value& v) {
  switch (v.deref().type()) {
    case Type::Number:
      return 'N';
    case Type::Date:
      return 'D';
    case Type::Logical:
      return 'L';
    default:
      return 'C';
  }
}

// Expects a value already dereferenced and m.type and m.functions already set, because the text
// case looks for "!" among the functions.
std::string default_template(const EditMask& m, const Value& v) {
  switch (m.type) {
    case 'N': {
      const Number& n = v.number();
      const int dec = std::max(shown_decimals(n), 0);
      // The width counts the point as well: width 10 with 2 decimals leaves 10 - 2 - 1 = 7 integer
      // digits, giving "9999999.99". At least one integer digit is kept, however narrow the width.
      int digits = n.width > 0 ? n.width - dec - (dec > 0 ? 1 : 0) : 10;
      digits = std::max(digits, 1);
      std::string nines(static_cast<std::size_t>(digits), '9');
      if (dec > 0) nines.append(1, '.').append(static_cast<std::size_t>(dec), '9');
      return nines;
    }
    case 'D': {
      std::string t;
      // Separators of the date format are kept as literals, so "dd.mm.yy" becomes "99.99.99".
      for (char c : rt().settings.date_format) {
        const char u = ascii_upper(c);
        t += (u == 'D' || u == 'M' || u == 'Y') ? '9' : c;
      }
      return t;
    }
    case 'L':
      return "L";
    default:
      // A text gets exactly as many positions as it has characters, so an empty text or NIL gives
      // an empty template with nothing to edit.
      return std::string(v.is_string() ? v.str().size() : 0, m.has('!') ? '!' : 'X');
  }
}

}  // namespace

EditMask make_edit_mask(std::string_view picture, const Value& value) {
  const Value& v = value.deref();
  EditMask m;
  m.type = type_of(v);
  std::string_view tmpl = picture;
  if (!picture.empty() && picture[0] == '@') {
    const auto blank = picture.find(' ');
    // Without a blank, everything after "@" is functions and the template stays empty, so the
    // default one is used. With "@!R 999-999" the functions are "!R" and the template "999-999".
    const std::string_view functions = picture.substr(1, blank == std::string_view::npos ? picture.npos : blank - 1);
    tmpl = blank == std::string_view::npos ? std::string_view() : picture.substr(blank + 1);
    for (std::size_t i = 0; i < functions.size(); ++i) {
      const char f = ascii_upper(functions[i]);
      if (f == 'S') {
        int n = 0;
        while (i + 1 < functions.size() && is_digit(static_cast<unsigned char>(functions[i + 1]))) {
          // The cap of 10000 is applied at each digit, so a long run of digits cannot overflow the
          // int.
          n = std::min(n * 10 + (functions[++i] - '0'), 10000);
        }
        m.scroll = n;
      }
      if (!is_digit(static_cast<unsigned char>(f))) m.functions += f;
    }
  }
  // Must follow the loop over the functions, since default_template reads them.
  m.mask = tmpl.empty() ? default_template(m, v) : std::string(tmpl);
  // Only a number has a decimal point; in a date template such as "99.99.99" the dots stay plain
  // literals and decimal stays -1.
  if (m.type == 'N') {
    const auto dot = m.mask.find('.');
    m.decimal = dot == std::string::npos ? -1 : static_cast<int>(dot);
  }
  return m;
}

// Positions outside the template count as not editable, so callers may probe past either end. The
// same letter can be input or literal depending on the type: "X" takes input in a text but is a
// literal in a number or a date.
bool EditMask::editable(int pos) const {
  if (pos < 0 || pos >= static_cast<int>(mask.size())) return false;
  const char m = ascii_upper(mask[static_cast<std::size_t>(pos)]);
  switch (m) {
    case '9':
    case '#':
      return true;
    case '$':
    case '*':
      return type == 'N';
    case 'A':
    case 'N':
    case 'X':
    case 'L':
    case 'Y':
    case '!':
      return type != 'N' && type != 'D';
    default:
      return false;
  }
}

unsigned char EditMask::accept(int pos, unsigned char c) const {
  if (!editable(pos) || c < 32) return 0;
  const char m = ascii_upper(mask[static_cast<std::size_t>(pos)]);
  const unsigned char u = upper852(c);
  unsigned char out = 0;
  // Each case leaves out at 0 when the character does not fit the template letter. Logical letters
  // translate between the two spellings, so "Y" typed at an "L" position is stored as "T".
  switch (m) {
    case '9':
    case '$':
    case '*':
      out = is_digit(c) || (type == 'N' && (c == '-' || c == '+')) ? c : 0;
      break;
    case '#':
      out = is_digit(c) || c == ' ' || c == '+' || c == '-' ? c : 0;
      break;
    case 'A':
      out = is_alpha852(c) ? c : 0;
      break;
    case 'N':
      out = is_alpha852(c) || is_digit(c) ? c : 0;
      break;
    case 'X':
      out = c;
      break;
    case '!':
      out = u;
      break;
    case 'L':
      out = (u == 'T' || u == 'Y') ? 'T' : (u == 'F' || u == 'N') ? 'F' : 0;
      break;
    case 'Y':
      out = (u == 'T' || u == 'Y') ? 'Y' : (u == 'F' || u == 'N') ? 'N' : 0;
      break;
    default:
      break;
  }
  // Checked after the template letter, so "@A" narrows what the letter allows: a digit at an "X"
  // position is refused.
  if (out && has('A') && type == 'C' && !is_alpha852(out)) return 0;
  if (out && has('!')) out = upper852(out);
  return out;
}

std::string EditMask::blank_buffer() const {
  std::string b = mask;
  for (int i = 0; i < static_cast<int>(b.size()); ++i) {
    char& c = b[static_cast<std::size_t>(i)];
    if (editable(i)) {
      c = ' ';
    } else if (type == 'N') {
      if (i == decimal) {
        // With "@E" the point is shown as a comma, but decimal still marks its position and the
        // mask keeps its ".".
        c = has('E') ? ',' : '.';
      } else if (c == ',') {
        c = ' ';  // thousands separators show between digits only
      }
    }
  }
  return b;
}

std::string EditMask::buffer_of(const Value& value) const {
  const Value& v = value.deref();
  std::string b = blank_buffer();
  const int n = static_cast<int>(b.size());
  switch (type) {
    case 'N': {
      const double x = v.is_number() ? v.num() : 0;
      int decs = 0;
      // The number is rounded to as many decimals as the template has editable positions after the
      // point.
      for (int i = decimal + 1; decimal >= 0 && i < n; ++i) decs += editable(i);
      std::string text = str_number(Number{std::fabs(x), 0, 0}, 40, decs);
      text.erase(0, text.find_first_not_of(' '));
      const auto dot = text.find('.');
      std::string digits = text.substr(0, dot);
      const std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
      // The sign is dropped when nothing but zeros is left after rounding: -0.001 with two
      // decimals shows as 0.00.
      if (x < 0 && text.find_first_not_of("0.") != std::string::npos) digits = "-" + digits;
      // Integer digits right-aligned before the point, decimals after it.
      int k = static_cast<int>(digits.size());
      const int int_end = decimal >= 0 ? decimal : n;
      // Filled from the right, stepping over literals: 1234.5 in "999,999.99" puts 4, 3, 2 before
      // the point and 1 left of the comma, which with_separators then turns into "  1,234.50".
      for (int i = int_end - 1; i >= 0 && k > 0; --i) {
        if (editable(i)) b[static_cast<std::size_t>(i)] = digits[static_cast<std::size_t>(--k)];
      }
      // Digits, or a minus sign, left over mean the number is too wide, so every editable position
      // shows a star instead of a cut number.
      if (k > 0) {  // does not fit
        for (int i = 0; i < n; ++i) {
          if (editable(i)) b[static_cast<std::size_t>(i)] = '*';
        }
        return b;
      }
      std::size_t f = 0;
      for (int i = int_end + 1; i < n && f < fraction.size(); ++i) {
        if (editable(i)) b[static_cast<std::size_t>(i)] = fraction[f++];
      }
      return with_separators(b);
    }
    case 'D': {
      if (!v.is_date() || v.date().empty()) return b;
      const std::string text = dtoc(v.date());
      std::size_t t = 0;
      // Digits are taken from the formatted date in order and its separators skipped, so the
      // template may use other separators than the date format.
      for (int i = 0; i < n; ++i) {
        if (!editable(i)) continue;
        while (t < text.size() && !is_digit(static_cast<unsigned char>(text[t]))) ++t;
        if (t < text.size()) b[static_cast<std::size_t>(i)] = text[t++];
      }
      return b;
    }
    case 'L': {
      const bool on = v.is_logical() && v.logical();
      for (int i = 0; i < n; ++i) {
        if (editable(i)) {
          b[static_cast<std::size_t>(i)] = ascii_upper(mask[static_cast<std::size_t>(i)]) == 'Y' ? (on ? 'Y' : 'N') : (on ? 'T' : 'F');
          break;
        }
      }
      return b;
    }
    default: {
      const std::string s = v.is_string() ? v.str() : std::string();
      std::size_t next = 0;
      for (int i = 0; i < n; ++i) {
        if (!editable(i)) continue;
        // With "@R" literals use up no characters: "123456" in "999-999" gives "123-456". Without
        // it each position shows the character of the same index, so the "4" is hidden under the
        // literal and the result is "123-56 ".
        const std::size_t from = has('R') ? next++ : static_cast<std::size_t>(i);
        unsigned char c = from < s.size() ? static_cast<unsigned char>(s[from]) : ' ';
        if (has('!') || ascii_upper(mask[static_cast<std::size_t>(i)]) == '!') c = upper852(c);
        b[static_cast<std::size_t>(i)] = static_cast<char>(c);
      }
      return b;
    }
  }
}

std::string EditMask::with_separators(std::string buffer) const {
  // A thousands separator shows when a digit stands before it.
  bool digit_before = false;
  const int int_end = decimal >= 0 ? decimal : static_cast<int>(buffer.size());
  for (int i = 0; i < int_end && i < static_cast<int>(buffer.size()); ++i) {
    char& c = buffer[static_cast<std::size_t>(i)];
    if (editable(i)) {
      // Once a digit is seen the flag stays set for the rest of the integer part. A sign does not
      // set it, so no separator follows a lone minus.
      digit_before = digit_before || is_digit(static_cast<unsigned char>(c));
    } else if (mask[static_cast<std::size_t>(i)] == ',') {
      c = digit_before ? (has('E') ? '.' : ',') : ' ';
    }
  }
  return buffer;
}

// Collects the sign and digits before the point, blanks their positions and writes them back from
// the right. In "99999.99" the buffer "12   .  " becomes "   12.  ". They always fit, as each came
// from an editable position.
std::string EditMask::align_integer(std::string_view buffer) const {
  std::string b(buffer);
  const int int_end = decimal >= 0 ? decimal : static_cast<int>(b.size());
  std::string digits;
  bool minus = false;
  for (int i = 0; i < int_end; ++i) {
    if (!editable(i)) continue;
    const unsigned char c = static_cast<unsigned char>(b[static_cast<std::size_t>(i)]);
    if (c == '-') minus = true;
    if (is_digit(c)) digits += static_cast<char>(c);
    b[static_cast<std::size_t>(i)] = ' ';
  }
  // Leading zeros go but one digit stays: "007" becomes "7" and "000" becomes "0".
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() ? digits.size() - 1 : 0));
  if (minus) digits = "-" + digits;
  int k = static_cast<int>(digits.size());
  for (int i = int_end - 1; i >= 0 && k > 0; --i) {
    if (editable(i)) b[static_cast<std::size_t>(i)] = digits[static_cast<std::size_t>(--k)];
  }
  return with_separators(b);
}

Value EditMask::value_of(std::string_view buffer, const Value& like) const {
  const int n = static_cast<int>(std::min(buffer.size(), mask.size()));
  switch (type) {
    case 'N': {
      std::string whole, fraction;
      bool minus = false;
      int decs = 0;
      for (int i = 0; i < n; ++i) {
        if (!editable(i)) continue;
        const unsigned char c = static_cast<unsigned char>(buffer[static_cast<std::size_t>(i)]);
        if (c == '-') minus = true;
        if (decimal >= 0 && i > decimal) {
          ++decs;
          // A blank decimal counts as zero so later digits keep their place, whereas blanks among
          // the integer digits are skipped: "1 2.5 " reads as 12.50.
          fraction += is_digit(c) ? static_cast<char>(c) : '0';
        } else if (is_digit(c)) {
          whole += static_cast<char>(c);
        }
      }
      const std::string text = (whole.empty() ? "0" : whole) + "." + fraction;
      double x = std::strtod(text.c_str(), nullptr);
      if (minus) x = -x;
      const Value& l = like.deref();
      return Value::number(x, decs, l.is_number() ? l.number().width : 0);
    }
    case 'D': {
      bool blank = true;
      // A buffer with no typed character is the empty date; anything else goes to ctod with its
      // literals.
      for (int i = 0; i < n; ++i) blank = blank && (!editable(i) || buffer[static_cast<std::size_t>(i)] == ' ');
      return Value(blank ? Date{} : ctod(buffer));
    }
    case 'L': {
      for (int i = 0; i < n; ++i) {
        if (editable(i)) {
          const char c = buffer[static_cast<std::size_t>(i)];
          return Value(c == 'T' || c == 'Y');
        }
      }
      return Value(false);
    }
    default: {
      // Without "@R" the literals are part of the value; with it only the editable positions are,
      // mirroring buffer_of.
      if (!has('R')) return Value(std::string(buffer));
      std::string s;
      for (int i = 0; i < n; ++i) {
        if (editable(i)) s += buffer[static_cast<std::size_t>(i)];
      }
      return Value(s);
    }
  }
}

// Tells a blank field, which is a valid empty date, from one with typed characters that convert to
// an empty date.
bool EditMask::bad_date(std::string_view buffer) const {
  if (type != 'D') return false;
  const Value v = value_of(buffer, Value());
  if (!v.date().empty()) return false;
  for (int i = 0; i < static_cast<int>(std::min(buffer.size(), mask.size())); ++i) {
    if (editable(i) && buffer[static_cast<std::size_t>(i)] != ' ') return true;
  }
  return false;
}

}  // namespace xb
