/*
 * Puts locking, appending and erasing under one retry discipline: each operation becomes a small
 * attempt that retry() repeats, with a message naming the file. The lock and append attempts hold
 * on to the work area that was current at the call. Unlocking and zapping act once, without
 * retries. At the end the operations are registered by name for stored expressions.
 */
#include "framework/services/locking.h"

#include "framework/services/catalog.h"
#include "framework/services/netuse.h"
#include "platform/workstation.h"
#include "xbase/io/files.h"
#include "xbase/io/paths.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace services {

namespace {

// The file name the messages show: the catalog's name for the area's slot,
// else the table's path; of a path only the file's own name, so the message
// fits the message row.
std::string file_name_of(xb::table::WorkArea& area) {
  // Slot 0 means the catalog has no entry for this area, so the table's path is used.
  const int slot = slot_of_area(area.number());
  const std::string name = slot ? slot_file_name(slot) : std::string();
  const std::string shown = name.empty() ? area.path() : name;
  const std::size_t slash = shown.find_last_of('/');
  // "date/FACT" gives "FACT"; a path ending in "/" is shown whole, since cutting it would leave
  // nothing.
  return slash == std::string::npos || slash + 1 == shown.size() ? shown : shown.substr(slash + 1);
}

}  // namespace

bool H_FILLOCK(const xb::Value& wait) {
  xb::table::WorkArea& area = xb::table::current_table();
  return retry([&] { return area.lock_file(); }, "Incerc sa blochez fisierul " + file_name_of(area), wait, kLockPace);
}

bool H_RECLOCK(const xb::Value& wait) {
  xb::table::WorkArea& area = xb::table::current_table();
  return retry([&] { return area.lock_record(0, true); }, "Incerc sa blochez un articol in fis. " + file_name_of(area),
               wait, kLockPace);
}

bool H_ADDREC(const xb::Value& wait) {
  xb::table::WorkArea& area = xb::table::current_table();
  return retry([&] { return area.append(); }, "Incerc sa adaug un articol in fis. " + file_name_of(area), wait,
               kLockPace);
}

bool H_UNLOCK() {
  // Having no current area is no error here: there is nothing to release and the answer is still
  // true.
  if (xb::table::WorkArea* area = xb::table::work_areas().current()) area->unlock();
  return true;
}

void H_ZAP() { xb::table::current_table().zap(); }

bool H_SAFEERASE(const std::string& file, const xb::Value& wait) {
  // The utility edition erases the name exactly as given.
  const bool as_given = xb::rt().state<platform::Edition>().linux_utility;
  // The name is resolved anew at each check, so a change in the directory between two tries is
  // seen.
  auto target = [&] { return as_given ? file : xb::io::resolve_case(file); };
  auto gone = [&] { return !xb::rt().fs().exists(target()); };
  // A file already absent answers true before retry() can show a message or ask.
  if (gone()) return true;
  return retry([&] {
    // Another station may have erased the file during the wait. Success is judged by the file's
    // absence, before and after the erase, not by what the erase reports.
    if (gone()) return true;
    xb::io::file_erase(target());
    return gone();
  }, "Incerc sa sterg fisierul " + file, wait, kLockPace);
}

void register_locking_functions(xb::Registry& r) {
  using xb::Args;
  using xb::Value;
  r.add("H_FILLOCK", [](Args& a) -> Value { return Value(H_FILLOCK(a[0])); });
  r.add("H_RECLOCK", [](Args& a) -> Value { return Value(H_RECLOCK(a[0])); });
  r.add("H_ADDREC", [](Args& a) -> Value { return Value(H_ADDREC(a[0])); });
  r.add("H_UNLOCK", [](Args&) -> Value { return Value(H_UNLOCK()); });
  r.add("H_ZAP", [](Args&) -> Value {
    H_ZAP();
    return Value();
  });
  r.add("H_SAFEERASE", [](Args& a) -> Value { return Value(H_SAFEERASE(a.str(0), a[1])); });
}

}  // namespace services
