#include "xbase/table/intents.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "xbase/table/dbf_format.h"

namespace xb::table {

namespace {

constexpr std::int64_t kPage = 4096;
constexpr int kSlots = 128;
constexpr int kSlotHeader = 32;
constexpr std::int64_t kSlotLockBase = std::int64_t{1} << 40;
constexpr std::uint32_t kRecordMagic = 0x31494D56;   // "VMI1"
constexpr std::uint32_t kRebuildMagic = 0x52494D56;  // "VMIR"

std::uint64_t fnv(const void* data, std::size_t n, std::uint64_t h = 14695981039346656037ULL) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ULL;
  }
  return h;
}

void put64(std::uint8_t* p, std::uint64_t v) {
  dbf::put32(p, static_cast<std::uint32_t>(v));
  dbf::put32(p + 4, static_cast<std::uint32_t>(v >> 32));
}
std::uint64_t get64(const std::uint8_t* p) { return dbf::get32(p) | (static_cast<std::uint64_t>(dbf::get32(p + 4)) << 32); }

}  // namespace

IntentLog::IntentLog(FileSystem& fs, const std::string& table_path, std::uint64_t identity, int record_length)
    : fs_(fs), path_(path_for(table_path)), identity_(identity), record_length_(record_length) {}

IntentLog::~IntentLog() = default;

std::string IntentLog::path_for(const std::string& table_path) {
  const std::string base = base_name(table_path);
  const bool lower = base.find(".dbf") != std::string::npos ||
                     (base.find('.') == std::string::npos && base.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos);
  return replace_extension(table_path, lower ? ".dbj" : ".DBJ");
}

bool IntentLog::open(bool create) {
  if (file_.is_open()) return true;
  const int fd = fs_.open(path_, create ? O_RDWR | O_CREAT : O_RDWR, 0666);
  if (fd < 0) {
    // A directory this station may not write to: look only.
    if (create || fd == -ENOENT) return false;
    const int ro = fs_.open(path_, O_RDONLY);
    if (ro < 0) return false;
    file_ = File(fs_, ro, path_, false);
    return true;
  }
  file_ = File(fs_, fd, path_, true);
  return true;
}

std::int64_t IntentLog::image_offset(int slot) const {
  const std::int64_t stride = (static_cast<std::int64_t>(record_length_) + 15) / 16 * 16;
  return kPage + slot * stride;
}

int IntentLog::reserve() {
  if (slot_ >= 0) return 0;
  if (!open(true) || !file_.writable()) return EACCES;
  std::uint8_t page[kPage] = {};
  const long got = fs_.pread(file_.fd(), page, sizeof page, 0);
  if (got < 0) return static_cast<int>(-got);
  for (int k = 0; k < kSlots; ++k) {
    if (dbf::get32(page + k * kSlotHeader) != 0) continue;
    if (file_.lock(F_OFD_SETLK, F_WRLCK, kSlotLockBase + k, 1) != 0) continue;
    // A slot whose last writer died with an intent pending keeps it for
    // the next holder of that record (read again under the lock).
    if (file_.read_at(page + k * kSlotHeader, kSlotHeader, k * kSlotHeader) == kSlotHeader &&
        dbf::get32(page + k * kSlotHeader) != 0) {
      file_.lock(F_OFD_SETLK, F_UNLCK, kSlotLockBase + k, 1);
      continue;
    }
    // The slot's header and image room written once, so that later intents
    // never need new space. Only this slot's bytes: others are in use.
    const std::vector<char> zeros(static_cast<std::size_t>(record_length_), '\0');
    int err = file_.try_write_at(zeros.data(), zeros.size(), image_offset(k));
    if (!err) err = file_.try_write_at(page + k * kSlotHeader, kSlotHeader, k * kSlotHeader);
    if (err) {
      file_.lock(F_OFD_SETLK, F_UNLCK, kSlotLockBase + k, 1);
      return err;
    }
    slot_ = k;
    return 0;
  }
  return EAGAIN;  // every slot taken: the caller writes unguarded
}

int IntentLog::begin(std::uint32_t recno, const char* image) {
  const std::size_t n = recno ? static_cast<std::size_t>(record_length_) : 0;
  if (n) {
    if (const int err = file_.try_write_at(image, n, image_offset(slot_))) return err;
  }
  std::uint8_t h[kSlotHeader] = {};
  dbf::put32(h, recno ? kRecordMagic : kRebuildMagic);
  dbf::put32(h + 4, recno);
  dbf::put32(h + 8, static_cast<std::uint32_t>(n));
  put64(h + 16, identity_);
  put64(h + 24, fnv(image, n, fnv(h, 24)));
  return file_.try_write_at(h, sizeof h, slot_ * kSlotHeader);
}

void IntentLog::end() {
  const std::uint8_t zero[4] = {};
  (void)file_.try_write_at(zero, sizeof zero, slot_ * kSlotHeader);
}

std::vector<Orphan> IntentLog::orphans(std::uint32_t recno, bool claim) {
  std::vector<Orphan> out;
  if (!open(false)) return out;
  std::uint8_t page[kPage] = {};
  if (fs_.pread(file_.fd(), page, sizeof page, 0) <= 0) return out;
  const short kind = claim && file_.writable() ? F_WRLCK : F_RDLCK;
  for (int k = 0; k < kSlots; ++k) {
    const std::uint8_t* h = page + k * kSlotHeader;
    if (k == slot_ || dbf::get32(h) == 0) continue;
    if (recno && dbf::get32(h + 4) != recno && dbf::get32(h) == kRecordMagic) continue;
    // A living writer holds its slot; only a gone one's intent is taken.
    if (file_.lock(F_OFD_SETLK, kind, kSlotLockBase + k, 1) != 0) continue;
    Orphan o;
    o.slot = k;
    // Read again now that nobody can write it.
    std::uint8_t now[kSlotHeader] = {};
    file_.read_at(now, sizeof now, k * kSlotHeader);
    const std::uint32_t magic = dbf::get32(now);
    o.recno = magic == kRebuildMagic ? 0 : dbf::get32(now + 4);
    const std::uint32_t n = dbf::get32(now + 8);
    if (magic == kRecordMagic && n == static_cast<std::uint32_t>(record_length_) && get64(now + 16) == identity_) {
      o.image.resize(n);
      o.complete = file_.read_at(o.image.data(), n, image_offset(k)) == n &&
                   get64(now + 24) == fnv(o.image.data(), n, fnv(now, 24));
    } else if (magic == kRebuildMagic) {
      o.complete = true;
    }
    if (magic == 0 || (recno && o.recno != recno) || !claim) {
      file_.lock(F_OFD_SETLK, F_UNLCK, kSlotLockBase + k, 1);
      if (magic == 0 || (recno && o.recno != recno)) continue;
    }
    out.push_back(std::move(o));
  }
  return out;
}

std::vector<std::pair<std::uint32_t, std::vector<char>>> IntentLog::images(std::uint32_t first, std::uint32_t last) {
  std::vector<std::pair<std::uint32_t, std::vector<char>>> out;
  if (!open(false)) return out;
  std::uint8_t page[kPage];
  const long got = fs_.pread(file_.fd(), page, sizeof page, 0);
  const std::uint32_t n = static_cast<std::uint32_t>(record_length_);
  for (int k = 0; k < kSlots && (k + 1) * kSlotHeader <= got; ++k) {
    const std::uint8_t* h = page + k * kSlotHeader;
    const std::uint32_t recno = dbf::get32(h + 4);
    if (dbf::get32(h) != kRecordMagic || recno < first || recno > last || dbf::get32(h + 8) != n ||
        get64(h + 16) != identity_)
      continue;
    std::vector<char> image(n);
    if (fs_.pread(file_.fd(), image.data(), n, image_offset(k)) != static_cast<long>(n) ||
        get64(h + 24) != fnv(image.data(), n, fnv(h, 24)))
      continue;
    out.emplace_back(recno, std::move(image));
  }
  return out;
}

void IntentLog::clear(const Orphan& o) {
  const std::uint8_t zero[4] = {};
  if (file_.writable()) (void)file_.try_write_at(zero, sizeof zero, o.slot * kSlotHeader);
  let_go(o);
}

void IntentLog::let_go(const Orphan& o) { file_.lock(F_OFD_SETLK, F_UNLCK, kSlotLockBase + o.slot, 1); }

}  // namespace xb::table
