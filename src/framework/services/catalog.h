// The file catalog: every table is named by a short alias, and the catalog
// says where its DBF lies, which index files it has, its record key, the
// name shown to users and whether this run may write it.
//
// The catalog is seven PUBLIC arrays indexed by slot, because stored
// expressions read them by name:
//   h_FilePathes  directory of the table, with its trailing separator
//   h_FileNames   directory + file name, without extension
//   h_UserNames   the name users see
//   h_IndexFiles  exactly 8 index file names with directory ("" = none)
//   h_FileKey     the record key expression (the first index's key)
//   h_AccesMode   "W" writable, "R" read-only for this run, "A" absent
//   h_LogKey      block giving the event-log key, or NIL
// The variable "fil_" + alias (dynamic scope, declared by the framework or
// the application) holds a table's slot, which is also the number of the
// work area it is always opened in. Slot 1 is FILES.DBF itself. A removed
// slot keeps its number with empty (NIL) elements.
//
// The C++ routines here read and write those arrays; nothing is cached, so
// what a stored expression changes is seen at once.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace services {

inline constexpr int kIndexSlots = 8;

// One slot's seven elements.
struct CatalogEntry {
  std::string path;
  std::string name;
  std::string user_name;
  std::vector<std::string> indexes = std::vector<std::string>(kIndexSlots);
  std::string key;
  std::string mode = "W";
  xb::Value log_key;
};

// Declares the seven PUBLIC arrays, empty, when they do not exist yet.
void declare_catalog();
// Empties the seven arrays (the variables stay).
void clear_catalog();
// The number of slots (the length of h_FileNames).
int catalog_size();

// The slot's elements (NIL ones read as empty); nothing for a slot outside
// the catalog.
std::optional<CatalogEntry> catalog_entry(int slot);
int append_entry(const CatalogEntry& e);
void write_entry(int slot, const CatalogEntry& e);
// Sets all seven elements of a slot to NIL.
void empty_entry(int slot);

// Single elements; "" for a slot outside the catalog.
std::string slot_file_name(int slot);
// The directory of an alias's entry; "" when the alias is not catalogued.
std::string alias_path(std::string_view alias);
std::string slot_user_name(int slot);
std::string slot_mode(int slot);
void set_slot_mode(int slot, std::string_view mode);
std::vector<std::string> slot_indexes(int slot);

// "fil_" + the trimmed alias.
std::string slot_variable(std::string_view alias);
// The slot held by fil_<alias>, or 0 when the variable holds no number
// within the catalog.
int slot_of(std::string_view alias);
// The slot of a work area's table: its area number when it lies within the
// catalog, else 0.
int slot_of_area(int area);

// Loads the catalog of a data directory (with its trailing separator) for
// an application code: slot 1 for FILES.DBF itself, then every valid row of
// FILES.DBF, then the local catalog named by H_FIL0 or the row "fil0". A
// catalog that cannot be read ends the program ("Acces nereusit la
// FILES.DBF"). Sets each loaded alias's fil_<alias> (created PRIVATE in the
// innermost frame when nobody declared it).
void load_catalog(const std::string& data_dir, const std::string& appl_code);

// H_NEWALIAS: registers or re-registers a slot at run time. `indexes` NIL
// (or not an array) means no indexes; `key` NIL with an index list is an
// error; `log_key` NIL defaults to the record key. Returns the slot.
int H_NEWALIAS(std::string_view alias, std::string_view dir, std::string_view file, const xb::Value& user_name,
               const xb::Value& indexes, const xb::Value& key, const xb::Value& mode, const xb::Value& log_key);

// Catalog tuples {path, name, user name, index list, access mode, key, log
// key} (note: the key after the mode).
xb::Value X_SAVE_FILE(const xb::Value& what);
void X_REST_FILE(const xb::Value& what, const xb::Value& tuple);
void X_DEL_FILE(const xb::Value& aliases);

// H_SETACCESMODE: "R" or "W" sets the global regime; returns the previous.
std::string H_SETACCESMODE(std::string_view mode);
// H_GETACCESMODE: probes each slot's table on disk: "A" absent, "W" when
// it opens shared for writing, "R" when access is refused. A table this
// run has open keeps its mode.
void H_GETACCESMODE(const std::vector<int>& slots);

void register_catalog_functions(xb::Registry& r);

}  // namespace services
