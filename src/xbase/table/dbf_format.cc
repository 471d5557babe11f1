/*
 * Turns the raw header bytes of a table into a Header and back, and the bytes of one field in a
 * record into a Value and back. parse_header checks a file's structure and sets the types, lengths
 * and offsets that decode, decode_memo_block and encode then use without bounds checks. For a new
 * table, check_structure has to pass before build_header runs, because build_header copies names
 * and lengths unchecked. Numbers are written by put_exact_number, with format_number as the
 * fallback, and read by parse_number.
 */
#include "xbase/table/dbf_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "xbase/names.h"
#include "xbase/stdlib/numbers.h"

namespace xb::dbf {

namespace {

bool valid_name_char(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

}  // namespace

// Stops at the first problem, so on an error h may be partly filled; only an empty result means
// that the offsets and lengths agree with each other and with the file size.
std::string parse_header(const std::uint8_t* b, std::size_t available, std::int64_t file_size, Header& h) {
  if (file_size < kHeaderSize + 1 || available < static_cast<std::size_t>(kHeaderSize)) return "file too short for a table header";
  h = Header{};
  h.version = b[0];
  if (h.version != kVersionPlain && h.version != kVersionMemo) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "unsupported table version 0x%02X", h.version);
    return buf;
  }
  const int y = b[1];
  // Bytes 0 to 79 count from 2000 and the rest from 1900: 24 gives 2024, 99 gives 1999, and 124,
  // which build_header writes for 2024, gives 2024 too.
  h.year = y < 80 ? 2000 + y : 1900 + y;
  h.month = b[2];
  h.day = b[3];
  h.records = get32(b + 4);
  h.header_length = get16(b + 8);
  h.record_length = get16(b + 10);
  h.code_page = b[kCodePageOffset];
  if (h.header_length < kHeaderSize + kDescriptorSize + 1) return "header length too small";
  if (h.header_length > file_size) return "header length past the end of the file";
  if (static_cast<std::size_t>(h.header_length) > available) return "header not read";
  // Byte 0 of a record is the deleted flag. With a C field of 10 and an N field of 5 the offsets
  // become 1 and 11, and the final 16 must equal the stored record length.
  int offset = 1;
  for (int pos = kHeaderSize;; pos += kDescriptorSize) {
    if (pos >= h.header_length) return "field descriptors without terminator";
    if (b[pos] == kTerminator) {
      if (pos + 1 > h.header_length) return "field descriptors without terminator";
      break;
    }
    if (pos + kDescriptorSize > h.header_length) return "field descriptor cut short";
    const std::uint8_t* d = b + pos;
    Field f;
    int n = 0;
    while (n < 11 && d[n] != 0) ++n;
    f.name = upper_name(std::string_view(reinterpret_cast<const char*>(d), static_cast<std::size_t>(n)));
    // Some writers leave blanks after the name.
    while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
    if (f.name.empty()) return "field without a name";
    f.type = ascii_upper(static_cast<char>(d[11]));
    if (f.type == 'C') {
      f.length = d[16] + 256 * d[17];
    } else {
      f.length = d[16];
      f.decimals = d[17];
    }
    switch (f.type) {
      case 'C': break;
      case 'N':
      case 'F':
        // F is folded into N, so decode and encode need no case for it.
        f.type = 'N';
        // Decimals need a point and one leading digit beside them: 3 decimals fit a length of 5,
        // as in 0.123, but not 4.
        if (f.decimals > 0 && f.decimals + 2 > f.length) return "numeric field " + f.name + " with impossible decimals";
        break;
      case 'D':
        if (f.length != 8) return "date field " + f.name + " not 8 bytes";
        break;
      case 'L':
        if (f.length != 1) return "logical field " + f.name + " not 1 byte";
        break;
      case 'M':
        if (f.length != 10) return "memo field " + f.name + " not 10 bytes";
        break;
      default:
        return std::string("field ") + f.name + " of unknown type '" + f.type + "'";
    }
    if (f.length <= 0) return "field " + f.name + " of length 0";
    f.offset = offset;
    offset += f.length;
    h.fields.push_back(std::move(f));
  }
  if (h.fields.empty()) return "table without fields";
  if (offset != h.record_length) return "record length does not match the fields";
  // Multiplied in 64 bits, because a 32-bit count times the record length can exceed 32 bits. The
  // file may be longer than this.
  const std::int64_t need = static_cast<std::int64_t>(h.header_length) + static_cast<std::int64_t>(h.records) * h.record_length;
  if (need > file_size) return "record count past the end of the file";
  return {};
}

// Unlike parse_header this refuses type F and ignores the lengths of D, L and M fields, since
// build_header sets those itself. An N length has to fit the single byte 16, hence the limit of
// 255.
std::string check_structure(const std::vector<Field>& fields) {
  if (fields.empty()) return "no fields";
  if (fields.size() > static_cast<std::size_t>(kMaxFields)) return "too many fields";
  // Starts at 1 for the deleted flag. With at most 2046 fields of at most 65535 bytes the sum
  // stays near 134 million, so even a 32-bit long holds it.
  long total = 1;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const Field& f = fields[i];
    if (f.name.empty() || f.name.size() > static_cast<std::size_t>(kMaxFieldName)) return "bad field name '" + f.name + "'";
    for (char c : f.name) {
      if (!valid_name_char(ascii_upper(c))) return "bad field name '" + f.name + "'";
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (iequals(fields[j].name, f.name)) return "field " + f.name + " twice";
    }
    switch (ascii_upper(f.type)) {
      case 'C':
        if (f.length < 1 || f.length > 65535) return "bad length of field " + f.name;
        break;
      case 'N':
        if (f.length < 1 || f.length > 255 || f.decimals < 0 || (f.decimals > 0 && f.decimals + 2 > f.length))
          return "bad length of field " + f.name;
        break;
      case 'D':
      case 'L':
      case 'M': break;
      default: return std::string("bad type of field ") + f.name;
    }
    total += ascii_upper(f.type) == 'D' ? 8 : ascii_upper(f.type) == 'L' ? 1 : ascii_upper(f.type) == 'M' ? 10 : f.length;
  }
  if (total > 65535) return "record too long";
  return {};
}

// Also normalises h in place (case, fixed lengths, offsets, version), so the caller can go on
// using it for the records of the new table.
std::vector<std::uint8_t> build_header(Header& h) {
  const std::size_t n = h.fields.size();
  h.header_length = static_cast<int>(kHeaderSize + kDescriptorSize * n + 1);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(h.header_length), 0);
  bool memo = false;
  int offset = 1;
  for (std::size_t i = 0; i < n; ++i) {
    Field& f = h.fields[i];
    f.name = upper_name(f.name);
    f.type = ascii_upper(f.type);
    if (f.type == 'D') f.length = 8;
    if (f.type == 'L') f.length = 1;
    if (f.type == 'M') f.length = 10, memo = true;
    if (f.type != 'N') f.decimals = 0;
    f.offset = offset;
    offset += f.length;
    std::uint8_t* d = out.data() + kHeaderSize + kDescriptorSize * i;
    // The buffer is zero-filled, so a name of up to 10 characters keeps a zero after it in its 11
    // bytes. A longer one would run into the type byte, which check_structure rules out
    // beforehand.
    std::memcpy(d, f.name.data(), f.name.size());
    d[11] = static_cast<std::uint8_t>(f.type);
    d[16] = static_cast<std::uint8_t>(f.length & 0xFF);
    d[17] = static_cast<std::uint8_t>(f.type == 'C' ? (f.length >> 8) : f.decimals);
  }
  out[kHeaderSize + kDescriptorSize * n] = kTerminator;
  h.version = memo ? kVersionMemo : kVersionPlain;
  h.record_length = offset;
  out[0] = h.version;
  out[1] = static_cast<std::uint8_t>(h.year - 1900);
  out[2] = static_cast<std::uint8_t>(h.month);
  out[3] = static_cast<std::uint8_t>(h.day);
  put32(out.data() + 4, h.records);
  put16(out.data() + 8, static_cast<std::uint32_t>(h.header_length));
  put16(out.data() + 10, static_cast<std::uint32_t>(h.record_length));
  out[kCodePageOffset] = h.code_page;
  return out;
}

// Touches bytes 0 to 7 only, so the lengths and descriptors of an existing header stay as they
// are. A year before 1900 is stored as 0.
void put_count_and_date(std::uint8_t* b, std::uint8_t version, Date today, std::uint32_t records) {
  int y = 0, m = 0, d = 0;
  today.ymd(y, m, d);
  b[0] = version;
  b[1] = static_cast<std::uint8_t>(y >= 1900 ? y - 1900 : 0);
  b[2] = static_cast<std::uint8_t>(m);
  b[3] = static_cast<std::uint8_t>(d);
  put32(b + 4, records);
}

// ---- Values ----------------------------------------------------------------

bool put_exact_number(double v, int width, int decimals, char* out, bool& fits) {
  static constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14};
  if (decimals < 0) decimals = 0;
  if (decimals > 14 || !std::isfinite(v)) return false;
  const double scale = kScale[decimals];
  const double k = std::nearbyint(v * scale);
  // Dividing back proves that v is the double nearest to k / scale. 12.5 with 2 decimals gives k =
  // 1250 and passes; 1.005 gives k = 100, which divides back to 1, so the caller has to round it
  // another way.
  if (!(std::fabs(k) < 1e14) || k / scale != v) return false;
  auto units = static_cast<unsigned long long>(std::fabs(k));
  const bool minus = units != 0 && v < 0;
  char digits[24];  // lowest first
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + units % 10);
    units /= 10;
  } while (units);
  // At least one digit stands before the point: 0.05 with 2 decimals has the single digit 5, whole
  // becomes 1 and length 4, and the loops below fill the missing digits with zeros.
  const int whole = count > decimals ? count - decimals : 1;
  const int length = (minus ? 1 : 0) + whole + (decimals ? decimals + 1 : 0);
  fits = length <= width;
  if (!fits) return true;
  int at = width - 1;
  for (int i = 0; i < decimals; ++i) out[at--] = i < count ? digits[i] : '0';
  if (decimals) out[at--] = '.';
  for (int i = decimals; i < decimals + whole; ++i) out[at--] = i < count ? digits[i] : '0';
  if (minus) out[at--] = '-';
  while (at >= 0) out[at--] = ' ';
  return true;
}

// Tries exact_decimal_text first and otherwise rounds the decimal digits by hand. A non-finite
// number gives an empty string too, which encode reports as TooWide.
std::string format_number(double v, int width, int decimals) {
  if (!std::isfinite(v)) return {};
  if (decimals < 0) decimals = 0;
  std::string exact;
  if (bool minus = false; exact_decimal_text(v, decimals, exact, minus)) {
    if (minus) exact.insert(0, 1, '-');
    if (static_cast<int>(exact.size()) > width) return {};
    exact.insert(0, static_cast<std::size_t>(width) - exact.size(), ' ');
    return exact;
  }
  const bool negative = v < 0;
  const double a = std::fabs(v);
  // The shortest decimal digits that read back as the same double, so that
  // 1.005 rounds as the decimal 1.005 and not as its binary neighbour.
  char buf[64];
  for (int p = 14; p <= 16; ++p) {
    std::snprintf(buf, sizeof buf, "%.*e", p, a);
    if (std::strtod(buf, nullptr) == a) break;
  }
  std::string digits;
  const char* e = std::strchr(buf, 'e');
  for (const char* p = buf; p < e; ++p) {
    if (*p >= '0' && *p <= '9') digits += *p;
  }
  int point = std::atoi(e + 1) + 1;  // digits before the decimal point
  if (a == 0) point = 1;
  // Make sure digits cover [0, point + decimals].
  if (point < 0) {
    // Leading zeros bring the point to the front: 0.05 has point -1 and digits starting 50, which
    // become 050 with point 0.
    digits.insert(0, static_cast<std::size_t>(-point), '0');
    point = 0;
  }
  const std::size_t keep = static_cast<std::size_t>(point + decimals);
  if (digits.size() < keep + 1) digits.append(keep + 1 - digits.size(), '0');
  // Only the magnitude is rounded, so a half moves away from zero for both signs: 1.005 with 2
  // decimals keeps 100, sees the 5 and becomes 1.01.
  const bool up = digits[keep] >= '5';
  digits.resize(keep);
  if (up) {
    // Carries through trailing nines. For 9.995 with 2 decimals the kept 999 turns into 000, i
    // ends at -1, and a new leading 1 moves the point to give 10.00.
    int i = static_cast<int>(keep) - 1;
    while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') digits[static_cast<std::size_t>(i--)] = '0';
    if (i >= 0) {
      ++digits[static_cast<std::size_t>(i)];
    } else {
      digits.insert(0, 1, '1');
      ++point;
    }
  }
  std::string intpart = point > 0 ? digits.substr(0, static_cast<std::size_t>(point)) : std::string();
  std::string frac = digits.substr(static_cast<std::size_t>(point > 0 ? point : 0));
  while (intpart.size() > 1 && intpart[0] == '0') intpart.erase(0, 1);
  if (intpart.empty()) intpart.push_back('0');
  std::string text = intpart;
  if (decimals > 0) text += "." + frac;
  // Drops the sign when rounding leaves nothing: -0.004 with 2 decimals becomes 0.00.
  const bool zero = text.find_first_not_of("0.") == std::string::npos;
  if (negative && !zero) text.insert(0, 1, '-');
  if (static_cast<int>(text.size()) > width) return {};
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

std::string date_text(Date d) {
  if (d.empty()) return std::string(8, ' ');
  int y = 0, m = 0, day = 0;
  d.ymd(y, m, day);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", y % 10000, m, day);
  return buf;
}

Date parse_date(std::string_view s) {
  if (s.size() < 8) return Date{};
  int v[8];
  for (int i = 0; i < 8; ++i) {
    if (s[static_cast<std::size_t>(i)] < '0' || s[static_cast<std::size_t>(i)] > '9') return Date{};
    v[i] = s[static_cast<std::size_t>(i)] - '0';
  }
  const int y = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
  const int m = v[4] * 10 + v[5];
  const int d = v[6] * 10 + v[7];
  return Date::from_ymd(y, m, d);
}

double parse_number(const char* p, std::size_t n) {
  // The common form, [blanks][-]digits[.digits][blanks], read exactly: an
  // integer of at most 15 digits divided by a power of ten is the correctly
  // rounded double of the decimal, as strtod gives.
  static const double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* s = p;
  const char* const e = p + n;
  while (s < e && *s == ' ') ++s;
  const bool negative = s < e && *s == '-';
  if (negative) ++s;
  // May wrap on a long run of digits, but then count exceeds 15 and this value is not used.
  std::uint64_t digits = 0;
  const char* const first = s;
  while (s < e && static_cast<unsigned>(*s - '0') < 10) digits = digits * 10 + static_cast<unsigned>(*s++ - '0');
  int count = static_cast<int>(s - first);
  int decimals = 0;
  if (s < e && *s == '.') {
    const char* const point = ++s;
    while (s < e && static_cast<unsigned>(*s - '0') < 10) digits = digits * 10 + static_cast<unsigned>(*s++ - '0');
    decimals = static_cast<int>(s - point);
    count += decimals;
  }
  while (s < e && *s == ' ') ++s;
  // A count of at most 15 also keeps decimals inside kPowers. For -12.50 digits is 1250 and
  // decimals 2, giving -12.5; a blank field has count 0 and gives 0.
  if (s == e && count <= 15) {
    const double v = static_cast<double>(digits) / kPowers[decimals];
    return negative && v != 0 ? -v : v;
  }
  // Anything else (overflow asterisks, exponents, very long numbers).
  char buf[272];
  std::size_t k = 0;
  for (std::size_t j = 0; j < n && k + 1 < sizeof buf; ++j) {
    if (p[j] != ' ') buf[k++] = p[j];
  }
  buf[k] = 0;
  const double v = k ? std::strtod(buf, nullptr) : 0.0;
  // Asterisks make strtod return 0, and an infinity or NaN is turned into 0 as well.
  return std::isfinite(v) ? v : 0.0;
}

// record points at the deleted flag, as offsets count from there, and f.type must be in upper
// case. C values keep their trailing blanks, and a logical byte other than T or Y in either case
// reads as false.
Value decode(const Field& f, const char* record) {
  const char* p = record + f.offset;
  const std::size_t n = static_cast<std::size_t>(f.length);
  switch (f.type) {
    case 'C': return Value(std::string_view(p, n));
    case 'N': return Value::number(parse_number(p, n), f.decimals, f.length);
    case 'D': return Value(parse_date(std::string_view(p, n)));
    case 'L': return Value(p[0] == 'T' || p[0] == 't' || p[0] == 'Y' || p[0] == 'y');
    default: return Value();
  }
}

std::uint32_t decode_memo_block(const Field& f, const char* record) {
  const char* p = record + f.offset;
  std::uint64_t v = 0;
  for (int i = 0; i < f.length; ++i) {
    if (p[i] >= '0' && p[i] <= '9') {
      v = v * 10 + static_cast<std::uint64_t>(p[i] - '0');
      // Ten digits can reach 9999999999, beyond 32 bits. Such a number becomes the largest block
      // instead of wrapping round to a low one that may belong to another memo.
      if (v > 0xFFFFFFFFu) return 0xFFFFFFFFu;
    } else if (p[i] != ' ') {
      return 0;
    }
  }
  return static_cast<std::uint32_t>(v);
}

// Leaves the field's bytes untouched unless it returns Ok.
EncodeResult encode(const Field& f, const Value& value, char* record) {
  const Value& v = value.deref();
  char* p = record + f.offset;
  const std::size_t n = static_cast<std::size_t>(f.length);
  switch (f.type) {
    case 'C': {
      if (!v.is_string()) return EncodeResult::WrongType;
      const std::string& s = v.str();
      // Text longer than the field is cut without an error and shorter text is padded: in a field
      // of 5, Hamburg becomes Hambu.
      const std::size_t k = std::min(n, s.size());
      std::memcpy(p, s.data(), k);
      std::memset(p + k, ' ', n - k);
      return EncodeResult::Ok;
    }
    case 'N': {
      if (!v.is_number()) return EncodeResult::WrongType;
      if (bool fits = true; put_exact_number(v.num(), f.length, f.decimals, p, fits))
        return fits ? EncodeResult::Ok : EncodeResult::TooWide;
      const std::string s = format_number(v.num(), f.length, f.decimals);
      if (s.empty()) return EncodeResult::TooWide;
      std::memcpy(p, s.data(), n);
      return EncodeResult::Ok;
    }
    case 'D': {
      if (!v.is_date()) return EncodeResult::WrongType;
      std::memcpy(p, date_text(v.date()).data(), 8);
      return EncodeResult::Ok;
    }
    case 'L':
      if (!v.is_logical()) return EncodeResult::WrongType;
      p[0] = v.logical() ? 'T' : 'F';
      return EncodeResult::Ok;
    case 'M': {
      if (!v.is_number()) return EncodeResult::WrongType;
      const double b = v.num();
      if (b <= 0) {
        std::memset(p, ' ', n);
        return EncodeResult::Ok;
      }
      const std::string s = format_number(b, 10, 0);
      if (s.empty()) return EncodeResult::TooWide;
      std::memcpy(p, s.data(), n);
      return EncodeResult::Ok;
    }
    default: return EncodeResult::WrongType;
  }
}

}  // namespace xb::dbf
