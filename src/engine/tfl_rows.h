// The TFL rows of an engine file as the entry, the menus and the record
// screens read them: windows, screens, operations, lists and hooks, by kind
// (TFL.ORD) and number, from the open "tfl" work area (its order 1 on
// FIS+ORD+NR), the area's order and record put back.
//
// A row is visible when its DENUM is not empty and does not begin with "<";
// only visible rows become menu items. Its row filter (FILC and FILV both
// set) holds for the engine file's current record when the column "S"+FILC
// equals the value of FILV (a prefix comparison for texts), evaluated in the
// engine file's work area; a filter that cannot be evaluated holds not.
#pragma once

#include <cstdint>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct TflRow {
  std::string code, kind, nr, tip, denum;
  std::string expl[4];
  std::string oper[6];  // OPER1..OPER6, right-trimmed
  std::string filc, filv, tipf, tipl, filt;
  std::uint32_t recno = 0;  // the row's record in the catalog
};

// The rows of `code` and kind `kind`, in key order; none when tfl is not open.
std::vector<TflRow> tfl_rows(std::string_view code, char kind);
// Row code+kind+nr.
std::optional<TflRow> tfl_row(std::string_view code, char kind, std::string_view nr);

bool row_visible(const TflRow& row);
bool has_row_filter(const TflRow& row);
// The row filter on the current record of the work area `area` (a number);
// true without a filter.
bool row_filter_holds(const TflRow& row, int area);
// TIPF holds the letter (exactly as given).
bool tipf_has(const TflRow& row, char letter);
// The row as a stored text's site (services::ErrorSite): code, kind label,
// number and column, e.g. "J_ FISIER 02 FILV".
std::string row_site(const TflRow& row, const char* column);

}  // namespace engine
