/*
 * Keeps the numbered table areas of a runtime, opens and closes tables in them, and resolves field
 * names for expressions. The map owns every area and its key order gives the lowest free number,
 * while current_ is only a number and may name an area with no table. use() empties its target
 * area, then repeats the whole open for as long as the error block asks for a retry. Field reads
 * and writes go through area_for(), which separates having no current table from naming an unknown
 * alias.
 */
#include "xbase/table/areas.h"

#include <cerrno>
#include <cstdlib>

#include "xbase/names.h"
#include "xbase/runtime.h"
#include "xbase/table/errors.h"

namespace xb::table {

namespace {

// Digits only: an empty text or one with a sign is treated as an alias.
bool is_number_text(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

[[noreturn]] void no_alias(std::string_view alias) {
  Error e = Error::generic(ErrorCode::NoAlias, "BASE", 1002, "Alias does not exist");
  e.operation = std::string(alias);
  raise_fatal(std::move(e));
}

std::string default_alias(const std::string& path) {
  std::string base = base_name(path);
  // The cut is at the first dot, so sales.old.dbf gets the same alias as sales.dbf.
  const std::size_t dot = base.find('.');
  if (dot != std::string::npos) base.resize(dot);
  return upper_name(base);
}

std::string join(std::string dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() != '/') dir += '/';
  return dir + name;
}

}  // namespace

std::string locate_file(const std::string& name, const std::string& extension) {
  FileSystem& fs = rt().fs();
  const std::string file = with_extension(name, extension);
  if (file.find('/') != std::string::npos) return find_file(fs, file);
  const Settings& s = rt().settings;
  std::string found = find_file(fs, join(s.default_dir, file));
  if (!found.empty()) return found;
  std::string dir;
  // The loop runs one step past the end so that the last directory is tried without a closing
  // separator. Empty entries are skipped, and the first directory that has the file wins.
  for (std::size_t i = 0; i <= s.path.size(); ++i) {
    if (i == s.path.size() || s.path[i] == ';' || s.path[i] == ',') {
      if (!dir.empty()) {
        found = find_file(fs, join(dir, file));
        if (!found.empty()) return found;
      }
      dir.clear();
    } else {
      dir += s.path[i];
    }
  }
  return {};
}

std::string new_file_path(const std::string& name, const std::string& extension) {
  const std::string file = with_extension(name, extension);
  if (file.find('/') != std::string::npos) return file;
  return join(rt().settings.default_dir, file);
}

WorkAreas::WorkAreas(Runtime& runtime) : runtime_(runtime) { runtime_.fields = this; }

// The areas are closed but stay in the map; the destructor removes them later.
void WorkAreas::on_runtime_end() {
  // Each area writes what is pending while all areas, and the runtime's
  // other modules, are still there: index keys are computed by expressions
  // that read fields through the areas.
  for (auto& [number, area] : areas_) area->close(true);
}

WorkAreas::~WorkAreas() {
  areas_.clear();
  // The resolver is cleared only if it is still this object, so that one installed later is left
  // in place.
  if (runtime_.fields == this) runtime_.fields = nullptr;
}

WorkAreas& work_areas() { return rt().state<WorkAreas>(); }

WorkArea& current_table() {
  WorkArea* a = work_areas().current();
  if (!a) raise_fatal(table_error(ErrorCode::NoTable, 1001, "", "Work area not in use"));
  return *a;
}

WorkArea& aliased_table(std::string_view alias) {
  WorkArea* a = work_areas().find(alias);
  if (!a) no_alias(alias);
  return *a;
}

WorkArea* WorkAreas::find(int number) {
  auto it = areas_.find(number);
  return it == areas_.end() ? nullptr : it->second.get();
}

int WorkAreas::number_of(std::string_view alias) const {
  // A number text is returned without checking that a table is open there; find() makes that
  // check. Text made of digits is never compared with aliases.
  if (is_number_text(alias)) return std::atoi(std::string(alias).c_str());
  for (const auto& [n, a] : areas_) {
    if (iequals(a->alias(), alias)) return n;
  }
  return 0;
}

WorkArea* WorkAreas::find(std::string_view alias) {
  const int n = number_of(alias);
  return n ? find(n) : nullptr;
}

int WorkAreas::first_free() const {
  // The map is sorted, so the first key that differs from the running count marks a gap: areas 1,
  // 2 and 4 give 3.
  int n = 1;
  for (const auto& [k, a] : areas_) {
    if (k != n) break;
    ++n;
  }
  return n;
}

void WorkAreas::select(int number) { current_ = number <= 0 ? first_free() : number; }

int WorkAreas::make_current(int number) {
  const int previous = current_;
  current_ = number;
  return previous;
}

std::vector<WorkArea*> WorkAreas::open_areas() {
  std::vector<WorkArea*> out;
  for (auto& [n, a] : areas_) out.push_back(a.get());
  return out;
}

void WorkAreas::close(int number) {
  auto it = areas_.find(number);
  if (it == areas_.end()) return;
  // The area stays registered while it writes its pending record, so the
  // key expressions of its indexes can read its fields.
  it->second->close();
  // Erasing by number does no harm if the entry went away while close() ran; the iterator would
  // then be invalid. current_ is left alone, so the current area may now be empty.
  areas_.erase(number);
}

void WorkAreas::close_all() {
  while (!areas_.empty()) close(areas_.begin()->first);
  current_ = 1;
}

void WorkAreas::flush_all() {
  for (auto& [n, a] : areas_) a->commit();
}

void WorkAreas::unlock_all() {
  for (auto& [n, a] : areas_) a->unlock();
}

// Closing the target comes first, so a failed open leaves that area empty, and a table can be
// reopened there under its own alias. With new_area the new number also stays selected after a
// failure.
bool WorkAreas::use(const UseSpec& spec) {
  neterr = false;
  FileSystem& fs = runtime_.fs();
  const int target = spec.new_area ? first_free() : current_;
  close(target);
  if (spec.new_area) current_ = target;
  const std::string alias = spec.alias.empty() ? default_alias(spec.path) : upper_name(spec.alias);
  for (;;) {
    if (number_of(alias) != 0) {
      Error e = Error::generic(ErrorCode::DupAlias, "BASE", 1011, "Alias already in use");
      e.operation = alias;
      if (raise_retry(std::move(e))) continue;
      neterr = true;
      return false;
    }
    std::string path = locate_file(spec.path, ".dbf");
    int err = ENOENT;
    // A fresh copy for each attempt, so a fall back to shared mode does not carry over into a
    // retry.
    OpenMode mode = spec.mode;
    std::unique_ptr<Dbf> dbf;
    if (!path.empty()) {
      // An exclusive open needs a descriptor that can hold a write lock,
      // even on a table used read-only; without one it opens shared.
      const bool writable = !mode.readonly || !mode.shared;
      int fd = open_file(fs, path, writable);
      // Only a read-only request may fall back to a plain read descriptor, and only when write
      // access was refused; other errors, such as a missing file, are reported.
      if (fd < 0 && writable && mode.readonly && (fd == -EACCES || fd == -EROFS || fd == -EPERM)) {
        mode.shared = true;
        fd = open_file(fs, path, false);
      }
      if (fd >= 0) {
        // After the fallback, writable is still true, so the mode is tested again to mark the file
        // as not writable.
        File file(fs, fd, path, writable && fd >= 0 && !(mode.readonly && mode.shared));
        const int locked = hold_share_mode(file, !mode.shared);
        if (locked == 0) {
          dbf = std::make_unique<Dbf>(std::move(file), !mode.shared);
        } else {
          err = EAGAIN;  // another station's open excludes ours
        }
      } else {
        err = -fd;
      }
    } else {
      const std::string full = with_extension(spec.path, ".dbf");
      const std::size_t slash = full.find_last_of('/');
      // Tells a missing directory from a missing file, so that the error carries the matching
      // system code. A slash in first place means the root, which needs no test.
      if (slash != std::string::npos && slash > 0 && !fs.is_dir(full.substr(0, slash))) err = ENOTDIR;
      path = full;
    }
    if (!dbf) {
      Error e = table_error(ErrorCode::Open, sub::kOpen, path, "Open error", err);
      if (raise_retry(std::move(e))) continue;
      neterr = true;
      return false;
    }
    if (dbf->file().writable()) sweep_temps(dir_part(path));
    std::unique_ptr<Dbt> dbt;
    if (dbf->has_memo()) {
      const std::string memo = find_file(fs, replace_extension(path, ".dbt"));
      // The memo file is opened with the same write access as its table. If it is missing or
      // cannot be opened, the table is dropped too, and a retry opens both again.
      const int fd = memo.empty() ? -ENOENT : open_file(fs, memo, dbf->file().writable());
      if (fd < 0) {
        Error e = table_error(ErrorCode::Open, sub::kOpen, memo.empty() ? replace_extension(path, ".dbt") : memo,
                              "Open error", -fd);
        if (raise_retry(std::move(e))) continue;
        neterr = true;
        return false;
      }
      dbt = std::make_unique<Dbt>(File(fs, fd, memo, dbf->file().writable()));
    }
    auto area = std::make_unique<WorkArea>(*this, target, alias, std::move(dbf), std::move(dbt), mode);
    WorkArea* a = area.get();
    // The area is registered before its indexes are added, so find() already reaches it during
    // that work. The raw pointer stays valid because the map now owns the area, until
    // close(target) undoes the open when an index fails.
    areas_[target] = std::move(area);
    for (const std::string& index : spec.indexes) {
      if (!a->add_index(index)) {
        close(target);
        neterr = true;
        return false;
      }
    }
    // The order is set before go_top() so that the first record is the first in that order; 0 is
    // used when no index was given.
    a->set_order(spec.indexes.empty() ? 0 : 1);
    a->go_top();
    return true;
  }
}

void WorkAreas::sweep_temps(const std::string& dir) {
  constexpr double kSweepEvery = 600;  // seconds
  const double now = runtime_.clock().monotonic();
  const auto it = swept_.find(dir);
  if (it != swept_.end() && now - it->second < kSweepEvery) return;
  // The time is noted before the removal, so an attempt that fails also counts. After a sweep at
  // second 1000, calls are skipped until second 1600.
  swept_[dir] = now;
  remove_stale_temps(runtime_.fs(), dir);
}

// ---- Field resolution ----------------------------------------------------------------

WorkArea* WorkAreas::area_for(std::string_view alias) {
  // This may return nullptr, which callers must check, whereas a named alias that is unknown
  // raises a fatal error.
  if (alias.empty()) return current();
  WorkArea* a = find(alias);
  if (!a) no_alias(alias);
  return a;
}

// False means that no table is current or the table has no such field, and out is then untouched.
bool WorkAreas::get(std::string_view alias, std::string_view name, Value& out) {
  WorkArea* a = area_for(alias);
  if (!a) return false;
  const int i = a->field_index(name);
  if (i < 0) return false;
  out = a->get(i);
  return true;
}

bool WorkAreas::put(std::string_view alias, std::string_view name, const Value& v) {
  WorkArea* a = area_for(alias);
  if (!a) return false;
  const int i = a->field_index(name);
  if (i < 0) return false;
  a->put(i, v);
  return true;
}

char WorkAreas::type_of(std::string_view alias, std::string_view name) {
  // Uses find() instead of area_for(), so asking for a type under an unknown alias gives 0 and
  // raises nothing.
  WorkArea* a = alias.empty() ? current() : find(alias);
  if (!a) return 0;
  const int i = a->field_index(name);
  return i < 0 ? 0 : a->fields()[static_cast<std::size_t>(i)].type;
}

int WorkAreas::select(std::string_view alias) {
  const int n = number_of(alias);
  // An area number may be selected with no table open in it, but an alias must belong to an open
  // one. The text "0" is refused here, unlike in select(int). The number returned is what
  // restore() later takes to switch back.
  if (n == 0 || (!is_number_text(alias) && !find(n))) no_alias(alias);
  return make_current(n);
}

void WorkAreas::restore(int previous_area) { current_ = previous_area; }

}  // namespace xb::table
