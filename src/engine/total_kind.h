// The total kind of a list column (XTIPTOT): which accumulator a report group
// keeps for a field, from the list's kind, the field's list mark and its type.
//
//   mark "U" on C/T             shared non-empty value ("U")
//   mark "U" on other types     as mark "T"
//   summary list ("C"): C/T/D   shared value ("")
//                       N "X"   shared value (the number printed as text)
//                       N "T"   sum (0)
//   other lists: C/T/D "T"      shared value ("")
//                N "T"          sum (0)
//   anything else               no total (NIL)
// Centralisation passes its key mark "=" as "X".
#pragma once

#include "xbase/value.h"

namespace engine {

enum class TotalKind { None, Sum, Shared, SharedNonEmpty };

TotalKind total_kind(char list_kind, char mark, char field_type);
// The accumulator's starting value: NIL, 0, "" or "U".
xb::Value total_kind_value(TotalKind kind);

}  // namespace engine
