// How a statement cell is shown and stored: the picture and the empty value
// of a column by its type, the formatting of a computed value with the
// statement's unit factor and its rounding mark, and the way back from the
// stored text to a value.
//
//   type  column picture (B_BPICTURE)            bare type (B_IPICTURE)  empty (B_IMPLVAL)
//   C     width x "!"                            "@!"                    ""
//   T     width x "X"                            20 x "X"                ""
//   N     width x "9", "." at width - d (d > 0;  "999999999999.99"       0
//         "." + (width - 1) x "9" when d >= width)
//   D     "@D"                                   "@D"                    the empty date
// Any other type: the empty picture and no empty value (NIL).
//
// A primary number is multiplied by the unit factor before it is shown. The
// rounding mark compares the shown number with the exact (multiplied) one:
// "+1" shown greater, "-1" smaller, " 0" equal or no unit factor. The
// product, its rounding to the picture's decimals (half away from zero) and
// the comparison are made exactly in decimal (exact_decimal.h), whatever
// the size of the number. The number counts with the picture's decimals
// and two more: digits past those are taken for leftovers of binary
// arithmetic (a sum of amounts that cancels out gives 2.3e-13, not 0). A
// number too wide for its picture shows asterisks and is reported as
// overflowing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "statement_tables/encodings.h"
#include "xbase/value.h"

namespace formula::extraction {

std::string B_BPICTURE(const statements::ColumnDefinition& column);
std::string B_IPICTURE(char type);
xb::Value B_IMPLVAL(const statements::ColumnDefinition& column);

// The statement's unit factor: nothing when UM_FCT is empty.
using UnitFactor = std::optional<double>;

struct CellText {
  std::string text;
  std::string mark = " 0";
  bool overflow = false;  // a number that did not fit its picture
};

// B_TRANSFORM. An empty picture takes the bare picture of the value's type.
CellText B_TRANSFORM(const xb::Value& value, std::string_view picture, bool primary, const UnitFactor& factor);

// B_1TRANSFORM: the value a stored text stands for in a column.
xb::Value B_1TRANSFORM(std::string_view text, const statements::ColumnDefinition& column);
// B_TRANSFVAL: any value brought to the column's type.
xb::Value B_TRANSFVAL(const xb::Value& value, const statements::ColumnDefinition& column);

// A statement's unit factor from its UM_FCT text: nothing for an empty
// text; 1 with `malformed` set for a text that does not compile, fails or
// gives no number.
UnitFactor evaluate_unit_factor(std::string_view text, bool* malformed = nullptr);

}  // namespace formula::extraction
