// Bounded inflation and the script routines HB_UNCOMPRESS and HB_GETLEN8.
#include "xbase/stdlib/compression.h"

#include <zlib.h>

#include "xbase/runtime.h"
#include "xbase/stdlib/support.h"

namespace xb::stdlib {

namespace {

// The zlib stream state, ended on every way out.
struct InflateStream {
  z_stream z{};
  bool ready = false;
  InflateStream() { ready = inflateInit(&z) == Z_OK; }
  ~InflateStream() {
    if (ready) inflateEnd(&z);
  }
  InflateStream(const InflateStream&) = delete;
  InflateStream& operator=(const InflateStream&) = delete;
};

}  // namespace

std::optional<std::string> inflate_bounded(std::string_view zlib_stream, std::size_t limit) {
  InflateStream s;
  if (!s.ready || zlib_stream.size() > UINT32_MAX || limit >= UINT32_MAX) return std::nullopt;
  // One byte more than the limit shows a stream that would pass it.
  std::string out(limit + 1, '\0');
  s.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zlib_stream.data()));
  s.z.avail_in = static_cast<uInt>(zlib_stream.size());
  s.z.next_out = reinterpret_cast<Bytef*>(out.data());
  s.z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&s.z, Z_FINISH);
  if (rc != Z_STREAM_END || s.z.avail_in != 0 || s.z.total_out > limit) return std::nullopt;
  out.resize(s.z.total_out);
  return out;
}

std::optional<std::uint64_t> length8(std::string_view bytes) {
  if (bytes.size() < 8) return std::nullopt;
  std::uint64_t n = 0;
  for (int i = 7; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
  return n;
}

namespace {

// HB_UNCOMPRESS(length, compressed): the inflated text, at most `length`
// bytes (and never more than kMaxUncompressed); NIL when the data is not a
// whole zlib stream that fits.
Value hb_uncompress(Args& a) {
  if (!a[0].is_number() || !a[1].is_string()) return arg_error("HB_UNCOMPRESS", subcode::kStr, a);
  const long long wanted = int_arg(a, 0, 0);
  if (wanted < 0 || static_cast<unsigned long long>(wanted) > kMaxUncompressed) return Value();
  auto text = inflate_bounded(a[1].str(), static_cast<std::size_t>(wanted));
  return text ? Value(std::move(*text)) : Value();
}

// HB_GETLEN8(text): the little-endian number of its first 8 bytes; 0 when
// shorter.
Value hb_getlen8(Args& a) {
  if (!a[0].is_string()) return arg_error("HB_GETLEN8", subcode::kLen, a);
  const auto n = length8(a[0].str());
  return Value(static_cast<double>(n.value_or(0)));
}

}  // namespace

void register_compression_functions(Registry& r) {
  r.add("HB_UNCOMPRESS", hb_uncompress, Purity::Pure);
  r.add("HB_GETLEN8", hb_getlen8, Purity::Pure);
}

}  // namespace xb::stdlib
