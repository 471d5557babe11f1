// The pick list: a browse over a table from which the user chooses a record
// whose code is then typed into the field or filter that opened the list.
// One routine serves every list (the statement tables', the applications',
// the general commands', ...); a list is described by a PickList.
//
// run_pick_list(list, top, left, bottom, enter):
//   1. Soft seek on; the current work area and the table's record noted.
//   2. Opened with F1 (the active window's last key is F1, or a right press
//      on a filter cell of a browse): the value of the caller (a browse: its
//      current column on its current record; a form: the field being
//      edited), trimmed, when not empty positions the table with
//      `position` (the nearest record not before it).
//   3. Soft seek as before; a browse over the table (the given rows, columns
//      centred) titled with the table's user name in the help palette,
//      standing on the positioned record, on line `line` (nearer the top
//      when fewer records are above it).
//   4. Keys: Enter "Enter      - Revenire cu selectie" accepts, Esc leaves
//      without a choice; F10 "F10        - Meniu de operatii" opens the
//      operations menu (X_F10, only with an entry routine) with view, and modify and add when called
//      from a form; with a singular name, Alt V (and from a form Alt M and
//      Alt A) run view, modify, add. Each operation runs the table's entry
//      routine by name (`entry`, "Operatie indisponibila" while none is
//      registered) as the PRIVATE X_OPBLOCK; the list then stands on the
//      table's current record. Then `keys`, when given, receives the
//      list's window and may set, replace or remove keys of its own.
//   5. Accepted: Ctrl Y (unless `clears` is false) and the code (`code` evaluated on the chosen record)
//      are typed into the keyboard buffer, then Enter when `enter` is not
//      false, SET CONFIRM is on and the caller is a form (any caller with
//      `enter_for_any_caller`: the caller passes .F. where an Enter would
//      do something else, e.g. a browse's filter); the table stays on
//      the chosen record. Otherwise nothing is typed and the table's record
//      is put back. The work area is put back in both cases.
//   6. A list may give its own dispatcher (`dispatcher`, a block {|op,
//      sub| ...}) in place of the entry routine's.
// Returns whether a record was chosen. A table that is not open: the
// runtime's "alias does not exist" error.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "xbase/value.h"

namespace ui::browse {

struct PickList {
  std::string alias;                 // the table's work area
  std::string title;                 // "" the table's user name from the catalog, else user_name
  std::string user_name;             // the table's name when the catalog has none
  std::vector<xb::Value> columns;    // FColumn records
  xb::Value code;                    // block without arguments: the code typed
  std::function<void(const std::string& value)> position;  // soft seek is on meanwhile
  std::string entry;                 // the entry routine's name (OP_...)
  std::string singular;              // "" no Alt keys
  bool types = true;                 // false: a choice types nothing (the table stays on it)
  bool clears = true;                // false: the code is typed without Ctrl Y before it
  bool enter_for_any_caller = false; // true: the Enter follows the code whatever called the list
  xb::Value dispatcher;              // NIL: the entry routine's (X_OPBLOCK)
  std::function<void(const xb::Value& window)> keys;  // the list's own keys, set last
  int line = 1;                      // the browse line the positioned record starts on
};

bool run_pick_list(const PickList& list, const xb::Value& top, const xb::Value& left, const xb::Value& bottom,
                   const xb::Value& enter);

}  // namespace ui::browse
