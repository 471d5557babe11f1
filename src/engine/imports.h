// Fields of other engine files inside a formula of the current one.
//
// A formula of file J_ may name a field of another declared file, P_10 say;
// it is read through that file's record key, built from the current file's
// variables of the same suffixes: the key SP_03 of P_ becomes J_03 here, and
// P_10 becomes the call ImpI('P_','J_03','SP_10').
#pragma once

#include <string>
#include <string_view>

namespace engine {

// CVIMPI: the token unchanged when its code is empty or the current file's,
// when no entry has that code, when that file has no catalog slot, or when
// its record key is empty; else the ImpI call text. The current file is put
// back on every path.
std::string import_call(std::string_view token);

// The stored text translated for record work: the current file's ids stay
// variable names, other files' ids become ImpI calls.
std::string translate_for_record_work(std::string_view text);
// The stored text translated to column names (filters, keys, conditions).
std::string translate_to_columns(std::string_view text);

}  // namespace engine
