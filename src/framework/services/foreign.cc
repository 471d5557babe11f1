/*
 * Finds tables of another database by reading the rows of its FILES table and turning each row
 * into a path, a user name and index files. X_MAPW writes the result into the running catalog and
 * closes what it opened; the H_EXTUSE object opens the tables itself and keeps their work areas
 * until it is told to close. For the object the order is INIT, the table list through _AFIS, OPEN,
 * then CLOSE. Both ways share the row helpers, which read whatever row the work area currently
 * stands on.
 */
#include "framework/services/foreign.h"

#include <optional>

#include "framework/services/blanks.h"
#include "framework/services/catalog.h"
#include "framework/services/netuse.h"
#include "framework/services/paths.h"
#include "framework/services/table_access.h"
#include "framework/ui/drivers.h"
#include "framework/ui/options.h"
#include "platform/workstation.h"
#include "xbase/blanks.h"
#include "xbase/names.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/codepage.h"
#include "xbase/table/areas.h"

namespace services {

namespace {

using xb::padded;

// A field the table does not have reads as empty text, so FILES tables without OPEN or some of the
// INDF fields still work.
std::string foreign_field_text(xb::table::WorkArea& a, std::string_view name) {
  const int i = a.field_index(name);
  return i < 0 ? std::string() : a.get(i).str_or();
}

// A blank OPEN admits every code. Otherwise the code has to occur somewhere in the text: OPEN
// "GES,SAL" admits "SAL" but not "MFX".
bool foreign_valid_for(xb::table::WorkArea& a, const std::string& code) {
  if (a.deleted()) return false;
  const std::string open = trim(foreign_field_text(a, "OPEN"));
  return open.empty() || open.find(code) != std::string::npos;
}

// The first row of a catalog table valid for the code whose ALIAS field
// equals the key (padded to 4) or, with `prefix`, begins with it.
bool find_row(xb::table::WorkArea& a, const std::string& key, const std::string& code) {
  // Both sides are padded, so the key "apl" equals a stored "apl" or "apl ". On success the area
  // stays on the row found, and the callers read its other fields from there; on failure it stands
  // at the end of the table.
  const std::string want = padded(key, 4);
  for (a.go_top(); !a.eof(); a.skip(1)) {
    if (foreign_valid_for(a, code) && padded(foreign_field_text(a, "ALIAS"), 4) == want) return true;
  }
  return false;
}

std::string row_directory(xb::table::WorkArea& a, const std::string& base) {
  return H_ADDSL(H_ADDPATH(H_OSPATH(trim(foreign_field_text(a, "PATH"))), base));
}

// With INDF1 "A", INDF2 blank and INDF3 "C", the result is A and C, or just A with
// `stop_at_empty`. Gaps are closed up, so a position in the result is not the INDF number.
std::vector<std::string> row_indexes(xb::table::WorkArea& a, const std::string& dir, bool stop_at_empty) {
  std::vector<std::string> out;
  for (int i = 1; i <= kIndexSlots; ++i) {
    const std::string name = trim(foreign_field_text(a, "INDF" + std::to_string(i)));
    if (name.empty()) {
      if (stop_at_empty) break;
      continue;
    }
    out.push_back(dir + name);
  }
  return out;
}

struct MapwState {
  std::string error;
};

// Shows the failure in the window of the error palette.
void show_failure(const std::string& message) {
  xb::ArrayPtr lines = xb::make_array({xb::Value(""), xb::Value(message), xb::Value("")});
  const xb::Value items(xb::make_array({xb::Value(lines), xb::Value(xb::make_array({xb::Value(" Continuare ")}))}));
  const xb::Value w = ui::H_NEWOPTIONS("", {}, {}, {}, {}, xb::Value(" Conectare nereusita ! "), xb::Value("ERROR"),
                                       items, xb::Value(xb::make_array({xb::Value(1)})));
  ui::H_POPUPWINDOW(w);
}

// A requested table: a name, {name} or {name, local alias}.
std::pair<std::string, std::string> requested(const xb::Value& item) {
  // A missing or empty local alias falls back to the table's own name.
  const xb::Value& v = item.deref();
  if (v.is_array()) {
    const std::string name = v.arr().at1(1).str_or();
    const std::string local = v.arr().at1(2).str_or();
    return {name, local.empty() ? name : local};
  }
  return {v.str_or(), v.str_or()};
}

// The items of an outer array are separate requests: {"cli", "c2"} asks for two tables, while
// {{"cli", "c2"}} asks for one table under the local alias c2. Nil asks for none.
std::vector<xb::Value> as_list(const xb::Value& v) {
  if (v.is_array()) return v.arr().items;
  if (v.is_nil()) return {};
  return {v};
}

}  // namespace

std::string last_mapw_error() { return xb::rt().state<MapwState>().error; }

bool X_MAPW(const std::string& appl_code, const std::string& appl_name, const xb::Value& aliases, bool show) {
  xb::table::WorkAreas& w = xb::table::work_areas();
  const int entry_area = w.current_number();
  std::vector<int> opened;
  std::string message;
  bool ok = false;
  // Each early return and each error caught here still reaches the closing code below. A caught
  // error leaves `message` empty, so it shows no window.
  xb::protect(
      [&] {
        // Slot 0 means that the catalog has no entry for the code; the entry found supplies the
        // directory of the other database.
        const int base_slot = slot_of(appl_code);
        if (!base_slot) {
          std::string lower_code = xb::lower852(appl_code);
          message = "fil_" + lower_code + " -nu este definit !";
          return;
        }
        const std::string dir = H_ADDSL(catalog_entry(base_slot)->path);
        const std::string shown = X_FILERIGHT(dir, 35);
        // Checked before the open, so a directory without FILES gets its own message.
        if (xb::table::locate_file(dir + "FILES", ".dbf").empty()) {
          message = "Nu este o baza de date de tip KEMRO: " + shown;
          return;
        }
        const int files_area = H_NEWSELECT();
        if (!H_NETUSE(dir + "FILES", "RS", xb::Value(), "Catalogul fisierelor din baza de date " + shown, "fileX")) return;
        // Noted after the open succeeded, so the closing loop sees just the areas this call really
        // opened.
        opened.push_back(files_area);
        xb::table::WorkArea& files = *w.find(files_area);
        // The row with alias "apl" names the table of applications, which is searched next for
        // permission.
        if (!find_row(files, "apl", appl_code)) {
          message = "Fisierul aplicatii nedefinit in " + shown;
          return;
        }
        const std::string apl_file = row_directory(files, dir) + trim(foreign_field_text(files, "NAME"));
        const int apl_area = H_NEWSELECT();
        if (!H_NETUSE(apl_file, "RS", xb::Value(), "aplicatii din " + shown, "aplX")) return;
        opened.push_back(apl_area);
        xb::table::WorkArea& apl = *w.find(apl_area);
        bool allowed = false;
        // The loop ends after the first matching CODE; the comparison is exact apart from
        // surrounding blanks.
        for (apl.go_top(); !apl.eof() && !allowed; apl.skip(1)) allowed = trim(foreign_field_text(apl, "CODE")) == appl_code;
        if (!allowed) {
          message = appl_name + " -aplicatie nepermisa in " + shown;
          return;
        }
        // Entries are written one by one: if the third table is not defined, the first two are
        // already in the catalog although the result is false.
        for (const xb::Value& item : as_list(aliases)) {
          const auto [name, local] = requested(item);
          if (!find_row(files, name, appl_code)) {
            message = padded(name, 4) + " - nedefinit in " + shown;
            return;
          }
          CatalogEntry e;
          e.path = row_directory(files, dir);
          e.name = e.path + trim(foreign_field_text(files, "NAME"));
          e.user_name = trim(foreign_field_text(files, "USER"));
          // Sized to all slots at once because each index keeps its own number here: a blank INDF2
          // leaves the second place empty and INDF3 still goes to the third.
          e.indexes = std::vector<std::string>(kIndexSlots);
          for (int i = 1; i <= kIndexSlots; ++i) {
            const std::string index = trim(foreign_field_text(files, "INDF" + std::to_string(i)));
            if (!index.empty()) e.indexes[static_cast<std::size_t>(i - 1)] = e.path + index;
          }
          e.mode = "R";
          e.key = trim(foreign_field_text(files, "INDK1"));
          // A local alias already in the catalog has its entry replaced. Otherwise an entry is
          // appended and the value returned for it is stored in the alias's slot variable.
          const int slot = slot_of(local);
          if (slot) {
            write_entry(slot, e);
          } else {
            xb::rt().vars.assign(slot_variable(local), xb::Value(append_entry(e)));
          }
        }
        ok = true;
      },
      [&](const xb::Value&) { ok = false; });
  for (int area : opened) w.close(area);
  w.select(entry_area);
  // Cleared on success, so an old message never outlives a later good call.
  xb::rt().state<MapwState>().error = ok ? std::string() : message;
  if (!ok && !message.empty() && show) show_failure(message);
  return ok;
}

// ---- h_ExtUse ----------------------------------------------------------------------------

namespace {

// Script object driven by messages. Names with a leading underscore assign, the same names without
// it read, and an unknown message goes to the base class. Failures are reported as a false result
// from OPEN, with the text available through SERRMSG.
class ExtUse final : public xb::Object {
 public:
  std::string class_name() const override { return "H_EXTUSE"; }

  xb::Value send(std::string_view message, std::span<const xb::Value> args) override {
    const std::string m = xb::upper_name(message);
    // A missing argument becomes nil and a reference is followed, so the branches below need no
    // count checks.
    auto arg = [&](std::size_t i) -> xb::Value { return i < args.size() ? args[i].deref() : xb::Value(); };
    if (m == "INIT") {
      // Sets the four opening parameters and leaves the table list and FIL0 as they are.
      path_ = H_ADDSL(trim(arg(0).str_or()));
      code_ = arg(1);
      modes_ = arg(2).str_or();
      wait_ = arg(3);
      return xb::Value(self());
    }
    if (m == "_AFIS") {
      set_tables(arg(0));
      return arg(0);
    }
    if (m == "AFIS") return tables_value();
    if (m == "OPEN") return xb::Value(open());
    if (m == "CLOSE") {
      close();
      return xb::Value();
    }
    if (m == "SERRMSG") return xb::Value(error_);
    if (m == "FIL0") return fil0_;
    if (m == "_FIL0") {
      fil0_ = arg(0);
      return fil0_;
    }
    return xb::Object::send(message, args);
  }

  // The object needs a handle to itself to return from INIT. A weak one is used because a shared
  // one would keep the object alive forever.
  void keep_self(const std::weak_ptr<ExtUse>& me) { me_ = me; }

 private:
  // One wanted table: `internal` is the alias looked up in FILES, padded to 4, and `external` the
  // alias it is opened under. The remaining fields are filled by open(); area 0 means not open.
  struct Entry {
    std::string internal, external, user, file;
    std::vector<std::string> indexes;
    int area = 0;
  };

  xb::ObjectPtr self() const { return me_.lock(); }

  void set_tables(const xb::Value& v) {
    // Forgets the old entries together with their area numbers without closing them, so close()
    // has to come before a new list is assigned.
    entries_.clear();
    for (const xb::Value& item : as_list(v)) {
      const auto [name, alias] = requested(item);
      const std::string internal = padded(name, 4);
      bool duplicate = false;
      // The first request for a name wins: after {"cli", "a"}, a later {"cli", "b"} is dropped,
      // even though its alias differs.
      for (const Entry& e : entries_) duplicate = duplicate || e.internal == internal;
      if (!duplicate) entries_.push_back({internal, trim(alias), "", "", {}, 0});
    }
  }

  // Builds new arrays on each call, so a caller changing the rows does not change the object. A
  // row holds internal alias, external alias, user name, file, index list and area number.
  xb::Value tables_value() const {
    xb::ArrayPtr out = xb::make_array();
    for (const Entry& e : entries_) {
      xb::ArrayPtr idx = xb::make_array();
      for (const std::string& i : e.indexes) idx->items.push_back(xb::Value(i));
      out->items.push_back(xb::Value(xb::make_array({xb::Value(e.internal), xb::Value(e.external), xb::Value(e.user),
                                                     xb::Value(e.file), xb::Value(idx), xb::Value(e.area)})));
    }
    return xb::Value(out);
  }

  // The local catalog's FILES, or "" for none.
  std::string local_catalog(xb::table::WorkArea& files, const std::string& code) const {
    // An assigned FIL0 goes before the environment. "NUL" in either case, or an assigned blank,
    // means no local catalog; the row "fil0" of the external FILES is tried when FIL0 is unset and
    // H_FIL0 is blank.
    std::string name = fil0_.is_string() ? trim(fil0_.str()) : trim(platform::env_or_empty("H_FIL0"));
    if (xb::iequals(name, "NUL")) return {};
    if (!name.empty()) return H_ADDSL(H_OSPATH(name)) + "FILES";
    if (fil0_.is_string()) return {};
    if (!find_row(files, "fil0", code)) return {};
    return row_directory(files, path_) + trim(foreign_field_text(files, "NAME"));
  }

  bool open() {
    xb::table::WorkAreas& w = xb::table::work_areas();
    const int entry_area = w.current_number();
    std::vector<int> catalogs;
    bool ok = false;
    error_.clear();
    // Returns false itself, so a failing step can store its text and leave in one statement.
    auto fail = [&](std::string text) {
      error_ = std::move(text);
      return false;
    };
    // Run as a lambda so that each return inside it passes through the closing of the catalogs and
    // the selection below.
    ok = [&] {
      if (!code_.is_string()) return fail("h_ExtUse() -cod aplicatie nedefinit!");
      const std::string code = code_.str();
      if (xb::table::locate_file(path_ + "FILES", ".dbf").empty()) return fail("Catalogul fisierelor (extern) nu exista!");
      const int files_area = H_NEWSELECT();
      if (!H_NETUSE(path_ + "FILES", "RS", wait_, "Catalogul fisierelor (extern)", "filExt")) {
        return fail("Eroare deschidere Catalogul fisierelor (extern)");
      }
      catalogs.push_back(files_area);
      xb::table::WorkArea* local = nullptr;
      const std::string local_file = local_catalog(*w.find(files_area), code);
      // A local catalog that is named but does not exist is no error; the external one then serves
      // alone.
      if (!local_file.empty() && !xb::table::locate_file(local_file, ".dbf").empty()) {
        const int local_area = H_NEWSELECT();
        if (!H_NETUSE(local_file, "RS", wait_, "Catalogul fisierelor (extern si local)", "filExt0")) {
          return fail("Eroare deschidere Catalogul fisierelor (extern)");
        }
        catalogs.push_back(local_area);
        local = w.find(local_area);
      }
      xb::table::WorkArea& files = *w.find(files_area);
      // First pass: every table is looked up and checked on disk before the second pass opens one,
      // so an undefined or missing table fails with nothing new left open but the catalogs.
      for (Entry& e : entries_) {
        // A valid row in the local catalog overrides the external one. Its directory is still
        // worked out from the external base path.
        xb::table::WorkArea* row = local && find_row(*local, e.internal, code) ? local
                                   : find_row(files, e.internal, code)      ? &files
                                                                            : nullptr;
        if (!row) return fail("Fisierul extern nu este definit: " + e.internal);
        const std::string dir = row_directory(*row, path_);
        e.file = dir + trim(foreign_field_text(*row, "NAME"));
        e.user = trim(foreign_field_text(*row, "USER"));
        if (xb::table::locate_file(e.file, ".dbf").empty()) {
          return fail("Nu exista fisierul: " + e.internal + "/" + e.file + ".DBF" + " !");
        }
        e.indexes = row_indexes(*row, dir, false);
      }
      for (Entry& e : entries_) {
        e.area = H_NEWSELECT();
        if (!H_NETUSE(e.file, modes_, wait_, e.user, e.external)) {
          // Back to 0, so neither close() nor the selection below takes this area for an open
          // table.
          e.area = 0;
          return fail("Deschidere fisier nereusita: " + e.internal + "/" + e.file + ".DBF" + " !");
        }
        xb::table::WorkArea& a = *w.find(e.area);
        for (const std::string& index : e.indexes) {
          // The area number stays set here, so close() can still release this table and those
          // opened before it.
          if (!a.add_index(index)) return fail("Deschidere fisier nereusita: " + e.internal + "/" + e.file + ".DBF" + " !");
        }
        // Makes the first index the controlling one, whichever was added last; a table without
        // indexes keeps its record order.
        if (a.order_count() > 0) a.set_order(1);
      }
      return true;
    }();
    for (int area : catalogs) w.close(area);
    // The first requested table becomes current if it is open, also when a later one failed;
    // otherwise the caller's area returns.
    w.select(!entries_.empty() && entries_.front().area ? entries_.front().area : entry_area);
    return ok;
  }

  void close() {
    xb::table::WorkAreas& w = xb::table::work_areas();
    for (Entry& e : entries_) {
      // The area is looked up first because it may have been closed elsewhere meanwhile. Aliases
      // stay in the entries, so open() can be called again with the same list.
      if (e.area && w.find(e.area)) w.close(e.area);
      e.area = 0;
      e.file.clear();
      e.indexes.clear();
    }
  }

  std::weak_ptr<ExtUse> me_;
  std::string path_;
  xb::Value code_;
  std::string modes_;
  xb::Value wait_;
  xb::Value fil0_;
  std::string error_;
  std::vector<Entry> entries_;
};

}  // namespace

xb::Value H_EXTUSE() {
  auto object = std::make_shared<ExtUse>();
  // Must follow make_shared: a weak handle can be taken only from an existing shared owner.
  object->keep_self(object);
  return xb::Value(std::static_pointer_cast<xb::Object>(object));
}

void register_foreign_functions(xb::Registry& r) {
  r.add("X_MAPW", [](xb::Args& a) -> xb::Value {
    // The show flag is the fifth argument and defaults to true; the fourth is not read.
    return xb::Value(X_MAPW(a.str(0), a.str(1), a[2], a.logical(4, true)));
  });
  r.add("H_EXTUSE", [](xb::Args&) -> xb::Value { return H_EXTUSE(); });
}

}  // namespace services
