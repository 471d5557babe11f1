/*
 * Binds the formula engine's routines to names in the registry, so that stored expressions can
 * call them. Each lambda unpacks the call's arguments, runs the C++ routine and, where the routine
 * has outputs, writes them back into the argument slots with set. The small helpers convert
 * between argument values and the engine's own types. Some routines also depend on state outside
 * their arguments: runtime variables for the error list, and the currently bound account functions
 * for the account words.
 */
#include "formula/register.h"

#include <string>
#include <vector>

#include "formula/account_functions.h"
#include "formula/calcexpr.h"
#include "formula/error_list.h"
#include "formula/export_names.h"
#include "formula/export_source.h"
#include "formula/language.h"
#include "formula/matrix_evaluation.h"
#include "formula/official_cursor.h"
#include "formula/official_files.h"
#include "formula/syntax_check.h"
#include "formula/values_table.h"
#include "xbase/names.h"
#include "xbase/runtime.h"

namespace formula {
namespace {

// A mode argument: "st" (or anything else) a number, "cor" the matrix.
ResultMode mode_of(const xb::Args& a, std::size_t i) {
  return result_mode(a.str(i)).value_or(ResultMode::number);
}

xb::Value syntax_check(xb::Args& a, ll1::CompileResult (*check)(std::string_view, char&)) {
  char derived = '0';
  // The check may overwrite derived; if it does not, the caller gets "0" back in the second
  // argument.
  const ll1::CompileResult result = check(a.str(0), derived);
  a.set(1, xb::Value(std::string(1, derived)));
  return result.to_value();
}

std::vector<FormulaError> errors_of(const xb::Value& list) {
  std::vector<FormulaError> errors;
  if (!list.is_array()) return errors;
  for (const xb::Value& item : list.arr().items) {
    // Items that do not convert to a formula error are dropped, so the result can be shorter than
    // the list.
    if (std::optional<FormulaError> e = formula_error_of(item)) errors.push_back(std::move(*e));
  }
  return errors;
}

std::string formula_variable_text(std::string_view name) { return code_text(xb::rt().vars.get(name)); }

}  // namespace

void register_formula_functions(xb::Registry& r) {
  register_official_cursor_functions(r);
  register_official_files_functions(r);
  register_export_functions(r);
  register_export_source_functions(r);
  r.add("CIT", [](xb::Args& a) { return xb::Value(CIT(a[0], a[1], a[2], a[3])); });

  r.add("CALCEXPR", [](xb::Args& a) {
    // The evaluator works on a local copy through a pointer, and set then hands the result back to
    // the caller's argument.
    xb::Value flag = a[2];
    xb::Value result = CALCEXPR(a.str(0), mode_of(a, 1), &flag);
    a.set(2, flag);
    return result;
  });
  r.add("VCOR_CALCEXPR", [](xb::Args& a) {
    xb::Value flag = a[2];
    xb::Value terms = a[3];
    xb::Value result = VCOR_CALCEXPR(a.str(0), mode_of(a, 1), &flag, &terms);
    a.set(2, flag);
    a.set(3, terms);
    return result;
  });

  r.add("VERSYNTSIT", [](xb::Args& a) { return syntax_check(a, VERSYNTSIT); });
  r.add("VERSYNTCOR", [](xb::Args& a) { return syntax_check(a, VERSYNTCOR); });

  r.add("F1_CORERRLIST", [](xb::Args& a) {
    std::string text = a.str(0);
    int count = static_cast<int>(a.num(3));
    const std::vector<FormulaError> errors = errors_of(a[1]);
    // The cell's place is not passed in: it comes from the variables XB_SIT, XB_RIND and ICOL,
    // which must be set before the call.
    const CellPlace place{formula_variable_text("XB_SIT"), formula_variable_text("XB_RIND"), formula_variable_text("ICOL")};
    add_cell_errors(text, count, place, errors, a.str(2));
    // Raised when there is at least one error and not cleared here otherwise, so an earlier 1
    // survives an error-free call.
    if (!errors.empty()) xb::rt().vars.assign("XB_ERROR", xb::Value(1));
    a.set(0, xb::Value(std::move(text)));
    a.set(3, xb::Value(count));
    return xb::Value();
  });
  r.add("C1_ERRLHEAD", [](xb::Args& a) {
    std::string text = a.str(0);
    // Only a kind of 2 selects the calculation heading; other numbers give extraction.
    C1_ERRLHEAD(text, a.str(1), a.integer(2, 1) == 2 ? ErrorListKind::calculation : ErrorListKind::extraction);
    a.set(0, xb::Value(std::move(text)));
    return xb::Value();
  });

  for (std::string_view word : account_words()) {
    const std::string name = xb::upper_name(word);
    // The lambda keeps word as a view, so the text behind account_words() must live as long as the
    // registry entry.
    r.add(name, [word](xb::Args& a) {
      // Looked up at each call, not at registration, so the binding may change later; with nothing
      // bound the word yields 0.
      AccountFunctions* functions = bound_account_functions();
      return xb::Value(functions ? functions->account(word, a[0], a[1]) : 0.0);
    });
  }
  r.add("RUL", [](xb::Args& a) { return xb::Value(RUL(a[0], a[1])); });
  r.add("BILTGR_CONT", [](xb::Args& a) {
    const std::string word = a.str(0);
    std::string lower;
    // Lowers ASCII letters only: "SID" becomes "sid", other bytes pass unchanged.
    for (char c : word) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return xb::Value(BILTGR_CONT(lower, a.str(1)));
  });
  r.add(
      "DACATEST", [](xb::Args& a) { return xb::Value(DACATEST(a.num(0), a.str(1), a.num(2))); }, xb::Purity::Pure);
}

}  // namespace formula
