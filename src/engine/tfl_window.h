// The window-type catalog of the current engine file (OP_TFL), reached
// from the file's pull-down ("operatii/ferestre/liste").
//
// OP_TFL(mode) opens "tfl" and "cmps", tests the access right, recomputes
// every definition's field count and width (TFL_REFR) unless the catalog
// is read-only, then views the current definition (mode "V"; "tfl" stays on
// it) or runs the catalog window; closes what it opened.
//
// The window: a menu bar "Operatii, ferestre si liste / " + the plural name
// over a browse of "tfl" in key order whose hidden "Fisier" column is
// preset to the file's code. Columns "  Tip   ", "Nr.", the name, "Nr.cmp"
// (TFL_AFNCOL), "Latime" (TFL_AFLAT), "TipL" (lists only), "Grupa1",
// "Grupa2" (F1: the file's fields). Commands "Vizualizare", "Modificare",
// "Operatii" / "Copiere", "Mutare", "Golire" (tfl_operations.h), "Adaugare"
// / one item per kind, a rule (signals), "Copiere" (tfl_form.h),
// "Stergere", "Listare sel." (tfl_listing.h), "Esc-revenire". Commands on
// the current definition do nothing while the browse is empty; outside
// maintenance (the catalog read-only) a command that would write signals an
// invalid key instead.
#pragma once

#include "xbase/value.h"

namespace engine {

bool OP_TFL(const xb::Value& mode);

}  // namespace engine
