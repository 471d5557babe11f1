/*
 * Adds each statement table's own locks, checks and extra deletions to the framework's
 * counter-guarded saves. An operation describes its locks in a shared SaveLocks, wraps them in
 * SaveSteps closures, appends the caller's steps and hands everything to the service while the
 * table's area is current. Locks are taken parent first, then further records, then whole files,
 * and a refusal on the way releases those already held. After a successful change to row
 * descriptions the cached layout of their statement is dropped, using a code obtained before the
 * service ran.
 */
#include "statement_tables/saving.h"
#include "xbase/blanks.h"

#include <memory>
#include <vector>

#include "framework/services/locking.h"
#include "statement_tables/encodings.h"
#include "statement_tables/layout_cache.h"
#include "statement_tables/lookups.h"
#include "xbase/error.h"
#include "xbase/runtime.h"
#include "xbase/setting_guard.h"
#include "xbase/table/areas.h"

namespace statements {
namespace {

using xb::table::aliased_table;
using xb::table::WorkArea;

// Runs fn with the table's area current, then selects the caller's again.
template <class Fn>
auto in_area(WorkArea& area, Fn&& fn) {
  xb::table::WorkAreas& areas = xb::table::work_areas();
  // The destructor selects the former area on every way out, so an error thrown by fn does not
  // leave the caller on another table.
  struct Back {
    xb::table::WorkAreas& areas;
    int previous;
    ~Back() { areas.select(previous); }
  } back{areas, areas.current_number()};
  areas.select(area.number());
  return fn();
}

using xb::trimmed;

// The parent table of a table, "" for none.
std::string_view parent_alias(std::string_view alias) {
  if (alias == "grsi") return "grsd";
  if (alias == "drdb" || alias == "corb" || alias == "rndb") return "sitb";
  return {};
}

// The table whose whole file a save of `alias` locks, "" for none.
std::string_view locked_file(std::string_view alias, bool copying) {
  if (alias == "grsi") return "rndb";
  if (alias == "sitb" && copying) return "drdb";
  return {};
}

// The parent record's locks and check, shared by the steps' closures.
struct ParentLock {
  std::string alias;
  Parent parent;
  std::uint32_t record = 0;  // locked, 0 when none
  bool found = false;

  // Returns false only when the record lock is refused, and then puts the area back where it
  // stood. The record number is kept for unlock() and unchanged(), which run later from separate
  // closures.
  bool lock() {
    WorkArea& area = aliased_table(alias);
    return in_area(area, [&] {
      // With SOFTSEEK on, a missing code would leave the area on a neighbouring record instead of
      // the one it stood on.
      xb::SettingGuard exact_seek(xb::rt().settings.softseek, false);
      const std::uint32_t before = area.recno();
      // Group codes take one character of the key, statement codes kCodeWidth; the look-up matches
      // by prefix, so too short a key could match another record.
      const int width = alias == "grsd" || alias == "grsi" ? 1 : kCodeWidth;
      found = lookup(*statement_table(alias), key_part(parent.code, width)).found;
      if (!found) return true;  // nothing to lock; the check refuses the save
      if (!services::H_RECLOCK()) {
        area.go_to(before);
        return false;
      }
      record = area.recno();
      return true;
    });
  }
  void unlock() {
    if (record == 0) return;
    aliased_table(alias).unlock(record);
    record = 0;
  }
  // Meant to run between lock() and unlock(), so that the counter cannot change between this
  // comparison and the write. A parent read with counter 4 that now holds 5 refuses the save; a
  // table without NB_UPD is tested for deletion only. The area is left on the parent record.
  bool unchanged() {
    if (!found) return false;
    WorkArea& area = aliased_table(alias);
    area.go_to(record);
    const int counter = area.field_index("NB_UPD");
    return !area.deleted() && (counter < 0 || static_cast<int>(area.get(counter).num_or(0)) == parent.counter);
  }
};

// The statement a drdb record or key belongs to.
std::string statement_of(std::string_view key) { return std::string(key.substr(0, kCodeWidth)); }

std::string current_field(WorkArea& area, std::string_view field) {
  const int i = area.field_index(field);
  return i < 0 ? std::string() : std::string(area.raw(i));
}


// Chains the caller's steps after the table's.
void add_steps(services::SaveSteps& steps, const services::SaveSteps& more) {
  if (more.checks) {
    // The present check is captured by value before the assignment replaces it. The caller's check
    // runs only when the table's own has passed or there is none.
    steps.checks = [first = steps.checks, then = more.checks] { return (!first || first()) && then(); };
  }
  auto chain = [](std::function<void()>& into, const std::function<void()>& then) {
    if (!then) return;
    into = [first = into, then] {
      if (first) first();
      then();
    };
  };
  chain(steps.before_write, more.before_write);
  chain(steps.after_write, more.after_write);
}

bool is_open(std::string_view alias) { return xb::table::work_areas().find(alias) != nullptr; }

// The locks of one save: the parent record, then further records (each a
// record of a table found by a code), then whole files, released in
// reverse.
struct SaveLocks {
  std::shared_ptr<ParentLock> parent;
  std::vector<std::shared_ptr<ParentLock>> records;
  std::vector<std::string> files;
  // Names the files actually locked, as against those wanted in `files`, so that a refusal halfway
  // releases just these.
  std::shared_ptr<std::vector<std::string>> files_locked = std::make_shared<std::vector<std::string>>();

  // Each release clears its own mark, by dropping the file name or setting the record to 0, so a
  // second call finds nothing left to do.
  void unlock() {
    while (!files_locked->empty()) {
      aliased_table(files_locked->back()).unlock();
      files_locked->pop_back();
    }
    for (auto it = records.rbegin(); it != records.rend(); ++it) (*it)->unlock();
    if (parent) parent->unlock();
  }
  bool lock() {
    if (parent && !parent->lock()) return false;
    for (auto& record : records) {
      // The refused record still has number 0, so unlock() passes over it and frees only what was
      // taken before it.
      if (!record->lock()) {
        unlock();
        return false;
      }
    }
    for (const std::string& file : files) {
      if (!in_area(aliased_table(file), [] { return services::H_FILLOCK(); })) {
        unlock();
        return false;
      }
      files_locked->push_back(file);
    }
    return true;
  }
};

services::SaveSteps steps_of(const std::shared_ptr<SaveLocks>& locks) {
  services::SaveSteps steps;
  // The closures share ownership of the locks, which therefore outlive the function that built
  // them and keep their state from locking to release.
  steps.lock_related = [locks] { return locks->lock(); };
  steps.unlock_related = [locks] { locks->unlock(); };
  if (locks->parent) {
    steps.related_check = [locks] { return locks->parent->unchanged(); };
  }
  return steps;
}

std::shared_ptr<SaveLocks> parent_locks(std::string_view alias, const Parent& parent) {
  auto locks = std::make_shared<SaveLocks>();
  const std::string_view parent_table = parent_alias(alias);
  if (!parent_table.empty() && !trimmed(parent.code).empty()) {
    locks->parent = std::make_shared<ParentLock>();
    locks->parent->alias = std::string(parent_table);
    locks->parent->parent = parent;
  }
  return locks;
}

}  // namespace

services::SaveSteps save_steps(std::string_view alias, const Parent& parent, bool copying) {
  auto locks = parent_locks(alias, parent);
  const std::string_view file = locked_file(alias, copying);
  if (!file.empty()) locks->files.emplace_back(file);
  return steps_of(locks);
}

services::SaveSteps delete_steps(std::string_view alias, const Parent& parent) {
  auto locks = parent_locks(alias, parent);
  WorkArea& area = aliased_table(alias);
  if (alias == "grsd" && is_open("grsi")) {
    auto initialisation = std::make_shared<ParentLock>();
    initialisation->alias = "grsi";
    // The code is read while the area still stands on the group being deleted. This record is
    // locked like a parent, but its counter is not compared.
    initialisation->parent.code = current_field(area, "COD");
    locks->records.push_back(initialisation);
    services::SaveSteps steps = steps_of(locks);
    steps.before_write = [initialisation] {
      // Record 0 means that the group has no grsi record; the group is then deleted alone.
      if (initialisation->record == 0) return;
      WorkArea& grsi = aliased_table("grsi");
      grsi.go_to(initialisation->record);
      if (!grsi.deleted()) {
        grsi.remove();
        grsi.commit();
      }
    };
    return steps;
  }
  if (alias == "sitb") {
    // The files are locked in the order they are listed. Keep rndb ahead of drdb wherever both are
    // taken, or two stations could each hold the file the other wants.
    if (is_open("rndb")) locks->files.emplace_back("rndb");
    if (is_open("drdb")) locks->files.emplace_back("drdb");
    services::SaveSteps steps = steps_of(locks);
    if (is_open("drdb")) {
      const std::string statement = current_field(area, "COD");
      steps.before_write = [statement] { delete_statement_rows(statement); };
    }
    return steps;
  }
  return steps_of(locks);
}

services::SaveResult save_record(std::string_view alias, int counter, const std::function<void()>& write_fields,
                                 const Parent& parent, const services::SaveSteps& more) {
  WorkArea& area = aliased_table(alias);
  // Taken before the save, because write_fields may change the record. Only a drdb save uses it; a
  // table without the field gives an empty string.
  const std::string statement = current_field(area, alias == "sitb" ? "COD" : "CODS");
  services::SaveSteps steps = save_steps(alias, parent);
  add_steps(steps, more);
  const services::SaveResult result = in_area(area, [&] { return services::save_edit(counter, write_fields, steps); });
  if (alias == "drdb" && result == services::SaveResult::Saved) forget_layout(statement);
  return result;
}

services::SaveResult add_record(std::string_view alias, std::string_view key, const std::function<void()>& write_fields,
                                const Parent& parent, bool copying, const services::SaveSteps& more) {
  WorkArea& area = aliased_table(alias);
  const StatementTable& table = *statement_table(alias);
  const std::string full_key(key);
  services::SaveSteps steps = save_steps(alias, parent, copying);
  add_steps(steps, more);
  const services::SaveResult result = in_area(area, [&] {
    auto exists = [&table, &full_key] {
      xb::SettingGuard exact_seek(xb::rt().settings.softseek, false);
      return lookup(table, full_key).found;
    };
    // The key serves twice: `exists` finds a record already there, and UniqueKey lets the service
    // notice, in order 1, the same key added meanwhile by another station.
    return services::add_record(exists, write_fields, steps, services::UniqueKey{1, xb::Value(full_key)});
  });
  if (alias == "drdb" && result == services::SaveResult::Saved) forget_layout(statement_of(full_key));
  return result;
}

services::SaveResult delete_record(std::string_view alias, int counter, const Parent& parent,
                                   const services::SaveSteps& more) {
  WorkArea& area = aliased_table(alias);
  const std::string statement = current_field(area, alias == "sitb" ? "COD" : "CODS");
  const services::SaveResult result = in_area(area, [&] {
    services::SaveSteps steps = delete_steps(alias, parent);
    add_steps(steps, more);
    return services::delete_record(counter, steps);
  });
  // Deleting a statement removes its row descriptions as well, so its layout is dropped just as
  // for a deleted row.
  if ((alias == "drdb" || alias == "sitb") && result == services::SaveResult::Saved) forget_layout(statement);
  return result;
}

int delete_statement_rows(std::string_view statement) {
  WorkArea& drdb = aliased_table("drdb");
  const std::string code = key_part(statement);
  int deleted = 0;
  in_area(drdb, [&] {
    const int order = drdb.order();
    drdb.set_order(1);
    // The added \xFF sorts after any row code, so for "A001" the soft seek lands just past the
    // last "A001" key, or at the end of the file. Stepping back once gives the statement's last
    // row, and the walk ends at the first other CODS.
    drdb.seek(xb::Value(code + '\xFF'), true);
    for (drdb.skip(-1); !drdb.bof() && current_field(drdb, "CODS") == code; drdb.skip(-1)) {
      if (drdb.deleted()) continue;
      // Removal only marks the record, so the walk can go on from it in the same order.
      drdb.remove();
      ++deleted;
    }
    drdb.commit();
    drdb.set_order(order);
    return 0;
  });
  return deleted;
}

int delete_group_values(std::string_view group) {
  WorkArea& rndb = aliased_table("rndb");
  const std::string code = key_part(group, 1);
  int deleted = 0;
  in_area(rndb, [&] {
    const int order = rndb.order();
    rndb.set_order(1);
    // The comparison is by prefix: group "A" takes the values of "A001" and "A002" and stops at
    // "B001". The soft seek starts at the first such key even though no record has the bare group
    // code as its key.
    for (rndb.seek(xb::Value(code), true); !rndb.eof() && current_field(rndb, "CODS").starts_with(code);
         rndb.skip(1)) {
      if (rndb.deleted()) continue;
      rndb.remove();
      ++deleted;
    }
    rndb.commit();
    rndb.set_order(order);
    return 0;
  });
  return deleted;
}

}  // namespace statements
