/*
 * Rounds, divides and distributes amounts, spells them out in Romanian words, and formats or
 * increments numbers held as text. For the words, a number or text is first reduced to a sign,
 * whole digits and cents; the digits are then read in groups of three and joined, with optional
 * breaking into lines filled with dashes. Working on digits keeps the spelling free of binary
 * fractions. The registration at the end applies defaults for missing arguments and gives rounded
 * results their decimal count.
 */
#include "framework/services/number_tools.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "framework/services/blanks.h"
#include "framework/services/end.h"
#include "xbase/stdlib/numbers.h"
#include "xbase/stdlib/transform.h"

namespace services {

namespace {

// Both tables are indexed by digit. The second holds the forms used before "zeci" and "sprezece",
// as in "saizeci" against plain "sase".
constexpr const char* kUnits[] = {"", "unu", "doi", "trei", "patru", "cinci", "sase", "sapte", "opt", "noua"};
constexpr const char* kTens[] = {"", "un", "doua", "trei", "patru", "cinci", "sai", "sapte", "opt", "noua"};

// One step in the last kept decimal: 0.01 for 2, and 10 for -1.
double unit(int decimals) { return std::pow(10.0, -decimals); }

// Only 1 and 2 change with gender; neuter gives "unu" but "doua".
std::string unit_word(int n, char gender) {
  if (n == 1) return gender == 'F' ? "una" : "unu";
  if (n == 2) return gender == 'M' ? "doi" : "doua";
  return kUnits[n];
}

// Takes 0 to 999, with 0 giving "". For 342 and 'M' it joins "treisute", "patruzeci" and "sidoi".
std::string hundreds_and_tens(int n, char gender) {
  std::string out;
  const int h = n / 100;
  if (h == 1) {
    out = "unasuta";
  } else if (h == 2) {
    out = "douasute";
  } else if (h >= 3) {
    out = std::string(kUnits[h]) + "sute";
  }
  const int r = n % 100;
  if (r >= 1 && r <= 9) {
    out += unit_word(r, gender);
  } else if (r == 10) {
    out += "zece";
  } else if (r >= 11 && r <= 19) {
    // The teens do not follow the gender: 12 is "douasprezece" for all three.
    out += std::string(kTens[r % 10]) + "sprezece";
  } else if (r >= 20) {
    out += std::string(kTens[r / 10]) + "zeci";
    if (r % 10) out += "si" + unit_word(r % 10, gender);
  }
  return out;
}

// Pads with "-" to the next multiple of the width.
void pad_line(std::string& text, int width) {
  const std::size_t w = static_cast<std::size_t>(width);
  if (text.size() % w) text.append(w - text.size() % w, '-');
}

// Gives the full width, never 0, when the text ends exactly at a line's end. The width must not be
// 0.
std::size_t room_left(const std::string& text, int width) {
  const std::size_t w = static_cast<std::size_t>(width);
  return w - text.size() % w;
}

std::string stars(int width) { return width ? std::string(static_cast<std::size_t>(width), '*') : "***"; }

// The words of a number's groups of three digits (no leading zeros, at most
// twelve digits) appended to `text`; with a width, a group that does not fit
// on the current line starts the next one.
void append_words(std::string& text, std::string digits, int width, char gender) {
  while (digits.size() % 3) digits.insert(digits.begin(), '0');
  // Leading zeros have filled the first group, so 12005 is read as "012" and "005", giving
  // "douasprezecemiicinci".
  const std::size_t groups = digits.size() / 3;
  for (std::size_t g = 0; g < groups; ++g) {
    const int level = static_cast<int>(groups - 1 - g);
    const int v = std::stoi(digits.substr(g * 3, 3));
    // A group of zeros adds neither digits nor its scale word: 1000005 is "unmilioncinci".
    if (v == 0) continue;
    std::string words;
    switch (level) {
      case 0:
        words = hundreds_and_tens(v, gender);
        break;
      case 1:
        words = v == 1 ? "unamie" : hundreds_and_tens(v, 'F') + "mii";
        // Thousands are feminine and the larger scales neuter: 21 gives "douazecisiunamii" here
        // but "douazecisiunumilioane" below.
        break;
      case 2:
        words = v == 1 ? "unmilion" : hundreds_and_tens(v, 'N') + "milioane";
        break;
      default:
        words = v == 1 ? "unmiliard" : hundreds_and_tens(v, 'N') + "miliarde";
        break;
    }
    // No break is made at the start of a line, and a group is never split across two lines.
    if (width && !text.empty() && room_left(text, width) < words.size() &&
        room_left(text, width) != static_cast<std::size_t>(width)) {
      pad_line(text, width);
    }
    text += words;
  }
}

// " " + piece, or with a width and fewer than `room` positions left on the
// line, the line padded with "-" and the piece on the next.
void append_piece(std::string& text, const std::string& piece, int width, std::size_t room) {
  // The room is the caller's figure, not the piece's length: 4 holds " lei" and 8 holds " 50
  // bani".
  if (width && room_left(text, width) < room) {
    pad_line(text, width);
    text += piece;
  } else {
    text += " " + piece;
  }
}

// An amount as decimal digits: the sign, the whole part without leading
// zeros ("" for zero) and, when asked for, the two-digit cents.
struct DecimalAmount {
  bool negative = false;
  std::string whole;
  std::string cents = "00";
};

DecimalAmount split_digits(std::string whole, std::string fraction, bool negative) {
  DecimalAmount a;
  // For "000" the search finds nothing and the bound by size erases the whole text; "007" becomes
  // "7".
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  a.whole = whole;
  if (!fraction.empty()) a.cents = fraction;
  // The sign is dropped when all digits are zero, so an amount that rounds to nothing is not read
  // as "minus zero".
  a.negative = negative && (!a.whole.empty() || a.cents.find_first_not_of('0') != std::string::npos);
  return a;
}

// A number rounded to `decimals` (0 or 2) decimals; an infinite one counts
// as too large to read.
DecimalAmount amount_of_number(double x, int decimals) {
  // Thirteen digits exceed the twelve that can be read, so the callers print stars; a NaN takes
  // the same way.
  if (!std::isfinite(x)) return split_digits(std::string(13, '9'), {}, false);
  // The fraction is cut before the conversion to text could round it: 3.9 reads as 3.
  if (decimals == 0) x = std::trunc(x);
  bool negative = false;
  const std::string text = xb::decimal_text(x, decimals, negative);
  const std::size_t point = text.find('.');
  if (point == std::string::npos) return split_digits(text, {}, negative);
  return split_digits(text.substr(0, point), text.substr(point + 1, 2), negative);
}

// A text amount: blank reads as 0; otherwise blanks, an optional "-",
// digits and an optional "." with digits, or the program ends. The cents
// are rounded half away from zero in decimal (`cents` 2); without them the
// fraction is cut off.
DecimalAmount amount_of_text(const std::string& raw, std::optional<int> cents) {
  const std::string t = trim(raw);
  std::size_t i = 0;
  const bool negative = i < t.size() && t[i] == '-';
  if (negative) ++i;
  const std::size_t whole_from = i;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
  std::string whole = t.substr(whole_from, i - whole_from);
  std::string fraction;
  if (i < t.size() && t[i] == '.') {
    const std::size_t from = ++i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
    fraction = t.substr(from, i - from);
  }
  // Refuses leftovers as in "12a" and a lone "-" or "."; ".5" passes, and a blank text passes as
  // zero.
  if (!t.empty() && (i != t.size() || (whole.empty() && fraction.empty()))) H_END(1, "parametru h_NrLitere");
  if (!cents) return split_digits(whole, {}, negative);
  // The third decimal alone decides the rounding, and must be read before the fraction is cut to
  // two digits.
  const bool up = fraction.size() > 2 && fraction[2] >= '5';
  // Pads as well as cuts: "5" becomes "50" and "567" becomes "56".
  fraction.resize(2, '0');
  std::string digits = whole + fraction;
  if (up) {
    // The carry runs through trailing nines. "9.995" gives the digits "999", which turn to "000"
    // and get a leading "1", so the result is 10 and "00".
    std::size_t k = digits.size();
    while (k > 0 && digits[k - 1] == '9') digits[--k] = '0';
    if (k == 0) {
      digits.insert(digits.begin(), '1');
    } else {
      ++digits[k - 1];
    }
  }
  return split_digits(digits.substr(0, digits.size() - 2), digits.substr(digits.size() - 2), negative);
}

std::string swap_points(std::string s) {
  for (char& c : s) {
    if (c == '.') {
      c = ',';
    } else if (c == ',') {
      c = '.';
    }
  }
  return s;
}

}  // namespace

// Rounds toward zero: the nearest value is taken first and moved back one step if it grew. 2.37 to
// one decimal goes to 2.4, then 2.3; -2.37 gives -2.3.
double DROUND(double x, int n) {
  double r = xb::round_half_away(x, n);
  // A value that already counts as having n decimals is not moved, so binary noise does not cost
  // it a whole step.
  if (std::fabs(r) > std::fabs(x) && !xb::is_decimal_number(x, n)) {
    r = xb::round_half_away(r - std::copysign(unit(n), x), n);
  }
  return r;
}

// Rounds away from zero, the mirror of DROUND: 2.31 to one decimal goes to 2.3, then 2.4.
double UROUND(double x, int n) {
  double r = xb::round_half_away(x, n);
  if (std::fabs(r) < std::fabs(x) && !xb::is_decimal_number(x, n)) {
    r = xb::round_half_away(r + std::copysign(unit(n), x), n);
  }
  return r;
}

// A nonzero value never becomes 0: 0.2 gives 1 and -0.2 gives -1.
double TROUND(double x) {
  if (x > 0 && x < 1) return 1;
  if (x < 0 && x > -1) return -1;
  return xb::round_half_away(x, 0);
}

double OROUND(double x) {
  // Negative values and traces below half of the fourth decimal give 0; anything larger gives at
  // least 1, so 0.0001 gives 1 and 0.00004 gives 0.
  if (xb::round_half_away(x, 4) <= 0) return 0;
  return std::max(1.0, xb::round_half_away(x, 0));
}

double H_DIV(double a, double b, std::optional<int> decimals) {
  // The divisor is rounded before the zero test, so 0.004 with 2 decimals gives 0 rather than a
  // huge quotient.
  if (decimals) b = xb::round_half_away(b, *decimals);
  if (b == 0) return 0;
  const double q = a / b;
  return decimals ? xb::round_half_away(q, *decimals) : q;
}

// Multiplies each weight by the factor, rounds it, and puts the rounding difference on one item so
// the sum meets the total. Weights 1, 1, 1 with factor 33.3333, total 100 and 2 decimals give
// 33.34, 33.33, 33.33.
std::vector<double> H_REPARTN(std::optional<double> total, const std::vector<double>& weights, double factor,
                              int decimals) {
  std::vector<double> items;
  for (double w : weights) items.push_back(xb::round_half_away(w * factor, decimals));
  if (!total || items.empty()) return items;
  double rest = *total;
  // Rounding after each subtraction keeps binary errors from piling up in the rest.
  for (double v : items) rest = xb::round_half_away(rest - v, decimals);
  std::size_t largest = 0;
  for (std::size_t i = 1; i < items.size(); ++i) {
    // Size is compared without sign, and on a tie the earliest item takes the difference.
    if (std::fabs(items[i]) > std::fabs(items[largest])) largest = i;
  }
  items[largest] = xb::round_half_away(items[largest] + rest, decimals);
  return items;
}

std::string H_NRLITERE(const xb::Value& number, int width, std::string_view gender_in) {
  DecimalAmount a;
  if (number.is_number()) {
    a = amount_of_number(number.num(), 0);
  } else if (number.is_string()) {
    a = amount_of_text(number.str(), std::nullopt);
  } else {
    H_END(1, "parametru h_NrLitere");
  }
  // A group has at most 33 letters, as in "cincisutecincizecisicincimilioane", so from 35 up each
  // fits on one line. Smaller widths turn line breaking off.
  if (width < 35) width = 0;
  if (a.whole.size() > 12) return stars(width);
  std::string text = a.negative && !a.whole.empty() ? "minus " : "";
  if (a.whole.empty()) return "zero";
  // Any gender other than "F" or "N" reads as masculine.
  append_words(text, a.whole, width, gender_in == "F" ? 'F' : gender_in == "N" ? 'N' : 'M');
  return text;
}

// Reads 21.5 without a currency as "Douazecisiunu lei 50 bani". With a named currency the name
// follows the number as given and the cents stand without "bani".
std::string H_MONLITERE(const xb::Value& amount, const xb::Value& currency, int width) {
  DecimalAmount a;
  if (amount.is_number()) {
    a = amount_of_number(amount.num(), 2);
  } else if (amount.is_string()) {
    a = amount_of_text(amount.str(), 2);
  } else {
    H_END(1, "parametru h_LeiLiter");
  }
  if (width < 35) width = 0;
  const bool default_currency = !currency.is_string() || trim(currency.str()).empty();
  const std::string name = default_currency ? "lei" : currency.str();
  std::string text;
  if (a.whole.size() > 12) {
    // Too large to read: stars and the currency, no sign and no fraction.
    text = stars(width);
    append_piece(text, name, width, 4);
  } else {
    if (a.negative) text = "minus ";
    // The singular is used only for the default currency and a whole part of exactly 1, whatever
    // the cents.
    if (default_currency && a.whole == "1") {
      text += "un leu";
    } else {
      if (a.whole.empty()) {
        text += "zero";
      } else {
        append_words(text, a.whole, width, 'M');
      }
      append_piece(text, name, width, 4);
    }
    append_piece(text, default_currency ? a.cents + " bani" : a.cents, width, 8);
  }
  if (width) {
    const std::size_t w = static_cast<std::size_t>(width);
    // At least one dash is always added: with width 35, 60 characters grow to 70 and 70 grow to
    // 105.
    text.resize((text.size() / w + 1) * w, '-');
  }
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

// The NIL currency selects "lei" and "bani".
std::string H_LEILITERE(const xb::Value& amount, int width) { return H_MONLITERE(amount, xb::Value(), width); }

std::string H_TRANSFORM(const xb::Value& v, std::string_view picture) {
  std::string p(picture);
  const std::size_t blank = p.find(' ');
  // A function part such as "@E " ends at the first blank and is left alone; without a blank the
  // whole picture is swapped.
  const std::size_t from = blank == std::string::npos ? 0 : blank + 1;
  p = p.substr(0, from) + swap_points(p.substr(from));
  // The picture "999.999,99" is passed on as "999,999.99"; 1234.5 then comes back as "1,234.50"
  // and is swapped to "1.234,50", after leading blanks.
  return swap_points(xb::transform(v, p));
}

std::string STR0(double n, int width, int decimals) {
  bool negative = false;
  // Called only to learn the sign after rounding; its text is not used.
  xb::decimal_text(n, decimals, negative);
  if (negative) {
    // The sign takes one place of the width, so -5 in width 4 becomes "005" and then "-005".
    std::string s = STR0(-n, width - 1, decimals);
    s.insert(s.begin(), '-');
    return s;
  }
  n = std::fabs(n);  // a negative that rounds to zero has no sign
  std::string s = xb::str_number(xb::Number{n, 0, static_cast<std::int8_t>(decimals)}, width, decimals);
  for (char& c : s) {
    if (c == ' ') c = '0';
  }
  return s;
}

// Adds one to the last run of digits and keeps the text around it: "FA099/A" becomes "FA100/A".
// The length never changes, so "A99" wraps to "A00"; a text without digits comes back as it was.
std::string H_INCNRDOC(std::string_view number) {
  std::string s(number);
  const std::size_t last = s.find_last_of("0123456789");
  if (last == std::string::npos) return s;
  std::size_t first = last;
  while (first > 0 && std::isdigit(static_cast<unsigned char>(s[first - 1]))) --first;
  // The index is tested before it is lowered, so the loop also ends properly when the run starts
  // at position 0.
  for (std::size_t i = last + 1; i-- > first;) {
    if (s[i] == '9') {
      s[i] = '0';
    } else {
      ++s[i];
      break;
    }
  }
  return s;
}

// The functions that can end the program on a bad argument, those giving amounts in words, are
// registered without Purity::Pure.
void register_number_tool_functions(xb::Registry& r) {
  using xb::Args;
  using xb::Purity;
  using xb::Value;
  auto decimals = [](const Args& a, std::size_t i) { return static_cast<int>(a.integer(i, 0)); };
  r.add("DROUND", [=](Args& a) -> Value { return xb::round_number(DROUND(a.num(0), decimals(a, 1)), decimals(a, 1)); },
        Purity::Pure);
  r.add("UROUND", [=](Args& a) -> Value { return xb::round_number(UROUND(a.num(0), decimals(a, 1)), decimals(a, 1)); },
        Purity::Pure);
  r.add("TROUND", [](Args& a) -> Value { return xb::round_number(TROUND(a.num(0)), 0); }, Purity::Pure);
  r.add("OROUND", [](Args& a) -> Value { return xb::round_number(OROUND(a.num(0)), 0); }, Purity::Pure);
  r.add("H_DIV", [=](Args& a) -> Value {
    // Without a numeric third argument neither the divisor nor the quotient is rounded.
    if (a[2].is_number()) return xb::round_number(H_DIV(a.num(0), a.num(1), decimals(a, 2)), decimals(a, 2));
    return Value(H_DIV(a.num(0), a.num(1)));
  }, Purity::Pure);
  r.add("H_REPARTN", [=](Args& a) -> Value {
    std::vector<double> weights;
    if (a[1].is_array()) {
      // An item that is not a number weighs 0 but keeps its place, so results line up with the
      // weights.
      for (const Value& w : a[1].arr().items) weights.push_back(w.deref().num_or(0));
    }
    const int d = decimals(a, 3);
    xb::ArrayPtr out = xb::make_array();
    // A total that is not a number leaves the items merely rounded; the factor defaults to 1.
    for (double v : H_REPARTN(a[0].is_number() ? std::optional<double>(a.num(0)) : std::nullopt, weights,
                              a.num(2, 1), d)) {
      out->items.push_back(xb::round_number(v, d));
    }
    return Value(out);
  }, Purity::Pure);
  r.add("H_NRLITERE", [](Args& a) -> Value {
    return Value(H_NRLITERE(a[0], static_cast<int>(a.integer(1, 0)), a.str(2)));
  });
  r.add("H_MONLITERE", [](Args& a) -> Value {
    return Value(H_MONLITERE(a[0], a[1], static_cast<int>(a.integer(2, 0))));
  });
  r.add("H_LEILITERE", [](Args& a) -> Value { return Value(H_LEILITERE(a[0], static_cast<int>(a.integer(1, 0)))); });
  r.add("H_TRANSFORM", [](Args& a) -> Value { return Value(H_TRANSFORM(a[0], a.str(1))); }, Purity::Pure);
  r.add("STR0", [](Args& a) -> Value {
    return Value(STR0(a.num(0), static_cast<int>(a.integer(1, 15)), static_cast<int>(a.integer(2, 0))));
  }, Purity::Pure);
  r.add("H_INCNRDOC", [](Args& a) -> Value { return Value(H_INCNRDOC(a.str(0))); }, Purity::Pure);
}

}  // namespace services
