// The bytes a number or a date takes in a table's field, written straight
// into the caller's buffer: the same bytes as the table layer's own
// formatting (dbf_format.h), without a text made on the way for the common
// values (a number that is exactly k / 10^decimals, a date of the years
// 0-9999).
#pragma once

#include "xbase/date.h"

namespace engine {

// The number right-aligned over `width` bytes at `out` with `decimals`
// decimals; false when it does not fit (nothing written then).
bool field_number_text(double value, int width, int decimals, char* out);

// The date's eight bytes (aaaallzz, blanks for the empty date) at `out`.
void field_date_text(xb::Date date, char* out);

}  // namespace engine
