// Delimited text exports: the translation formulas and the line.
//
// Each field's value goes through the formula for its type ("TIP_" + type),
// an expression of ValCimp (the value), LgCimp (the width) and ZecCimp (the
// decimals); a parameter section "EXPORT_" + format overrides the defaults.
// Texts are quoted with embedded quotes doubled, so a value holding '"' still
// reads back as one field. A type F field takes TIP_T when the section gives
// no TIP_F. A formula giving NIL leaves the field out, separator included.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/value.h"

namespace engine {

struct DelimitedKey {
  std::string key;      // SEP_CIMP, TIP_C, ...
  std::string label;    // the key's name in messages
  std::string formula;  // the default formula text
};

// SEP_CIMP, TIP_C, TIP_T, TIP_N, TIP_D, TIP_L, TIP_M, SF_FIS in that order.
const std::vector<DelimitedKey>& delimited_defaults();

// The key whose formula translates a field of `type`: "TIP_" + type, or
// TIP_T for F when `formulas` has no TIP_F; "" when there is none.
std::string delimited_formula_key(char type, const std::map<std::string, std::string>& formulas);

// The default formulas, made without the interpreter: for a value of the
// type a formula takes, the same text the formula gives. `none` for a text
// that is not a default (it runs as written).
enum class DelimitedNative { none, quoted, number, date, logical, nothing };
DelimitedNative delimited_native(std::string_view formula);

// Appends what the default formula `kind` gives for `v`: `text` appended,
// `nil` (nothing appended, the field is left out), or `unhandled` when `v` is
// not of the formula's type (the compiled formula then runs and fails the way
// it fails). `nothing` needs no value: its caller may pass NIL.
enum class DelimitedOutcome { text, nil, unhandled };
DelimitedOutcome delimited_native_append(DelimitedNative kind, const xb::Value& v, int width, int decimals,
                                         std::string& out);

// The same from a field's stored bytes, where they already are that text:
// a character field quoted, a number field whose bytes are a number as STR
// writes it at the field's decimals (right-aligned, no leading zeros, no
// minus on zero, at most 14 digits, fitting `width`), a date field blank
// (nothing) or holding a real date as DTOS writes it. False, nothing
// appended, otherwise: the value is then read and made as above.
bool delimited_native_append_stored(DelimitedNative kind, char type, int stored_decimals, std::string_view bytes,
                                    int width, int decimals, std::string& out);

}  // namespace engine
