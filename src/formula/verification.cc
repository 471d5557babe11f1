/*
 * Evaluates the two sides of a relation to matrices, compares them element by element and builds a
 * text for each element that does not hold. evaluate_side returns a Side holding a matrix or an
 * error, and VERIFCOREL looks at errors and shapes before it reads an element. REMAKECOR renders a
 * side from its term list, with GETRIND choosing the row text and GETCOLOANA the column text.
 * Matrix loops count from 0, while the text functions count from 1 and take 0 for the whole side.
 */
#include "formula/verification.h"

#include "formula/calcexpr.h"
#include "formula/values_table.h"
#include "framework/services/error_handler.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/error.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/numbers.h"

namespace formula {
namespace {

// The size test comes first because front() and back() need a non-empty view; it also keeps the
// size() - 2 in evaluate_expression from wrapping below zero.
bool bracketed(std::string_view side) { return side.size() >= 2 && side.front() == '(' && side.back() == ')'; }

// The value of a stored expression side, or its error.
void evaluate_expression(Side& side) {
  const xb::BlockPtr block = xb::try_compile(side.text.substr(1, side.text.size() - 2));
  if (!block) {
    side.error = FormulaError{error_code::kSyntax, ""};
    return;
  }
  xb::Value result;
  bool broke = false;
  services::UnhandledErrorCatch catcher;  // the program's error handler hands back what it would end on
  xb::protect(
      [&] {
        try {
          result = block->call({});
        } catch (const services::UnhandledError& e) {
          // Thrown again as an ordinary runtime error, so that protect passes it to the handler
          // below and it ends up in side.error.
          throw xb::ErrorException{e.error};
        }
      },
              [&](const xb::Value& raised) {
                broke = true;
                if (std::optional<FormulaError> e = formula_error_of(raised)) {
                  side.error = std::move(*e);
                } else {
                  const xb::Error* error = xb::error_of(raised);
                  side.error = FormulaError{error_code::kEvaluation, error ? error->description : std::string()};
                }
              });
  // `result` was not assigned in this case; going on would replace the recorded error with the one
  // for a result that is no number.
  if (broke) return;
  if (!result.deref().is_number()) {
    side.error = FormulaError{error_code::kEvaluation, "rezultat nenumeric"};
    return;
  }
  side.matrix = Matrix(1, 1, result.deref().num());
}

// Exact comparison of doubles works here because VERIFCOREL rounds both values to whole numbers
// first. Any unlisted relation would be taken as ">=", so known_relation has to be asked
// beforehand.
bool holds(double left, std::string_view relation, double right) {
  if (relation == "=") return left == right;
  if (relation == "#") return left != right;
  if (relation == "<") return left < right;
  if (relation == "<=") return left <= right;
  if (relation == ">") return left > right;
  return left >= right;  // ">="
}

bool known_relation(std::string_view relation) {
  for (std::string_view r : {"=", "#", "<", "<=", ">", ">="}) {
    if (relation == r) return true;
  }
  return false;
}

CorrelationResult error_result(const FormulaError& error) {
  CorrelationResult r;
  r.held = false;
  r.code = error.code;
  r.text = error.text;
  return r;
}

// The text of one specification; `element` gives the element's own code
// of a "rep" range.
template <class Element>
std::string spec_text(const Spec& spec, int index, Element element) {
  // `element` is called just for a "rep" range with a non-zero index, so the other forms never
  // walk the table or compute a column. The at() calls throw std::out_of_range when a
  // specification has too few codes.
  switch (spec.form) {
    case Spec::Form::single: return spec.codes.at(0);
    case Spec::Form::la: return spec.codes.at(0) + " la " + spec.codes.at(1);
    case Spec::Form::rep: return index == 0 ? spec.codes.at(0) + " rep " + spec.codes.at(1) : element();
    case Spec::Form::si: {
      // Index 1 is codes[0], and an index past the last code gives "". For index 0 the codes "1"
      // and "3" give "1,3".
      if (index > 0) return index <= static_cast<int>(spec.codes.size()) ? spec.codes[index - 1] : std::string();
      std::string out;
      for (const std::string& code : spec.codes) out += (out.empty() ? "" : ",") + code;
      return out;
    }
  }
  return {};
}

// Operators and specifications are joined without blanks: code 1, "+" and the range 2 to 4 give
// "1+2 la 4".
template <class SpecText>
std::string list_text(const SpecList& list, SpecText text) {
  std::string out;
  for (const ListItem& item : list) {
    if (item.is_op()) {
      out += item.op;
    } else {
      out += text(item.spec);
    }
  }
  return out;
}

}  // namespace

Side evaluate_side(std::string_view text) {
  Side side;
  side.text = xb::trim(text);
  if (bracketed(side.text)) {
    evaluate_expression(side);
    return side;
  }
  FormulaResult r = evaluate_formula(side.text, Dialect::correlation_evaluation);
  switch (r.outcome) {
    case FormulaResult::Outcome::error: side.error = std::move(r.error); break;
    case FormulaResult::Outcome::statement:
      side.matrix = std::move(r.matrix);
      side.terms = std::move(r.terms);
      break;
    // `terms` stays unset here, which makes side_text return the side's text unchanged.
    case FormulaResult::Outcome::account: side.matrix = Matrix(1, 1, r.sum); break;
  }
  return side;
}

CorrelationResult VERIFCOREL(std::string_view statement, std::string_view left_text, std::string_view right_text,
                             std::string_view relation_text) {
  const Side left = evaluate_side(left_text);
  if (left.error) return error_result(*left.error);
  const Side right = evaluate_side(right_text);
  if (right.error) return error_result(*right.error);
  // The loops below take their bounds from the left matrix and index the right one with them, so
  // both shapes must agree first.
  if (left.matrix.rows != right.matrix.rows) return error_result({error_code::kRowCounts, ""});
  if (left.matrix.columns != right.matrix.columns) return error_result({error_code::kColumnCounts, ""});
  const std::string relation = xb::trim(relation_text);
  CorrelationResult result;
  // Tested after both sides and their shapes, so an error in those is reported in preference to an
  // unknown relation. The one failure uses index 0 and the first element of each matrix.
  if (!known_relation(relation)) {
    result.held = false;
    result.code = error_code::kRelation;
    result.failures.push_back({REMAKECOR(left, right, relation, 0, 0, statement),
                               xb::round_half_away(left.matrix.first(), 0),
                               xb::round_half_away(right.matrix.first(), 0)});
    return result;
  }
  for (int r = 0; r < left.matrix.rows; ++r) {
    for (int c = 0; c < left.matrix.columns; ++c) {
      // Both sides are rounded before the comparison: 10.4 and 9.6 both become 10, so "=" holds.
      const double l = xb::round_half_away(left.matrix.at(r, c), 0);
      const double rt = xb::round_half_away(right.matrix.at(r, c), 0);
      if (holds(l, relation, rt)) continue;
      result.held = false;
      result.failures.push_back({REMAKECOR(left, right, relation, r + 1, c + 1, statement), l, rt});
    }
  }
  return result;
}

// For a "rep" range the rows are counted from 1 as they are visited, and the walk runs to its end
// even after the match. It needs "rndb" open, and a range end that does not exist raises a formula
// error.
std::string GETRIND(std::string_view statement, const Spec& rows, int index) {
  return spec_text(rows, index, [&] {
    ValuesReader values;
    std::string found;
    int n = 0;
    values.for_each_in_range(statement, rows.codes.at(0), rows.codes.at(1), [&] {
      if (++n == index) found = values.current_row();
    });
    return found;
  });
}

std::string GETCOLOANA(const Spec& columns, int index) {
  return spec_text(columns, index, [&] {
    const double first = column_number(columns.codes.at(0));
    // For a range from 5 down to 3 the step is -1, so index 2 gives 5 - 1 = "4". The index is not
    // checked against the far end of the range.
    const double step = first > column_number(columns.codes.at(1)) ? -1 : 1;
    return code_text(first + step * (index - 1));
  });
}

std::string side_text(const Side& side, int row, int column, std::string_view statement) {
  if (!side.terms) return side.text;
  std::string out;
  for (const TermItem& item : *side.terms) {
    if (item.is_op()) {
      out += item.op;
      continue;
    }
    const Term& term = item.term;
    if (term.constant) {
      out += "nr " + term.text;
      continue;
    }
    const std::string code = xb::trim(term.text);
    // The term's statement is left out when it is the one being checked, so such a term starts
    // directly with " rd ".
    if (code != xb::trimmed(statement)) out += "st " + code;
    if (!term.lists.empty()) {
      // Rows are looked up under the term's own statement, not the checked one, because a "rep"
      // range follows the rows that statement has.
      out += " rd " + list_text(term.lists[0], [&](const Spec& s) { return GETRIND(code, s, row); });
    }
    if (term.lists.size() > 1) {
      out += " col " + list_text(term.lists[1], [&](const Spec& s) { return GETCOLOANA(s, column); });
    }
  }
  // Removes the blank left by a first term without "st": " rd 1+ rd 2" becomes "rd 1+ rd 2".
  return xb::trim(out);
}

RelationText REMAKECOR(const Side& left, const Side& right, std::string_view relation, int row, int column,
                       std::string_view statement) {
  return {side_text(left, row, column, statement), side_text(right, row, column, statement), std::string(relation)};
}

}  // namespace formula
