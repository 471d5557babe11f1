// H_CODENAME(codes, names, code, lookup block): a small cache of the names
// of recently used codes, kept in two lists the caller owns (stored
// expressions call it, passing the same two arrays each time).
//
// codes = {capacity, next slot, code 3, code 4, ...}, names = {any, "",
// name 3, name 4, ...}. A first call with codes = {capacity} makes them
// {capacity, 3} and {x, ""}; a capacity below 3 counts as 3. A code found
// from the third element on gives the name at the same place (exact
// comparison). Otherwise the block, evaluated with the code, gives the name;
// it is appended to both lists while they are shorter than the capacity,
// else stored in the slot the second element names, which then advances
// cyclically over 3..capacity. Returns the name. Lists that are not arrays:
// the block's answer, nothing kept.
#pragma once

#include "xbase/value.h"

namespace ui::browse {

xb::Value H_CODENAME(const xb::Value& codes, const xb::Value& names, const xb::Value& code, const xb::Value& lookup);

}  // namespace ui::browse
