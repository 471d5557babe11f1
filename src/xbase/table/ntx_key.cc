/*
 * Turns expression values into the bytes an index stores or a seek compares, and settles the
 * layout of a new index. key_type sorts out the value and the other functions branch on its
 * answer. index_key raises an error for a value that does not fit, while seek_key answers a number
 * too wide with bytes that match no key. key_layout finds the width of a numeric key by evaluating
 * the expression over made-up records; key_type_mismatch works the other way, judging an existing
 * index by its header and root keys.
 */
#include "xbase/table/ntx_key.h"

#include <algorithm>
#include <cmath>

#include "xbase/table/errors.h"
#include "xbase/table/ntx.h"

namespace xb::table {

namespace {

[[noreturn]] void key_error(bool too_wide, const ntx::Header& h, const std::string& path) {
  Error e = table_error(too_wide ? ErrorCode::DataWidth : ErrorCode::DataType,
                        too_wide ? sub::kDataWidth : sub::kDataType, path,
                        too_wide ? "Key value too wide for the index" : "Key value of another type than the index");
  e.operation = h.key_expr;
  raise_fatal(std::move(e));
}

// A numeric field at its largest value (`negative`: its most negative one).
std::string extreme(const dbf::Field& f, bool negative) {
  // The sign and the point take room from the digits: length 8 with 2 decimals gives "99999.99"
  // but "-9999.99".
  const int fraction = f.decimals > 0 ? f.decimals + 1 : 0;
  const int digits = f.length - fraction - (negative ? 1 : 0);
  // No room for a digit leaves the field blank. Either way the text is exactly f.length characters
  // long.
  if (digits < 1) return std::string(static_cast<std::size_t>(f.length), ' ');
  std::string s = negative ? "-" : "";
  s.append(static_cast<std::size_t>(digits), '9');
  if (f.decimals > 0) s += "." + std::string(static_cast<std::size_t>(f.decimals), '9');
  return s;
}

// Digits before the point of |v| shown with `decimals` decimals.
int integer_digits(double v, int decimals) {
  const std::string text = dbf::format_number(std::fabs(v), 60, decimals);
  // A number too long even for 60 characters counts as 251 digits, one more than the largest key
  // size, so the layout shows that it cannot be held.
  if (text.empty()) return ntx::kMaxKeySize + 1;
  const std::size_t start = text.find_first_not_of(' ');
  const std::size_t point = text.find('.');
  return static_cast<int>((point == std::string::npos ? text.size() : point) - start);
}

bool numeric_text(const std::string& k, int decimals) {
  // For 8 bytes and 2 decimals the point must be at index 5. Without decimals no index matches, so
  // a point is refused. The decimals must be fewer than the bytes of the key, or the subtraction
  // wraps; key_type_mismatch checks this first.
  const std::size_t point = decimals > 0 ? k.size() - static_cast<std::size_t>(decimals) - 1 : std::string::npos;
  for (std::size_t i = 0; i < k.size(); ++i) {
    const char c = k[i];
    if (i == point) {
      if (c != '.') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= '#' && c <= ','))) {
      return false;
    }
  }
  return true;
}

}  // namespace

char key_type(const Value& value) {
  const Value& v = value.deref();
  switch (v.type()) {
    case Type::String: return 'C';
    case Type::Number: return 'N';
    case Type::Date: return 'D';
    case Type::Logical: return 'L';
    default: return 0;
  }
}

std::string index_key(const ntx::Header& h, char type, const std::string& path, const Value& value) {
  const Value& v = value.deref();
  const char t = key_type(v);
  // A type of 0 accepts any value that has a key type.
  if (!t || (type && t != type)) key_error(false, h, path);
  const std::size_t size = static_cast<std::size_t>(h.key_size);
  std::string k;
  switch (t) {
    case 'N':
      k = ntx::numeric_key(v.num(), h.key_size, h.decimals);
      // Must be caught here: the resize below would turn the empty text into a blank key.
      if (k.empty()) key_error(true, h, path);
      return k;
    case 'D': k = dbf::date_text(v.date()); break;
    case 'L': k = v.logical() ? "T" : "F"; break;
    default: k = v.str(); break;
  }
  // Pads short values with blanks and cuts long character values, so the key has exactly key_size
  // bytes.
  k.resize(size, ' ');
  return k;
}

std::string seek_key(const ntx::Header& h, const Value& value) {
  const Value& v = value.deref();
  switch (key_type(v)) {
    // Cut as index_key cuts, so a longer search text still matches its stored key; not padded, so
    // a short one stays a prefix.
    case 'C': return v.str().substr(0, static_cast<std::size_t>(h.key_size));
    case 'N': {
      std::string k = ntx::numeric_key(v.num(), h.key_size, h.decimals);
      // Numeric keys use only bytes from '#' to '9', so 0xFF sorts above and 0x01 below them all
      // when bytes are compared unsigned.
      if (k.empty()) k = v.num() > 0 ? std::string(1, '\xFF') : std::string(1, '\x01');
      return k;
    }
    case 'D': return dbf::date_text(v.date());
    case 'L': return v.logical() ? "T" : "F";
    default: return std::string(static_cast<std::size_t>(h.key_size), ' ');
  }
}

KeyLayout key_layout(const std::vector<dbf::Field>& fields, std::size_t record_size,
                     const std::function<Value(const std::vector<char>&)>& eval) {
  const std::vector<char> blank(record_size, ' ');
  const Value sample = eval(blank);
  KeyLayout l;
  l.type = key_type(sample);
  switch (l.type) {
    // The blank record's value alone sets a character key's size; index_key cuts longer values to
    // it.
    case 'C': l.size = static_cast<int>(sample.deref().str().size()); break;
    case 'D': l.size = 8; break;
    case 'L': l.size = 1; break;
    case 'N': {
      const Number& n = sample.deref().number();
      l.decimals = n.decimals > 0 ? n.decimals : 0;
      const int fraction = l.decimals ? l.decimals + 1 : 0;
      // The width counts the point and decimals: width 8 with 2 decimals leaves 5 digits, and
      // adding the fraction back at the end gives 8 again.
      int digits = n.width > 0 ? n.width - fraction : 0;
      // The fields at their extremes: all largest, all most negative, and
      // each one against all the others.
      std::vector<const dbf::Field*> numeric;
      for (const dbf::Field& f : fields) {
        if (f.type == 'N' || f.type == 'F') numeric.push_back(&f);
      }
      auto image = [&](int high) {  // -1: all negative, -2: all largest, i: field i largest
        std::vector<char> r = blank;
        for (std::size_t i = 0; i < numeric.size(); ++i) {
          const bool up = high == -2 || (high >= 0 && static_cast<std::size_t>(high) == i);
          const std::string s = extreme(*numeric[i], !up);
          // The text is as long as its field, so it fills the field without touching its
          // neighbours.
          std::copy(s.begin(), s.end(), r.begin() + numeric[i]->offset + numeric[i]->length - static_cast<long>(s.size()));
        }
        return r;
      };
      auto consider = [&](const std::vector<char>& r) {
        try {
          const Value v = eval(r);
          // Only widens: a result that is not a number, or has fewer digits, leaves the count as
          // it was.
          if (key_type(v) == 'N') digits = std::max(digits, integer_digits(v.deref().num(), l.decimals));
        } catch (const ErrorException&) {
          // An expression that cannot take these values does not widen.
        }
      };
      if (!numeric.empty()) {
        consider(image(-2));
        consider(image(-1));
        // Mixed extremes matter for differences: for A - B over two 3-character fields, all
        // largest gives 0, but A at 999 and B at -99 gives 1098, which needs 4 digits. With a
        // single field these images would repeat the two above.
        for (std::size_t i = 0; i < numeric.size() && numeric.size() > 1; ++i) {
          consider(image(static_cast<int>(i)));
          // The opposite mix: field i most negative, the others largest. It differs from the
          // images above once there are three or more fields.
          std::vector<char> r = image(-2);
          const std::string s = extreme(*numeric[i], true);
          std::copy(s.begin(), s.end(), r.begin() + numeric[i]->offset + numeric[i]->length - static_cast<long>(s.size()));
          consider(r);
        }
      }
      if (digits < 1) digits = 10;  // no field to go by: the classic default
      l.size = digits + fraction;
      break;
    }
    // A value with no key type leaves type and size at 0.
    default: break;
  }
  return l;
}

std::string key_type_mismatch(Ntx& ntx, const Value& sample) {
  const ntx::Header& h = ntx.header();
  const char t = key_type(sample);
  if (!t) return "the key expression gives no key";
  if (t == 'D' && h.key_size != 8) return "a date key expression over keys of " + std::to_string(h.key_size) + " bytes";
  if (t == 'L' && h.key_size != 1) return "a logical key expression over keys of " + std::to_string(h.key_size) + " bytes";
  // Only numeric keys have decimals, so a nonzero count rules out the other types without reading
  // a key.
  if (t != 'N' && h.decimals != 0) return "a key expression of type " + std::string(1, t) + " over numeric keys";
  if (t == 'N' && h.decimals >= h.key_size) return "a numeric key expression over keys without room for their decimals";
  // Only the root page is sampled, so an index with no keys there passes on its header alone.
  for (const std::string& k : ntx.root_keys()) {
    bool fits = true;
    switch (t) {
      case 'N': fits = numeric_text(k, h.decimals); break;
      case 'D':
        // A blank date is stored as eight blanks, so it counts as a date key.
        fits = k == std::string(8, ' ') || std::all_of(k.begin(), k.end(), [](char c) { return c >= '0' && c <= '9'; });
        break;
      case 'L': fits = k == "T" || k == "F"; break;
      // Character keys may hold any bytes, so nothing in them can disagree.
      default: break;
    }
    if (!fits) return "a key expression of type " + std::string(1, t) + " over keys of another type";
  }
  return {};
}

}  // namespace xb::table
