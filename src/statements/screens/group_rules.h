// The rules of the group screens that need no screen, each a pure function
// (the screens show the text they give on the bottom row):
//
//   period dates   the start date of a period must be empty or the first
//                  day of a month; the end date must be the first or the
//                  last day of a month; together they lie in one year, the
//                  start not after the end, and unless they are equal the
//                  end is the last day of its month.
//   period names   two non-empty period names of a group are never equal
//                  (trailing blanks included).
//   directory      the value a directory chosen for a period's accounting
//                  database takes: relative to the data directory when it
//                  lies inside it, "..\NAME" when it is its sibling,
//                  otherwise the absolute path; always with "\"
//                  separators, and at most 30 characters.
//   operations     the items of a group's operations pull-down from the
//                  enabled "E" and "VEXP_" general commands and the
//                  operation letters of the group's statements.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/date.h"

namespace statements::screens {

// "" when the start date is acceptable.
std::string period_start_error(xb::Date start);
// "" when the end date is acceptable on its own.
std::string period_end_error(xb::Date end);
// "" when the two dates of a period (both given) go together.
std::string period_sequence_error(xb::Date start, xb::Date end);
// The first of the three that fails, "" when none; an empty start accepts
// the period (its end and directory are skipped).
std::string period_dates_error(xb::Date start, xb::Date end);

// "Perioada existenta !" when another non-empty name of the list (1-based
// index `n` excepted) equals name n exactly; "" otherwise.
std::string period_name_error(const std::vector<std::string>& names, std::size_t n);

inline constexpr std::size_t kDirectoryWidth = 30;

// The field value of a chosen directory (absolute, either separator, with
// or without the closing one) for a data directory; the error text when
// it does not fit the field.
struct DirectoryValue {
  std::string value;
  std::string error;
};
DirectoryValue chosen_directory_value(std::string_view data_dir, std::string_view chosen);

// The operations pull-down of a group.
struct Command {
  std::string code;
  std::string name;
};
struct PullDownItem {
  std::string text;
  std::string code;  // "" for the separator
};
// The letters of the group's statements' operations, each once, in the
// order met (`vexp` of each statement of the group, trimmed).
std::string collected_letters(const std::vector<std::string>& vexp);
std::vector<PullDownItem> operation_items(const std::vector<Command>& e_commands,
                                          const std::vector<Command>& vexp_commands, std::string_view letters);

}  // namespace statements::screens
