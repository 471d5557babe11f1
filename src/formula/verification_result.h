// What a correlation check gives and what it is about: the correlation as
// stored (table "corb"), the text naming one compared element, and the
// outcome of one relation (VERIFCOREL).
#pragma once

#include <string>
#include <vector>

#include "formula/formula_error.h"

namespace formula {

// One correlation record: CODS, CODC, ST, REL, DR, CST, CREL, CDR.
struct CorrelationRecord {
  std::string statement, code;
  std::string left, relation, right;
  std::string condition_left, condition_relation, condition_right;

  // A condition needs both its sides; with one side empty there is none.
  bool has_condition() const;
};

// The two sides and the relation naming one element of the matrices.
struct RelationText {
  std::string left, right, relation;
  friend bool operator==(const RelationText&, const RelationText&) = default;
};

// One element that does not hold: its text and the two values compared
// (each rounded to a whole number).
struct CorrelationFailure {
  RelationText text;
  double left = 0;
  double right = 0;
};

// The outcome of one relation. Code 13: the sides were compared, `held`
// tells whether every element held and `failures` lists those that did
// not. Code 8 (an unknown relation): one failure naming the whole sides.
// Any other code: an error of a side, with its text.
struct CorrelationResult {
  bool held = true;
  int code = error_code::kCompared;
  std::vector<CorrelationFailure> failures;
  std::string text;

  FormulaError error() const { return FormulaError{code, text}; }
};

}  // namespace formula
