// Key records and the three key lists: a window's exit keys (slot 10; their
// action gives the window's result), its function keys (slot 11; run by the
// key reader without ending the window) and the program-wide global keys.
//
// A Key is {code, help text, action}. The list rule (SETXKEY): a Key without
// a code changes nothing; with a code and an action it replaces the entry of
// that code in place or is appended; with a code and no action it deletes
// the entry of that code. The result is a copy of the entry as it was, or
// the empty Key {NIL, "", NIL}.
#pragma once

#include <optional>
#include <string>

#include "framework/ui/records.h"

namespace ui {

// H_NEWKEY.
Value H_NEWKEY(const Value& code, const std::string& help, const Value& action);

// SETXKEY on any list.
Value SETXKEY(const Value& list, const Value& key);

// H_SETEXITKEY / H_SETFUNCKEY: on the window's list (NIL window: the active
// one; none active ends the program). H_SETGLOBALKEY: on the global list.
Value H_SETEXITKEY(const Value& w, const Value& key);
Value H_SETFUNCKEY(const Value& w, const Value& key);
Value H_SETGLOBALKEY(const Value& key);

// H_ISEXITKEY / H_ISFUNCKEY / H_ISGLOBALKEY: whether the list holds the
// code; `found` receives the entry (the empty Key otherwise). A NIL window
// means the active one; none active gives false.
bool H_ISEXITKEY(const Value& w, int code, Value* found = nullptr);
bool H_ISFUNCKEY(const Value& w, int code, Value* found = nullptr);
bool H_ISGLOBALKEY(int code, Value* found = nullptr);

// H_SWICHGLOBALKEYS: off keeps only F9 (-8) and Ctrl F1 (-20) and remembers
// the full list; on brings it back. Returns the previous state.
bool H_SWICHGLOBALKEYS(std::optional<bool> on);

// The entry of a code in a list, or an invalid view.
Key find_key(const Value& list, int code);
// The global key list.
Value global_keys();
// Adds an exit key unless the window has one with that code; true when added.
bool add_exit_key_if_missing(const Window& w, int code, const std::string& help, const Value& action);
// Removes the entry of a code from a list.
void remove_key(const Value& list, int code);
// A deep copy of a key list (each Key copied).
Value copy_keys(const Value& list);

}  // namespace ui
