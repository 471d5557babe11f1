// The orders of a work area: choosing one, their names and expressions,
// opening index files into orders (SET INDEX), creating one from the table
// (INDEX ON) and putting the keys of given records right after a crash.
// Whole-table rebuilds are in workarea_rebuild.cc.
#include <algorithm>
#include <cerrno>
#include <map>

#include "xbase/compile.h"
#include "xbase/names.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/errors.h"
#include "xbase/table/ntx_key.h"
#include "xbase/table/sorter.h"
#include "xbase/table/workarea.h"

namespace xb::table {

namespace {

BlockPtr compile_expression(const std::string& text, const std::string& file) {
  std::string message;
  BlockPtr b = try_compile(text, &message);
  if (!b) {
    Error e = table_error(ErrorCode::Syntax, sub::kKeyExpr, file, "Invalid expression: " + message);
    e.operation = text;
    raise_fatal(std::move(e));
  }
  return b;
}

}  // namespace

// ---- Orders ---------------------------------------------------------------------------

void WorkArea::set_order(int n) {
  if (n < 0 || n > order_count()) return;
  flush();
  order_ = n;
  drop_positions();
}

int WorkArea::order_by_name(std::string_view name) const {
  for (std::size_t i = 0; i < orders_.size(); ++i) {
    if (iequals(orders_[i]->name, name)) return static_cast<int>(i + 1);
  }
  return 0;
}

std::string WorkArea::order_name(int n) const {
  if (n == 0) n = order_;
  return n >= 1 && n <= order_count() ? orders_[static_cast<std::size_t>(n - 1)]->name : std::string();
}

std::string WorkArea::order_key(int n) const {
  if (n == 0) n = order_;
  return n >= 1 && n <= order_count() ? orders_[static_cast<std::size_t>(n - 1)]->ntx->header().key_expr : std::string();
}

std::string WorkArea::order_condition(int n) const {
  if (n == 0) n = order_;
  return n >= 1 && n <= order_count() ? orders_[static_cast<std::size_t>(n - 1)]->ntx->header().for_expr : std::string();
}

std::unique_ptr<WorkArea::Order> WorkArea::open_order(std::unique_ptr<Ntx> ntx, BlockPtr key, BlockPtr condition) {
  auto o = std::make_unique<Order>();
  const ntx::Header& h = ntx->header();
  const bool from_text = !key;
  o->key = key ? std::move(key) : compile_expression(h.key_expr, ntx->path());
  if (condition) {
    o->condition = std::move(condition);
  } else if (!h.for_expr.empty()) {
    o->condition = compile_expression(h.for_expr, ntx->path());
  }
  const Value sample = value_on(o->key, std::vector<char>(buffer_.size(), ' '));
  const std::string mismatch = key_type_mismatch(*ntx, sample);
  if (!mismatch.empty()) corrupt(ntx->path(), mismatch);
  o->type = key_type(sample);
  std::string base = base_name(ntx->path());
  const std::size_t dot = base.find('.');
  o->name = upper_name(dot == std::string::npos ? base : base.substr(0, dot));
  o->ntx = std::move(ntx);
  o->ntx->set_table_held(locks_.holds_file());
  if (from_text) plan_key(*o);
  return o;
}

bool WorkArea::add_index(const std::string& name, BlockPtr key, bool unchecked) {
  flush();
  for (;;) {
    const std::string found = locate_file(name, ".ntx");
    int err = ENOENT;
    if (!found.empty()) {
      const int fd = open_file(dbf_->file().fs(), found, !mode_.readonly);
      if (fd >= 0) {
        // Shared use: the last records, which the check below looks at, are
        // read first, before the index is held (a read-only open looks for
        // a killed writer's intents with this read). The index is then read
        // and checked under one hold of its lock, ended before anything
        // that may wait or write.
        const bool checked = fresh_reads() && !unchecked;
        if (checked) read_recent();
        orders_.push_back(open_order(
            std::make_unique<Ntx>(File(dbf_->file().fs(), fd, found, !mode_.readonly), fresh_reads(), checked), key,
            nullptr));
        struct EndOpening {
          WorkArea& area;
          Ntx* ntx;
          ~EndOpening() {
            for (const auto& o : area.orders_)
              if (o->ntx.get() == ntx) ntx->end_opening();
            // The records read first served the check alone.
            if (area.mode_.shared) area.dbf_->drop_cache();
          }
        } end_opening{*this, orders_.back()->ntx.get()};
        if (dbf_->rebuild_pending()) {
          end_opening.ntx->end_opening();
          bool built = false;
          try {
            built = build_after_crash(*orders_.back());
          } catch (...) {
            orders_.pop_back();
            throw;
          }
          if (!built) {
            orders_.pop_back();
            return false;
          }
        } else if (!unchecked) {
          check_recent(*orders_.back());
          // The first order's first entry, which the move to the top that
          // follows an open looks for, read under the same hold.
          if (order_ == 0 && end_opening.ntx->opening()) {
            Ntx::Cursor top;
            end_opening.ntx->first(top);
          }
          end_opening.ntx->end_opening();
          // After a crash the whole order is compared with the table.
          if (dbf_->crash_signs()) verify_order(order_count());
        }
        if (order_ == 0) order_ = 1;
        drop_positions();
        return true;
      }
      err = -fd;
    }
    if (!raise_retry(table_error(ErrorCode::Open, sub::kOpen, found.empty() ? with_extension(name, ".ntx") : found,
                                 "Open error", err))) {
      owner_.neterr = true;
      return false;
    }
  }
}

void WorkArea::clear_indexes() {
  flush();
  orders_.clear();
  order_ = 0;
}

bool WorkArea::create_index(const IndexSpec& spec) {
  flush();
  if (mode_.readonly) raise_fatal(table_error(ErrorCode::ReadOnly, sub::kReadOnly, path(), "Table is read-only"));
  std::string file = spec.path;
  {
    const std::string base = base_name(file);
    const bool lower = std::any_of(base.begin(), base.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    file = with_extension(file, lower ? ".ntx" : ".NTX");
    if (file.find('/') == std::string::npos && !rt().settings.default_dir.empty()) {
      std::string dir = rt().settings.default_dir;
      if (dir.back() != '/') dir += '/';
      file = dir + file;
    }
  }
  BlockPtr key = spec.key_block ? spec.key_block : compile_expression(spec.key, file);
  BlockPtr condition = spec.condition_block;
  if (!condition && !spec.condition.empty()) condition = compile_expression(spec.condition, file);

  // The key's type and size come from the blank record and the fields' widths.
  if (!eof_) own();
  const KeyLayout layout = key_layout(fields(), buffer_.size(), [&](const std::vector<char>& image) { return value_on(key, image); });
  ntx::Header h;
  h.key_expr = spec.key;
  h.for_expr = spec.condition;
  h.unique = spec.unique || rt().settings.unique;
  h.key_size = layout.size;
  h.decimals = layout.decimals;
  if (h.key_size < 1 || h.key_size > ntx::kMaxKeySize) {
    Error e = table_error(ErrorCode::DataWidth, sub::kKeyExpr, file, "Invalid key length");
    e.operation = spec.key;
    raise_fatal(std::move(e));
  }
  // Built beside its name and renamed over it: a kill leaves no half index
  // (what killed builds left goes first).
  remove_stale_temps(dbf_->file().fs(), dir_part(file));
  File f = create_beside(dbf_->file().fs(), file);
  if (!f.is_open()) {
    owner_.neterr = true;
    return false;
  }
  const std::string temp = f.path();
  Ntx::write_empty(f, h);
  auto order = open_order(std::make_unique<Ntx>(std::move(f), fresh_reads()), key, condition);
  if (!spec.key_block) plan_key(*order);  // compiled from its text, as an open does
  try {
    fill(*order, *order->ntx);
  } catch (...) {
    order.reset();
    dbf_->file().fs().unlink(temp);
    throw;
  }
  install(*order, temp, file);
  if (!spec.additive) orders_.clear();
  orders_.push_back(std::move(order));
  order_ = order_count();
  go_top();
  return true;
}

void WorkArea::settle_keys(const std::vector<std::uint32_t>& recnos) {
  flush();
  ensure_writable();
  const FileHold hold(*this);
  if (!hold.held()) return;
  const std::uint32_t here = recno_;
  const std::uint32_t count = fresh_reads() ? dbf_->refresh_count() : dbf_->record_count();
  for (auto& o : orders_) {
    std::map<std::uint32_t, std::string> expected;
    for (std::uint32_t r : recnos) {
      if (r < 1 || r > count) continue;
      load(r);
      if (condition_of(*o)) expected[r] = key_of(*o);
    }
    std::vector<std::pair<std::string, std::uint32_t>> stale;
    {
      Ntx::Access read(*o->ntx, false);
      Ntx::Cursor c;
      for (bool on = o->ntx->first(c); on; on = o->ntx->next(c)) {
        if (std::find(recnos.begin(), recnos.end(), c.recno) == recnos.end()) continue;
        const auto want = expected.find(c.recno);
        if (want == expected.end() || want->second != c.key) stale.emplace_back(c.key, c.recno);
      }
    }
    Ntx::Access write(*o->ntx, true);
    for (const auto& [key, r] : stale) o->ntx->remove(key, r);
    for (const auto& [r, key] : expected) o->ntx->insert(key, r);
  }
  drop_positions();
  go_to(here);
}

}  // namespace xb::table
