// The string routines: bytes in code page 852, any byte allowed.
#include <algorithm>
#include <string>

#include "xbase/blanks.h"
#include "xbase/stdlib/codepage.h"
#include "xbase/stdlib/support.h"

namespace xb::stdlib {

namespace {

using std::string;

Value len(Args& a) {
  // LEN of a text is its size in bytes; arrays and hashes give their element count. Every other
  // type, numbers and dates included, goes to the argument error.
  const Value& v = a[0];
  switch (v.type()) {
    case Type::String: return Value(v.str().size());
    case Type::Array: return Value(v.arr().size());
    case Type::Hash: return Value(v.hsh().size());
    default: return arg_error("LEN", subcode::kLen, a);
  }
}

// SUBSTR(text, start, count): a negative start counts from the end, 0 is the
// first byte; a count beyond the end stops there.
Value substr(Args& a) {
  if (!a[0].is_string() || !a[1].is_number() || !(a[2].is_nil() || a[2].is_number())) {
    return arg_error("SUBSTR", subcode::kSubstr, a);
  }
  const string& s = a[0].str();
  // The size is held signed so that a negative start can be added to it without wrapping.
  const long long size = static_cast<long long>(s.size());
  long long pos = int_arg(a, 1, 0);
  if (pos < 0) {
    // A start further back than the text is long is held at the first byte: on "hello", -3 gives
    // offset 2 ("llo") and -9 gives offset 0.
    pos = std::max(0LL, pos + size);
  } else if (pos > 0) {
    --pos;
  }
  // This must come before the call to substr below, which throws when the offset lies past the
  // end.
  if (pos >= size) return Value(string());
  long long n = size - pos;
  // A zero or negative count passes through the minimum and is caught by the next check as an
  // empty result.
  if (a.has(2)) n = std::min(n, int_arg(a, 2, n));
  if (n <= 0) return Value(string());
  return Value(s.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(n)));
}

Value left(Args& a) {
  if (!a[0].is_string() || !a[1].is_number()) return arg_error("LEFT", subcode::kLeft, a);
  const long long n = int_arg(a, 1, 0);
  // Checked before the cast, since a negative count would become a huge unsigned one. A count
  // beyond the end needs no check, because std::string::substr stops at the end itself.
  if (n <= 0) return Value(string());
  return Value(a[0].str().substr(0, static_cast<std::size_t>(n)));
}

Value right(Args& a) {
  if (!a[0].is_string() || !a[1].is_number()) return arg_error("RIGHT", subcode::kRight, a);
  const string& s = a[0].str();
  const long long n = int_arg(a, 1, 0);
  if (n <= 0) return Value(string());
  // Keeps the subtraction below from wrapping when more bytes are asked for than the text has.
  if (static_cast<std::size_t>(n) >= s.size()) return Value(s);
  return Value(s.substr(s.size() - static_cast<std::size_t>(n)));
}

// AT(needle, text, start, end): the position of the needle within
// text[start..end], counted from the text's first byte; 0 when absent.
Value at(Args& a) {
  if (!a[0].is_string() || !a[1].is_string()) return arg_error("AT", subcode::kAt, a);
  const string& needle = a[0].str();
  const string& s = a[1].str();
  const long long size = static_cast<long long>(s.size());
  long long start = std::max(1LL, int_arg(a, 2, 1));
  long long end = std::min(size, int_arg(a, 3, size));
  // An empty needle counts as absent, though find would match it at once. An empty text ends here
  // too: its end is 0 while start is at least 1.
  if (needle.empty() || start > end) return Value(0);
  const std::size_t window = static_cast<std::size_t>(end);
  // Only the tail is cut off, so the match must lie wholly before the end, yet its offset still
  // counts from the first byte. For "b" in "abcb" from 3 to 4, the search starts at offset 2,
  // finds 3 and answers 4; with an end of 3 it answers 0.
  const std::size_t found = std::string_view(s).substr(0, window).find(needle, static_cast<std::size_t>(start - 1));
  return Value(found == string::npos ? 0 : found + 1);
}

Value rat(Args& a) {
  if (!a[0].is_string() || !a[1].is_string()) return arg_error("RAT", subcode::kRat, a);
  const string& needle = a[0].str();
  // Without this, rfind would match an empty needle at the end of the text and answer size + 1.
  if (needle.empty()) return Value(0);
  const std::size_t found = a[1].str().rfind(needle);
  return Value(found == string::npos ? 0 : found + 1);
}

// STRTRAN(text, search, replace, first, count): replaces `count` occurrences
// (all when absent) starting with occurrence number `first` (default 1).
Value strtran(Args& a) {
  if (!a[0].is_string() || !a[1].is_string() || !(a[2].is_nil() || a[2].is_string())) {
    return arg_error("STRTRAN", subcode::kStrtran, a);
  }
  const string& s = a[0].str();
  const string& search = a[1].str();
  const string replace = a.str(2);
  // An empty search text must leave here: both loops advance by its length and would never move
  // on.
  if (search.empty()) return Value(s);
  const long long first = std::max(1LL, int_arg(a, 3, 1));
  const bool all = !a[4].is_number();
  const long long count = int_arg(a, 4, 0);
  // Count first, so an absurd result is refused before it is built.
  std::size_t hits = 0;
  long long seen = 0;
  // The search resumes after the whole match, so occurrences don't overlap: "aa" is found once in
  // "aaa". The building loop below must step and choose in the same way, or the size worked out
  // here would not fit its result.
  for (std::size_t p = s.find(search); p != string::npos; p = s.find(search, p + search.size())) {
    ++seen;
    if (seen >= first && (all || seen < first + count)) ++hits;
  }
  // Worked out in double because the change per hit is negative when the replacement is shorter.
  // Replacing both X in "aXbXc" by "--" gives 5 + 2 * (2 - 1) = 7.
  const double size = static_cast<double>(s.size()) + static_cast<double>(hits) * (double(replace.size()) - double(search.size()));
  if (too_long(size)) return overflow_error("STRTRAN", a);
  string out;
  out.reserve(static_cast<std::size_t>(size));
  seen = 0;
  std::size_t from = 0;
  for (std::size_t p = s.find(search); p != string::npos; p = s.find(search, p + search.size())) {
    ++seen;
    // A skipped occurrence leaves `from` alone, so it is copied with the next stretch of text.
    // Replacing only the second X of "aXbXc" by "-" appends "aXb", then "-", and finally the rest,
    // "c".
    if (seen < first) continue;
    if (!all && seen >= first + count) break;
    out.append(s, from, p - from);
    out += replace;
    from = p + search.size();
  }
  out.append(s, from, string::npos);
  return Value(std::move(out));
}

// STUFF(text, start, delete, insert): a start beyond the end appends; a
// count to delete that is negative or too long deletes to the end.
Value stuff(Args& a) {
  if (!a[0].is_string() || !(a[3].is_nil() || a[3].is_string())) return arg_error("STUFF", subcode::kStuff, a);
  const string& s = a[0].str();
  const string insert = a.str(3);
  const long long size = static_cast<long long>(s.size());
  long long pos = int_arg(a, 1, 0);
  // From here pos is an offset. Starts 0 and 1 both mean the first byte, and a negative start
  // appends just as one beyond the end does.
  if (pos != 0) pos = (pos < 1 || pos > size) ? size : pos - 1;
  long long del = int_arg(a, 2, 0);
  // Zero stays zero and makes a pure insertion. Afterwards pos + del is at most size, which the
  // append below relies on. STUFF("abcdef", 2, 3, "X") has pos 1 and del 3 and gives "aXef".
  if (del != 0 && (del < 1 || del > size - pos)) del = size - pos;
  if (too_long(double(size) - double(del) + double(insert.size()))) return overflow_error("STUFF", a);
  string out = s.substr(0, static_cast<std::size_t>(pos));
  out += insert;
  out.append(s, static_cast<std::size_t>(pos + del), string::npos);
  return Value(std::move(out));
}

Value upper(Args& a) {
  if (!a[0].is_string()) return arg_error("UPPER", subcode::kUpper, a);
  return Value(upper852(a[0].str()));
}

Value lower(Args& a) {
  if (!a[0].is_string()) return arg_error("LOWER", subcode::kLower, a);
  return Value(lower852(a[0].str()));
}

// TRIM and RTRIM share this body; the name only makes an error report the routine that was called.
Value rtrim(Args& a, std::string_view name) {
  if (!a[0].is_string()) return arg_error(name, subcode::kTrim, a);
  // The xb:: is needed, as the plain name would find the routine being defined here.
  return Value(xb::rtrim(a[0].str()));
}

Value ltrim(Args& a) {
  if (!a[0].is_string()) return arg_error("LTRIM", subcode::kLtrim, a);
  return Value(string(xb::ltrimmed(a[0].str())));
}

Value alltrim(Args& a) {
  if (!a[0].is_string()) return arg_error("ALLTRIM", subcode::kTrim, a);
  return Value(xb::trim(a[0].str()));
}

// The side on which the fill goes, not the one the text is aligned to.
enum class Side { Right, Left, Center };

// PADR/PADL/PADC(value, length, fill): numbers and dates are padded in their
// text form; a longer value keeps its first `length` bytes.
Value pad(Args& a, Side side, std::string_view name) {
  const long long n = int_arg(a, 1, 0);
  if (n <= 0) return Value(string());
  if (too_long(double(n))) return overflow_error(name, a);
  // Unlike most routines here, a value that can't be padded gives an empty text instead of an
  // argument error.
  if (!(a[0].is_string() || a[0].is_number() || a[0].is_date())) return Value(string());
  const string text = pad_text(a[0]);
  const std::size_t width = static_cast<std::size_t>(n);
  // The cut keeps the front for all three sides, so PADL("12345", 3) is "123".
  if (text.size() >= width) return Value(text.substr(0, width));
  const char fill = a[2].is_string() && !a[2].str().empty() ? a[2].str()[0] : ' ';
  const std::size_t gap = width - text.size();
  switch (side) {
    case Side::Right: return Value(text + string(gap, fill));
    case Side::Left: return Value(string(gap, fill) + text);
    // An odd gap puts the extra fill byte on the right: "abc" centered in 6 gets one before and
    // two after.
    case Side::Center: return Value(string(gap / 2, fill) + text + string(gap - gap / 2, fill));
  }
  return Value(text);
}

Value replicate(Args& a) {
  if (!a[0].is_string() || !a[1].is_number()) return arg_error("REPLICATE", subcode::kReplicate, a);
  const string& s = a[0].str();
  const long long n = int_arg(a, 1, 0);
  if (n <= 0 || s.empty()) return Value(string());
  // The product is taken in double so that it can't wrap around before the limit is tested.
  if (too_long(double(n) * double(s.size()))) return overflow_error("REPLICATE", a);
  string out;
  out.reserve(s.size() * static_cast<std::size_t>(n));
  for (long long i = 0; i < n; ++i) out += s;
  return Value(std::move(out));
}

Value space(Args& a) {
  if (!a[0].is_number()) return arg_error("SPACE", subcode::kSpace, a);
  const long long n = int_arg(a, 0, 0);
  if (n <= 0) return Value(string());
  if (too_long(double(n))) return overflow_error("SPACE", a);
  return Value(string(static_cast<std::size_t>(n), ' '));
}

Value chr(Args& a) {
  if (!a[0].is_number()) return arg_error("CHR", subcode::kChr, a);
  const long long n = int_arg(a, 0, 0);
  // The remainder of a negative number is negative in C++, hence the second step: -1 becomes 255,
  // and 256 becomes 0.
  return Value(string(1, static_cast<char>(((n % 256) + 256) % 256)));
}

Value asc(Args& a) {
  if (!a[0].is_string()) return arg_error("ASC", subcode::kAsc, a);
  const string& s = a[0].str();
  // Plain char may be signed; without the cast, bytes from 128 up could come out negative.
  return Value(s.empty() ? 0 : static_cast<unsigned char>(s[0]));
}

// ISDIGIT/ISALPHA/ISUPPER/ISLOWER look at the first byte; anything but a
// non-empty text answers false, as the classic ones do.
template <bool (*Test)(unsigned char)>
Value first_byte_is(Args& a) {
  const Value& v = a[0];
  // The order matters: the type and length are tested before the first byte is read.
  return Value(v.is_string() && !v.str().empty() && Test(static_cast<unsigned char>(v.str()[0])));
}

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// DESCEND: a key that sorts in reverse. Texts byte by byte (256 - b), numbers
// negated, dates as a number that falls as the date grows, logicals negated.
constexpr double kDescendDateBase = 5231808;

Value descend(Args& a) {
  const Value& v = a[0];
  switch (v.type()) {
    case Type::String: {
      string out = v.str();
      // "A" (65) becomes 191 and "B" (66) becomes 190, so the order turns round. Byte 0 gives 256,
      // which the cast brings back to 0.
      for (char& c : out) c = static_cast<char>(256 - static_cast<unsigned char>(c));
      return Value(std::move(out));
    }
    case Type::Number: {
      Number n = v.number();
      // Zero is kept apart so that it doesn't turn into negative zero. Working on a copy of the
      // Number keeps its other attributes.
      n.value = n.value == 0 ? 0 : -n.value;
      return Value(n);
    }
    case Type::Date: return Value::number(kDescendDateBase - v.date().day, 0);
    case Type::Logical: return Value(!v.logical());
    default: return Value();
  }
}

}  // namespace

void register_string_functions(Registry& r) {
  const Purity pure = Purity::Pure;
  r.add("LEN", len, pure);
  r.add("SUBSTR", substr, pure);
  r.add("LEFT", left, pure);
  r.add("RIGHT", right, pure);
  r.add("AT", at, pure);
  r.add("RAT", rat, pure);
  r.add("STRTRAN", strtran, pure);
  r.add("STUFF", stuff, pure);
  r.add("UPPER", upper, pure);
  r.add("LOWER", lower, pure);
  // The lambdas bind the extra name or side, giving the registry a function that takes only the
  // arguments.
  r.add("TRIM", [](Args& a) { return rtrim(a, "TRIM"); }, pure);
  r.add("RTRIM", [](Args& a) { return rtrim(a, "RTRIM"); }, pure);
  r.add("LTRIM", ltrim, pure);
  r.add("ALLTRIM", alltrim, pure);
  r.add("PADR", [](Args& a) { return pad(a, Side::Right, "PADR"); }, pure);
  r.add("PADL", [](Args& a) { return pad(a, Side::Left, "PADL"); }, pure);
  r.add("PADC", [](Args& a) { return pad(a, Side::Center, "PADC"); }, pure);
  r.add("REPLICATE", replicate, pure);
  r.add("SPACE", space, pure);
  r.add("CHR", chr, pure);
  r.add("ASC", asc, pure);
  // The test is a template argument, so each instance is a plain function of the same form as the
  // other routines.
  r.add("ISDIGIT", first_byte_is<is_digit>, pure);
  r.add("ISALPHA", first_byte_is<is_alpha852>, pure);
  r.add("ISUPPER", first_byte_is<is_upper852>, pure);
  r.add("ISLOWER", first_byte_is<is_lower852>, pure);
  r.add("DESCEND", descend, pure);
}

}  // namespace xb::stdlib
