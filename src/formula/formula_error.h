// FormulaError: the {code, text} pair an evaluation raises or collects, its
// codes and the texts the error lists give them.
//
// A formula error is raised as an xb::Break whose value is the pair
// {code, text} (an array of a number and a text), so that stored
// expressions' protected blocks and C++ callers both catch it where the
// evaluation of a cell or a correlation side ends.
#pragma once

#include <optional>
#include <string>

#include "xbase/value.h"

namespace formula {

namespace error_code {
inline constexpr int kCellRead = 0;           // a cell read as a number (CIT's own list only)
inline constexpr int kEmptyCell = 1;          // a referenced cell is empty (CIT's own list only)
inline constexpr int kNotNumeric = 2;         // a referenced cell holds no number (CIT's own list only)
inline constexpr int kNoAccount = 3;          // account not in the chart of accounts
inline constexpr int kNoFunction = 4;         // open account without function
inline constexpr int kClosedAccount = 5;      // closed account with amounts
inline constexpr int kSyntax = 7;             // the formula does not scan or parse
inline constexpr int kRelation = 8;           // unknown correlation relation
inline constexpr int kRowCounts = 9;          // repeated rows of unequal counts
inline constexpr int kColumnCounts = 10;      // repeated columns of unequal counts
inline constexpr int kNoRow = 11;             // missing values row
inline constexpr int kNoColumn = 12;          // missing column
inline constexpr int kCompared = 13;          // not an error: the sides were compared
inline constexpr int kDatabaseMessage = 16;   // free text from the accounting database
inline constexpr int kPostingArgument = 17;   // RUL called with an argument that is not text
inline constexpr int kNotSettled = 18;        // a derived cell still changing after the last pass
inline constexpr int kOverflow = 19;          // a value too wide for its column's picture
inline constexpr int kEvaluation = 20;        // a bracketed correlation side failed at run time or gave no number
}  // namespace error_code

struct FormulaError {
  int code = 0;
  std::string text;
  friend bool operator==(const FormulaError&, const FormulaError&) = default;
};

// The pair as stored expressions see it: {code, text}.
xb::Value to_value(const FormulaError& error);
// The pair inside a value {code, text} (a number first; a missing or
// non-text second item reads as ""); nothing for anything else.
std::optional<FormulaError> formula_error_of(const xb::Value& value);

// Raises the error: throws xb::Break with the pair.
[[noreturn]] void raise_formula_error(int code, std::string text = {});

// The text of the error in a cell error list, and its width there: 45
// characters, 134 for free text (code 16). Codes without a cell-list text
// (9, 10 and those that are no cell errors) give nothing.
std::optional<std::string> cell_list_text(const FormulaError& error);
int cell_list_width(const FormulaError& error);

// The text of the error in a correlation list; nothing for codes without
// one (account errors, free text). Code 20 reads "EROARE LA EVALUARE: " +
// the error's text, cut to 45.
std::optional<std::string> correlation_list_text(const FormulaError& error);

}  // namespace formula
