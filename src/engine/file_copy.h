// FIS_ADAUGARE(source, condition, mode): records of another engine file
// copied into the current one, field by field where both files have a
// field of the same suffix and type, both open.
//
// The condition is written with field ids of the source; its records that
// satisfy it (all when it is empty) are taken in order.
//   mode "" or "T": each is looked up in the current file by the current
//     file's order-1 key, computed over the source's columns; not found, a
//     record is appended and filled; found, it is filled again unless the
//     mode is "T".
//   another text: a condition on the current file's columns; the records
//     that satisfy it are overwritten one by one (records appended when
//     they run out) and those left over are deleted.
// Every record written gets NB_UPD + 1. False when the source is the
// current file or is not declared ("Referinta incorecta: \"<code>\"").
#pragma once

#include "xbase/registry.h"
#include "xbase/value.h"

namespace engine {

bool copy_from_file(const xb::Value& source, const xb::Value& condition, const xb::Value& mode);

void register_file_copy(xb::Registry& r);

}  // namespace engine
