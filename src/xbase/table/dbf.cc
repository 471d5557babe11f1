#include "xbase/table/dbf.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include <algorithm>
#include <cstring>

#include "xbase/names.h"
#include "xbase/runtime.h"
#include "xbase/table/dbt.h"
#include "xbase/table/errors.h"
#include "xbase/table/locks.h"

namespace xb::table {

namespace {

constexpr std::size_t kBlockBytes = 256 * 1024;
constexpr std::int64_t kPageBytes = 4096;  // the unit a kill can split a write at
// Shared opens read ahead of a forward sweep: first this many records, twice
// as many each time the sweep goes on, up to kBlockBytes; records read ahead
// are served for this long at most (seconds).
constexpr std::uint32_t kFirstAhead = 8;
constexpr double kAheadAge = 0.05;
// Exclusive opens keep the records around random reads in groups of about
// 4 KB (one read each), at most this many groups (8 MB).
constexpr std::size_t kGroupBytes = 4096;
constexpr std::size_t kGroups = 2048;
// A header is at most this long (its length is a 16-bit number); most fit
// in the first read.
constexpr std::size_t kLongestHeader = 65536;
constexpr std::size_t kFirstHeaderRead = 4096;

std::int64_t record_offset(const dbf::Header& h, std::uint32_t recno) {
  return static_cast<std::int64_t>(h.header_length) + (static_cast<std::int64_t>(recno) - 1) * h.record_length;
}

int day_number(Date d) {
  int y = 0, m = 0, day = 0;
  d.ymd(y, m, day);
  return y * 10000 + m * 100 + day;
}

// Notes a date written into the header; returns its day number.
int note_date(dbf::Header& h, Date d) {
  d.ymd(h.year, h.month, h.day);
  return day_number(d);
}

}  // namespace

Dbf::Dbf(File file, bool exclusive) : file_(std::move(file)), exclusive_(exclusive) {
  // The header is at most 32 + 32 x fields + 2 bytes and its length is a
  // 16-bit number. The size is taken after the read: another station may be
  // appending, and a count read later than the size could pass it.
  // A first read of a few fields' worth; the rest only for a header longer
  // than that.
  std::vector<std::uint8_t> bytes(kFirstHeaderRead);
  std::string problem;
  std::int64_t size = 0;
  for (int attempt = 0; attempt < (exclusive_ ? 1 : 10); ++attempt) {
    std::size_t got = file_.read_at(bytes.data(), bytes.size(), 0);
    if (got >= 10 && dbf::get16(bytes.data() + 8) > got && got == bytes.size()) {
      bytes.resize(kLongestHeader);
      got = file_.read_at(bytes.data(), bytes.size(), 0);
    }
    // The size and the file's identity (which its intents name) in one call.
    const struct ::stat st = file_.status();
    size = st.st_size;
    identity_ = static_cast<std::uint64_t>(st.st_ino);
    if (size == 0) corrupt(file_.path(), "empty file");
    problem = dbf::parse_header(bytes.data(), got, size, header_);
    // A count caught halfway through another station's header write reads
    // as nonsense for an instant: look again before calling it damage.
    if (problem.empty() || problem != "record count past the end of the file") break;
    rt().clock().sleep(0.001);
  }
  if (!problem.empty()) corrupt(file_.path(), problem);
  names_ = FieldNames(header_.fields);
  recover_at_open(size);
}

bool Dbf::crosses_page(std::uint32_t recno) const {
  const std::int64_t at = record_offset(header_, recno);
  return at / kPageBytes != (at + header_.record_length - 1) / kPageBytes;
}

IntentLog& Dbf::intents() {
  held_without_images_ = false;
  if (!intents_) intents_ = std::make_unique<IntentLog>(file_.fs(), file_.path(), identity_, header_.record_length);
  return *intents_;
}

void Dbf::recover_at_open(std::int64_t size) {
  cut_tail(size);
  const bool writable = file_.writable();
  // A read-only open only notes what it finds, for its index opens: it
  // looks when they first ask, or with the read of the last records an
  // index open makes (a later look sees whatever this one would have).
  if (!writable) {
    open_look_pending_ = true;
    return;
  }
  for (const Orphan& o : intents().orphans(0, writable)) {
    crash_signs_ = true;
    if (o.recno == 0 && !o.append) {
      // A PACK or ZAP killed before its indexes were built again.
      rebuild_pending_ = true;
      rebuild_.push_back(o);
      continue;
    }
    if (o.append || o.key_change) {
      claim_append(o);
      continue;
    }
    // Another station holding the record completes it itself when it locks
    // it; one that locks it later finds the intent still there.
    const std::int64_t lock_at = dbf::kLockBase + o.recno;
    if (!exclusive_ && o.recno && file_.lock(F_OFD_SETLK, F_WRLCK, lock_at, 1) != 0) {
      intents().let_go(o);
      continue;
    }
    replay(o);
    if (!exclusive_ && o.recno) file_.lock(F_OFD_SETLK, F_UNLCK, lock_at, 1);
  }
}

void Dbf::note_orphans(const std::vector<Orphan>& gone) {
  open_look_pending_ = false;
  for (const Orphan& o : gone) {
    crash_signs_ = true;
    // A PACK or ZAP killed before its indexes were built again.
    if (o.recno == 0 && !o.append) rebuild_pending_ = true;
  }
}

void Dbf::look_at_open() {
  if (open_look_pending_) note_orphans(intents().orphans(0, false));
}

void Dbf::cut_tail(std::int64_t size) {
  // An append killed before its count leaves the record behind the end
  // mark. An append in progress leaves it there too, for a moment, holding
  // the header lock all along: only bytes still there once that lock is
  // free are debris (a crash sign), and only then are they cut off. The
  // size taken with the header will do for the first look: shared, every
  // finding is made again under the header lock.
  const std::int64_t end = record_offset(header_, header_.records + 1);
  if (size <= end + 1) return;
  if (exclusive_) {
    crash_signs_ = true;
    cut_past_count();
    return;
  }
  if (!file_.writable()) {
    LockHeld held;
    if (file_.lock_held(F_WRLCK, dbf::kLockBase, 1, held) != 0) return;  // an append in progress
    refresh_count();
    if (file_.size() > record_offset(header_, header_.records + 1) + 1) crash_signs_ = true;
    return;
  }
  if (file_.lock(F_OFD_SETLK, F_WRLCK, dbf::kLockBase, 1) != 0) return;  // an append in progress
  refresh_count();
  if (file_.size() > record_offset(header_, header_.records + 1) + 1) {
    crash_signs_ = true;
    cut_past_count();
  }
  file_.lock(F_OFD_SETLK, F_UNLCK, dbf::kLockBase, 1);
}

void Dbf::cut_past_count() {
  const std::int64_t now_end = record_offset(header_, header_.records + 1);
  const char eof = static_cast<char>(dbf::kEndOfFile);
  if (file_.size() > now_end + 1 && file_.try_write_at(&eof, 1, now_end) == 0) file_.fs().truncate(file_.fd(), now_end + 1);
}

void Dbf::claim_append(const Orphan& o, bool file_locked) {
  if (!exclusive_) refresh_count();
  // Killed before its count (cut off above), or an intent never finished.
  if (!o.complete || o.recno > header_.records) {
    intents().clear(o);
    return;
  }
  // Under the area's own file lock the record is held already (and its
  // byte is part of that lock: it is neither taken nor given back here).
  const bool lock_record = !exclusive_ && !file_locked;
  const std::int64_t lock_at = dbf::kLockBase + o.recno;
  if (lock_record && file_.lock(F_OFD_SETLK, F_WRLCK, lock_at, 1) != 0) {
    intents().let_go(o);  // another station holds the record: a later open completes it
    return;
  }
  // Still the blank record its writer never filled: it holds nothing the
  // user gave, and goes as deleted (keyed, so every order holds it). A key
  // change's record stays as it is on file, old or new: its keys go in.
  std::vector<char> record(static_cast<std::size_t>(header_.record_length));
  file_.read_exact(record.data(), record.size(), record_offset(header_, o.recno));
  if (o.append && !o.batch && record[0] == dbf::kLive &&
      std::all_of(record.begin() + 1, record.end(), [](char c) { return c == ' '; })) {
    const char deleted = dbf::kDeleted;
    file_.write_at(&deleted, 1, record_offset(header_, o.recno));
    block_count_ = 0;
    held_single_ = 0;
    drop_groups();
  }
  if (lock_record) file_.lock(F_OFD_SETLK, F_UNLCK, lock_at, 1);
  unkeyed_.push_back(o);
}

bool Dbf::holds(const Orphan& o) const {
  const auto same = [&](const Orphan& h) { return h.slot == o.slot; };
  return std::any_of(unkeyed_.begin(), unkeyed_.end(), same) || std::any_of(rebuild_.begin(), rebuild_.end(), same);
}

std::vector<std::uint32_t> Dbf::unkeyed_appends() const {
  std::vector<std::uint32_t> out;
  for (const Orphan& o : unkeyed_) {
    out.push_back(o.recno);
    // A batch: every record after its first, as far as the table goes.
    for (std::uint32_t r = o.recno + 1; o.batch && r > o.recno && r <= header_.records; ++r) out.push_back(r);
  }
  return out;
}

void Dbf::appends_keyed(const std::vector<std::string>& index_paths) {
  for (const Orphan& o : unkeyed_) {
    if (includes(index_paths, o.orders)) {
      intents().clear(o);
    } else {
      intents().let_go(o);  // an index the writer had is not open here
    }
  }
  unkeyed_.clear();
}

void Dbf::let_go_append(std::uint32_t recno) {
  for (auto it = unkeyed_.begin(); it != unkeyed_.end();) {
    if (it->recno == recno) {
      intents().let_go(*it);
      it = unkeyed_.erase(it);
    } else {
      ++it;
    }
  }
}

bool Dbf::keys_pending(std::uint32_t recno) {
  for (const std::uint32_t first : intents().announced_batches())
    if (recno >= first) return true;
  const std::vector<std::uint32_t> pending = intents().announced();
  return std::find(pending.begin(), pending.end(), recno) != pending.end();
}

bool Dbf::announce_append(std::uint32_t recno, OrderSet orders) {
  const int err = intents().reserve();
  if (err == ENOSPC || err == EDQUOT || err == EIO) io_failure(true, intents().path(), err);
  if (err) return false;
  if (const int e = intents().begin_append(recno, orders)) io_failure(true, intents().path(), e);
  return true;
}

bool Dbf::announce_append_batch(std::uint32_t first, OrderSet orders) {
  const int err = intents().reserve();
  if (err == ENOSPC || err == EDQUOT || err == EIO) io_failure(true, intents().path(), err);
  if (err) return false;
  if (const int e = intents().begin_append_batch(first, orders)) io_failure(true, intents().path(), e);
  return true;
}

void Dbf::rebuild_done(const std::vector<std::string>& index_paths) {
  for (const Orphan& o : rebuild_) {
    if (includes(index_paths, o.orders)) {
      intents().clear(o);
    } else {
      intents().let_go(o);  // an index the writer had is not built yet
    }
  }
  rebuild_.clear();
  rebuild_pending_ = false;
}

void Dbf::let_go_rebuild() {
  for (const Orphan& o : rebuild_) intents().let_go(o);
  rebuild_.clear();
}

void Dbf::end_append() {
  if (intents_ && intents_->reserved()) intents_->end();
}

bool Dbf::announce_key_change(std::uint32_t recno, OrderSet orders) {
  // Without a slot the change goes the longer way, which needs none.
  if (intents().reserve() != 0) return false;
  if (intents().begin_key_change(recno, orders) != 0) return false;
  key_change_announced_ = true;
  return true;
}

void Dbf::end_key_change(bool written) {
  // A record that crossed a page was written through the slot, which that
  // write cleared.
  if (key_change_announced_ && intents_ && intents_->reserved()) {
    if (written && exclusive_) {
      intents_->end_later();
    } else {
      intents_->end();
    }
  }
  key_change_announced_ = false;
}

void Dbf::replay(const Orphan& o) {
  if (o.append || o.key_change) {
    intents().let_go(o);  // left for an open that keys it
    return;
  }
  if (o.recno == 0 || !o.complete) {
    // A rebuild that did not end, or an intent whose record write never
    // began (it is incomplete): nothing to write.
    intents().clear(o);
    return;
  }
  if (!exclusive_) refresh_count();
  if (o.recno <= header_.records && o.image.size() == static_cast<std::size_t>(header_.record_length)) {
    {
      const TransferGuard guard(file_, !exclusive_, true, o.recno);
      file_.write_at(o.image.data(), o.image.size(), record_offset(header_, o.recno));
    }
    block_count_ = 0;
    held_single_ = 0;
  }
  intents().clear(o);
}

void Dbf::recover(std::uint32_t recno, bool claim_appends) {
  if (!file_.writable() || (recno && !crosses_page(recno))) return;
  const std::vector<Orphan> found = intents().orphans(recno, true);
  for (const Orphan& o : found) {
    // Slots this open claimed at its start stay claimed: their repair is
    // under way in its work area.
    if (holds(o)) continue;
    const bool keys = o.append || o.key_change;
    if (keys && claim_appends) {
      claim_append(o, true);
    } else if (keys || o.recno == 0) {
      intents().let_go(o);  // left for an open that keys or builds the orders
    } else {
      replay(o);
    }
  }
}

void Dbf::prepare_write(std::uint32_t recno) {
  if (!crosses_page(recno)) return;
  const int err = intents().reserve();
  // Without a slot (a directory this station cannot create files in, every
  // slot taken) the record is written unguarded, as before; a full disk
  // stops the operation before anything is written.
  if (err == ENOSPC || err == EDQUOT || err == EIO) io_failure(true, intents().path(), err);
}

void Dbf::begin_rebuild(OrderSet orders) {
  const int err = intents().reserve();
  if (err == ENOSPC || err == EDQUOT || err == EIO) io_failure(true, intents().path(), err);
  if (err == 0) {
    if (const int e = intents().begin(0, nullptr, orders)) io_failure(true, intents().path(), e);
  }
}

void Dbf::end_rebuild() {
  if (intents_ && intents_->reserved()) intents_->end();
}

bool Dbf::has_memo() const {
  return std::any_of(header_.fields.begin(), header_.fields.end(), [](const dbf::Field& f) { return f.type == 'M'; });
}

bool Dbf::holds(std::uint64_t records, std::int64_t size) const {
  return static_cast<std::uint64_t>(header_.header_length) + records * static_cast<std::uint64_t>(header_.record_length) <=
         static_cast<std::uint64_t>(size);
}

std::uint32_t Dbf::refresh_count() {
  for (int attempt = 0;; ++attempt) {
    std::uint8_t b[4];
    {
      const TransferGuard guard(file_, !exclusive_ && !file_held_, false, 0);
      file_.read_exact(b, 4, 4);
    }
    const std::uint32_t n = dbf::get32(b);
    if (n == header_.records) return n;
    if (holds(n, file_.size())) {
      header_.records = n;
      block_count_ = 0;
      drop_groups();
      return n;
    }
    // Possibly read halfway through another station's header write.
    if (exclusive_ || attempt == 10) corrupt(file_.path(), "record count past the end of the file");
    rt().clock().sleep(0.001);
  }
}

void Dbf::load_block(std::uint32_t first, std::uint32_t count, bool open_look) {
  // Shared callers hold the records' transfer guard.
  const std::size_t rl = static_cast<std::size_t>(header_.record_length);
  block_.resize(rl * count);
  const std::size_t got = file_.read_at(block_.data(), rl * count, record_offset(header_, first));
  if (got < rl * count) corrupt(file_.path(), "file cut short");
  apply_intents(first, count, block_.data(), open_look);
  block_first_ = first;
  block_count_ = count;
}

bool Dbf::read_run(std::uint32_t first, std::uint32_t count) {
  block_count_ = 0;
  run_ = false;
  if (exclusive_ || count == 0 || first == 0 || first + count - 1 > header_.records) return false;
  {
    const TransferGuard guard(file_, !file_held_, false, first, count);
    load_block(first, count, true);
  }
  run_ = true;
  return true;
}

const char* Dbf::view(std::uint32_t recno) {
  const std::size_t rl = static_cast<std::size_t>(header_.record_length);
  if (run_) {
    if (block_count_ && recno >= block_first_ && recno < block_first_ + block_count_) {
      last_read_ = 0;
      return block_.data() + (recno - block_first_) * rl;
    }
    run_ = false;
    block_count_ = 0;
  }
  if (!exclusive_) {
    const bool forward = last_read_ && recno == last_read_ + 1;
    last_read_ = recno;
    if (forward) return read_ahead(recno);
    block_count_ = 0;
  }
  if (exclusive_) {
    const std::uint32_t previous = last_read_;
    last_read_ = recno;
    if (block_count_ && recno >= block_first_ && recno < block_first_ + block_count_) {
      return block_.data() + (recno - block_first_) * rl;
    }
    const std::uint32_t per_block = static_cast<std::uint32_t>(std::max<std::size_t>(1, kBlockBytes / rl));
    if (previous && recno == previous + 1) {
      load_block(recno, std::min(per_block, header_.records - recno + 1));
      return block_.data();
    }
    if (previous && recno + 1 == previous) {
      const std::uint32_t first = recno > per_block ? recno - per_block + 1 : 1;
      load_block(first, recno - first + 1);
      return block_.data() + (recno - first) * rl;
    }
  }
  last_read_ = recno;
  if (exclusive_) return from_group(recno);
  // Holding the file, nobody else writes: a record read again (a seek
  // landing where the area stood) is the one read under this hold.
  if (held_single_ == recno && file_held_) return single_.data();
  single_.resize(rl);
  read(recno, single_.data());
  held_single_ = file_held_ ? recno : 0;
  return single_.data();
}

const char* Dbf::view_held(std::uint32_t recno) {
  if (exclusive_) return view(recno);
  block_count_ = 0;
  last_read_ = recno;
  single_.resize(static_cast<std::size_t>(header_.record_length));
  file_.read_exact(single_.data(), single_.size(), record_offset(header_, recno));
  apply_intents(recno, 1, single_.data());
  held_single_ = file_held_ ? recno : 0;
  return single_.data();
}

const char* Dbf::from_group(std::uint32_t recno) {
  const std::size_t rl = static_cast<std::size_t>(header_.record_length);
  const std::uint32_t per_group = static_cast<std::uint32_t>(std::max<std::size_t>(1, kGroupBytes / rl));
  const std::uint32_t g = (recno - 1) / per_group;
  const std::uint32_t first = g * per_group + 1;
  auto it = groups_.find(g);
  if (it != groups_.end() && recno < first + it->second.size() / rl) return it->second.data() + (recno - first) * rl;
  // Not there, or read before the table grew.
  if (it == groups_.end()) {
    while (groups_.size() >= kGroups && !group_order_.empty()) {
      groups_.erase(group_order_.front());
      group_order_.pop_front();
    }
    it = groups_.emplace(g, std::vector<char>()).first;
    group_order_.push_back(g);
  }
  const std::uint32_t count = std::min(per_group, header_.records - first + 1);
  std::vector<char>& bytes = it->second;
  bytes.resize(count * rl);
  file_.read_exact(bytes.data(), bytes.size(), record_offset(header_, first));
  apply_intents(first, count, bytes.data());
  return bytes.data() + (recno - first) * rl;
}

void Dbf::drop_groups() {
  groups_.clear();
  group_order_.clear();
}

void Dbf::update_group(std::uint32_t recno, const char* record) {
  if (groups_.empty()) return;
  const std::size_t rl = static_cast<std::size_t>(header_.record_length);
  const std::uint32_t per_group = static_cast<std::uint32_t>(std::max<std::size_t>(1, kGroupBytes / rl));
  const auto it = groups_.find((recno - 1) / per_group);
  const std::uint32_t first = (recno - 1) / per_group * per_group + 1;
  if (it != groups_.end() && recno < first + it->second.size() / rl) {
    std::memcpy(it->second.data() + (recno - first) * rl, record, rl);
  }
}

const char* Dbf::read_ahead(std::uint32_t recno) {
  const std::size_t rl = static_cast<std::size_t>(header_.record_length);
  const double now = rt().clock().monotonic();
  if (block_count_ && recno >= block_first_ && recno < block_first_ + block_count_ && now - block_time_ < kAheadAge) {
    return block_.data() + (recno - block_first_) * rl;
  }
  const std::uint32_t most = static_cast<std::uint32_t>(std::max<std::size_t>(1, kBlockBytes / rl));
  ahead_ = block_count_ ? std::min(most, ahead_ * 2) : std::min(most, kFirstAhead);
  const std::uint32_t count = std::min(ahead_, header_.records - recno + 1);
  {
    // One guard over the whole run: no record in it is read half written.
    const TransferGuard guard(file_, !file_held_, false, recno, count);
    load_block(recno, count);
  }
  block_time_ = now;
  return block_.data();
}

void Dbf::read(std::uint32_t recno, char* out) {
  const TransferGuard guard(file_, !exclusive_ && !file_held_, false, recno);
  file_.read_exact(out, static_cast<std::size_t>(header_.record_length), record_offset(header_, recno));
  apply_intents(recno, 1, out);
}

void Dbf::apply_intents(std::uint32_t first, std::uint32_t count, char* records, bool open_look) {
  if (exclusive_ || count == 0) return;
  // The open's own look, when still to be made, is made with this one.
  open_look = open_look && open_look_pending_;
  // Only a record that crosses a page can be split by a kill.
  const std::int64_t begin = record_offset(header_, first);
  const std::int64_t end = record_offset(header_, first + count);
  if (begin / kPageBytes == (end - 1) / kPageBytes && !open_look) return;
  const std::size_t rl = static_cast<std::size_t>(header_.record_length);
  if (file_held_ && held_without_images_ && !open_look) return;
  const std::uint32_t last = first + count - 1;
  // Holding the file, every image is asked for at once: none, and none can
  // come while the lock lasts.
  const std::uint32_t from = file_held_ ? 1 : first;
  const std::uint32_t to = file_held_ ? 0xFFFFFFFFu : last;
  IntentLog::Images images;
  if (open_look) {
    std::vector<Orphan> gone;
    images = intents().look(from, to, gone);
    note_orphans(gone);
  } else {
    images = intents().images(from, to);
  }
  if (file_held_ && images.empty()) held_without_images_ = true;
  for (const auto& [recno, image] : images) {
    if (recno >= first && recno <= last && crosses_page(recno)) std::memcpy(records + (recno - first) * rl, image.data(), rl);
  }
}

void Dbf::write(std::uint32_t recno, const char* record) {
  const std::size_t rl = static_cast<std::size_t>(header_.record_length);
  held_single_ = 0;
  bool announced = false;
  if (crosses_page(recno)) {
    prepare_write(recno);
    if (intents().reserved()) {
      if (const int err = intents().begin(recno, record)) io_failure(true, intents().path(), err);
      announced = true;
      key_change_announced_ = false;  // the image intent took the slot over
    }
  }
  {
    const TransferGuard guard(file_, !exclusive_, true, recno);
    file_.write_at(record, rl, record_offset(header_, recno));
  }
  if (announced) intents().end();
  if (block_count_ && recno >= block_first_ && recno < block_first_ + block_count_) {
    std::memcpy(block_.data() + (recno - block_first_) * rl, record, rl);
  }
  update_group(recno, record);
  touch_date();
}

std::uint32_t Dbf::append(const char* record, bool left_deleted) {
  if (header_.records == 0xFFFFFFFFu) corrupt(file_.path(), "record count at its largest value");
  const std::size_t rl = static_cast<std::size_t>(header_.record_length);
  const std::uint32_t recno = header_.records + 1;
  const std::int64_t at = record_offset(header_, recno);
  held_single_ = 0;
  std::vector<char> bytes(rl + 1);
  std::memcpy(bytes.data(), record, rl);
  // The first byte stays the end mark until the record is whole: readers
  // that go by the end mark rather than the count stop before it, however
  // much of it a kill let through. A record that stays deleted goes in
  // marked so at once: past the count it is what the next step makes of
  // it anyway (a deleted record behind the count), and one write is saved.
  const bool stays_deleted = left_deleted || record[0] == dbf::kDeleted;
  bytes[0] = static_cast<char>(stays_deleted ? dbf::kDeleted : dbf::kEndOfFile);
  bytes[rl] = static_cast<char>(dbf::kEndOfFile);
  // No reader of ours looks at the record before the count takes it in, so
  // only the count is guarded; it is held across the writes, so that
  // nothing comes between them.
  const TransferGuard guard(file_, !exclusive_, true, 0);
  const int err = file_.try_write_at(bytes.data(), bytes.size(), at);
  if (err) {
    // Part of the record may be there (a full disk): cut it off again, so
    // no reader counts it. The end mark goes back into space the file
    // already had.
    const char eof = static_cast<char>(dbf::kEndOfFile);
    if (file_.try_write_at(&eof, 1, at) == 0) file_.fs().truncate(file_.fd(), at + 1);
    io_failure(true, file_.path(), err);
  }
  // Then marked deleted, counted, and given its own first byte: a process
  // killed before the count leaves a deleted record behind the count (cut
  // off by the next writable open, written over by the next append), one
  // killed after it a counted deleted record; never a live record the count
  // does not take in.
  if (!stays_deleted) {
    const char deleted = dbf::kDeleted;
    file_.write_at(&deleted, 1, at);
  }
  header_.records = recno;
  put_header();
  if (!stays_deleted) file_.write_at(record, 1, at);
  return recno;
}

std::uint32_t Dbf::append_block(const char* records, std::size_t count) {
  if (count == 0) return header_.records;
  if (count > 0xFFFFFFFFu - header_.records) corrupt(file_.path(), "record count at its largest value");
  const std::size_t rl = static_cast<std::size_t>(header_.record_length);
  const std::uint32_t first = header_.records + 1;
  const std::int64_t at = record_offset(header_, first);
  held_single_ = 0;
  std::vector<char> bytes(rl * count + 1);
  std::memcpy(bytes.data(), records, rl * count);
  for (std::size_t i = 0; i < count; ++i) bytes[i * rl] = static_cast<char>(dbf::kDeleted);
  bytes[0] = static_cast<char>(dbf::kEndOfFile);
  bytes[rl * count] = static_cast<char>(dbf::kEndOfFile);
  const TransferGuard guard(file_, !exclusive_, true, 0);
  if (const int err = file_.try_write_at(bytes.data(), bytes.size(), at)) {
    const char eof = static_cast<char>(dbf::kEndOfFile);
    if (file_.try_write_at(&eof, 1, at) == 0) file_.fs().truncate(file_.fd(), at + 1);
    io_failure(true, file_.path(), err);
  }
  const char deleted = dbf::kDeleted;
  file_.write_at(&deleted, 1, at);
  header_.records = first + static_cast<std::uint32_t>(count) - 1;
  put_header();
  // Only first bytes differ from what is there: however much of this write
  // a kill lets through, each record is whole or still marked deleted.
  file_.write_at(records, rl * count, at);
  return header_.records;
}

void Dbf::rewrite(const std::function<const char*()>& next) {
  FileSystem& fs = file_.fs();
  File out = create_beside(fs, file_.path());
  if (!out.is_open()) io_failure(true, file_.path(), EACCES);
  const std::string temp = out.path();
  hold_share_mode(out, true);
  struct Removal {
    FileSystem& fs;
    const std::string& temp;
    bool armed = true;
    ~Removal() {
      if (armed) fs.unlink(temp);
    }
  } removal{fs, temp};
  std::vector<std::uint8_t> head(static_cast<std::size_t>(header_.header_length));
  file_.read_exact(head.data(), head.size(), 0);
  const std::size_t rl = static_cast<std::size_t>(header_.record_length);
  std::vector<char> chunk;
  std::int64_t at = header_.header_length;
  std::uint32_t count = 0;
  for (const char* r = next(); r; r = next()) {
    chunk.insert(chunk.end(), r, r + rl);
    ++count;
    if (chunk.size() >= kBlockBytes) {
      out.write_at(chunk.data(), chunk.size(), at);
      at += static_cast<std::int64_t>(chunk.size());
      chunk.clear();
    }
  }
  chunk.push_back(static_cast<char>(dbf::kEndOfFile));
  out.write_at(chunk.data(), chunk.size(), at);
  dbf::put_count_and_date(head.data(), header_.version, rt().clock().today(), count);
  out.write_at(head.data(), head.size(), 0);
  out.sync();
  rename_over(fs, temp, file_.path());
  removal.armed = false;
  // The new file, still held exclusively by the same descriptor.
  const std::string path = file_.path();
  file_ = File(fs, out.release(), path, true);
  header_.records = count;
  date_written_ = note_date(header_, rt().clock().today());
  block_count_ = 0;
  held_single_ = 0;
  last_read_ = 0;
  struct ::stat st {};
  identity_ = fs.fstat(file_.fd(), &st) == 0 ? static_cast<std::uint64_t>(st.st_ino) : 0;
  if (intents_) intents_->rebind(identity_);
  drop_groups();
}

void Dbf::write_header() {
  const TransferGuard guard(file_, !exclusive_, true, 0);
  put_header();
}

void Dbf::put_header() {
  const Date today = rt().clock().today();
  std::uint8_t b[8];
  dbf::put_count_and_date(b, header_.version, today, header_.records);
  file_.write_at(b, sizeof b, 0);
  date_written_ = note_date(header_, today);
}

void Dbf::touch_date() {
  // Only the three date bytes: the count beside them may be another
  // station's to write.
  const Date today = rt().clock().today();
  if (day_number(today) == date_written_) return;
  std::uint8_t b[8];
  dbf::put_count_and_date(b, header_.version, today, header_.records);
  file_.write_at(b + 1, 3, 1);
  date_written_ = note_date(header_, today);
}

int open_file(FileSystem& fs, const std::string& path, bool writable) {
  return fs.open(path, writable ? O_RDWR : O_RDONLY);
}

bool create_table(const std::string& path, std::vector<dbf::Field> fields) {
  FileSystem& fs = rt().fs();
  const std::string problem = dbf::check_structure(fields);
  if (!problem.empty()) {
    Error e = table_error(ErrorCode::Create, sub::kCreate, path, "Create error: " + problem);
    e.os_code = 0;
    return raise_retry(std::move(e)) ? create_table(path, std::move(fields)) : false;
  }
  dbf::Header h;
  h.fields = std::move(fields);
  int y = 0, m = 0, d = 0;
  rt().clock().today().ymd(y, m, d);
  h.year = y, h.month = m, h.day = d;
  std::vector<std::uint8_t> bytes = dbf::build_header(h);
  bytes.push_back(dbf::kEndOfFile);
  {
    const File f = create_file(fs, path);
    if (!f.is_open()) return false;
    f.write_at(bytes.data(), bytes.size(), 0);
  }
  if (h.version == dbf::kVersionMemo) {
    const bool upper = base_name(path).find(".dbf") == std::string::npos;
    return create_memo_file(replace_extension(path, upper ? ".DBT" : ".dbt"));
  }
  return true;
}

}  // namespace xb::table
