/*
 * Turns journal records and identities into fixed-width text and back, and puts those bytes on
 * disk in an order that survives a stop at any point. The builders and parse work on strings
 * alone, and parse checks the widths and digits the builders produce, so a change on one side
 * needs the same change on the other. Writes go through Fd, which hands a failed open, write or
 * sync to H_FILEERR, while read_all reports a failed open by its result. The caller keeps the end
 * mark's offset: an append takes it and returns the next one.
 */
#include "framework/services/journal_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

#include "framework/services/blanks.h"
#include "framework/services/locking.h"
#include "framework/services/text_channels.h"
#include "xbase/blanks.h"
#include "xbase/io/file_error.h"
#include "xbase/io/paths.h"
#include "xbase/runtime.h"

namespace services::journal {

namespace {

// Pads on the left and never cuts: a number wider than its field would shift all that follows, so
// callers must stay within the width.
std::string right(std::string s, std::size_t width) {
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

using xb::padded;

// A right-aligned decimal number filling its field: blanks, then digits.
std::optional<std::uint32_t> number(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  // A blank field is no number, not zero.
  if (i == s.size()) return std::nullopt;
  // Fields here are 6 or 7 characters, so the sum cannot wrap. "     29" gives 29; a blank after a
  // digit is refused.
  std::uint64_t n = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(s[i] - '0');
  }
  if (n > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

// Ends the program through H_FILEERR when `r` is a failure (-errno).
long checked(long r, const std::string& file) {
  // FERROR is set to 0 on success too, so H_FILEERR judges this call and not an earlier one.
  xb::io::set_ferror(r < 0 ? xb::io::dos_code(static_cast<int>(-r), file) : 0);
  H_FILEERR(file);
  return r;
}

// An open descriptor of the runtime's file system, closed on every path.
class Fd {
 public:
  Fd(const std::string& path, int flags) : path_(path), fd_(static_cast<int>(checked(fs().open(path, flags, 0666), path))) {}
  ~Fd() {
    if (fd_ >= 0) fs().close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  void write_at(const std::string& bytes, std::int64_t offset) const {
    const long n = checked(fs().pwrite(fd_, bytes.data(), bytes.size(), offset), path_);
    // A short write carries no errno of its own, so it is reported as a full disk.
    if (static_cast<std::size_t>(n) != bytes.size()) checked(-ENOSPC, path_);
  }
  void sync() const { checked(fs().sync(fd_), path_); }
  void close() {
    const int fd = fd_;
    // Cleared before the close, so the destructor cannot close the same descriptor number a second
    // time.
    fd_ = -1;
    checked(fs().close(fd), path_);
  }

 private:
  static xb::FileSystem& fs() { return xb::rt().fs(); }
  std::string path_;
  int fd_;
};

std::string directory_of(const std::string& file) {
  const std::size_t slash = file.rfind('/');
  return slash == std::string::npos ? std::string(".") : file.substr(0, slash + 1);
}

// Makes a rename or an erase in the file's directory durable.
void sync_directory(const std::string& file) {
  Fd dir(directory_of(file), O_RDONLY | O_DIRECTORY);
  dir.sync();
  dir.close();
}

// FNV-1a in 64 bits, wrapping on overflow. The unsigned cast matters: a sign-extended byte above
// 127 would change the high bits, and hashes already stored in journals would no longer match.
std::uint64_t journal_fnv(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ULL;
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ULL;
  }
  return h;
}

std::string hex16(std::uint64_t v) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s(16, '0');
  for (int i = 15; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = digits[v & 15];
  return s;
}

// Accepts only what hex16 writes: exactly 16 digits, upper case, leading zeros kept.
std::optional<std::uint64_t> from_hex16(std::string_view s) {
  if (s.size() != 16) return std::nullopt;
  std::uint64_t v = 0;
  for (const char c : s) {
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return std::nullopt;
    v = v << 4 | static_cast<std::uint64_t>(d);
  }
  return v;
}

constexpr std::string_view kIdentitiesMagic = "VMJA";
constexpr std::size_t kIdentity = 4 + 7 + 16;
// "-" is not a hex digit, so the mark cannot be mistaken for a hash.
const std::string kMarkOnly(16, '-');

// One identities block at the start of `bytes`: its identities and length.
std::optional<std::pair<std::vector<Identity>, std::size_t>> identities_block(std::string_view bytes) {
  if (bytes.size() < 10 || bytes.substr(0, 4) != kIdentitiesMagic) return std::nullopt;
  const std::optional<std::uint32_t> count = number(bytes.substr(4, 6));
  // Dividing the bytes left, instead of multiplying the count, keeps a damaged count from reaching
  // past the end.
  if (!count || *count > (bytes.size() - 10) / kIdentity) return std::nullopt;
  const std::size_t body = 10 + *count * kIdentity;
  // The hash covers the magic, the count and all identities. A block cut short while being written
  // fails here, as does an unreadable hash, since nothing never equals a value.
  if (bytes.size() < body + 16 || from_hex16(bytes.substr(body, 16)) != journal_fnv(bytes.substr(0, body))) {
    return std::nullopt;
  }
  std::vector<Identity> ids;
  for (std::size_t at = 10; at < body; at += kIdentity) {
    const std::string_view e = bytes.substr(at, kIdentity);
    const std::optional<std::uint32_t> recno = number(e.substr(4, 7));
    if (!recno) return std::nullopt;
    Identity id{rtrim(e.substr(0, 4)), *recno, std::nullopt};
    if (e.substr(11) != kMarkOnly) {
      id.image = from_hex16(e.substr(11));
      if (!id.image) return std::nullopt;
    }
    ids.push_back(std::move(id));
  }
  return std::make_pair(std::move(ids), body + 16);
}

}  // namespace

std::uint64_t image_hash(std::string_view bytes) { return journal_fnv(bytes); }

std::string identities_bytes(const std::vector<Identity>& ids) {
  if (ids.empty()) return {};
  std::string s(kIdentitiesMagic);
  s += right(std::to_string(ids.size()), 6);
  for (const Identity& id : ids) {
    s += padded(id.alias, 4);
    s += right(std::to_string(id.recno), 7);
    s += id.image ? hex16(*id.image) : kMarkOnly;
  }
  // Taken over everything built so far, the same span identities_block checks. One identity makes
  // 10 + 27 + 16 = 53 bytes.
  s += hex16(journal_fnv(s));
  return s;
}

// Exactly one head wide, so the next record's head replaces it completely.
std::string end_mark() { return std::string(kHead, '#'); }

std::string header_bytes(const std::string& station, const std::string& code, const std::string& date,
                         const std::string& time) {
  return padded(station, 15) + padded(code, 1) + padded(date, 8) + padded(time, 5);
}

// Record 42 of alias "CLI" with a 120-byte image gives "   120CLI      42E", 18 characters.
std::string head_bytes(const Record& r) {
  return right(std::to_string(r.data.size()), 6) + padded(r.alias, 4) + right(std::to_string(r.recno), 7) + r.op;
}

std::optional<Contents> parse(std::string_view bytes) {
  if (bytes.size() < kHeader) return std::nullopt;
  Contents c;
  c.header = {std::string(bytes.substr(0, 15)), std::string(bytes.substr(15, 1)), std::string(bytes.substr(16, 8)),
              std::string(bytes.substr(24, 5))};
  for (std::size_t at = kHeader;;) {
    // `at` never passes the end, because each advance is checked first, so this subtraction cannot
    // wrap.
    if (bytes.size() - at < kHead) return std::nullopt;
    const std::string_view head = bytes.substr(at, kHead);
    // One "#" anywhere is enough: a head write cut short leaves some of the old mark, and that
    // record then counts as never journalled.
    if (head.find('#') != std::string_view::npos) {
      // Past the end mark: the last whole identities block, if any.
      for (std::size_t next = at + kHead;;) {
        auto block = identities_block(bytes.substr(next));
        if (!block) break;
        // A later block replaces the earlier one and is not added to it, so a writer must put the
        // full list in each block.
        c.identities = std::move(block->first);
        next += block->second;
      }
      return c;
    }
    const std::optional<std::uint32_t> length = number(head.substr(0, 6));
    const std::optional<std::uint32_t> recno = number(head.substr(10, 7));
    const char op = head[17];
    if (!length || !recno || *recno == 0 || *recno >= kMaxRecno) return std::nullopt;
    // "E" must carry data; "A" and "D" must carry none; another letter is damage.
    if (op == 'E' ? *length == 0 : (op != 'A' && op != 'D') || *length != 0) return std::nullopt;
    std::string alias = rtrim(head.substr(6, 4));
    if (alias.empty()) return std::nullopt;
    at += kHead;
    if (bytes.size() - at < *length) return std::nullopt;
    c.records.push_back({std::move(alias), *recno, op, std::string(bytes.substr(at, *length))});
    at += *length;
  }
}

void create_whole(const std::string& file, const std::string& bytes) {
  // "JUR_B.JUR" is built as "JUR_B.JU~" in the same directory, so the rename stays within one file
  // system. The sync comes before the rename, so the final name never points at unwritten bytes.
  const std::string scratch = file.substr(0, file.size() - 1) + "~";
  Fd f(scratch, O_RDWR | O_CREAT | O_TRUNC);
  f.write_at(bytes, 0);
  f.sync();
  f.close();
  checked(xb::rt().fs().rename(scratch, file), file);
  sync_directory(file);
}

std::int64_t append_records(const std::string& file, std::int64_t offset, const std::vector<Record>& rs,
                            const std::string& after) {
  if (rs.empty()) return offset;
  // The head position holds the end mark already: the first record's data,
  // the other records whole, the next end mark and `after`, then the first
  // head, so that a reader sees all of them or none.
  std::string body = end_mark() + rs.front().data;
  // The returned offset is that of the new end mark; `after` lies behind it and is overwritten by
  // the next append, which must pass it again to keep it. From 29, an "E" with 100 bytes and then
  // an "A" give 29 + 118 + 18 = 165.
  std::int64_t end = offset + static_cast<std::int64_t>(kHead + rs.front().data.size());
  for (std::size_t i = 1; i < rs.size(); ++i) {
    body += head_bytes(rs[i]) + rs[i].data;
    end += static_cast<std::int64_t>(kHead + rs[i].data.size());
  }
  body += end_mark() + after;
  Fd f(file, O_RDWR);
  f.write_at(body, offset);
  // Without this sync the disk could receive the head before the data it announces.
  f.sync();
  f.write_at(head_bytes(rs.front()), offset);
  f.sync();
  f.close();
  return end;
}

std::int64_t append_record(const std::string& file, std::int64_t offset, const Record& r, const std::string& after) {
  return append_records(file, offset, {r}, after);
}

// The records and their end mark are not touched. Written behind the last whole block, a block cut
// short fails its hash and parse keeps the one before.
void write_after_end(const std::string& file, std::int64_t offset, const std::string& bytes) {
  Fd f(file, O_RDWR);
  f.write_at(bytes, offset);
  f.sync();
  f.close();
}

std::optional<std::string> read_all(const std::string& file, std::size_t limit) {
  xb::FileSystem& fs = xb::rt().fs();
  const int fd = fs.open(file, O_RDONLY, 0);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buf[65536];
  for (std::int64_t at = 0; bytes.size() < limit;) {
    const long n = fs.pread(fd, buf, std::min(sizeof buf, limit - bytes.size()), at);
    // A read error ends the loop as the end of the file does; parse refuses the bytes if the end
    // mark is missing.
    if (n <= 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
    at += n;
  }
  fs.close(fd);
  return bytes;
}

bool erase(const std::string& file) {
  if (!H_SAFEERASE(file)) return false;
  // Without this a machine stop could bring the erased name back, and the next start would roll
  // back a committed change.
  sync_directory(file);
  return true;
}

}  // namespace services::journal
