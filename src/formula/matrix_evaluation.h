// Evaluation of a statement expression's term list into a value matrix:
// its dimensions first (GETRDCOLDIM), then every term read from the values
// table and the terms combined element by element (EVALEXPR_0).
//
// Rows: a single row code reads that row; "la" adds the rows of a range in
// key order into one vector; "rep" makes each row of the range one matrix
// row; "si" makes each listed row one matrix row. Columns likewise, with
// column numbers counted up or down as written. "*" and "/" are applied
// before "+" and "-", left to right; a division by zero gives 0.
//
// Errors are raised as formula errors (formula_error.h): unequal repeated
// row counts {9, ""}, unequal repeated column counts {10, ""}, a missing row
// {11, ...}, a missing column {12, ...}. The values table is left where it
// was by the ValuesReader the caller holds.
#pragma once

#include <string_view>
#include <vector>

#include "formula/term_list.h"
#include "formula/values_table.h"

namespace formula {

struct Dimensions {
  long long rows = 1;
  long long columns = 1;
  friend bool operator==(const Dimensions&, const Dimensions&) = default;
};

// GETRDCOLDIM: counts every "rep" and "si" specification of every term.
Dimensions GETRDCOLDIM(ValuesReader& values, const TermList& terms);

// EVALEXPR_0: the matrix of the term list. Every cell read appends its code
// to `codes` (0 read, 1 empty, 2 not a number).
Matrix EVALEXPR_0(ValuesReader& values, const TermList& terms, Dimensions dimensions, std::vector<int>& codes);

// DACATEST: ">" greater, "<" less, "#" different; any other relation fails.
bool DACATEST(double value, std::string_view relation, double number);

}  // namespace formula
