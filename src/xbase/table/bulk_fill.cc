/*
 * Shapes one record image in place and copies it, on append, to a byte queue written out in blocks
 * of whole records. Fields are encoded straight into the image, so a field not put stays spaces.
 * The queue is emptied whether its write succeeds or throws.
 */
#include "xbase/table/bulk_fill.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "xbase/table/errors.h"

namespace xb::table {

namespace {

constexpr std::size_t kBulkFillBlockBytes = 1024 * 1024;

}  // namespace

BulkFill::BulkFill(WorkArea& to) : to_(to) {
  if (!to.exclusive() || to.readonly() || to.order_count() != 0) {
    throw std::logic_error("bulk fill of a table not held exclusively without orders: " + to.path());
  }
  to.flush();
  record_.assign(static_cast<std::size_t>(to.dbf().record_length()), ' ');
  record_[0] = static_cast<char>(dbf::kLive);
  // append() checks the size only after adding a record, so one record of extra room spares the
  // queue a reallocation.
  queued_.reserve(kBulkFillBlockBytes + record_.size());
}

void BulkFill::put(int index, const Value& value) {
  const dbf::Field& f = to_.fields().at(static_cast<std::size_t>(index));
  if (f.type == 'M') {
    const Value& v = value.deref();
    if (!v.is_string()) data_error(false, to_.path(), f.name);
    Dbt* memo = to_.memo_file();
    if (!memo) corrupt(to_.path(), "memo field without memo file");
    // The text goes to the memo file first, as the field stores what that write returns.
    dbf::encode(f, Value(memo->write(v.str())), record_.data());
    return;
  }
  switch (dbf::encode(f, value, record_.data())) {
    case dbf::EncodeResult::Ok: break;
    case dbf::EncodeResult::WrongType: data_error(false, to_.path(), f.name);
    case dbf::EncodeResult::TooWide: data_error(true, to_.path(), f.name);
  }
}

void BulkFill::put_raw(int index, std::string_view bytes) {
  const dbf::Field& f = to_.fields().at(static_cast<std::size_t>(index));
  if (f.type == 'M') data_error(false, to_.path(), f.name);
  const std::size_t width = static_cast<std::size_t>(f.length);
  // In a field of width 5, "abc" is stored with two spaces after it and "abcdefg" as "abcde".
  const std::size_t n = std::min(width, bytes.size());
  char* at = record_.data() + f.offset;
  std::memcpy(at, bytes.data(), n);
  std::memset(at + n, ' ', width - n);
}

void BulkFill::remove() { record_[0] = static_cast<char>(dbf::kDeleted); }

void BulkFill::append() {
  queued_.insert(queued_.end(), record_.begin(), record_.end());
  std::fill(record_.begin(), record_.end(), ' ');
  record_[0] = static_cast<char>(dbf::kLive);
  ++appended_;
  // With 300-byte records, the 3,496th append brings the queue to 1,048,800 bytes and writes it.
  if (queued_.size() >= kBulkFillBlockBytes) write_queued();
}

void BulkFill::finish() {
  write_queued();
  // Cached records predate the fill, so they go before the area moves.
  to_.dbf().drop_cache();
  to_.go_top();
}

void BulkFill::write_queued() {
  if (queued_.empty()) return;
  const std::size_t count = queued_.size() / record_.size();
  struct Emptied {  // also when the write fails: the fill is over then
    std::vector<char>& queued;
    ~Emptied() { queued.clear(); }
  } emptied{queued_};
  to_.dbf().append_block(queued_.data(), count);
}

}  // namespace xb::table
