// The correlation check: one relation between two sides of a statement's
// values compared element by element (VERIFCOREL), the text naming one
// compared element (REMAKECOR, GETRIND, GETCOLOANA), and the runs that
// check every correlation of one statement (COREL_VERIF) or of a selection
// of statements (SCOREL_VERIF) and write the error list of kind 0.
//
// A side written in round brackets is a stored expression whose value is a
// 1 x 1 matrix; its text stays as written. A formula error it raises
// {code, text} passes as it is; any other run-time error gives {20, the
// error's description}, a result that is no number {20, "rezultat
// nenumeric"}, a text that does not compile {7, ""}. Any other side is a
// correlation formula (VCOR_CALCEXPR "cor"): its matrix and the term list
// it was evaluated from; an account side is a 1 x 1 matrix without a term
// list, and a side that does not scan or parse {7, ""}.
//
// The sides read the values table "rndb" as it stands (no lock) with the
// caller's XB_SIT and XB_COL; a "st" reference changes XB_SIT for what is
// evaluated after it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formula/term_list.h"
#include "formula/verification_result.h"

namespace formula {

struct Side {
  std::string text;                // trimmed, as written
  std::optional<TermList> terms;   // a formula of the values: its term list
  Matrix matrix;
  std::optional<FormulaError> error;
};

Side evaluate_side(std::string_view text);

// VERIFCOREL: both sides trimmed and evaluated (the left first), their
// errors returned left first; unequal row counts {9}, column counts {10};
// every element rounded to a whole number and compared by "=", "#", "<",
// "<=", ">" or ">=" (trimmed). Any other relation gives code 8 with one
// failure naming the whole sides.
CorrelationResult VERIFCOREL(std::string_view statement, std::string_view left, std::string_view right,
                             std::string_view relation);

// REMAKECOR: the text of each side for the element of `row` and `column`
// (1-based; 0 names the whole side). A side without a term list keeps its
// text. A term list gives, term by term: "nr " + a constant; for a cell
// reference "st " + its statement when it is not `statement`, then " rd "
// and its rows, " col " and its columns; every operator follows directly
// what it follows.
RelationText REMAKECOR(const Side& left, const Side& right, std::string_view relation, int row, int column,
                       std::string_view statement);
std::string side_text(const Side& side, int row, int column, std::string_view statement);

// The text of a row or column specification for one element: a single
// code as written, a "la" range as "a la b"; for index 0 "a rep b" and the
// "si" codes joined by ","; otherwise the element's own code: the index-th
// "si" code, the index-th values row of a "rep" row range in key order
// (GETRIND; "" past its end), or the column first + (index - 1), first -
// (index - 1) for a range written downwards (GETCOLOANA).
std::string GETRIND(std::string_view statement, const Spec& rows, int index);
std::string GETCOLOANA(const Spec& columns, int index);

// COREL_VERIF: checks the statement's correlations, writes the list and
// shows it (or says all hold, or that there are none). Returns true.
bool COREL_VERIF(std::string_view statement);

// SCOREL_VERIF: the same over every statement of `statements`; `selection`
// is the text the list shows after "Selectie: ". Returns true.
bool SCOREL_VERIF(const std::vector<std::string>& statements, const std::string& selection);

}  // namespace formula
