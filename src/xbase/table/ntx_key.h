// Index keys from values: the bytes an index stores for its expression's
// value, the bytes a seek compares with, the layout INDEX ON gives a new
// index, and the check that an index's stored keys are of its expression's
// type.
//
// A numeric key is as wide as the largest value its expression can give from
// its fields; a value that does not fit is never stored (a data width error
// naming the key expression) and a seek for it is never found.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "xbase/table/dbf_format.h"
#include "xbase/table/ntx_format.h"
#include "xbase/value.h"

namespace xb::table {

class Ntx;

// The key type of a value: 'C', 'N', 'D', 'L'; 0 for a value no key holds.
char key_type(const Value& v);

// The bytes index `h` (file `path`) stores for a value of its expression.
// A value of another type than `type`, or a number too wide for the key,
// raises a data error (type or width) and gives nothing.
std::string index_key(const ntx::Header& h, char type, const std::string& path, const Value& v);

// The bytes a seek for `v` compares with the keys: a character value as it
// stands (a prefix); a number too large for the key gives bytes above every
// key, a too negative one bytes below every key, neither equal to a key.
std::string seek_key(const ntx::Header& h, const Value& v);

// The layout of a new index: its key type, size and decimals. `eval` gives
// the expression's value over a record image; it is called on the blank
// record and, for a numeric key, on records whose numeric fields hold their
// largest and most negative values, so the key holds every value the fields
// can give. A numeric key is never narrower than the blank value's width.
struct KeyLayout {
  char type = 0;
  int size = 0;
  int decimals = 0;
};
KeyLayout key_layout(const std::vector<dbf::Field>& fields, std::size_t record_size,
                     const std::function<Value(const std::vector<char>&)>& eval);

// Whether an open index's header and the keys on its root page are of the
// type of `sample` (the expression's value on the blank record). Empty when
// they agree, else what disagrees.
std::string key_type_mismatch(Ntx& ntx, const Value& sample);

}  // namespace xb::table
