/*
 * Formats a value as text under a picture string. transform() parses the picture once into
 * function letters, a cut width and a template, then passes these to the formatter for the value's
 * type and finally applies the cut. Numbers take the longest path: the digits are laid into the
 * template from right to left, and the sign marks, parentheses and European separators are then
 * added to that finished text, in a fixed order.
 */
#include "xbase/stdlib/transform.h"

#include <algorithm>
#include <cmath>

#include "xbase/runtime.h"
#include "xbase/stdlib/codepage.h"
#include "xbase/stdlib/dates.h"
#include "xbase/stdlib/numbers.h"

namespace xb {

namespace {

constexpr int kMaxScrollWidth = 1 << 20;

struct Picture {
  std::string functions;  // upper-cased function letters, S excluded
  int scroll = 0;         // @S<n>; 0 when absent
  // A view into the caller's picture, not a copy, so a Picture must not outlive the string it was
  // parsed from.
  std::string_view tpl;

  bool has(char f) const { return functions.find(f) != std::string::npos; }
};

Picture parse_picture(std::string_view p) {
  Picture pic;
  if (p.empty() || p[0] != '@') {
    pic.tpl = p;
    return pic;
  }
  // Letters are read up to the first blank, and S also takes the digits after it: "@S10! XXX"
  // gives functions "!", scroll 10 and template "XXX".
  std::size_t i = 1;
  while (i < p.size() && p[i] != ' ') {
    char c = p[i++];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != 'S') {
      pic.functions += c;
      continue;
    }
    int n = 0;
    while (i < p.size() && p[i] >= '0' && p[i] <= '9') {
      // Capping at every digit keeps n * 10 within an int however many digits follow.
      n = std::min(n * 10 + (p[i] - '0'), kMaxScrollWidth);
      ++i;
    }
    pic.scroll = n;
  }
  if (i < p.size()) ++i;  // the blank between functions and template
  pic.tpl = p.substr(i);
  return pic;
}

bool is_text_slot(char t) {
  switch (t) {
    case 'A':
    case 'N':
    case 'X':
    case '9':
    case '#':
    case '!':
    case 'L':
    case 'Y': return true;
    default: return false;
  }
}

bool is_digit_slot(char t) { return t == '9' || t == '#' || t == '*' || t == '$'; }

std::string transform_text(const std::string& s, const Picture& pic) {
  std::string out;
  if (pic.tpl.empty()) {
    out = s;
  } else {
    out.reserve(pic.tpl.size());
    std::size_t src = 0;
    const bool insert_literals = pic.has('R');
    // "12345" through "99-999" gives "12-45 ": the hyphen uses up the 3, and the last slot finds
    // no character and becomes a blank. With R the hyphen uses up nothing, and the result is
    // "12-345".
    for (char t : pic.tpl) {
      if (is_text_slot(t)) {
        char c = src < s.size() ? s[src++] : ' ';
        if (t == '!') c = static_cast<char>(upper852(static_cast<unsigned char>(c)));
        out += c;
      } else {
        out += t;
        if (!insert_literals && src < s.size()) ++src;
      }
    }
  }
  if (pic.has('!')) out = upper852(out);
  return out;
}

// |value| laid into a numeric template; `negative` puts a minus before the
// digits. False when it does not fit (out then holds the asterisks).
bool fill_number_template(double value, bool negative_wanted, std::string_view tpl, std::string& out) {
  const std::size_t point = tpl.find('.');
  const std::size_t int_end = point == std::string_view::npos ? tpl.size() : point;
  int decimals = 0;
  int int_slots = 0;
  // Every digit place before the point counts as room for the integer part, but only 9 and # after
  // it count as decimals. The final loop must use the same test, or the fraction would shift.
  for (std::size_t i = 0; i < tpl.size(); ++i) {
    if (i < int_end && is_digit_slot(tpl[i])) ++int_slots;
    if (i > int_end && (tpl[i] == '9' || tpl[i] == '#')) ++decimals;
  }
  bool negative = false;
  const std::string text = decimal_text(value, decimals, negative);
  negative = negative && negative_wanted;
  const std::size_t dot = text.find('.');
  std::string int_digits = text.substr(0, dot);
  const std::string frac = dot == std::string::npos ? std::string() : text.substr(dot + 1);
  // A template such as ".99" has no integer place, so the lone zero of 0.5 is dropped rather than
  // counted as a digit that does not fit.
  if (int_digits == "0" && int_slots == 0) int_digits.clear();

  out.assign(tpl);
  // The minus needs a digit place of its own: -1234 does not fit "9999", though 1234 does.
  const int needed = static_cast<int>(int_digits.size()) + (negative ? 1 : 0);
  if (text.empty() || needed > int_slots) {
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (is_digit_slot(tpl[i]) || tpl[i] == ',') out[i] = '*';
    }
    return false;
  }
  // A * or $ among the integer places fills every leading blank with it.
  char fill = ' ';
  for (std::size_t i = 0; i < int_end; ++i) {
    if (tpl[i] == '*' || tpl[i] == '$') fill = tpl[i];
  }
  // Digits go in from the right, k being the next one to place and -1 when none is left. 1234.5 in
  // "999,999.99" becomes "  1,234.50". A comma place with no digits left takes the minus or the
  // fill, so -123 in "9,999" gives " -123".
  long k = static_cast<long>(int_digits.size()) - 1;
  bool sign_placed = !negative;
  for (std::size_t i = int_end; i-- > 0;) {
    const char t = tpl[i];
    if (is_digit_slot(t)) {
      if (k >= 0) {
        out[i] = int_digits[static_cast<std::size_t>(k--)];
      } else if (!sign_placed) {
        out[i] = '-';
        sign_placed = true;
      } else {
        out[i] = fill;
      }
    } else if (t == ',') {
      if (k >= 0) {
        out[i] = ',';
      } else if (!sign_placed) {
        out[i] = '-';
        sign_placed = true;
      } else {
        out[i] = fill;
      }
    }
  }
  std::size_t j = 0;
  for (std::size_t i = int_end + 1; i < tpl.size(); ++i) {
    if (tpl[i] == '9' || tpl[i] == '#') out[i] = j < frac.size() ? frac[j++] : '0';
  }
  return true;
}

std::string transform_number(const Number& n, const Picture& pic) {
  const bool has_template = std::any_of(pic.tpl.begin(), pic.tpl.end(), is_digit_slot);
  // @( puts the opening parenthesis of a negative number in the first
  // position, @) right before its digits.
  const bool paren = pic.has('(') || pic.has(')');
  // When both parentheses are asked for, "(" wins and the opening one goes in the first position.
  const bool paren_at_digits = !pic.has('(');
  const bool debit = pic.has('X');
  const bool negative = n.value < 0;
  // With parentheses or DB the sign is shown by those, not by a minus.
  const bool show_minus = !(paren || debit);

  std::string out;
  bool fits = true;
  if (has_template) {
    fits = fill_number_template(n.value, show_minus, pic.tpl, out);
  } else {
    Number shown = n;
    if (!show_minus) shown.value = std::fabs(n.value);
    out = str_number(shown);
    fits = out.find('*') == std::string::npos;
  }
  // Asterisks go back as they are, without parentheses, DB or CR.
  if (!fits) return out;

  if (pic.has('Z') && n.value == 0) return std::string(out.size(), ' ');
  if (pic.has('B')) {
    const std::size_t first = std::min(out.find_first_not_of(' '), out.size());
    out = out.substr(first) + std::string(first, ' ');
  }
  if (paren) {
    if (negative) {
      // The parenthesis replaces a leading blank, so one must exist; this also keeps the
      // subtraction below from going under zero. -5 in "9999" gives "(  5)" with "(" and "  (5)"
      // with ")".
      if (out.empty() || out[0] != ' ') return std::string(out.size() + 1, '*');
      const std::size_t open = paren_at_digits ? std::min(out.find_first_not_of(' '), out.size()) - 1 : 0;
      out[open] = '(';
      out += ')';
    } else {
      // The extra blank keeps positive numbers as wide as negative ones, so columns line up.
      out += ' ';
    }
  }
  if (debit && negative) out += " DB";
  if (pic.has('C') && n.value > 0) out += " CR";
  if (pic.has('E')) {
    // Both swaps happen in one pass; two separate replacements would turn every separator into the
    // same character. This follows the template work, which knows only the point as decimal mark.
    for (char& c : out) c = c == '.' ? ',' : c == ',' ? '.' : c;
  }
  return out;
}

std::string transform_date(Date d, const Picture& pic) {
  if (!pic.has('E')) return dtoc(d);
  // British order: day, month, year, with the century as SET CENTURY says.
  const std::string fmt = date_format();
  const bool century = fmt.find("yyyy") != std::string::npos;
  if (d.empty()) return century ? "  /  /    " : "  /  /  ";
  // The slices rely on the yyyymmdd order of dtos: 20240305 gives 05/03/2024, or 05/03/24 without
  // the century.
  const std::string s = dtos(d);
  return s.substr(6, 2) + "/" + s.substr(4, 2) + "/" + (century ? s.substr(0, 4) : s.substr(2, 2));
}

std::string transform_logical(bool b, const Picture& pic) {
  if (!pic.tpl.empty() && (pic.tpl[0] == 'Y' || pic.tpl[0] == 'y')) return b ? "Y" : "N";
  return b ? "T" : "F";
}

}  // namespace

std::string transform(const Value& value, std::string_view picture) {
  const Value& v = value.deref();
  const Picture pic = parse_picture(picture);
  std::string out;
  switch (v.type()) {
    case Type::String: out = transform_text(v.str(), pic); break;
    case Type::Number: out = transform_number(v.number(), pic); break;
    case Type::Date: out = transform_date(v.date(), pic); break;
    case Type::Logical: out = transform_logical(v.logical(), pic); break;
    default: return {};
  }
  if (pic.scroll > 0 && out.size() > static_cast<std::size_t>(pic.scroll)) out.resize(static_cast<std::size_t>(pic.scroll));
  return out;
}

}  // namespace xb
