// Whole-table operations of a work area: building an index from the table
// (INDEX ON, REINDEX), PACK and ZAP. Files are made beside the ones they
// replace and renamed over them, so a process killed at any moment leaves
// each file old or new, never half written; a PACK or ZAP is noted in the
// table's intent file until its indexes are built again, so a kill in
// between is a crash sign for the next open (which then compares the
// indexes with the table). Each of them first removes the files beside
// that killed rebuilds left in the directory.
#include <algorithm>
#include <cstring>

#include "xbase/runtime.h"
#include "xbase/table/dbt_format.h"
#include "xbase/table/errors.h"
#include "xbase/table/sorter.h"
#include "xbase/table/workarea.h"

namespace xb::table {

// The table's file lock for a rebuild in shared use: taken here unless the
// area holds it already, asked again while the error block says retry.
WorkArea::FileHold::FileHold(WorkArea& area) : area_(area) {
  if (!area.mode_.shared || area.locks_.holds_file()) {
    held_ = true;
    return;
  }
  while (!area.locks_.lock_file()) {
    if (!raise_retry(table_error(ErrorCode::Lock, sub::kLock, area.path(), "Lock failure"))) {
      area.owner_.neterr = true;
      return;
    }
  }
  held_ = taken_ = true;
}

WorkArea::FileHold::~FileHold() {
  if (taken_) area_.locks_.unlock_file();
}

void WorkArea::fill(Order& o, Ntx& ntx) {
  const ntx::Header& h = ntx.header();
  const std::size_t key_size = static_cast<std::size_t>(h.key_size);
  const std::uint32_t count = fresh_reads() ? dbf_->refresh_count() : dbf_->record_count();
  Sorter sorter(key_size, ntx.path());
  for (std::uint32_t r = 1; r <= count; ++r) {
    load(r);
    if (!condition_of(o)) continue;
    sorter.add(key_of(o), r);
  }
  sorter.finish();
  // Unique indexes keep the first record of each key.
  std::string previous;
  bool first = true;
  auto next = [&](std::string& key, std::uint32_t& recno) {
    while (sorter.next(key, recno)) {
      if (h.unique && !first && key == previous) continue;
      previous = key;
      first = false;
      return true;
    }
    return false;
  };
  std::uint64_t total = 0;
  {
    sorter.rewind();
    std::string key;
    std::uint32_t recno = 0;
    while (next(key, recno)) ++total;
  }
  sorter.rewind();
  previous.clear();
  first = true;
  ntx.rebuild(total, next);
  to_phantom();
}

void WorkArea::install(Order& o, const std::string& temp, const std::string& target) {
  FileSystem& fs = dbf_->file().fs();
  o.ntx.reset();
  rename_over(fs, temp, target);
  const int fd = open_file(fs, target, true);
  if (fd < 0) io_failure(false, target, -fd);
  o.ntx = std::make_unique<Ntx>(File(fs, fd, target, true), fresh_reads());
  o.ntx->set_table_held(locks_.holds_file());
  o.positioned = false;
}

void WorkArea::build(Order& o) {
  if (mode_.shared) {
    fill(o, *o.ntx);
    return;
  }
  FileSystem& fs = dbf_->file().fs();
  const std::string target = o.ntx->path();
  File f = create_beside(fs, target);
  if (!f.is_open()) io_failure(true, target, EACCES);
  const std::string temp = f.path();
  Ntx::write_empty(f, o.ntx->header());
  f.sync();
  try {
    Ntx fresh(std::move(f), false);
    fill(o, fresh);
  } catch (...) {
    fs.unlink(temp);
    throw;
  }
  install(o, temp, target);
}

bool WorkArea::build_after_crash(Order& o) {
  if (!mode_.readonly) {
    // Not built here (the lock given up, a failure): the rebuild intent
    // goes back for a later open, which builds every order again.
    try {
      const FileHold hold(*this);
      if (!hold.held()) {
        dbf_->let_go_rebuild();
        return false;
      }
      build(o);
    } catch (...) {
      dbf_->let_go_rebuild();
      throw;
    }
    built_after_crash_ = true;
    return true;
  }
  File scratch = open_scratch(dbf_->file().fs(), o.ntx->path());
  if (!scratch.is_open()) io_failure(true, o.ntx->path(), EACCES);
  Ntx::write_empty(scratch, o.ntx->header());
  auto own = std::make_unique<Ntx>(std::move(scratch), false);
  fill(o, *own);
  o.ntx = std::move(own);
  o.positioned = false;
  built_after_crash_ = true;
  return true;
}

void WorkArea::reindex() {
  flush();
  if (mode_.readonly) raise_fatal(table_error(ErrorCode::ReadOnly, sub::kReadOnly, path(), "Table is read-only"));
  // In shared use the files are rebuilt in place: no station may hold the
  // file lock meanwhile, as its reads trust the index unchanged.
  const FileHold hold(*this);
  if (!hold.held()) return;
  remove_stale_temps(dbf_->file().fs(), dir_part(path()));
  for (auto& o : orders_) build(*o);
  go_top();
}

File WorkArea::empty_memo_beside(const std::string& memo) {
  FileSystem& fs = dbf_->file().fs();
  File f = create_beside(fs, memo);
  if (!f.is_open()) io_failure(true, memo, EACCES);
  const std::string temp = f.path();
  // An empty memo file: the header block alone.
  std::uint8_t header[dbt::kBlockSize] = {};
  dbf::put32(header, 1);
  header[dbt::kVersionOffset] = dbt::kVersion;
  if (const int err = f.try_write_at(header, sizeof header, 0)) {
    fs.unlink(temp);
    io_failure(true, temp, err);
  }
  return f;
}

void WorkArea::build_all_after_rewrite() {
  try {
    for (auto& o : orders_) build(*o);
  } catch (...) {
    // The table is new and an index may still be the old one: none is used
    // any more (the next open finds the rebuild unfinished and checks them).
    orders_.clear();
    order_ = 0;
    throw;
  }
  dbf_->end_rebuild();
}

void WorkArea::zap() {
  ensure_exclusive("ZAP");
  flush();
  remove_stale_temps(dbf_->file().fs(), dir_part(path()));
  FileSystem& fs = dbf_->file().fs();
  dbf_->begin_rebuild(order_set(order_files()));
  // Both files are made before either is put in place; the table first: an
  // empty table beside the old memo file is whole (its memos are
  // unreferenced), the other way round is not.
  const std::string memo = dbf_->has_memo() ? find_file(fs, replace_extension(path(), ".dbt")) : std::string();
  File memo_file;
  try {
    if (!memo.empty()) memo_file = empty_memo_beside(memo);
    dbf_->rewrite([] { return nullptr; });
  } catch (...) {
    if (memo_file.is_open()) fs.unlink(memo_file.path());
    dbf_->end_rebuild();  // nothing was changed
    throw;
  }
  if (memo_file.is_open()) {
    rename_over(fs, memo_file.path(), memo);
    dbt_ = std::make_unique<Dbt>(File(fs, memo_file.release(), memo, true));
  }
  build_all_after_rewrite();
  go_top();
}

void WorkArea::pack() {
  ensure_exclusive("PACK");
  flush();
  remove_stale_temps(dbf_->file().fs(), dir_part(path()));
  dbf_->begin_rebuild(order_set(order_files()));
  // The memo file stays: the kept records' memos are where they were.
  const std::uint32_t count = dbf_->record_count();
  std::uint32_t r = 0;
  try {
    dbf_->rewrite([&]() -> const char* {
      while (++r <= count) {
        const char* record = dbf_->view(r);
        if (record[0] != dbf::kDeleted) return record;
      }
      return nullptr;
    });
  } catch (...) {
    dbf_->end_rebuild();  // nothing was changed
    throw;
  }
  build_all_after_rewrite();
  go_top();
}

}  // namespace xb::table
