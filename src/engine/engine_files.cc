/*
 * Reads and switches the engine files kept in X_FISIERE, X_INDEX and X_FIL, fetching the variables
 * afresh on each call. Entries are views onto the array's own elements, so a descriptor list
 * stored through one view is found through the next. set_current_file writes index and slot
 * together, and CurrentFileGuard goes back through it.
 */
#include "engine/engine_files.h"

#include <cctype>

#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/variables.h"

namespace engine {

namespace {

xb::ArrayPtr engine_files_array() {
  const xb::Value v = xb::rt().vars.get(kFilesVariable).deref();
  return v.is_array() ? v.array() : nullptr;
}

int engine_files_number(std::string_view variable) {
  const xb::Value v = xb::rt().vars.get(variable).deref();
  return v.is_number() ? static_cast<int>(v.num_or(0)) : 0;
}

std::string engine_files_upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

int file_count() {
  const xb::ArrayPtr a = engine_files_array();
  return a ? static_cast<int>(a->items.size()) : 0;
}

FileEntry file_entry(int n) {
  const xb::ArrayPtr a = engine_files_array();
  // current_entry passes X_INDEX unchecked, so 0 (no current file) ends here as an empty view.
  if (!a || n < 1 || static_cast<std::size_t>(n) > a->items.size()) return FileEntry(xb::ArrayPtr());
  return FileEntry(a->items[static_cast<std::size_t>(n) - 1]);
}

// Entries with an empty code are skipped, so a position in the result need not be the entry's
// number.
FileCodes declared_codes() {
  FileCodes codes;
  const int n = file_count();
  for (int i = 1; i <= n; ++i) {
    const std::string code = file_entry(i).code();
    if (!code.empty()) codes.push_back(engine_files_upper(code));
  }
  return codes;
}

// Codes are compared as stored, case included, unlike the upper-cased list of declared_codes.
int find_file(std::string_view code) {
  if (code.empty()) return 0;
  const int n = file_count();
  for (int i = 1; i <= n; ++i) {
    if (file_entry(i).code() == code) return i;
  }
  return 0;
}

xb::Value file_slot_of(std::string_view code, int n) {
  if (code.empty()) return xb::Value(std::string());
  const int count = file_count();
  for (int i = 1; i <= count; ++i) {
    const FileEntry e = file_entry(i);
    const std::string c = e.code();
    // A prefix is enough: "A" matches an entry "AB". The first match decides, even when its slot n
    // is NIL.
    if (c.empty() || c.compare(0, code.size(), code) != 0) continue;
    const xb::Value& v = e.at(static_cast<std::size_t>(n));
    if (v.is_string()) return xb::Value(xb::rtrim(v.str()));
    return v;
  }
  return xb::Value(std::string());
}

int current_file() { return engine_files_number(kIndexVariable); }
int current_slot() { return engine_files_number(kSlotVariable); }

int set_current_file(int n) {
  int slot = 0;
  // An n outside the array gives an empty code, so X_FIL becomes 0 while X_INDEX still takes n.
  const std::string code = file_entry(n).code();
  if (n != 0 && !code.empty()) {
    std::string name = "fil_";
    name.append(xb::trimmed(code));
    slot = engine_files_number(name);
  }
  xb::rt().vars.assign(kIndexVariable, xb::Value(n));
  xb::rt().vars.assign(kSlotVariable, xb::Value(slot));
  return slot;
}

FileEntry current_entry() { return file_entry(current_file()); }
std::string current_code() { return current_entry().code(); }

CurrentFileGuard::CurrentFileGuard() : index_(current_file()), slot_(current_slot()) {}

// slot_ only serves to detect a change; X_FIL is derived again from the "fil_" variable of the
// restored entry.
CurrentFileGuard::~CurrentFileGuard() {
  if (current_file() == index_ && current_slot() == slot_) return;
  set_current_file(index_);
}

}  // namespace engine
