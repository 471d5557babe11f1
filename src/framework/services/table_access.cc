/*
 * Opens tables by alias and later undoes exactly that, using a record of what was found.
 * H_USEALIAS appends one entry per table, and the entry's length carries the meaning: one element
 * for a table it opened, five for one that was already open. H_CLOSEALIAS consumes the entries
 * from the end, closing the first kind and restoring the second. TableUse ties the pair to a C++
 * scope, and probe_writable tries an open in an area of its own.
 */
#include "framework/services/table_access.h"

#include <algorithm>
#include <exception>

#include "framework/services/blanks.h"
#include "framework/services/catalog.h"
#include "framework/services/end.h"
#include "framework/services/netuse.h"
#include "xbase/compile.h"
#include "xbase/error.h"
#include "xbase/names.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace services {

namespace {

constexpr int kFirstOutsideArea = 201;

std::vector<std::string> access_alias_list(const xb::Value& v) {
  std::vector<std::string> out;
  if (v.is_string()) {
    out.push_back(trim(v.str()));
  } else if (v.is_array()) {
    for (const xb::Value& item : v.arr().items) {
      // Items that are not texts are passed over without an error; deref() lets an item be a
      // reference to a text.
      if (item.deref().is_string()) out.push_back(trim(item.deref().str()));
    }
  }
  return out;
}

bool has(std::string_view modes, char c) { return modes.find(c) != std::string_view::npos; }

// The mode letters a slot is opened with.
std::string effective_modes(std::string modes, int slot) {
  const bool slot_readonly = slot_mode(slot) == "R";
  if (!has(modes, 'W') && !has(modes, 'R')) {
    // An empty request on a read-only slot becomes "R", and "E" becomes "ER". An explicit "W" is
    // compared with the slot alone, below, so "EW" becomes "ER" there.
    modes += (access_regime() == 'R' || slot_readonly) ? 'R' : 'W';
  } else if (has(modes, 'W') && slot_readonly) {
    std::replace(modes.begin(), modes.end(), 'W', 'R');
  }
  return modes;
}

// Opens a slot's index files one by one, each with the open retries.
bool open_indexes(xb::table::WorkArea& area, int slot, const xb::Value& wait) {
  for (const std::string& index : slot_indexes(slot)) {
    // The first empty name ends the list; names after a gap are not opened.
    if (index.empty()) break;
    const bool opened = retry([&] { return area.add_index(index); }, "Incerc sa deschid PARTAJAT fisierul " + index,
                              wait, RetryPace{1.0, true});
    if (!opened) return false;
  }
  if (area.order_count() > 0) area.set_order(1);
  return true;
}

void note(const xb::ArrayPtr& open_state, xb::Value entry) {
  if (open_state) open_state->items.push_back(std::move(entry));
}

// Puts a table back to the order, filter and record noted for it.
void restore_state(xb::table::WorkArea& area, const xb::Array& entry) {
  // Order and filter go back before the record, so that the skip over a deleted record follows the
  // restored order. An entry {"XX", 2, "", 17, NIL} gives order 2, no filter and record 17.
  area.set_order(static_cast<int>(entry.at1(2).num_or(0)));
  const std::string text = entry.at1(3).str_or();
  const xb::Value& block = entry.at1(5);
  // The noted block is preferred to its text, since compiling the text again would make a new
  // block without the variables the old one may hold.
  if (block.is_block()) {
    area.set_filter(block.block(), text);
  } else if (!text.empty()) {
    area.set_filter(xb::compile(text), text);
  } else {
    area.clear_filter();
  }
  const double recno = entry.at1(4).num_or(0);
  if (recno >= 1) {
    area.go_to(static_cast<std::uint32_t>(recno));
    // A record deleted meanwhile: the next one becomes current.
    if (!area.eof() && area.deleted() && xb::rt().settings.deleted) area.skip(1);
  }
}

// Answers "fail quietly" for an open refused by access rights or by another
// station, and hands every other error to the error block in force.
class ProbeErrors {
 public:
  ProbeErrors() : previous_(xb::rt().error_block) {
    // The block captures this copy rather than the object, so it does not depend on the lifetime
    // of ProbeErrors.
    xb::Value previous = previous_;
    xb::rt().error_block = xb::Value(xb::make_block([previous](std::span<const xb::Value> args) -> xb::Value {
      const xb::Error* e = args.empty() ? nullptr : xb::error_of(args[0]);
      if (e && e->gen_code == xb::ErrorCode::Open &&
          (e->os_code == xb::os_code::kAccessDenied || e->os_code == xb::os_code::kSharingViolation ||
           e->os_code == 65)) {
        return xb::Value(false);
      }
      return previous.is_nil() ? xb::Value() : xb::eval(previous, args);
    }));
  }
  ~ProbeErrors() { xb::rt().error_block = previous_; }
  ProbeErrors(const ProbeErrors&) = delete;
  ProbeErrors& operator=(const ProbeErrors&) = delete;

 private:
  xb::Value previous_;
};

int first_unused_outside_area() {
  xb::table::WorkAreas& w = xb::table::work_areas();
  // With 50 catalog slots the search starts at 201, with 230 at 231, so a scratch area never takes
  // a slot's number.
  int n = std::max(kFirstOutsideArea, catalog_size() + 1);
  while (w.find(n)) ++n;
  return n;
}

}  // namespace

bool H_USEALIAS(const xb::Value& aliases, const xb::ArrayPtr& open_state, std::string_view modes_in,
                const xb::Value& wait) {
  xb::table::WorkAreas& w = xb::table::work_areas();
  for (const std::string& alias : access_alias_list(aliases)) {
    const int slot = slot_of(alias);
    if (!slot) H_END(1, "Fisierul: " + alias + " nu este definit !");
    // The slot is selected first because H_NETUSE receives no area number. Nothing here selects
    // the caller's area again; TableUse::close() does that for its users.
    w.select(slot);
    if (xb::table::WorkArea* open = w.current()) {
      // Noted before the order is switched below; the other way round the caller's own order would
      // be lost.
      note(open_state, xb::Value(xb::make_array({xb::Value(alias), xb::Value(open->order()), xb::Value(open->filter_text()),
                                                 xb::Value(static_cast<long long>(open->recno())),
                                                 open->filter_block() ? xb::Value(open->filter_block()) : xb::Value()})));
      if (!slot_indexes(slot)[0].empty() && open->order_count() > 0) open->set_order(1);
      continue;
    }
    const std::string modes = effective_modes(std::string(modes_in), slot);
    if (!H_NETUSE(slot_file_name(slot), modes, wait, slot_user_name(slot), alias)) return false;
    xb::table::WorkArea* area = w.find(slot);
    if (!area) return false;
    // Closed again without an entry in the record, so a later H_CLOSEALIAS has nothing to undo for
    // this table.
    if (!open_indexes(*area, slot, wait)) {
      w.close(slot);
      return false;
    }
    area->go_top();
    note(open_state, xb::Value(xb::make_array({xb::Value(alias)})));
  }
  return true;
}

void H_CLOSEALIAS(const xb::Value& aliases, const xb::ArrayPtr& open_state) {
  xb::table::WorkAreas& w = xb::table::work_areas();
  const int entry_area = w.current_number();
  const std::vector<std::string> list = access_alias_list(aliases);
  auto listed = [&](const std::string& alias) {
    return aliases.is_nil() ||
           std::any_of(list.begin(), list.end(), [&](const std::string& a) { return xb::iequals(a, trim(alias)); });
  };
  if (open_state) {
    auto& items = open_state->items;
    // Going backwards matters when one table was noted twice: {"XX"} followed by {"XX", 1, "", 5,
    // NIL} is first restored, then closed. It also lets entries be erased without shifting those
    // still to be visited.
    for (std::size_t i = items.size(); i-- > 0;) {
      const xb::Value entry = items[i];
      if (!entry.is_array()) continue;
      const std::string alias = entry.arr().at1(1).str_or();
      if (!listed(alias)) continue;
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
      const int area = w.number_of(trim(alias));
      // The table was closed by someone else meanwhile; its entry is already erased, so the record
      // forgets it.
      if (!area || !w.find(area)) continue;
      if (entry.arr().size() == 1) {
        w.close(area);
      } else {
        const int was = w.make_current(area);
        restore_state(*w.find(area), entry.arr());
        w.make_current(was);
      }
    }
  } else if (aliases.is_nil()) {
    w.close(entry_area);
  } else {
    // Without a record there is no telling who opened a table, so each listed one is closed even
    // if it was open before.
    for (const std::string& alias : list) {
      const int area = w.number_of(alias);
      if (area) w.close(area);
    }
  }
  w.select(entry_area);
}

int H_NEWSELECT() {
  const int n = first_unused_outside_area();
  xb::table::work_areas().select(n);
  return n;
}

bool probe_writable(const std::string& file) {
  xb::table::WorkAreas& w = xb::table::work_areas();
  const int entry_area = w.current_number();
  const int scratch = first_unused_outside_area();
  bool ok = false;
  {
    // The inner scope limits the quiet handling to the open itself; the close below runs under the
    // caller's error block again.
    ProbeErrors quiet;
    w.select(scratch);
    xb::table::UseSpec spec;
    spec.path = file;
    spec.alias = "PROBE" + std::to_string(scratch);
    spec.mode.shared = true;
    ok = w.use(spec);
  }
  w.close(scratch);
  w.select(entry_area);
  return ok;
}

TableUse::TableUse() : record_(xb::make_array()), entry_area_(xb::table::work_areas().current_number()) {}

TableUse::~TableUse() {
  // H_CLOSEALIAS erases each entry it handles, so after close() the record is empty and the
  // destructor has nothing to do.
  if (record_->items.empty()) return;
  // Best effort on a path that skipped close(), an exception unwinding
  // through here included (a break to an outer recovery, a key script run
  // out): close what was opened here, quietly, and make the caller's work
  // area current again; a table that was open before keeps whatever state
  // it has now. Nothing leaves this destructor.
  try {
    xb::table::WorkAreas& w = xb::table::work_areas();
    for (auto it = record_->items.rbegin(); it != record_->items.rend(); ++it) {
      // Entries of five elements belong to tables that were open before and must not be closed
      // here.
      if (!it->is_array() || it->arr().size() != 1) continue;
      const int area = w.number_of(trim(it->arr().at1(1).str_or()));
      if (xb::table::WorkArea* a = area ? w.find(area) : nullptr) {
        a->close(true);
        w.close(area);
      }
    }
    w.make_current(entry_area_);
  } catch (...) {
  }
}

bool TableUse::open(const xb::Value& aliases, std::string_view modes, const xb::Value& wait) {
  // Several calls add to the same record, and a failed one leaves its earlier tables there for
  // close() or the destructor.
  return H_USEALIAS(aliases, record_, modes, wait);
}

void TableUse::close() {
  H_CLOSEALIAS(xb::Value(), record_);
  // H_CLOSEALIAS goes back to the area current when close() was called; this selects the one
  // current when the object was made.
  xb::table::work_areas().select(entry_area_);
}

void register_table_access_functions(xb::Registry& r) {
  using xb::Args;
  using xb::Value;
  // The open-state record comes by reference (@st) or as the array itself;
  // a variable holding NIL receives a new record.
  auto record_arg = [](Args& a, std::size_t i) -> xb::ArrayPtr {
    if (a[i].is_array()) return a[i].array();
    if (!a.is_ref(i)) return nullptr;
    // A by-reference variable holding anything but an array gets the new record in place of its
    // value. A plain non-array argument gives null, and nothing is noted.
    xb::ArrayPtr fresh = xb::make_array();
    a.set(i, Value(fresh));
    return fresh;
  };
  r.add("H_USEALIAS", [record_arg](Args& a) -> Value {
    return Value(H_USEALIAS(a[0], record_arg(a, 1), a.str(2), a[3]));
  });
  r.add("H_CLOSEALIAS", [](Args& a) -> Value {
    // No new record is made here: an empty one would make H_CLOSEALIAS close nothing, while null
    // makes it close by alias or the current area.
    H_CLOSEALIAS(a[0], a[1].is_array() ? a[1].array() : nullptr);
    return Value();
  });
  r.add("H_NEWSELECT", [](Args&) -> Value { return Value(H_NEWSELECT()); });
}

}  // namespace services
