// The item list of a form: GETs and say items mixed, numbered from 1.
//
// A say item is a four-element record {row, column, value block, picture or
// empty}; it is shown, never edited. Any other item that holds a GET object
// is a field; anything else is neither and is passed over.
//
// Editable fields are the GETs whose status is not 4. The first and last
// editable field are the smallest and largest such index (count + 1 and 0
// when there is none); the next and previous field are the next and
// previous GET in the list (count + 1 and 0 when there is none).
#pragma once

#include <string>

#include "framework/ui/form/cargo.h"
#include "framework/ui/records.h"

namespace ui::form {

bool is_say_item(const Value& item);
// The GET of item `index`, or nullptr.
xb::Get* get_at(const Value& items, int index);
int item_count(const Value& items);
// The index of a GET in the list, 0 when it is not there.
int index_of(const Value& items, const xb::Get* get);

int first_editable(const Value& items);
int last_editable(const Value& items);
int next_field(const Value& items, int from);
int prev_field(const Value& items, int from);
// The number of GETs in the list.
int field_count(const Value& items);

// Writes a say item at its place relative to (origin_row, origin_col) in
// colour slot 2.
void show_say_item(const Value& item, int origin_row, int origin_col);

// Sets the GET's colours from its status and blind flag in the current
// palette: blind BLIND, status 4 LOCKED, 1 or 2 SELECTED, 3 UNSELECT, the
// same colour with and without focus. A blind field shows blanks.
void apply_status_colors(xb::Get& get);

// H_SETGETSTATUS: the field's status before; a status that differs (or
// `force`) is set with its colours and, unless `no_display`, the field is
// shown again when it belongs to the active form. The active form's first
// and last field are computed again. A NIL get means the active GET.
Value H_SETGETSTATUS(const Value& get, const Value& status, bool no_display, bool force);

// The first GET that is not skipped whose shown text (its value through its
// picture) covers the screen cell; 0 when none.
int field_at(const Value& items, int row, int col);

}  // namespace ui::form
