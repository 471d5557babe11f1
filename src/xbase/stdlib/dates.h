// Dates as text, following SET DATE, SET EPOCH and SET CENTURY.
#pragma once

#include <string>
#include <string_view>

#include "xbase/date.h"

namespace xb {

// DTOC: in the SET DATE format; the empty date as blanks of that width.
std::string dtoc(Date d);
// CTOD: read in the SET DATE format; a two-digit year takes SET EPOCH;
// anything that is not a real date gives the empty date.
Date ctod(std::string_view text);
// DTOS "yyyymmdd"; the empty date as 8 blanks.
std::string dtos(Date d);
// STOD from "yyyymmdd"; anything else gives the empty date.
Date stod(std::string_view text);

}  // namespace xb
