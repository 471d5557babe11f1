// The entry form of one definition of the window-type catalog (TFL_GETS)
// and the record operations that run it: view, edit, add (a new definition
// of a kind, or a copy of the current one) and delete. The "tfl" and
// "cmps" catalogs must be open, "tfl" on the definition (not for a new one).
//
// The form is a window across the screen, centred vertically (one row
// lower when it would end just above the catalog browse's bottom border,
// which it then covers), as tall as its kind needs, titled "VIZUALIZARE "/
// "MODIFICARE "/"ADAUGARE "/
// "STERGERE " + "TIP OPERATIE / " (hooks, initial operations, operations),
// "TIP FEREASTRA FISIER / ", "TIP FEREASTRA ARTICOL / " or "TIP LISTA / "
// (lists, exports) + the file's plural name. The number is typed only when
// adding (VAL_NR); each check shows its message and keeps the cursor
// (tfl_rules.h, formulas that must compile, fields of this file). FF1-FF3
// are typed as "D"/"N".
//
//   edit    the update-counter save (record lock, event log), counter + 1;
//   add     "Salvati ? [D/N] : " (D offered), then appended under the event
//           log's lock (and the field catalog's file lock for a copy) when
//           the key is new; a copy of a window, screen or list then copies
//           the fields' marks from the old number to the new one;
//   delete  "Stergeti ? [D/N] : " (D offered); under the record lock, the
//           field catalog's file lock and the event log's lock the counter
//           is compared and the log's start written first, and only then
//           are the fields' marks at the number blanked and the row
//           deleted: a changed counter leaves marks and row as they were.
// A refused save keeps the form open. Each answers true.
#pragma once

#include <functional>

#include "framework/services/update_counter.h"

namespace engine {

enum class TflOperation { View, Edit, Add, Copy };

// `kind` the ORD of a new definition (Add); `added` runs once an add was
// saved, "tfl" on the new row.
bool tfl_screen(TflOperation op, char kind = ' ', const std::function<void()>& added = {});
bool tfl_delete();

// The delete's save on the current row of "tfl" (read with `counter`):
// the locks, the counter compared and the log's start written, then the
// marks blanked (windows, screens, lists) and the row deleted.
services::SaveResult delete_definition(int counter);

}  // namespace engine
