// Batched appends: WorkArea's side (queueing, writing a batch, its keys)
// and BulkAppend.
#include "xbase/table/bulk_append.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "xbase/table/areas.h"
#include "xbase/table/errors.h"
#include "xbase/table/intents.h"

namespace xb::table {

namespace {

// Records queued before a batch is written out (about the block of
// Dbf::append_block; the keys of a batch stay in memory until it is).
constexpr std::size_t kBatchBytes = 1024 * 1024;
// Without a slot in the intent file to announce a batch, records go in runs
// no longer than the newest records an open checks in every order (and keys
// when they are missing at the end of the table): an unannounced run killed
// before its keys is completed by that check.
constexpr std::size_t kUnannouncedRun = 8;

using BatchEntries = std::vector<std::pair<std::string, std::uint32_t>>;

}  // namespace

void WorkArea::begin_batch() {
  flush();
  if (mode_.readonly || (mode_.shared && !locks_.holds_file())) {
    throw std::logic_error("batched appends to a table neither held exclusively nor locked whole: " + path());
  }
  if (mode_.shared) dbf_->refresh_count();
  batching_ = true;
}

void WorkArea::end_batch(bool quiet) {
  if (!batching_) return;
  struct Off {
    WorkArea& a;
    ~Off() {
      // A staged record left changed (its batch failed) is an ordinary new
      // one again: it started blank.
      if (a.batch_staged_ && a.dirty_) a.original_.assign(a.buffer_.size(), ' ');
      a.batching_ = false;
      a.batch_staged_ = false;
      a.batch_queue_.clear();
    }
  } off{*this};
  if (!quiet) {
    flush();
    settle_batch();
    return;
  }
  try {
    flush();
    settle_batch();
  } catch (...) {
    // Dropped: the caller is leaving by an exception already.
  }
}

bool WorkArea::batch_append() {
  owner_.neterr = false;
  if (batch_staged_) {
    batch_queue_.insert(batch_queue_.end(), buffer_.begin(), buffer_.end());
    batch_staged_ = false;
    dirty_ = false;
    if (batch_queue_.size() >= kBatchBytes) write_batch();
  } else {
    flush();  // a record of the table changed meanwhile
  }
  const std::uint32_t queued = static_cast<std::uint32_t>(batch_queue_.size() / buffer_.size());
  std::fill(buffer_.begin(), buffer_.end(), ' ');
  current_ = buffer_.data();
  loaded_ = true;
  dirty_ = false;
  recno_ = dbf_->record_count() + queued + 1;
  eof_ = false;
  bof_ = false;
  found_ = false;
  drop_positions();
  batch_staged_ = true;
  return true;
}

void WorkArea::flush_batch() {
  const std::uint32_t at = recno_;
  if (batch_staged_) {
    batch_queue_.insert(batch_queue_.end(), buffer_.begin(), buffer_.end());
    batch_staged_ = false;
    dirty_ = false;
  }
  write_batch();
  // The area stays on the record it was filling, now on file.
  if (at >= 1 && at <= dbf_->record_count()) {
    load(at);
  } else {
    to_phantom();
  }
}

void WorkArea::settle_batch() {
  // A batch whose keys did not all go in: each order takes the keys it
  // lacks (key_into leaves those it has), then the announcement goes.
  if (!batch_unkeyed_) return;
  const std::uint32_t count = dbf_->record_count();
  for (std::uint32_t r = batch_unkeyed_; r <= count; ++r) {
    for (const auto& o : orders_) {
      load(r);
      key_into(*o, r);
    }
  }
  batch_unkeyed_ = 0;
  dbf_->end_append();
  drop_positions();
}

void WorkArea::write_batch() {
  struct Emptied {  // also when the write fails: the batch is over then
    std::vector<char>& queue;
    ~Emptied() { queue.clear(); }
  } emptied{batch_queue_};
  settle_batch();
  if (batch_queue_.empty()) return;
  const std::size_t length = buffer_.size();
  const std::size_t total = batch_queue_.size() / length;
  const std::uint32_t first = dbf_->record_count() + 1;
  // Every key first (they may read RECNO()): one that cannot be computed
  // or stored stops the batch before anything is written.
  std::vector<BatchEntries> keys(orders_.size());
  {
    const char* saved = current_;
    const bool saved_loaded = loaded_;
    const std::uint32_t saved_recno = recno_;
    const bool saved_eof = eof_;
    struct Restore {
      WorkArea& a;
      const char* current;
      bool loaded;
      std::uint32_t recno;
      bool eof;
      ~Restore() {
        a.current_ = current;
        a.loaded_ = loaded;
        a.recno_ = recno;
        a.eof_ = eof;
      }
    } restore{*this, saved, saved_loaded, saved_recno, saved_eof};
    loaded_ = true;
    eof_ = false;
    for (std::size_t k = 0; k < orders_.size(); ++k) {
      Order& o = *orders_[k];
      if (o.ntx->header().partial()) continue;
      keys[k].reserve(total);
      // The key straight from the record bytes when the order has a plan
      // that gives the expression's key on the batch's first record.
      bool planned = o.plan.usable(), checked = false;
      for (std::size_t i = 0; i < total; ++i) {
        current_ = batch_queue_.data() + i * length;
        recno_ = first + static_cast<std::uint32_t>(i);
        if (!condition_of(o)) continue;
        if (!planned) {
          keys[k].emplace_back(key_of(o), recno_);
          continue;
        }
        std::string key = o.plan.key(current_, o.ntx->header(), o.type, o.ntx->path());
        if (!checked) {
          checked = true;
          std::string evaluated = key_of(o);
          if (evaluated != key) {
            planned = false;
            key = std::move(evaluated);
          }
        }
        keys[k].emplace_back(std::move(key), recno_);
      }
    }
  }
  if (write_watch_) {
    for (std::size_t i = 0; i < total; ++i)
      write_watch_(*this, first + static_cast<std::uint32_t>(i),
                   std::string_view(batch_queue_.data() + i * length, length));
  }
  for (auto& entries : keys) {
    // Keys that grow with the records (a counter, a date) come in order.
    if (!std::is_sorted(entries.begin(), entries.end())) std::sort(entries.begin(), entries.end());
  }
  const bool keyed = std::any_of(keys.begin(), keys.end(), [](const auto& e) { return !e.empty(); });
  const bool announced = keyed && dbf_->announce_append_batch(first, order_set(order_files()));
  const std::size_t run = announced || !keyed ? total : kUnannouncedRun;
  for (std::size_t done = 0; done < total; done += run) {
    const std::size_t n = std::min(run, total - done);
    const std::uint32_t from = first + static_cast<std::uint32_t>(done);
    const std::uint32_t to = from + static_cast<std::uint32_t>(n) - 1;
    try {
      dbf_->append_block(batch_queue_.data() + done * length, n);
    } catch (...) {
      // Cut back to the count before the block: nothing of it is counted.
      if (announced) dbf_->end_append();
      dbf_->drop_cache();
      drop_positions();
      throw;
    }
    dbf_->drop_cache();
    try {
      for (std::size_t k = 0; k < orders_.size(); ++k) {
        if (keys[k].empty()) continue;
        Ntx& ntx = *orders_[k]->ntx;
        const bool unique = ntx.header().unique;
        Ntx::Access a(ntx, true);
        if (!unique && n == total) {
          ntx.insert_sorted(keys[k]);
          continue;
        }
        BatchEntries run_keys;
        for (const auto& e : keys[k]) {
          if (e.second < from || e.second > to) continue;
          // A unique order keeps the first record of a key.
          if (unique && ((!run_keys.empty() && run_keys.back().first == e.first) || ntx.contains_key(e.first))) continue;
          run_keys.push_back(e);
        }
        ntx.insert_sorted(run_keys);
      }
    } catch (...) {
      // Counted, not all keyed: announced, the records are keyed again
      // before the next batch (or by the next open, after a kill).
      drop_positions();
      if (announced) batch_unkeyed_ = first;
      throw;
    }
    drop_positions();
  }
  if (announced) dbf_->end_append();
}

BulkAppend::BulkAppend(WorkArea& area) : area_(area) { area_.begin_batch(); }

BulkAppend::~BulkAppend() {
  if (!done_) area_.end_batch(true);
}

void BulkAppend::finish() {
  done_ = true;
  area_.end_batch();
}

}  // namespace xb::table
