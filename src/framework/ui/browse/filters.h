// The filter predicates of the table browse: each column's typed filter text
// is asked of the column's value through one of these (stored filter blocks
// call them by name too). Every predicate answers false for a value of a type
// it does not handle instead of raising.
//
//   H_FDOT(value, text)   the value begins with the text, "." matching any
//                         character.
//   H_FCAR(value, text, key block, order)
//                         as H_FDOT with "*" any character, "#" any but a
//                         blank; "~" (only with a key block) passes when the
//                         next record in the given order has a key that does
//                         not begin with this record's (trimmed) key: the
//                         last level of a hierarchical code list. The area's
//                         filter (its block, text kept), order and record are
//                         put back afterwards.
//   H_FDATE(date, text)   as H_FDOT on the date in the runtime's date format.
//   H_FNUM(number, text)  "<n", "=n", "#n", ">n"; a text beginning with a
//                         digit or "-" reads as "="; an operator alone passes
//                         everything; a rest not beginning with a digit or
//                         "-" passes nothing. "," counts as the decimal point.
//   H_FEQNE(value, text)  "=rest" equal to the rest (trailing blanks ignored),
//                         "#rest" not beginning with the rest, else begins
//                         with the text.
//   H_FNAME(value, text)  contains the text; "=rest" contains the rest,
//                         "#rest" does not; "=" or "#" alone pass everything.
//
// Positions of the text past the end of the value pass (H_FDOT, H_FCAR,
// H_FDATE). "Begins with" compares the value over the length of the text.
//
// H_NEXTSTR(text): the smallest text above every text beginning with `text`
// in byte order: trailing bytes 255 are dropped and the byte before them
// raised by one; nothing (no upper bound) when the text is empty or all 255.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace ui::browse {

bool H_FDOT(const xb::Value& value, std::string_view text);
bool H_FCAR(const xb::Value& value, std::string_view text, const xb::Value& key_block = {}, int order = 0);
bool H_FDATE(const xb::Value& date, std::string_view text);
bool H_FNUM(const xb::Value& number, std::string_view text);
bool H_FEQNE(const xb::Value& value, std::string_view text);
bool H_FNAME(const xb::Value& value, std::string_view text);

std::optional<std::string> H_NEXTSTR(std::string_view text);

// `value` begins with `prefix` (compared over the prefix's length).
bool begins_with(std::string_view value, std::string_view prefix);

void register_filter_functions(xb::Registry& r);

}  // namespace ui::browse
