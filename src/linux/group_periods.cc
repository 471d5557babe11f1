/*
 * Compares the numbered period fields of two group records and, on request, fills the
 * destination's empty ones with the names it lacks. period_names takes a snapshot of each current
 * record, the next three functions work on those snapshots alone, and ISCOMPGRUP ties them
 * together and writes back the fields that differ. TST_FLD stands apart: it judges a table by its
 * field names, without reading a record.
 */
#include "linux/group_periods.h"

#include <algorithm>
#include <cctype>

#include "xbase/blanks.h"

namespace utility {

std::string X_FLDNAME(int n) { return std::string("CP") + (n < 10 ? "0" : "") + std::to_string(n); }

PeriodNames period_names(xb::table::WorkArea& group_table) {
  PeriodNames names;
  for (int n = 1; n <= kPeriodFields; ++n) {
    const int i = group_table.field_index(X_FLDNAME(n));
    if (i >= 0) names[static_cast<std::size_t>(n - 1)] = xb::trim(group_table.get(i).str_or());
  }
  return names;
}

std::vector<std::string> missing_periods(const PeriodNames& source, const PeriodNames& destination) {
  std::vector<std::string> missing;
  for (const std::string& name : source) {
    if (name.empty() || std::find(destination.begin(), destination.end(), name) != destination.end()) continue;
    // A name repeated in the source is listed once, so it asks for one empty field, not two.
    if (std::find(missing.begin(), missing.end(), name) == missing.end()) missing.push_back(name);
  }
  return missing;
}

bool periods_fit(const PeriodNames& source, const PeriodNames& destination) {
  const auto empty = std::count_if(destination.begin(), destination.end(), [](const std::string& s) { return s.empty(); });
  return static_cast<std::size_t>(empty) >= missing_periods(source, destination).size();
}

PeriodNames merged_periods(const PeriodNames& source, const PeriodNames& destination) {
  PeriodNames merged = destination;
  std::size_t slot = 0;
  // The slot only moves forward: with fields 1 and 3 filled, the first missing name goes to field
  // 2 and the second to field 4.
  for (const std::string& name : missing_periods(source, destination)) {
    while (slot < merged.size() && !merged[slot].empty()) ++slot;
    if (slot == merged.size()) break;
    merged[slot] = name;
  }
  return merged;
}

bool ISCOMPGRUP(xb::table::WorkArea& source, xb::table::WorkArea& destination, bool copy,
                const std::function<void()>& before_write) {
  const PeriodNames from = period_names(source);
  const PeriodNames to = period_names(destination);
  // Returns before the hook, so a record that needs no change is not journalled.
  if (missing_periods(from, to).empty()) return true;
  if (!periods_fit(from, to)) return false;
  if (!copy) return true;
  // Must come before the first put, while the record still holds its old values.
  if (before_write) before_write();
  const PeriodNames merged = merged_periods(from, to);
  for (int n = 1; n <= kPeriodFields; ++n) {
    const std::size_t k = static_cast<std::size_t>(n - 1);
    if (merged[k] == to[k]) continue;
    const int i = destination.field_index(X_FLDNAME(n));
    if (i >= 0) destination.put(i, xb::Value(merged[k]));
  }
  return true;
}

std::optional<std::string> TST_FLD(const xb::table::WorkArea& table, const std::string& alias,
                                   const std::string& prefix, int n) {
  int count = 0, highest = 0;
  for (const xb::dbf::Field& f : table.fields()) {
    const std::string& name = f.name;
    // For the prefix CP, CP07 goes on to the digit test, while CP7 and CP007 are passed over.
    if (name.size() != prefix.size() + 2 || name.compare(0, prefix.size(), prefix) != 0) continue;
    const unsigned char a = static_cast<unsigned char>(name[prefix.size()]);
    const unsigned char b = static_cast<unsigned char>(name[prefix.size() + 1]);
    if (!std::isdigit(a) || !std::isdigit(b)) continue;
    ++count;
    highest = std::max(highest, (a - '0') * 10 + (b - '0'));
  }
  if (n > highest) return std::string("Nu poate fi copiat, pachetul destinatie nu are coloane suficiente !");
  // With 01, 02 and 04 present and n = 4, the highest is 4 but the count 3, which shows the gap.
  if (count != n) {
    std::string lower = alias;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "Er.structura: " + lower + "- campul " + prefix + " nu este numerotat continuu !";
  }
  return std::nullopt;
}

}  // namespace utility
