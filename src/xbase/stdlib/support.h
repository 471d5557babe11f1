// What the standard routines share: their argument errors, the guards
// against absurd sizes, and the registration of each family.
//
// Wrong argument types raise the classic argument error (generic code 1,
// subsystem "BASE") through the error block; the error block may substitute
// a result, which the routine then returns. Each routine has its own
// subcode, listed here once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "xbase/error.h"
#include "xbase/registry.h"

namespace xb::stdlib {

// Argument-error subcodes.
namespace subcode {
inline constexpr int kMod = 1085;
inline constexpr int kAbs = 1089;
inline constexpr int kInt = 1090;
inline constexpr int kMin = 1092;
inline constexpr int kMax = 1093;
inline constexpr int kRound = 1094;
inline constexpr int kLog = 1095;
inline constexpr int kExp = 1096;
inline constexpr int kSqrt = 1097;
inline constexpr int kVal = 1098;
inline constexpr int kStr = 1099;
inline constexpr int kTrim = 1100;
inline constexpr int kLtrim = 1101;
inline constexpr int kUpper = 1102;
inline constexpr int kLower = 1103;
inline constexpr int kChr = 1104;
inline constexpr int kSpace = 1105;
inline constexpr int kReplicate = 1106;
inline constexpr int kAsc = 1107;
inline constexpr int kAt = 1108;
inline constexpr int kSubstr = 1110;
inline constexpr int kLen = 1111;
inline constexpr int kYear = 1112;
inline constexpr int kMonth = 1113;
inline constexpr int kDay = 1114;
inline constexpr int kDow = 1115;
inline constexpr int kCmonth = 1116;
inline constexpr int kCdow = 1117;
inline constexpr int kDtoc = 1118;
inline constexpr int kCtod = 1119;
inline constexpr int kDtos = 1120;
inline constexpr int kTransform = 1122;
inline constexpr int kArray = 1123;
inline constexpr int kLeft = 1124;
inline constexpr int kRight = 1125;
inline constexpr int kStrtran = 1126;
inline constexpr int kStuff = 1127;
inline constexpr int kRat = 1128;
inline constexpr int kPad = 1129;
inline constexpr int kStrzero = 1130;
inline constexpr int kArrayBound = 1131;  // ARRAY/ASIZE sizes
inline constexpr int kElementBound = 1132;  // a position or key that is not there
inline constexpr int kHash = 1140;
inline constexpr int kStod = 1134;
inline constexpr int kDateArith = 1135;  // ADDMONTH, SECS, DATETIME
inline constexpr int kCodepage = 1136;
inline constexpr int kDescend = 1137;
inline constexpr int kIif = 1139;
inline constexpr int kStringOverflow = 1234;
inline constexpr int kZeroDiv = 1341;
}  // namespace subcode

// Largest string a routine builds (REPLICATE, SPACE, PADR...).
inline constexpr std::size_t kMaxString = 64u << 20;
// Largest number of elements an array routine creates (ARRAY, ASIZE...).
inline constexpr std::size_t kMaxElements = 16u << 20;

// Raises the argument error of `function` with the call's arguments and
// returns what the error block substitutes.
Value arg_error(std::string_view function, int sub_code, const Args& args);
// The same for a missing key or a position out of range (generic code 2).
Value bound_error(std::string_view function, int sub_code, const Args& args);
// The string-overflow error (generic code 3) for a result that would pass
// kMaxString.
Value overflow_error(std::string_view function, const Args& args);

// An integer argument: a number truncated toward zero and kept within
// +-1e15 (so sizes compare safely); `fallback` for NIL and other types.
long long int_arg(const Args& args, std::size_t i, long long fallback);

// The 0-based range [first, last) over `size` elements that a start (at
// argument i, default 1) and a count (at i + 1, default to the end) name;
// empty when they fall outside.
void range_of(const Args& args, std::size_t i, std::size_t size, std::size_t& first, std::size_t& last);

// True when a length asked for is beyond kMaxString.
inline bool too_long(double length) { return length > static_cast<double>(kMaxString); }

// The text form PADR/PADL/PADC and friends give a value: texts as they are,
// numbers in their trimmed STR form, dates as DTOC, anything else "".
std::string pad_text(const Value& v);

// A copy of an array or hash and of every array and hash inside it; a
// structure that holds itself is copied with the same shape. Other values
// come back as they are.
Value deep_clone(const Value& v);

// Registration of each family.
void register_string_functions(Registry& r);
void register_number_functions(Registry& r);
void register_date_functions(Registry& r);
void register_array_functions(Registry& r);
void register_hash_functions(Registry& r);
void register_codepage_functions(Registry& r);
void register_misc_functions(Registry& r);
void register_compression_functions(Registry& r);

}  // namespace xb::stdlib
