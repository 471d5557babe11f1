/*
 * Builds a complete zip archive in memory. For each member, make_zip appends a local header, name
 * and data to one string and a matching directory record to another. It then joins the two and
 * closes them with the end record, so offsets counted in the first string hold in the finished
 * archive.
 */
#include "linux/zip_writer_support.h"

#include <zlib.h>

namespace updates::testing {

namespace {

// Low byte first, as zip requires; bits above the sixteenth are dropped. 0x031E is written as 1E
// 03.
void zip_put16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void zip_put32(std::string& s, std::uint32_t v) {
  zip_put16(s, v & 0xFFFF);
  zip_put16(s, v >> 16);
}

}  // namespace

std::string make_zip(const std::vector<ZipMember>& members) {
  std::string body;
  std::string central;
  for (const ZipMember& m : members) {
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(m.data.data()), static_cast<uInt>(m.data.size())));
    const auto size = static_cast<std::uint32_t>(m.data.size());
    // Must be read before the header is appended, so that it points at the member's signature. The
    // fixed header takes 30 bytes: after a first member "a" holding "xy", the next offset is 33.
    const auto offset = static_cast<std::uint32_t>(body.size());
    body += "PK\x03\x04";
    zip_put16(body, 10);  // version needed
    zip_put16(body, 0);   // flags
    zip_put16(body, 0);   // stored
    zip_put16(body, 0);   // time
    zip_put16(body, 0x21);  // date 1980-01-01
    zip_put32(body, crc);
    // Stored data is not compressed, so the compressed and uncompressed sizes are the same number.
    zip_put32(body, size);
    zip_put32(body, size);
    zip_put16(body, static_cast<std::uint32_t>(m.name.size()));
    zip_put16(body, 0);
    body += m.name;
    body += m.data;
    central += "PK\x01\x02";
    zip_put16(central, 0x0300 | 30);  // made by Unix
    zip_put16(central, 10);
    zip_put16(central, 0);
    zip_put16(central, 0);
    zip_put16(central, 0);
    zip_put16(central, 0x21);
    zip_put32(central, crc);
    zip_put32(central, size);
    zip_put32(central, size);
    zip_put16(central, static_cast<std::uint32_t>(m.name.size()));
    zip_put16(central, 0);  // extra
    zip_put16(central, 0);  // comment
    zip_put16(central, 0);  // disk
    zip_put16(central, 0);  // internal attributes
    // The Unix mode sits in the upper half of the external attributes: 0100644 is 0x81A4 and
    // becomes 0x81A40000. Readers take it as a mode because the "made by" field above names Unix.
    zip_put32(central, m.mode << 16);
    zip_put32(central, offset);
    central += m.name;
  }
  const auto central_at = static_cast<std::uint32_t>(body.size());
  std::string out = body + central;
  out += "PK\x05\x06";
  zip_put16(out, 0);
  zip_put16(out, 0);
  zip_put16(out, static_cast<std::uint32_t>(members.size()));
  zip_put16(out, static_cast<std::uint32_t>(members.size()));
  zip_put32(out, static_cast<std::uint32_t>(central.size()));
  zip_put32(out, central_at);
  zip_put16(out, 0);
  return out;
}

}  // namespace updates::testing
