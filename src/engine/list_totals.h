// What the batch totals and the centralisation read from a list: the list's
// TFL row (kind 5) and the accumulators of its columns.
//
// A list number is text or a number; it names the row code + "5" + the
// number in two digits. A list without a row or with an empty DENUM does
// not exist. An accumulator sums numbers, or keeps the value common to all
// rows ("" kind) or to the non-empty ones ("U" kind); once two rows differ
// it is broken and gives the empty value of the field's type.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/total_kind.h"
#include "xbase/table/workarea.h"
#include "xbase/value.h"

namespace engine {

// The number as two digits, or nullopt when it is neither text nor number.
std::optional<std::string> list_number_text(const xb::Value& number);

struct ListDefinition {
  std::string number;  // two digits
  std::string title;   // DENUM trimmed
  char kind = 'L';     // TIPL
  std::string filter;  // FILT, with field ids
  std::array<std::string, 3> groups;  // GR1-GR3, trimmed ids
  std::array<bool, 3> page_breaks{};  // FF1-FF3
  int cards = 0;                      // NFLUT
  std::string header;                 // OPER1
  std::string options;                // OPER2
};

// The list's TFL row; the "tfl" catalog is opened for the look-up and put
// back as it was. nullopt when the list does not exist. A record number
// (the row a menu offered) is read when it holds that list's row, so that
// of two rows with the same key the one chosen prints.
std::optional<ListDefinition> read_list_definition(std::string_view code, std::string_view number,
                                                   std::uint32_t recno = 0);

// A number marked as too wide for its column (asterisks, read as 0) is a
// value not known: a sum over it is not known either, and kept marked; for
// the kinds that keep a common value it differs from every value that fits
// (so the common value is broken), and a group of marked values alone keeps
// the mark.
struct Accumulator {
  int column = -1;  // 0-based DBF position
  TotalKind kind = TotalKind::None;
  char type = 'C';
  xb::Value value;
  bool started = false;
  bool broken = false;
  bool marked = false;  // a marked number went in

  void add(const xb::Value& v, bool too_wide = false);
  xb::Value result() const;
  // True when the result is to be kept marked rather than written.
  bool result_marked() const { return marked && !broken; }
  void reset() {
    value = xb::Value();
    started = broken = marked = false;
  }
};

// The empty value of a field type: "" for texts, 0, the empty date, .F.
xb::Value empty_value_of(char type);

// Writes a total into column `column` of the current record. A number wider
// than its field is kept as asterisks over the whole width (what STR shows
// of a number that does not fit; the field reads back as 0): false then, as
// for a total `marked` (one not known, Accumulator::result_marked).
bool put_total(xb::table::WorkArea& area, int column, const xb::Value& value, bool marked = false);

// What is said once when totals did not fit: the fields (their DBF column
// names) whose totals were kept as asterisks; "" when none.
std::string total_overflow_message(const std::vector<std::string>& columns);

}  // namespace engine
