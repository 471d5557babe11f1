// The period names of a statement group (CP01..CP15) and the rules that
// compare two groups and check a package's numbered fields.
//
//   X_FLDNAME(n)            "CP" + n as two digits.
//   missing_periods(s, d)   the source's non-empty period names that equal
//                           none of the destination's, in order.
//   ISCOMPGRUP(s, d, copy)  compatible when those names fit into the
//                           destination's empty period fields; with `copy`
//                           they are written there in ascending field order.
//   TST_FLD(table, alias, prefix, n)  the fields prefix + "01".."n" are all
//                           there: none past the highest gives "Nu poate fi
//                           copiat, pachetul destinatie nu are coloane
//                           suficiente !", a gap "Er.structura: " + alias +
//                           "- campul " + prefix + " nu este numerotat
//                           continuu !".
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "xbase/table/workarea.h"

namespace utility {

inline constexpr int kPeriodFields = 15;
using PeriodNames = std::array<std::string, kPeriodFields>;  // trimmed

std::string X_FLDNAME(int n);

PeriodNames period_names(xb::table::WorkArea& group_table);
std::vector<std::string> missing_periods(const PeriodNames& source, const PeriodNames& destination);
bool periods_fit(const PeriodNames& source, const PeriodNames& destination);
// The destination's names after the missing ones are written in.
PeriodNames merged_periods(const PeriodNames& source, const PeriodNames& destination);

// On the current records of two group tables; `before_write` runs before
// the destination record changes (the journal's hook).
bool ISCOMPGRUP(xb::table::WorkArea& source, xb::table::WorkArea& destination, bool copy,
                const std::function<void()>& before_write = {});

std::optional<std::string> TST_FLD(const xb::table::WorkArea& table, const std::string& alias,
                                   const std::string& prefix, int n);

}  // namespace utility
