/*
 * Keeps the table catalog in seven parallel arrays and moves it between FILES.DBF, those arrays
 * and CatalogEntry copies. A lookup goes from an alias to its fil_ variable, from there to a slot
 * number, and from the slot to the same position in each array; that number also selects the work
 * area. Loading reads the main catalog first and then the local one, which may replace, add or
 * remove entries. Run-time registration, saved tuples and access modes work on the same arrays,
 * and removed entries are emptied in place so that other slots keep their numbers.
 */
#include "framework/services/catalog.h"

#include <algorithm>

#include "framework/services/blanks.h"
#include "framework/services/end.h"
#include "framework/services/error_handler.h"
#include "framework/services/netuse.h"
#include "framework/services/paths.h"
#include "framework/services/table_access.h"
#include "platform/workstation.h"
#include "xbase/error.h"
#include "xbase/names.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

namespace services {

namespace {

// Indexed by Element, so both lists must keep the same order; a mismatch would send values to the
// wrong array.
constexpr const char* kArrays[] = {"h_FilePathes", "h_FileNames", "h_UserNames", "h_IndexFiles",
                                   "h_FileKey",    "h_AccesMode", "h_LogKey"};
// Loops over the whole catalog run from kPath to kLogKey, so a new element has to lie between
// these two.
enum Element { kPath, kName, kUser, kIndexes, kKey, kMode, kLogKey };

// Finds the array by name on each call and repairs a variable that holds something else, first by
// declaring, then by assigning. The reference relies on the variable sharing the array with the
// local v, so it should not be kept across an assignment to that variable.
xb::Array& array(Element e) {
  xb::Value v = xb::rt().vars.get(kArrays[e]);
  if (!v.is_array()) {
    declare_catalog();
    v = xb::rt().vars.get(kArrays[e]);
    if (!v.is_array()) {
      xb::rt().vars.assign(kArrays[e], xb::Value(xb::make_array()));
      v = xb::rt().vars.get(kArrays[e]);
    }
  }
  return v.arr();
}

// Slots count from 1 and items from 0, so slot 1 reads item 0. Outside the array the shared NIL is
// returned, which lets callers chain str_or() without a range check.
const xb::Value& element(int slot, Element e) {
  static const xb::Value nil;
  const xb::Array& a = array(e);
  return slot >= 1 && static_cast<std::size_t>(slot) <= a.size() ? a.items[static_cast<std::size_t>(slot - 1)] : nil;
}

void set_element(int slot, Element e, xb::Value v) {
  xb::Array& a = array(e);
  if (slot < 1) return;
  // Writing past the end grows the array: slot 5 in an array of 3 leaves slot 4 as NIL.
  if (a.size() < static_cast<std::size_t>(slot)) a.items.resize(static_cast<std::size_t>(slot));
  a.items[static_cast<std::size_t>(slot - 1)] = std::move(v);
}

// Stored lists have exactly kIndexSlots names: 3 names are followed by 5 empty ones, and of 10
// names the last 2 are dropped.
xb::Value index_value(const std::vector<std::string>& indexes) {
  xb::ArrayPtr list = xb::make_array();
  for (int i = 0; i < kIndexSlots; ++i) {
    list->items.push_back(xb::Value(static_cast<std::size_t>(i) < indexes.size() ? indexes[static_cast<std::size_t>(i)]
                                                                                  : std::string()));
  }
  return xb::Value(list);
}

// The counterpart of index_value: the result has kIndexSlots names even when v is NIL or a shorter
// array, so callers may index it without checking its size.
std::vector<std::string> index_list(const xb::Value& v) {
  std::vector<std::string> out(kIndexSlots);
  if (!v.is_array()) return out;
  for (std::size_t i = 0; i < out.size() && i < v.arr().size(); ++i) out[i] = v.arr().items[i].str_or();
  return out;
}

// ---- Reading FILES.DBF -------------------------------------------------------------

std::string field_text(xb::table::WorkArea& a, std::string_view name) {
  const int i = a.field_index(name);
  // A column the table lacks reads like a blank one, so a catalog without, say, INDF8 still loads.
  if (i < 0) return {};
  return trim(a.get(i).str_or());
}

bool valid_for(xb::table::WorkArea& a, const std::string& appl_code) {
  if (a.deleted()) return false;
  const std::string open = field_text(a, "OPEN");
  // A blank OPEN admits any application; otherwise the code must occur in it, so "AC" admits "A"
  // but not "B". The test for an empty code is needed because find("") succeeds at position 0 and
  // would admit every row.
  return open.empty() || (!appl_code.empty() && open.find(appl_code) != std::string::npos);
}

// True for aliases starting with "prn", in any case, whose path does not start with ".." and a
// separator. Such a path is taken as it stands instead of being joined under the data directory.
bool is_outside_printer(const std::string& alias, const std::string& mapped_path) {
  const std::string up = std::string("..") + path_system().separator;
  return xb::iequals(alias.substr(0, std::min<std::size_t>(3, alias.size())), "prn") &&
         mapped_path.compare(0, up.size(), up) != 0;
}

// A row's slot elements, its directory joined under `base`.
CatalogEntry entry_of_row(xb::table::WorkArea& a, const std::string& alias, const std::string& base) {
  CatalogEntry e;
  const std::string mapped = H_OSPATH(field_text(a, "PATH"));
  const std::string name = field_text(a, "NAME");
  if (is_outside_printer(alias, mapped)) {
    e.path = mapped;
    e.name = name;
  } else {
    e.path = H_ADDSL(H_ADDPATH(mapped, base));
    // With no directory at all the table lies in the base directory itself.
    if (e.path.empty()) e.path = base;
    e.name = e.path + name;
  }
  e.user_name = field_text(a, "USER");
  e.mode = "W";
  for (int i = 1; i <= kIndexSlots; ++i) {
    const std::string index = field_text(a, "INDF" + std::to_string(i));
    // The first blank index column ends the list: with INDF1 and INDF3 filled but INDF2 blank,
    // only INDF1 is kept.
    if (index.empty()) break;
    e.indexes[static_cast<std::size_t>(i - 1)] = e.path + index;
  }
  e.key = field_text(a, "INDK1");
  return e;
}

// A row with only a path is not empty, which lets an alias stand for a directory. In the local
// catalog an empty row has a meaning of its own: it removes the alias.
bool row_is_empty(xb::table::WorkArea& a) {
  return field_text(a, "NAME").empty() && H_OSPATH(field_text(a, "PATH")).empty();
}

constexpr const char* kCatalogUnreadable = "Acces nereusit la FILES.DBF";

// An error of the table layer that says the file itself is damaged, as
// opposed to one the open may wait out or fail quietly on (locks, sharing,
// access rights).
bool file_damaged(const xb::Error& e) {
  using xb::ErrorCode;
  if (e.gen_code == ErrorCode::Lock || e.gen_code == ErrorCode::AppendLock) return false;
  // A system error code means the open was refused rather than the content being bad, so Open with
  // code 5 is not damage while Open with code 0 is.
  if ((e.gen_code == ErrorCode::Open || e.gen_code == ErrorCode::Create) && e.os_code != 0) return false;
  return true;
}

[[noreturn]] void catalog_unreadable(const xb::Error& e) {
  // The detail must be stored before H_END, since control does not come back from there.
  end_state().detail = fatal_error_text(e);
  H_END(1, kCatalogUnreadable);
}

// While a catalog is read: a damaged one ends the start with the catalog's
// own message, the table layer's words (escaped) following on the console;
// every other error goes to the error block in force.
class CatalogErrorBlock {
 public:
  CatalogErrorBlock() : previous_(xb::rt().error_block) {
    // The block carries its own copy of the previous one, so errors that are not damage are passed
    // on with their arguments and the previous block's answer is returned. With no previous block
    // the answer is NIL.
    xb::rt().error_block = xb::Value(xb::make_block([previous = previous_](std::span<const xb::Value> args) {
      const xb::Error* e = args.empty() ? nullptr : xb::error_of(args[0]);
      if (e && file_damaged(*e)) catalog_unreadable(*e);
      return previous.is_nil() ? xb::Value() : xb::eval(previous, args);
    }));
  }
  // Restoring in the destructor also covers the case where an exception leaves the reading early.
  ~CatalogErrorBlock() { xb::rt().error_block = previous_; }
  CatalogErrorBlock(const CatalogErrorBlock&) = delete;
  CatalogErrorBlock& operator=(const CatalogErrorBlock&) = delete;

 private:
  xb::Value previous_;
};

// Runs `read` (the reading of a catalog) under the catalog's error block;
// a damage the table layer throws without asking ends the start the same way.
template <class Read>
void read_catalog(Read&& read) {
  try {
    // Lives inside the try, so the previous error block is back in force before the handler below
    // rethrows or ends the start.
    CatalogErrorBlock damaged;
    read();
  } catch (const xb::ErrorException& e) {
    if (!file_damaged(e.error)) throw;
    catalog_unreadable(e.error);
  }
}

// Opens a catalog table in a slot's work area; a catalog that is missing or
// cannot be opened ends the program.
xb::table::WorkArea& open_catalog_table(int area, const std::string& file, const std::string& alias,
                                        const std::string& user_name) {
  // The slot number is used as the work area number. The returned table stands on its first record
  // in record order, and the caller has to close the area.
  xb::table::WorkAreas& w = xb::table::work_areas();
  if (xb::table::locate_file(file, ".dbf").empty()) H_END(1, kCatalogUnreadable);
  w.select(area);
  if (!H_NETUSE(file, "RS", xb::Value(), user_name, alias) || !w.current()) H_END(1, kCatalogUnreadable);
  xb::table::WorkArea& a = *w.current();
  a.set_order(0);
  a.go_top();
  return a;
}

}  // namespace

void declare_catalog() {
  // Arrays that already exist are kept with their content, so repeated calls lose nothing. The
  // second test covers a name that still shows another value after the declaration; it is then
  // overwritten.
  for (const char* name : kArrays) {
    if (!xb::rt().vars.get(name).is_array()) xb::rt().vars.declare_public(name, xb::Value(xb::make_array()));
    if (!xb::rt().vars.get(name).is_array()) xb::rt().vars.assign(name, xb::Value(xb::make_array()));
  }
}

void clear_catalog() {
  for (int e = kPath; e <= kLogKey; ++e) array(static_cast<Element>(e)).items.clear();
}

// The names array sets the catalog's length; the other arrays are padded to it by write_entry.
int catalog_size() { return static_cast<int>(array(kName).size()); }

// Returns a copy: changes reach the catalog only when the entry is passed to write_entry.
std::optional<CatalogEntry> catalog_entry(int slot) {
  if (slot < 1 || slot > catalog_size()) return std::nullopt;
  CatalogEntry e;
  e.path = element(slot, kPath).str_or();
  e.name = element(slot, kName).str_or();
  e.user_name = element(slot, kUser).str_or();
  e.indexes = index_list(element(slot, kIndexes));
  e.key = element(slot, kKey).str_or();
  e.mode = element(slot, kMode).str_or();
  e.log_key = element(slot, kLogKey);
  return e;
}

void write_entry(int slot, const CatalogEntry& e) {
  set_element(slot, kPath, xb::Value(e.path));
  set_element(slot, kName, xb::Value(e.name));
  set_element(slot, kUser, xb::Value(e.user_name));
  set_element(slot, kIndexes, index_value(e.indexes));
  set_element(slot, kKey, xb::Value(e.key));
  set_element(slot, kMode, xb::Value(e.mode));
  set_element(slot, kLogKey, e.log_key);
  // Every array as long as the longest, so the seven stay parallel.
  const int size = catalog_size();
  for (int el = kPath; el <= kLogKey; ++el) {
    xb::Array& a = array(static_cast<Element>(el));
    if (a.size() < static_cast<std::size_t>(size)) a.items.resize(static_cast<std::size_t>(size));
  }
}

int append_entry(const CatalogEntry& e) {
  int size = 0;
  // Takes the longest array, not just the names, so a new entry cannot land on a value already
  // stored: lengths of 5 and 6 give slot 7.
  for (int el = kPath; el <= kLogKey; ++el) size = std::max(size, static_cast<int>(array(static_cast<Element>(el)).size()));
  write_entry(size + 1, e);
  return size + 1;
}

// The length stays the same and the alias variable is not touched, so a caller dropping an alias
// must empty that variable too, as X_DEL_FILE does.
void empty_entry(int slot) {
  if (slot < 1 || slot > catalog_size()) return;
  for (int el = kPath; el <= kLogKey; ++el) set_element(slot, static_cast<Element>(el), xb::Value());
}

std::string slot_file_name(int slot) { return element(slot, kName).str_or(); }
std::string alias_path(std::string_view alias) { return element(slot_of(alias), kPath).str_or(); }
std::string slot_user_name(int slot) { return element(slot, kUser).str_or(); }
std::string slot_mode(int slot) { return element(slot, kMode).str_or(); }
void set_slot_mode(int slot, std::string_view mode) {
  // The range check matters because set_element would otherwise grow the array.
  if (slot >= 1 && slot <= catalog_size()) set_element(slot, kMode, xb::Value(std::string(mode)));
}
std::vector<std::string> slot_indexes(int slot) { return index_list(element(slot, kIndexes)); }

std::string slot_variable(std::string_view alias) { return "fil_" + trim(alias); }

int slot_of(std::string_view alias) {
  const xb::Value v = xb::rt().vars.get(slot_variable(alias));
  if (!v.is_number()) return 0;
  const double n = v.num();
  // A number beyond the catalog counts as no slot: 21 in a catalog of 20 gives 0. An emptied slot
  // is still in range, so it is the variable that decides whether an alias is catalogued.
  return n >= 1 && n <= catalog_size() ? static_cast<int>(n) : 0;
}

int slot_of_area(int area) { return area >= 1 && area <= catalog_size() ? area : 0; }

// ---- Loading ------------------------------------------------------------------------------

void load_catalog(const std::string& data_dir, const std::string& appl_code) {
  declare_catalog();
  xb::VariableStore& vars = xb::rt().vars;
  CatalogEntry files;
  files.path = data_dir;
  files.name = data_dir + "FILES";
  files.user_name = "CATALOG FISIERE";
  files.key = "ALIAS";
  // An empty catalog gets its first slot here; otherwise slot 1 is reused and rewritten for the
  // given directory.
  const int files_slot = catalog_size() >= 1 ? 1 : append_entry(files);
  write_entry(files_slot, files);
  vars.assign(slot_variable("file"), xb::Value(files_slot));

  xb::table::WorkAreas& w = xb::table::work_areas();
  // Opening a catalog table selects its area, so the caller's area is remembered and selected
  // again on each normal way out.
  const int entry_area = w.current_number();
  read_catalog([&] {
    xb::table::WorkArea& a = open_catalog_table(files_slot, files.name, "file", files.user_name);
    for (; !a.eof(); a.skip(1)) {
      if (!valid_for(a, appl_code)) continue;
      const std::string alias = field_text(a, "ALIAS");
      // The first row of an alias wins here, since its variable then holds a number. The same test
      // protects slot 1 from a row named "file", whose variable was set above.
      if (alias.empty() || vars.get(slot_variable(alias)).is_number() || row_is_empty(a)) continue;
      const CatalogEntry e = entry_of_row(a, alias, data_dir);
      vars.assign(slot_variable(alias), xb::Value(append_entry(e)));
    }
    w.close(files_slot);
  });

  // The local catalog.
  const std::string fil0 = platform::env_or_empty("H_FIL0");
  const std::string fil0_trimmed = trim(fil0);
  // The value NUL switches the local catalog off, even when the main catalog listed one under
  // "fil0".
  if (xb::iequals(fil0_trimmed, "NUL")) {
    if (slot_of("fil0")) empty_entry(slot_of("fil0"));
    vars.assign(slot_variable("fil0"), xb::Value());
    w.select(entry_area);
    return;
  }
  // The environment value takes precedence over a "fil0" row: an existing slot is rewritten and
  // keeps its number, otherwise a slot is appended.
  if (!fil0_trimmed.empty()) {
    CatalogEntry local;
    local.path = H_ADDSL(H_OSPATH(fil0_trimmed));
    local.name = local.path + "FILES";
    local.user_name = "Catalogul fisierelor local";
    const int slot = slot_of("fil0");
    if (slot) {
      write_entry(slot, local);
    } else {
      vars.assign(slot_variable("fil0"), xb::Value(append_entry(local)));
    }
  }
  const int local_slot = slot_of("fil0");
  // A missing local catalog is allowed, unlike the main one, so it has to be caught here, before
  // open_catalog_table would end the program.
  if (!local_slot || xb::table::locate_file(slot_file_name(local_slot), ".dbf").empty()) {
    w.select(entry_area);
    return;
  }
  // A copy, so the directory used for the rows below does not depend on the arrays that the loop
  // changes.
  const std::optional<CatalogEntry> local = catalog_entry(local_slot);
  read_catalog([&] {
    xb::table::WorkArea& a = open_catalog_table(local_slot, local->name, "fil0", local->user_name);
    for (; !a.eof(); a.skip(1)) {
      if (!valid_for(a, appl_code)) continue;
      const std::string alias = field_text(a, "ALIAS");
      // Aliases starting with "fil0" are ignored, so the local catalog cannot redefine its own
      // slot while it is being read.
      if (alias.empty() || xb::iequals(alias.substr(0, std::min<std::size_t>(4, alias.size())), "fil0")) continue;
      // Aliases starting with "arch" still resolve against the main data directory; other rows of
      // the local catalog resolve against the local one.
      const bool archive = xb::iequals(alias.substr(0, std::min<std::size_t>(4, alias.size())), "arch");
      const int slot = vars.get(slot_variable(alias)).is_number() ? slot_of(alias) : 0;
      if (slot && row_is_empty(a)) {
        // An empty row takes the table out of the catalog.
        set_element(slot, kPath, xb::Value());
        set_element(slot, kName, xb::Value());
        set_element(slot, kIndexes, xb::Value());
        set_element(slot, kKey, xb::Value());
        set_element(slot, kLogKey, xb::Value());
        // Emptying the variable is what makes slot_of answer 0. The user name and the mode stay in
        // their arrays.
        vars.assign(slot_variable(alias), xb::Value());
        continue;
      }
      if (row_is_empty(a)) continue;
      const CatalogEntry e = entry_of_row(a, alias, archive ? data_dir : local->path);
      if (slot) {
        // Replaces the entry under the same slot number. Unlike in the main catalog, a later row
        // for an alias therefore overrides an earlier one.
        write_entry(slot, e);
      } else {
        vars.assign(slot_variable(alias), xb::Value(append_entry(e)));
      }
    }
    w.close(local_slot);
  });
  w.select(entry_area);
}

// ---- Registration at run time -------------------------------------------------------------

int H_NEWALIAS(std::string_view alias, std::string_view dir, std::string_view file, const xb::Value& user_name,
               const xb::Value& indexes, const xb::Value& key, const xb::Value& mode, const xb::Value& log_key) {
  // Registration goes on only if all arrays have the same length, because stored expressions can
  // change them by name and a slot must mean the same position in each.
  const std::size_t n = array(kName).size();
  for (int el = kPath; el <= kLogKey; ++el) {
    if (array(static_cast<Element>(el)).size() != n) H_END(1, "Incoerenta in tabela sistem descriptoare de fisiere !");
  }
  if (trim(alias).empty() || trim(dir).empty() || trim(file).empty()) H_END(1, "h_NewAlias(...) cu parametrii eronati");
  const std::string path = H_ADDSL(trim(dir));
  // An index list: cut or padded to 8, and it needs a record key.
  auto normalised = [&](CatalogEntry& e, bool keep_when_nil) {
    // Re-registering with NIL keeps the stored indexes and key. For a new slot NIL acts like any
    // value that is not an array: eight empty names and no key.
    if (indexes.is_nil() && keep_when_nil) return;
    if (!indexes.is_array()) {
      e.indexes = std::vector<std::string>(kIndexSlots);
      e.key.clear();
      return;
    }
    if (!key.is_string()) H_END(1, "h_NewAlias(...) fara cheia primara !");
    e.indexes = index_list(indexes);
    e.key = key.str();
  };
  const int slot = slot_of(alias);
  if (!slot) {
    CatalogEntry e;
    e.path = path;
    e.name = H_ADDPATH(trim(file), path);
    e.user_name = user_name.str_or();
    e.mode = mode.is_string() ? mode.str() : "W";
    normalised(e, false);
    // Has to follow normalised(), which fills the key used as the default here.
    e.log_key = log_key.is_nil() ? xb::Value(e.key) : log_key;
    const int added = append_entry(e);
    xb::rt().vars.assign(slot_variable(alias), xb::Value(added));
    return added;
  }
  // The slot is also the work area number, so changing the entry under an open table would leave
  // it describing a different file.
  if (xb::table::work_areas().find(slot)) H_END(1, "h_NewAlias(...) apelat peste un fisier deschis !");
  CatalogEntry e = *catalog_entry(slot);
  e.path = path;
  e.name = H_ADDPATH(trim(file), path);
  if (user_name.is_string()) e.user_name = user_name.str();
  if (mode.is_string()) e.mode = mode.str();
  normalised(e, true);
  // Without an index list the default log key is empty, even though the stored record key was
  // kept; with one, it is the key just given.
  e.log_key = log_key.is_nil() ? xb::Value(indexes.is_nil() ? std::string() : e.key) : log_key;
  write_entry(slot, e);
  return slot;
}

// ---- Tuples -------------------------------------------------------------------------------

namespace {

xb::Value tuple_of(int slot) {
  // Mode is fifth and key sixth, the reverse of their order in Element, so restore_tuple has to
  // read the same positions.
  return xb::Value(xb::make_array({element(slot, kPath), element(slot, kName), element(slot, kUser),
                                   element(slot, kIndexes), element(slot, kMode), element(slot, kKey),
                                   element(slot, kLogKey)}));
}

// The caller must have checked that the tuple is an array and that the slot exists.
void restore_tuple(int slot, const xb::Value& tuple) {
  const xb::Array& t = tuple.arr();
  set_element(slot, kPath, t.at1(1));
  set_element(slot, kName, t.at1(2));
  set_element(slot, kUser, t.at1(3));
  set_element(slot, kIndexes, t.at1(4));
  set_element(slot, kMode, t.at1(5));
  set_element(slot, kKey, t.at1(6));
  set_element(slot, kLogKey, t.at1(7));
}

// Takes one alias or an array of them. Items that are not strings are dropped, and any other type
// gives an empty list, so X_DEL_FILE then does nothing.
std::vector<std::string> alias_list(const xb::Value& v) {
  std::vector<std::string> out;
  if (v.is_string()) {
    out.push_back(v.str());
  } else if (v.is_array()) {
    for (const xb::Value& item : v.arr().items) {
      if (item.deref().is_string()) out.push_back(item.deref().str());
    }
  }
  return out;
}

}  // namespace

xb::Value X_SAVE_FILE(const xb::Value& what) {
  // A slot number gives the bare tuple, or NIL outside the catalog. Aliases give a list of {alias,
  // tuple} pairs, even for a single alias, and that is the list form X_REST_FILE accepts.
  if (what.is_number()) {
    const int slot = static_cast<int>(what.num());
    return slot >= 1 && slot <= catalog_size() ? tuple_of(slot) : xb::Value();
  }
  if (!what.is_string() && !what.is_array()) H_END(1, "x_save_file() -parametrii eronati!");
  xb::ArrayPtr out = xb::make_array();
  for (const std::string& alias : alias_list(what)) {
    const int slot = slot_of(alias);
    out->items.push_back(xb::Value(xb::make_array({xb::Value(alias), slot ? tuple_of(slot) : xb::Value()})));
  }
  return xb::Value(out);
}

void X_REST_FILE(const xb::Value& what, const xb::Value& tuple) {
  auto restore = [](const std::string& alias, const xb::Value& t) {
    const int slot = slot_of(alias);
    // Restoring only writes to a slot the alias still has; an alias removed since the save is not
    // registered again.
    if (!slot) return;
    if (t.is_array()) {
      restore_tuple(slot, t);
    } else {
      // NIL in place of a tuple means the alias had no slot when saved, so one registered since
      // then is removed.
      X_DEL_FILE(xb::Value(alias));
    }
  };
  if (what.is_string()) {
    restore(what.str(), tuple);
    return;
  }
  if (!what.is_array()) H_END(1, "x_rest_file() -parametrii eronati!");
  // Pairs are applied as they are checked, so those before a malformed one have already taken
  // effect when the program ends.
  for (const xb::Value& item : what.arr().items) {
    const xb::Value& pair = item.deref();
    if (!pair.is_array() || !pair.arr().at1(1).is_string()) H_END(1, "x_rest_file() -parametrii eronati!");
    restore(pair.arr().at1(1).str(), pair.arr().at1(2));
  }
}

void X_DEL_FILE(const xb::Value& aliases) {
  for (const std::string& alias : alias_list(aliases)) {
    const int slot = slot_of(alias);
    if (!slot) continue;
    // The freed number is not given out again by append_entry, which adds at the end.
    empty_entry(slot);
    xb::rt().vars.assign(slot_variable(alias), xb::Value());
  }
}

// ---- Access modes -------------------------------------------------------------------------

std::string H_SETACCESMODE(std::string_view mode) {
  // Read before the change. Any text other than exactly "R" or "W", lower case included, only
  // queries the regime.
  const std::string previous(1, access_regime());
  if (mode == "R" || mode == "W") set_access_regime(mode[0]);
  return previous;
}

void H_GETACCESMODE(const std::vector<int>& slots) {
  xb::table::WorkAreas& w = xb::table::work_areas();
  for (int slot : slots) {
    if (slot < 1 || slot > catalog_size()) continue;
    if (w.find(slot)) continue;  // open in this run: its mode stands
    const std::string file = slot_file_name(slot);
    // An emptied slot has no file name and is marked absent like a table missing from disk.
    if (file.empty() || xb::table::locate_file(file, ".dbf").empty()) {
      set_slot_mode(slot, "A");
      continue;
    }
    set_slot_mode(slot, probe_writable(file) ? "W" : "R");
  }
}

void register_catalog_functions(xb::Registry& r) {
  using xb::Args;
  using xb::Value;
  r.add("H_NEWALIAS", [](Args& a) -> Value {
    return Value(H_NEWALIAS(a.str(0), a.str(1), a.str(2), a[3], a[4], a[5], a[6], a[7]));
  });
  r.add("X_SAVE_FILE", [](Args& a) -> Value { return X_SAVE_FILE(a[0]); });
  r.add("X_REST_FILE", [](Args& a) -> Value {
    X_REST_FILE(a[0], a[1]);
    return Value();
  });
  r.add("X_DEL_FILE", [](Args& a) -> Value {
    X_DEL_FILE(a[0]);
    return Value();
  });
  r.add("H_SETACCESMODE", [](Args& a) -> Value { return Value(H_SETACCESMODE(a.str(0))); });
  r.add("H_GETACCESMODE", [](Args& a) -> Value {
    std::vector<int> slots;
    if (a[0].is_array()) {
      // An item that is not a number becomes 0, which H_GETACCESMODE skips as outside the catalog.
      for (const Value& v : a[0].arr().items) slots.push_back(static_cast<int>(v.deref().num_or(0)));
    } else if (a[0].is_number()) {
      slots.push_back(static_cast<int>(a[0].num()));
    }
    H_GETACCESMODE(slots);
    return Value();
  });
  r.add("H_DBEXT", [](Args&) -> Value { return Value(".DBF"); }, xb::Purity::Pure);
}

}  // namespace services
