// Copying, moving and emptying a numbered definition of the window-type
// catalog (TFL_OPER, the catalog window's "Operatii" menu), with the
// fields' marks kept in step (CMPS_OPER). The number and the name stay with
// the key: an emptied definition keeps its slot with a blank name (so the
// engine no longer offers it); copy and move need an existing destination.
//
// On the open "tfl" and "cmps" catalogs (rows by record number):
//   copy_definition   the destination's record lock, the field catalog's
//                     file lock, the event log's lock; log "Copiere"; every
//                     field but the key and the counter copied; the
//                     destination's counter raised from its own (999 -> 0),
//                     so that a station editing it meanwhile is refused;
//                     the marks copied from source to destination;
//   move_definition   the file lock of "tfl", the field catalog's file
//                     lock, the event log's lock; log "Mutare - inscriere
//                     valori" (the copy), "Mutare - golire" (the source
//                     emptied); both counters raised; the marks moved;
//   empty_definition  the record lock, the field catalog's file lock, the
//                     event log's lock; log "Golire"; every field but the
//                     key and TIP to a new definition's value (texts blank,
//                     numbers 0, FF1-FF3 false); the counter raised; the
//                     marks at its number blanked.
// Each gives false (nothing written) when a lock could not be had; every
// lock taken is released, "tfl" left on the row it stood on.
//
// tfl_operation(op): the window (rows 7-16, columns 8-72) "COPIERE",
// "MUTARE" or "GOLIRE" + " TIP " + the kind name over the current
// definition: "ATENTIE ! Operatie critica, in caz de incident restaurati !",
// the source's number and name, and the destination's number to type
// ("Sursa = Destinatie", "Destinatie inexistenta !"); emptying asks
// "Goliti ? [D/N] : " (N offered). "Asteptati !" while it works. True.
#pragma once

#include <cstdint>

namespace engine {

enum class TflChange { Copy, Move, Empty };

bool copy_definition(std::uint32_t source, std::uint32_t destination);
bool move_definition(std::uint32_t source, std::uint32_t destination);
bool empty_definition(std::uint32_t row);

bool tfl_operation(TflChange op);

}  // namespace engine
