// Parameters: text kept in the sub-memo S_PARAM of the state table's memo
// DESCR (or in ".INI" files), in named sections:
//
//   [JURNAL_OPERATII]
//   JRN_VIEWPRINT = "NU"      // a comment
//   NR_PASI_CALCUL := 5
//
// A section runs from the line holding "[" + name + "]" up to the next line
// that begins with "[". Each line is trimmed; empty lines and lines that
// begin with "//" are skipped; a comment starts at the first "//" outside a
// string literal ("...", '...' or [...], as expressions write them). A
// parameter line is a name (letters, digits, "_"), optional blanks, "=" or
// ":=", and an expression, compiled and evaluated when the section is read,
// in the reader's dynamic context. An empty expression or one that does not
// compile reads as ""; any other failure goes to the error block, and one
// that would end the program there shows "Parametru eronat: section/name"
// (waiting for a key) and leaves the parameter at its prior value. A name
// given twice keeps its last value. Section and parameter names compare
// exactly, case included. Lines are read 254 characters wide.
//
// A pairs list {{name, value}, ...} comes pre-filled with defaults; reading
// replaces the values it finds and appends new names. Parameters are read
// each time they are needed: nothing is cached.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace services {

// XPARAM_SSCT: reads a section of a text into the pairs. No section: the
// lines from the start of the text up to the first "[" line.
void XPARAM_SSCT(const std::optional<std::string>& section, xb::Array& pairs, std::string_view text);
// XPARAM_SCT: the same on a sub-memo of the state table; false when the
// state table could not be opened (the pairs keep their defaults).
bool XPARAM_SCT(const std::string& submemo, const std::optional<std::string>& section, xb::Array& pairs);
// XPARAM_ISCT: the same on a text file (".INI" added when the name has no
// extension); false when the file does not exist.
bool XPARAM_ISCT(const std::optional<std::string>& section, xb::Array& pairs, const std::string& file);
// XPARAM_SGM: the text of a sub-memo of the state table; nothing when the
// state table could not be opened.
std::optional<std::string> XPARAM_SGM(const std::string& submemo);
// XPARAM_GV: the value of a name in the pairs (exact comparison).
bool XPARAM_GV(const xb::Array& pairs, std::string_view name, xb::Value& value);

// XPARAM_GDANU: a yes/no parameter of S_PARAM: true when the value, in lower
// case, begins with "da". The default is "DA" or "NU" (anything else counts
// as "DA"). True when the state table cannot be opened.
bool XPARAM_GDANU(const std::string& section, const std::string& name, const xb::Value& default_value);
// XPARAM_V: one value of S_PARAM, or the default; a state table that cannot
// be read ends the program ("parametru section/name").
xb::Value XPARAM_V(const std::string& section, const std::string& name, const xb::Value& default_value);
// XPARAM_LIST: every pair of an S_PARAM section whose name begins with the
// prefix.
xb::ArrayPtr XPARAM_LIST(const std::string& section, const std::string& prefix);
// XPARAM_EV: the value of the first name beginning with prefix + "_" +
// suffix (when a suffix is given), else of the first beginning with the
// prefix, else the default.
xb::Value XPARAM_EV(const std::string& section, const std::string& prefix, const xb::Value& suffix,
                    const xb::Value& default_value);

void register_param_functions(xb::Registry& r);

}  // namespace services
