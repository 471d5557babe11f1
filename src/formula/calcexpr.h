// Evaluating a formula: a cell formula (CALCEXPR) for extraction and
// recalculation, a correlation side (VCOR_CALCEXPR) for verification.
//
// Both trim the text and compile it with their words, translating it into
// an Evaluation (evaluation.h), with exact comparison on for the duration
// (restored on every way out). A text that does not scan or does not parse
// is a syntax error, code 7: the evaluators never take an unreadable cell
// for an empty one. A formula error raised while the formula is computed
// ends it (formula_error.h); any other error or break passes through.
//
// The context is the caller's: XB_SIT, XB_RIND, XB_COL and XB_ERROR, and
// for CALCEXPR the error text FSTR, its count I_ERR, the column ICOL and the
// list ERR of {code, text} pairs that the account functions fill.
#pragma once

#include <optional>
#include <string_view>

#include "formula/formula_error.h"
#include "formula/language.h"
#include "formula/term_list.h"
#include "xbase/value.h"

namespace formula {

// The outcome of one formula, before any listing.
struct FormulaResult {
  enum class Outcome { account, statement, error };
  Outcome outcome = Outcome::account;
  double sum = 0;        // account: the account or posting sum
  Matrix matrix;         // statement: the value matrix
  TermList terms;        // statement: the term list as evaluated (ST_EXP)
  FormulaError error;    // error: {7, ""} for a text that does not scan or parse, else the raised error
  bool unscannable = false;  // error: the text did not even scan

  // The first element of a statement expression, the sum of another one, 0
  // after an error.
  double number() const;
};

FormulaResult evaluate_formula(std::string_view text, Dialect dialect);

// The result kinds of CALCEXPR and VCOR_CALCEXPR: "st" a number (the first
// element of a statement expression's matrix), "cor" the whole matrix.
enum class ResultMode { number, matrix };
std::optional<ResultMode> result_mode(std::string_view mode);

// CALCEXPR: the value of a cell formula. A statement expression sets
// `statement_flag` to 1 and gives a number (mode number) or its matrix
// {{...}, ...}; an account or posting expression gives its sum. When
// XB_ERROR is not 0 afterwards, the caller's ERR is listed with the formula
// (F1_CORERRLIST). A syntax or raised error gives 0 and lists that one
// error with the formula.
xb::Value CALCEXPR(std::string_view text, ResultMode mode, xb::Value* statement_flag = nullptr);

// VCOR_CALCEXPR: the value of a correlation side; nothing is listed. A
// statement expression sets `statement_flag` to 1 and `terms` to its term
// list, and gives its matrix (mode matrix) or its first element. An account
// expression sets the flag to 0 and `terms` to the side's text, and gives its
// sum as a 1 x 1 matrix (mode matrix) or a number. An error gives
// {.F., code, text}, {.F., 7, ""} for a side that does not scan or parse.
xb::Value VCOR_CALCEXPR(std::string_view text, ResultMode mode, xb::Value* statement_flag = nullptr,
                        xb::Value* terms = nullptr);

}  // namespace formula
