// FIS_VALSUC(key, tests, target, value): marks the records of the current
// engine file whose values break a rule against the previous record of the
// same key.
//
// The key is an expression over field ids; tests an array of {comparison
// operator, expression of the value kept for the next record, expression
// of the value compared}; target a field id. The records are taken in key
// order (records of one key in record order). For a record whose key equals
// the previous one's, the tests run in order until one fails: test i fails
// when "kept value of the previous record <op> compared value" is false.
// A failed test gives the target `value` (a text "" the target's empty
// value; a value of another type than the field shows the type message and
// the target keeps its value); any other record gets the target's empty
// value. Every record is written, with NB_UPD + 1; the order and record are
// put back.
#pragma once

#include "xbase/registry.h"
#include "xbase/value.h"

namespace engine {

bool successive_values(const xb::Value& key, const xb::Value& tests, const xb::Value& target, const xb::Value& value);

void register_successive_values(xb::Registry& r);

}  // namespace engine
