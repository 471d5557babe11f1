// FIS_CORECTIE: the remainder correction of an engine file whose code
// begins with "T" (else "Tip fisier eronat"). In the file's index order 2
// (order 1, or record order, when it has fewer) the total rows (row type
// "T") among the records of the operation filter are deleted; then, for
// each run of records with the same G60, a running number (from 1) and a
// running sum: a record whose G34 differs from the number gets G36 := 0,
// adds its G35 to the sum and moves the number on; the record whose G34
// equals the number gets G36 := G33 - (sum + its G35) and closes the run
// (the run's later records are left alone). A run without such a record
// shows "*** Eroare formatie: " + its G60. Columns are the file's own
// (ST_G33... for code "T_"); every record written gets NB_UPD + 1.
#pragma once

#include "xbase/registry.h"

namespace engine {

bool correct_remainders();

void register_remainder_correction(xb::Registry& r);

}  // namespace engine
