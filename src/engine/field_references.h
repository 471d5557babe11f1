// Where a field id is used in the engine's catalogs, and its renaming
// there. Both walk the open catalogs "cmps", "cmpf" and "tfl" (every engine
// file's rows, in natural order, deleted rows skipped) and put back each
// table's order and record; the caller holds what locks its operation
// needs and commits.
//
//   CMPS_REFERIT(id): "" when nothing names the id, else the message of the
//   first use found (ids trimmed):
//     1. another CMPS row whose COND or an export condition column (E1COND-
//        E9COND, EACOND-EJCOND where the table has them) is the id, or whose
//        FINI or FVAL holds it as a whole token:
//        id + " referit din descrierea cimpului " + that row's id;
//     2. a CMPF row whose COMP is the id or whose FCALC holds it:
//        id + " referit din formulele asociate de cimpul " + its COMP;
//     3. a TFL row whose OPER1-OPER6, FILV or FILT holds it, or whose FILC,
//        GR1, GR2 or GR3 is the id:
//        id + " referit din " + its TIP trimmed + " " + its NR.
//   rename_field_references(old, new): the same places rewritten: equal
//   columns take the new id, texts have the old id replaced as a whole
//   token (a longer id that only begins with it is left alone). The CMPS
//   row of the field itself is the caller's to rename. Answers how many
//   rows of each catalog changed; a text that would no longer fit its column
//   is not cut: the rename is refused before anything is written, with the
//   row named (`too_long`).
#pragma once

#include <string>
#include <string_view>

namespace engine {

std::string CMPS_REFERIT(std::string_view id);

struct RenameOutcome {
  int cmps = 0, cmpf = 0, tfl = 0;  // rows changed
  std::string too_long;             // not empty: nothing was written
};
RenameOutcome rename_field_references(std::string_view old_id, std::string_view new_id);

}  // namespace engine
