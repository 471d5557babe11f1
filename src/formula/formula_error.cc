/*
 * Converts formula errors between the C++ struct and the {code, text} value that travels in an
 * xb::Break, and words them for the two error lists. raise_formula_error packs the pair with
 * to_value, and a catcher unpacks it with formula_error_of.
 */
#include "formula/formula_error.h"

#include "xbase/error.h"

namespace formula {

xb::Value to_value(const FormulaError& error) {
  return xb::Value(xb::make_array({xb::Value(error.code), xb::Value(error.text)}));
}

std::optional<FormulaError> formula_error_of(const xb::Value& value) {
  const xb::Value& v = value.deref();
  // The tests run from left to right, so the first item is read only from an array that has one.
  // Other Break values give nothing, which lets a catcher tell them from formula errors.
  if (!v.is_array() || v.arr().size() < 1 || !v.arr().at1(1).is_number()) return std::nullopt;
  return FormulaError{static_cast<int>(v.arr().at1(1).num()), v.arr().at1(2).str_or()};
}

void raise_formula_error(int code, std::string text) {
  throw xb::Break{to_value(FormulaError{code, std::move(text)})};
}

std::optional<std::string> cell_list_text(const FormulaError& error) {
  using namespace error_code;
  switch (error.code) {
    case kNoAccount: return "CONT INEXISTENT: " + error.text;
    case kNoFunction: return "CONT FARA FUNCTIE: " + error.text;
    case kClosedAccount: return "CONT INCHIS: " + error.text;
    case kSyntax: return std::string("EROARE DE SINTAXA !");
    case kNoRow:
    case kNoColumn: return "INEXISTENT: " + error.text;
    case kDatabaseMessage: return error.text;
    case kPostingArgument: return std::string("RUL CU PARAMETRU ERONAT ");
    case kNotSettled: return std::string("VALOARE NESTABILIZATA");
    case kOverflow: return std::string("DEPASIRE FORMAT");
    default: return std::nullopt;
  }
}

int cell_list_width(const FormulaError& error) { return error.code == error_code::kDatabaseMessage ? 134 : 45; }

// Shares only the syntax and missing row or column texts with the cell list.
std::optional<std::string> correlation_list_text(const FormulaError& error) {
  using namespace error_code;
  switch (error.code) {
    case kSyntax: return std::string("EROARE DE SINTAXA !");
    case kRelation: return std::string("RELATIE NEPERMISA !");
    case kRowCounts: return std::string("REPETITIE DE RINDURI NEPERMISA!");
    case kColumnCounts: return std::string("REPETITIE DE COLOANE NEPERMISA!");
    case kNoRow:
    case kNoColumn: return "INEXISTENT: " + error.text;
    // The prefix takes 20 of the 45 characters, so at most 25 of the error's text remain.
    case kEvaluation: return ("EROARE LA EVALUARE: " + error.text).substr(0, 45);
    default: return std::nullopt;
  }
}

}  // namespace formula
