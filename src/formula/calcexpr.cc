/*
 * Evaluates one formula text and turns the outcome into the value its caller expects.
 * evaluate_formula does the shared work: it compiles the text into an Evaluation, which computes
 * while it is being translated, and sorts the outcome into account, statement or error. CALCEXPR
 * and VCOR_CALCEXPR then differ in how they report: the first lists errors through the caller's
 * xBase variables and returns a plain value, the second lists nothing and hands an error back as
 * an array.
 */
#include "formula/calcexpr.h"
#include "xbase/blanks.h"

#include <vector>

#include "formula/error_list.h"
#include "formula/evaluation.h"
#include "formula/translator.h"
#include "xbase/error.h"
#include "xbase/runtime.h"
#include "xbase/setting_guard.h"

namespace formula {
namespace {

using xb::trimmed;

// Only a statement expression has a matrix. An account sum comes out as a number even in matrix
// mode, which is why VCOR_CALCEXPR builds its own 1 x 1 matrix.
xb::Value number_or_matrix(const FormulaResult& r, ResultMode mode) {
  if (r.outcome == FormulaResult::Outcome::statement && mode == ResultMode::matrix) return to_value(r.matrix);
  return xb::Value(r.number());
}

// The caller's ERR: its {code, text} pairs.
std::vector<FormulaError> caller_errors() {
  std::vector<FormulaError> errors;
  const xb::Value list = xb::rt().vars.get("ERR");
  if (!list.is_array()) return errors;
  for (const xb::Value& item : list.arr().items) {
    // An item that formula_error_of does not recognise is skipped, so the result can be shorter
    // than ERR, or empty.
    if (std::optional<FormulaError> e = formula_error_of(item)) errors.push_back(std::move(*e));
  }
  return errors;
}

}  // namespace

double FormulaResult::number() const {
  switch (outcome) {
    case Outcome::account: return sum;
    case Outcome::statement: return matrix.first();
    case Outcome::error: break;
  }
  return 0;
}

FormulaResult evaluate_formula(std::string_view text, Dialect dialect) {
  FormulaResult result;
  xb::SettingGuard exact(xb::rt().settings.exact, true);
  Evaluation evaluation;
  ll1::CompileResult compiled;
  try {
    compiled = compile_formula(trimmed(text), dialect, evaluation);
  } catch (const xb::Break& raised) {
    std::optional<FormulaError> error = formula_error_of(raised.value);
    // The break is not a formula error, so it must go on unchanged to whoever is waiting for it
    // further up.
    if (!error) throw;
    result.outcome = FormulaResult::Outcome::error;
    result.error = std::move(*error);
    return result;
  }
  if (!compiled.accepted()) {
    result.outcome = FormulaResult::Outcome::error;
    result.error = FormulaError{error_code::kSyntax, ""};
    result.unscannable = compiled.lexical_error();
    return result;
  }
  if (evaluation.kind() == Evaluation::Kind::statement) {
    result.outcome = FormulaResult::Outcome::statement;
    result.matrix = evaluation.matrix();
    result.terms = evaluation.evaluated_terms();
  } else {
    // The outcome needs no assignment here, because a new FormulaResult already starts as account.
    result.sum = evaluation.sum();
  }
  return result;
}

std::optional<ResultMode> result_mode(std::string_view mode) {
  if (mode == "st") return ResultMode::number;
  if (mode == "cor") return ResultMode::matrix;
  return std::nullopt;
}

xb::Value CALCEXPR(std::string_view text, ResultMode mode, xb::Value* statement_flag) {
  const std::string_view formula = trimmed(text);
  const FormulaResult r = evaluate_formula(formula, Dialect::cell_evaluation);
  // This has to return before the XB_ERROR test below: F1_CORERRLIST sets XB_ERROR to 1, so going
  // on would list the caller's ERR as well. The flag is not touched here, nor for an account
  // expression, so the caller must give it a starting value.
  if (r.outcome == FormulaResult::Outcome::error) {
    F1_CORERRLIST({r.error}, formula);
    return xb::Value(0);
  }
  if (r.outcome == FormulaResult::Outcome::statement && statement_flag) *statement_flag = xb::Value(1);
  // Errors noted in ERR do not discard the value: they are listed, and the result is still
  // returned below.
  if (xb::rt().vars.get("XB_ERROR").num_or(0) != 0) F1_CORERRLIST(caller_errors(), formula);
  return number_or_matrix(r, mode);
}

xb::Value VCOR_CALCEXPR(std::string_view text, ResultMode mode, xb::Value* statement_flag, xb::Value* terms) {
  const std::string_view side = trimmed(text);
  const FormulaResult r = evaluate_formula(side, Dialect::correlation_evaluation);
  // On an error neither statement_flag nor terms is written, so a caller must look for the {.F.,
  // code, text} array before it reads them.
  switch (r.outcome) {
    case FormulaResult::Outcome::error:
      return xb::Value(xb::make_array({xb::Value(false), xb::Value(r.error.code), xb::Value(r.error.text)}));
    case FormulaResult::Outcome::statement:
      if (statement_flag) *statement_flag = xb::Value(1);
      if (terms) *terms = to_value(r.terms);
      return number_or_matrix(r, mode);
    case FormulaResult::Outcome::account:
      break;
  }
  if (statement_flag) *statement_flag = xb::Value(0);
  if (terms) *terms = xb::Value(side);
  if (mode == ResultMode::matrix) {
    Matrix single(1, 1, r.sum);
    return to_value(single);
  }
  return xb::Value(r.sum);
}

}  // namespace formula
