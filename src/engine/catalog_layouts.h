// The layouts of the engine's three catalogs, as the engine reads them and
// as the demo and the tests write them:
//   CMPS (alias "cmps", order 1 on COMP): one row per field of an engine file;
//   CMPF (alias "cmpf", order 1 on COMP+FEXP+TIPF): the formulas of a field;
//   TFL  (alias "tfl",  order 1 on FIS+ORD+NR): windows, screens, operations,
//        lists and exports of an engine file.
// Only the columns and widths the engine relies on are promised; installed
// catalogs may carry more columns. EACOND-EJCOND are optional in CMPS.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xbase/table/dbf_format.h"

namespace engine {

inline constexpr std::string_view kCmpsAlias = "cmps";
inline constexpr std::string_view kCmpfAlias = "cmpf";
inline constexpr std::string_view kTflAlias = "tfl";
inline constexpr std::string_view kCmpsKey = "COMP";
inline constexpr std::string_view kCmpfKey = "COMP+FEXP+TIPF";
inline constexpr std::string_view kTflKey = "FIS+ORD+NR";

// Window and screen numbers run 01-20: one mark position each in FF and FG.
inline constexpr int kMarkPositions = 20;
// The longest formula the catalog editor accepts.
inline constexpr int kFormulaWidth = 3100;
// CMPF.TIPF of the formula that applies whatever the condition field holds.
inline const std::string kAnyCondition(30, '~');

// The export codes E1-E9 and EA-EJ, in order (descriptor items 25-43).
const std::vector<std::string>& export_codes();
// The CMPS condition column of an export code ("E1" -> "E1COND").
std::string export_condition_column(std::string_view export_code);

// CMPS, with or without the optional columns EACOND-EJCOND.
std::vector<xb::dbf::Field> cmps_structure(bool with_late_exports = true);
std::vector<xb::dbf::Field> cmpf_structure();
std::vector<xb::dbf::Field> tfl_structure();

// TFL.ORD kinds and the labels TFL.TIP carries for them.
inline constexpr char kTflHooks = ' ';
inline constexpr char kTflInitial = '0';
inline constexpr char kTflOperation = '1';
inline constexpr char kTflWindow = '2';
inline constexpr char kTflScreen = '3';
inline constexpr char kTflList = '5';
inline constexpr char kTflExport = '7';
// "INC./SF.", "INITIAL", "OPERATIE", "FISIER", "ARTICOL", "LISTA", "EXPORT";
// "" for an unknown kind.
std::string tfl_kind_label(char kind);

}  // namespace engine
