/*
 * Saves, adds and deletes records of the statement tables through the framework's services, with
 * the table's area selected meanwhile and the caller's selected again afterwards. For a save or an
 * addition, save_steps hands over closures that lock the parent record and sometimes a whole
 * related file, check the parent and release both; they share their state, so unlocking releases
 * just what locking obtained. Successful changes to drdb, and deletions from sitb, also make the
 * statement's layout forgotten.
 */
#include "statements/tables/saving.h"

#include "framework/services/locking.h"
#include "statements/tables/encodings.h"
#include "statements/tables/layout_cache.h"
#include "statements/tables/lookups.h"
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
  // The destructor selects the old area even when fn throws. Its number is taken before the select
  // below changes it.
  struct Back {
    xb::table::WorkAreas& areas;
    int previous;
    ~Back() { areas.select(previous); }
  } back{areas, areas.current_number()};
  areas.select(area.number());
  return fn();
}

std::string_view trimmed(std::string_view text) {
  const auto begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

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

  // False means the lock was refused and the area is back where it stood; a parent that is not
  // found returns true with record still 0.
  bool lock() {
    WorkArea& area = aliased_table(alias);
    return in_area(area, [&] {
      // With softseek on, a seek for a missing key could stop at the next one, so it is off here.
      xb::SettingGuard exact_seek(xb::rt().settings.softseek, false);
      const std::uint32_t before = area.recno();
      // grsd is sought by a one-character key, the other parent by the full code width.
      found = lookup(*statement_table(alias), key_part(parent.code, alias == "grsd" ? 1 : kCodeWidth)).found;
      if (!found) return true;  // nothing to lock; the check refuses the save
      if (!services::H_RECLOCK()) {
        area.go_to(before);
        return false;
      }
      record = area.recno();
      return true;
    });
  }
  // Record 0 makes a second call, or one after a failed lock, do nothing.
  void unlock() {
    if (record == 0) return;
    aliased_table(alias).unlock(record);
    record = 0;
  }
  // True only if the parent was found, is not deleted and still carries parent.counter: with 7
  // expected, a stored NB_UPD of 8 refuses. A table lacking NB_UPD is checked for deletion alone.
  // The parent's area is left on the record.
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

}  // namespace

services::SaveSteps save_steps(std::string_view alias, const Parent& parent, bool copying) {
  services::SaveSteps steps;
  const std::string_view parent_table = parent_alias(alias);
  const std::string_view file = locked_file(alias, copying);
  // Shared ownership keeps this alive after the function returns and lets the closures see the
  // same record number.
  auto parent_lock = std::make_shared<ParentLock>();
  // A code of blanks alone means no parent: nothing is locked for it and related_check stays
  // unset.
  const bool with_parent = !parent_table.empty() && !trimmed(parent.code).empty();
  if (with_parent) {
    parent_lock->alias = std::string(parent_table);
    parent_lock->parent = parent;
  }
  auto file_locked = std::make_shared<bool>(false);
  const std::string file_alias(file);
  // The parent comes first, then the file. If the file cannot be locked the parent is released at
  // once, so a refusal leaves neither held.
  steps.lock_related = [with_parent, parent_lock, file_alias, file_locked] {
    if (with_parent && !parent_lock->lock()) return false;
    if (!file_alias.empty()) {
      WorkArea& area = aliased_table(file_alias);
      if (!in_area(area, [] { return services::H_FILLOCK(); })) {
        parent_lock->unlock();
        return false;
      }
      *file_locked = true;
    }
    return true;
  };
  steps.unlock_related = [parent_lock, file_alias, file_locked] {
    if (*file_locked) {
      aliased_table(file_alias).unlock();
      *file_locked = false;
    }
    parent_lock->unlock();
  };
  if (with_parent) {
    steps.related_check = [parent_lock] { return parent_lock->unchanged(); };
  }
  return steps;
}

services::SaveResult save_record(std::string_view alias, int counter, const std::function<void()>& write_fields,
                                 const Parent& parent) {
  WorkArea& area = aliased_table(alias);
  // Read before the save, because write_fields may change the field.
  const std::string statement = current_field(area, alias == "sitb" ? "COD" : "CODS");
  const services::SaveResult result =
      in_area(area, [&] { return services::save_edit(counter, write_fields, save_steps(alias, parent)); });
  if (alias == "drdb" && result == services::SaveResult::Saved) forget_layout(statement);
  return result;
}

services::SaveResult add_record(std::string_view alias, std::string_view key, const std::function<void()>& write_fields,
                                const Parent& parent, bool copying) {
  WorkArea& area = aliased_table(alias);
  const StatementTable& table = *statement_table(alias);
  const std::string full_key(key);
  const services::SaveResult result = in_area(area, [&] {
    auto exists = [&table, &full_key] {
      xb::SettingGuard exact_seek(xb::rt().settings.softseek, false);
      return lookup(table, full_key).found;
    };
    return services::add_record(exists, write_fields, save_steps(alias, parent, copying),
                                services::UniqueKey{1, xb::Value(full_key)});
  });
  // The statement comes from the start of the key, as the record that was current before the
  // addition need not belong to it.
  if (alias == "drdb" && result == services::SaveResult::Saved) forget_layout(statement_of(full_key));
  return result;
}

services::SaveResult delete_record(std::string_view alias, int counter) {
  WorkArea& area = aliased_table(alias);
  // Taken first, while the area is still on the record to be deleted.
  const std::string statement = current_field(area, alias == "sitb" ? "COD" : "CODS");
  const services::SaveResult result = in_area(area, [&] { return services::delete_record(counter); });
  if ((alias == "drdb" || alias == "sitb") && result == services::SaveResult::Saved) forget_layout(statement);
  return result;
}

}  // namespace statements
