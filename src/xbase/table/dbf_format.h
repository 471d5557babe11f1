// Byte layout of a DBF table file (dBase-III style, versions 0x03 and 0x83),
// and the conversion of one field between its stored text and a Value.
//
//   [32-byte header][n x 32-byte field descriptors][0x0D (0x00)]
//   [record 1]...[record N][0x1A]
//
// Every binary integer is little-endian. A record is one deleted-flag byte
// (' ' live, '*' deleted) followed by the fields packed in descriptor order.
// A C field's length is byte 16 + 256 x byte 17 (so C fields may exceed 255);
// for other types byte 17 is the decimal count.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/date.h"
#include "xbase/value.h"

namespace xb::dbf {

inline constexpr int kHeaderSize = 32;
inline constexpr int kDescriptorSize = 32;
inline constexpr std::uint8_t kTerminator = 0x0D;
inline constexpr std::uint8_t kEndOfFile = 0x1A;
inline constexpr char kLive = ' ';
inline constexpr char kDeleted = '*';
inline constexpr std::uint8_t kVersionPlain = 0x03;
inline constexpr std::uint8_t kVersionMemo = 0x83;
inline constexpr int kCodePageOffset = 29;
inline constexpr int kMaxFieldName = 10;
inline constexpr int kMaxFields = 2046;  // what fits in the 16-bit header length

// Lock offsets of the classic scheme.
inline constexpr std::int64_t kLockBase = 1000000000;
inline constexpr std::int64_t kFileLockLength = 1000000000;
// The byte whose read/write lock tells shared/exclusive opens apart.
inline constexpr std::int64_t kShareModeByte = 0x7FFFFFFF;
// Transfer guards, past every offset of the classic scheme (so they never
// meet another program's locks): byte kTransferBase + r is held for the
// length of one read (read lock) or write (write lock) of record r, byte
// kTransferBase itself for the header's record count.
inline constexpr std::int64_t kTransferBase = 0x100000000LL;

inline std::uint16_t get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put32(std::uint8_t* p, std::uint32_t v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}

// One column as the table describes it.
struct Field {
  std::string name;  // upper case, at most 10 characters
  char type = 'C';   // C N D L M
  int length = 0;
  int decimals = 0;
  int offset = 0;  // of the field inside the record (the deleted flag is byte 0)
};

struct Header {
  std::uint8_t version = kVersionPlain;
  int year = 0, month = 0, day = 0;  // last update
  std::uint32_t records = 0;
  int header_length = 0;
  int record_length = 0;
  std::uint8_t code_page = 0;
  std::vector<Field> fields;
};

// Parses the header and the field descriptors from the first bytes of the
// file (`size` is the whole file's size). Returns an empty string when
// sound, otherwise what is wrong, in a few words.
std::string parse_header(const std::uint8_t* bytes, std::size_t available, std::int64_t file_size, Header& out);

// Checks a structure for creation: names, types, lengths. Empty when sound.
std::string check_structure(const std::vector<Field>& fields);

// The header bytes of a new table (header, descriptors, 0x0D terminator),
// with the fields' offsets filled in and the lengths computed.
std::vector<std::uint8_t> build_header(Header& h);

// Writes the record count and the update date into the first 8 header bytes.
void put_count_and_date(std::uint8_t* first8, std::uint8_t version, Date today, std::uint32_t records);

// ---- Field values --------------------------------------------------------

// The value stored in a field (not for memo fields, whose text lives in the
// DBT: decode_memo_block gives their block number).
Value decode(const Field& f, const char* record);
std::uint32_t decode_memo_block(const Field& f, const char* record);

enum class EncodeResult { Ok, WrongType, TooWide };
// Stores a value into a field's bytes. Memo fields take the block number as
// a number (0 = no memo).
EncodeResult encode(const Field& f, const Value& v, char* record);

// The number as the field stores it: rounded half away from zero to
// `decimals`, right-aligned in `width`. Empty when it does not fit.
std::string format_number(double v, int width, int decimals);
// format_number's short way, written straight into `width` bytes at `out`
// (no text of its own): for a value that is exactly k / 10^decimals with k
// of at most 14 digits, as the numbers a table reads back and most numbers
// put are. False, with nothing written, for any other value (format_number
// then); true with `fits` false, nothing written, when the text is too wide.
bool put_exact_number(double v, int width, int decimals, char* out, bool& fits);
// The number a field's text holds (blanks: 0).
double parse_number(const char* text, std::size_t length);
// "yyyymmdd", or 8 blanks for the empty date.
std::string date_text(Date d);
// Parses "yyyymmdd"; blanks, zeros or anything else give the empty date.
Date parse_date(std::string_view s);

}  // namespace xb::dbf
