/*
 * Keeps a journal of unfinished table writes, one slot per writing open, so that another open can
 * tell what a dead writer left. A writer calls reserve() once, then a begin call before its write
 * and end() or end_later() after it; slot_ ties these together. A slot is judged by the magic in
 * its header, where 0 means nothing pending, and by a lock that the kernel drops when its owner
 * goes. Finders read the header page first and then test locks or checksums, since the page may
 * change under them. close_clean() removes the file once nothing is pending and no other open
 * holds a slot.
 */
#include "xbase/table/intents.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "xbase/table/dbf_format.h"

namespace xb::table {

namespace {

constexpr std::int64_t kPage = 4096;
// 128 headers of 32 bytes fill the 4096-byte page exactly, so one read of kPage bytes takes in
// every slot.
constexpr int kSlots = 128;
constexpr int kSlotHeader = 32;
// A byte-range lock needs no data under it, and even 128 images of the largest int length end
// below 2^40, so lock bytes never meet image bytes. Open-file-description locks belong to the
// open, not the process: two opens in one process exclude each other too.
constexpr std::int64_t kSlotLockBase = std::int64_t{1} << 40;
constexpr std::uint32_t kRecordMagic = 0x31494D56;   // "VMI1"
constexpr std::uint32_t kRebuildMagic = 0x52494D56;  // "VMIR"
constexpr std::uint32_t kAppendMagic = 0x41494D56;   // "VMIA"
constexpr std::uint32_t kKeysMagic = 0x4B494D56;     // "VMIK"
constexpr std::uint32_t kBatchMagic = 0x42494D56;    // "VMIB"
constexpr int kReserveRounds = 5;  // tries when a last writer is removing the file

// Passing an earlier result as h continues that hash: begin() hashes 24 header bytes, then the
// image, as if they were one run. With n 0 the pointer is not touched, so null is allowed and h
// comes back unchanged.
std::uint64_t fnv(const void* data, std::size_t n, std::uint64_t h = 14695981039346656037ULL) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ULL;
  }
  return h;
}

// The low half goes first; get64 reads it back in the same order.
void put64(std::uint8_t* p, std::uint64_t v) {
  dbf::put32(p, static_cast<std::uint32_t>(v));
  dbf::put32(p + 4, static_cast<std::uint32_t>(v >> 32));
}
std::uint64_t get64(const std::uint8_t* p) { return dbf::get32(p) | (static_cast<std::uint64_t>(dbf::get32(p + 4)) << 32); }

}  // namespace

IntentLog::IntentLog(FileSystem& fs, const std::string& table_path, std::uint64_t identity, int record_length)
    : fs_(fs), path_(path_for(table_path)), identity_(identity), record_length_(record_length) {}

// The body runs before file_ is destroyed, so the descriptor and its locks are still there for the
// cleanup. An intent still pending keeps the file, and becomes an orphan once the lock drops.
IntentLog::~IntentLog() { close_clean(); }

std::string IntentLog::path_for(const std::string& table_path) {
  // Only the file name decides the case, not its directory: customer.dbf and customers give .dbj,
  // CUSTOMER.DBF and Customer.Dbf give .DBJ.
  const std::string base = base_name(table_path);
  const bool lower = base.find(".dbf") != std::string::npos ||
                     (base.find('.') == std::string::npos && base.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos);
  return replace_extension(table_path, lower ? ".dbj" : ".DBJ");
}

bool IntentLog::open(bool create) {
  // An open file is kept in the mode it got, so a log first opened for looking only stays that
  // way; reserve() therefore tests writable() too.
  if (file_.is_open()) return true;
  // A link planted at the name is not followed.
  const int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC;
  const int fd = fs_.open(path_, create ? flags | O_CREAT : flags, 0666);
  if (fd < 0) {
    // A directory this station may not write to: look only.
    if (create || fd == -ENOENT) return false;
    const int ro = fs_.open(path_, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (ro < 0) return false;
    file_ = File(fs_, ro, path_, false);
    return true;
  }
  file_ = File(fs_, fd, path_, true);
  return true;
}

std::int64_t IntentLog::image_offset(int slot) const {
  // Rounds the record length up to 16: a record of 100 bytes takes 112, so slot 2 starts at 4096 +
  // 224 = 4320.
  const std::int64_t stride = (static_cast<std::int64_t>(record_length_) + 15) / 16 * 16;
  return kPage + slot * stride;
}

// Compares inode and device, because the name may by now belong to a new file made by another
// station. A failed stat counts as gone.
bool IntentLog::still_there() {
  struct ::stat mine {}, named {};
  if (fs_.fstat(file_.fd(), &mine) != 0) return false;
  return fs_.stat(path_, &named) == 0 && named.st_ino == mine.st_ino && named.st_dev == mine.st_dev;
}

// Takes the first slot whose header is clear and whose lock is free, then checks both the file and
// the header again under that lock. Calling it again with a slot in hand does nothing. Each way
// out without a slot gives the lock back first.
int IntentLog::reserve() {
  if (slot_ >= 0) return 0;
  for (int round = 0; round < kReserveRounds; ++round) {
    if (!open(true) || !file_.writable()) return EACCES;
    std::uint8_t page[kPage] = {};
    // A new or short file fills only part of the page; the rest stays zero and so reads as free
    // slots.
    const long got = fs_.pread(file_.fd(), page, sizeof page, 0);
    if (got < 0) return static_cast<int>(-got);
    bool gone = false;
    for (int k = 0; k < kSlots && !gone; ++k) {
      if (dbf::get32(page + k * kSlotHeader) != 0) continue;
      // This lock call does not wait: a slot held by another open is passed over.
      if (file_.lock(F_OFD_SETLK, F_WRLCK, kSlotLockBase + k, 1) != 0) continue;
      // The last writer of another station may have removed the file
      // before this lock: intents must go where others look for them.
      if (!still_there()) {
        file_.lock(F_OFD_SETLK, F_UNLCK, kSlotLockBase + k, 1);
        gone = true;
        break;
      }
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
    // Every slot taken, or held for an instant by a last writer removing
    // the file: look again (at a new file when it went).
    if (gone || !still_there()) {
      // Closing makes the next round's open(true) go by name again, and so reach or create the
      // file that others now use.
      file_.close();
    } else {
      ::usleep(200);
    }
  }
  return EAGAIN;  // every slot taken: the caller writes unguarded
}

OrderSet order_set(const std::vector<std::string>& index_paths) {
  std::vector<std::string> names;
  for (const std::string& p : index_paths) {
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    std::string name = p.substr(p.find_last_of('/') + 1);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  // Sorting above makes the hash independent of the order of the paths. The 64-bit hash is folded
  // to 32 bits by xor of its halves, to fit the header field.
  std::uint64_t h = fnv(nullptr, 0);
  for (const std::string& n : names) h = fnv(n.data(), n.size() + 1, h);  // the terminator separates
  return {static_cast<std::uint32_t>(names.size()), static_cast<std::uint32_t>(h ^ (h >> 32))};
}

// The stored hash covers the set as a whole and cannot be tested name by name, so each subset of
// the right size is hashed and compared. More than 24 indexes are answered with false rather than
// searched.
bool includes(const std::vector<std::string>& index_paths, OrderSet s) {
  if (s.count == 0) return true;
  const std::size_t n = index_paths.size();
  if (s.count > n || n > 24) return false;
  // Every choice of s.count of them (few indexes: at most a few thousand).
  std::vector<bool> pick(n, false);
  // Starting with the true values in front gives the last permutation, so prev_permutation visits
  // every choice once: 2 of 4 runs 1100, 1010, 1001, 0110, 0101, 0011.
  std::fill(pick.begin(), pick.begin() + s.count, true);
  do {
    std::vector<std::string> chosen;
    for (std::size_t i = 0; i < n; ++i) {
      if (pick[i]) chosen.push_back(index_paths[i]);
    }
    const OrderSet t = order_set(chosen);
    if (t.hash == s.hash) return true;
  } while (std::prev_permutation(pick.begin(), pick.end()));
  return false;
}

// The image goes in first and the header last, because the header is what makes the intent count.
// If the image write fails, the old header stays, so an announcement already in the slot remains
// valid: its checksum does not cover the image room.
int IntentLog::begin(std::uint32_t recno, const char* image, OrderSet orders) {
  const std::size_t n = recno ? static_cast<std::size_t>(record_length_) : 0;
  if (n) {
    if (const int err = file_.try_write_at(image, n, image_offset(slot_))) return err;
  }
  std::uint8_t h[kSlotHeader] = {};
  dbf::put32(h, recno ? kRecordMagic : kRebuildMagic);
  dbf::put32(h + 4, recno);
  dbf::put32(h + 8, recno ? static_cast<std::uint32_t>(n) : orders.count);
  if (!recno) dbf::put32(h + 12, orders.hash);
  put64(h + 16, identity_);
  // Bytes 0 to 23 must be final here, since the checksum covers them. For a rebuild n is 0 and the
  // image pointer is not read.
  put64(h + 24, fnv(image, n, fnv(h, 24)));
  return written(file_.try_write_at(h, sizeof h, slot_ * kSlotHeader));
}

int IntentLog::begin_append(std::uint32_t recno, OrderSet orders) { return announce(kAppendMagic, recno, orders); }

int IntentLog::begin_append_batch(std::uint32_t first, OrderSet orders) {
  return announce(kBatchMagic, first, orders);
}

int IntentLog::begin_key_change(std::uint32_t recno, OrderSet orders) { return announce(kKeysMagic, recno, orders); }

// Uses the header layout of begin() with the index set at bytes 8 and 12, and a checksum over the
// header alone. It overwrites whatever the slot held, so it needs a reserved slot whose former
// intent is done with.
int IntentLog::announce(std::uint32_t magic, std::uint32_t recno, OrderSet orders) {
  std::uint8_t h[kSlotHeader] = {};
  dbf::put32(h, magic);
  dbf::put32(h + 4, recno);
  dbf::put32(h + 8, orders.count);
  dbf::put32(h + 12, orders.hash);
  put64(h + 16, identity_);
  put64(h + 24, fnv(h, 24));
  return written(file_.try_write_at(h, sizeof h, slot_ * kSlotHeader));
}

// Only the magic is zeroed, which is enough to free the header for every reader here; the other 28
// bytes stay as they were.
void IntentLog::end() {
  stale_ = false;
  const std::uint8_t zero[4] = {};
  (void)file_.try_write_at(zero, sizeof zero, slot_ * kSlotHeader);
}

std::vector<Orphan> IntentLog::orphans(std::uint32_t recno, bool claim) {
  std::vector<Orphan> out;
  if (!open(false)) return out;
  std::uint8_t page[kPage] = {};
  if (fs_.pread(file_.fd(), page, sizeof page, 0) <= 0) return out;
  return orphans_in(page, recno, claim);
}

// When the file is absent, empty or unreadable, `gone` is left as the caller passed it.
IntentLog::Images IntentLog::look(std::uint32_t first, std::uint32_t last, std::vector<Orphan>& gone) {
  if (!open(false)) return {};
  std::uint8_t page[kPage] = {};
  const long got = fs_.pread(file_.fd(), page, sizeof page, 0);
  if (got <= 0) return {};
  gone = orphans_in(page, 0, false);
  return images_in(page, got, first, last);
}

std::vector<Orphan> IntentLog::orphans_in(const std::uint8_t* page, std::uint32_t recno, bool claim) {
  std::vector<Orphan> out;
  // A write lock needs a writable descriptor, and a mere look can share a read lock with other
  // lookers.
  const short kind = claim && file_.writable() ? F_WRLCK : F_RDLCK;
  for (int k = 0; k < kSlots; ++k) {
    const std::uint8_t* h = page + k * kSlotHeader;
    // Our own slot must be skipped by number: a lock held by this same open does not conflict, so
    // our live intent would pass for an orphan, and the unlock below would give the slot away.
    if (k == slot_ || dbf::get32(h) == 0) continue;
    // A record's own intents (recno given) are record images only.
    if (recno && (dbf::get32(h + 4) != recno || dbf::get32(h) != kRecordMagic)) continue;
    // A living writer holds its slot; only a gone one's intent is taken.
    if (file_.lock(F_OFD_SETLK, kind, kSlotLockBase + k, 1) != 0) continue;
    Orphan o;
    o.slot = k;
    // Read again now that nobody can write it.
    std::uint8_t now[kSlotHeader] = {};
    // If this read fails, `now` stays zero, the magic reads as 0 and the slot is let go.
    file_.read_at(now, sizeof now, k * kSlotHeader);
    const std::uint32_t magic = dbf::get32(now);
    o.recno = magic == kRebuildMagic ? 0 : dbf::get32(now + 4);
    const std::uint32_t n = dbf::get32(now + 8);
    // The length is checked before it sizes the buffer. A record intent with another length or
    // identity is still returned, with complete false and no image, so that the caller can clear
    // it.
    if (magic == kRecordMagic && n == static_cast<std::uint32_t>(record_length_) && get64(now + 16) == identity_) {
      o.image.resize(n);
      o.complete = file_.read_at(o.image.data(), n, image_offset(k)) == n &&
                   get64(now + 24) == fnv(o.image.data(), n, fnv(now, 24));
    } else if (magic == kRebuildMagic) {
      o.complete = true;
      o.orders = {dbf::get32(now + 8), dbf::get32(now + 12)};
    } else if (magic == kAppendMagic || magic == kKeysMagic || magic == kBatchMagic) {
      o.append = magic == kAppendMagic || magic == kBatchMagic;
      o.batch = magic == kBatchMagic;
      o.key_change = magic == kKeysMagic;
      o.orders = {dbf::get32(now + 8), dbf::get32(now + 12)};
      o.complete = get64(now + 16) == identity_ && get64(now + 24) == fnv(now, 24);
    }
    // Between the page read and the lock the writer may have cleared the slot or reused it for
    // another record.
    const bool other = magic == 0 || (recno && (o.recno != recno || magic != kRecordMagic));
    if (other || !claim) {
      file_.lock(F_OFD_SETLK, F_UNLCK, kSlotLockBase + k, 1);
      if (other) continue;
    }
    out.push_back(std::move(o));
  }
  return out;
}

IntentLog::Images IntentLog::images(std::uint32_t first, std::uint32_t last) {
  if (!open(false)) return {};
  std::uint8_t page[kPage];
  // The page is not zeroed, so the loop bound in images_in matters: a read of 100 bytes admits
  // slots 0 to 2, and a failed read, being negative, admits none.
  const long got = fs_.pread(file_.fd(), page, sizeof page, 0);
  return images_in(page, got, first, last);
}

// Both ends of the range are included. Results come in slot order, not by record number.
IntentLog::Images IntentLog::images_in(const std::uint8_t* page, long got, std::uint32_t first, std::uint32_t last) {
  Images out;
  const std::uint32_t n = static_cast<std::uint32_t>(record_length_);
  for (int k = 0; k < kSlots && (k + 1) * kSlotHeader <= got; ++k) {
    const std::uint8_t* h = page + k * kSlotHeader;
    const std::uint32_t recno = dbf::get32(h + 4);
    if (dbf::get32(h) != kRecordMagic || recno < first || recno > last || dbf::get32(h + 8) != n ||
        get64(h + 16) != identity_)
      continue;
    std::vector<char> image(n);
    // The image is read after its header, so a slot rewritten in between no longer matches the
    // checksum taken from the page.
    if (fs_.pread(file_.fd(), image.data(), n, image_offset(k)) != static_cast<long>(n) ||
        get64(h + 24) != fnv(image.data(), n, fnv(h, 24)))
      continue;
    out.emplace_back(recno, std::move(image));
  }
  return out;
}

std::vector<std::uint32_t> IntentLog::announced() {
  return announced_records(kAppendMagic, kKeysMagic);
}

std::vector<std::uint32_t> IntentLog::announced_batches() {
  return announced_records(kBatchMagic, kBatchMagic);
}

// Callers wanting one kind pass it twice. The identity test drops intents written for a table file
// since replaced.
std::vector<std::uint32_t> IntentLog::announced_records(std::uint32_t kind, std::uint32_t other_kind) {
  std::vector<std::uint32_t> out;
  if (!open(false)) return out;
  std::uint8_t page[kPage];
  const long got = fs_.pread(file_.fd(), page, sizeof page, 0);
  for (int k = 0; k < kSlots && (k + 1) * kSlotHeader <= got; ++k) {
    const std::uint8_t* h = page + k * kSlotHeader;
    const std::uint32_t magic = dbf::get32(h);
    if ((magic == kind || magic == other_kind) && get64(h + 16) == identity_ && get64(h + 24) == fnv(h, 24)) {
      out.push_back(dbf::get32(h + 4));
    }
  }
  return out;
}

void IntentLog::close_clean() {
  if (!file_.is_open() || !file_.writable()) return;
  // A key change left by end_later() is finished work, and would otherwise keep the file alive.
  if (stale_) end();
  if (slot_ >= 0) {
    std::uint8_t mine[4] = {};
    // Our own intent is still pending, or cannot be read: the file must stay for whoever completes
    // it.
    if (fs_.pread(file_.fd(), mine, sizeof mine, slot_ * kSlotHeader) != sizeof mine || dbf::get32(mine) != 0) return;
  }
  // Every slot held by this open (its own included) means no other writer
  // holds one; with no intent pending the file has nothing to tell.
  if (file_.lock(F_OFD_SETLK, F_WRLCK, kSlotLockBase, kSlots) != 0) return;
  // Read only after all slots are locked, so no writer can reserve one between this look and the
  // unlink.
  std::uint8_t page[kPage] = {};
  const long got = fs_.pread(file_.fd(), page, sizeof page, 0);
  if (got < 0) return;
  for (long at = 0; at + 4 <= got; at += kSlotHeader) {
    if (dbf::get32(page + at) != 0) return;
  }
  // The name may already belong to a newer file, for instance when this runs a second time from
  // the destructor; that one must not be removed.
  if (still_there()) fs_.unlink(path_);
  // The descriptor closes with this object, dropping the locks.
}

// The header is zeroed while the lock is still held; after the unlock another open may own the
// slot, and the write would wipe its intent.
void IntentLog::clear(const Orphan& o) {
  const std::uint8_t zero[4] = {};
  if (file_.writable()) (void)file_.try_write_at(zero, sizeof zero, o.slot * kSlotHeader);
  let_go(o);
}

// Leaves the header as it is, so a later look finds the same orphan again.
void IntentLog::let_go(const Orphan& o) { file_.lock(F_OFD_SETLK, F_UNLCK, kSlotLockBase + o.slot, 1); }

}  // namespace xb::table
