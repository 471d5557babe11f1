// The term list of a statement expression, as the semantic routines build
// it while a formula is translated, and the value matrix it evaluates to.
//
// A term list alternates terms and the operators "+", "-", "*", "/". A term
// is a constant {number text} or a cell reference {statement code, row
// list, column list}. A row or column list alternates specifications and
// the operators "+" and "-". A specification is one of
//   {code}              one row or column;
//   {"la", a, b}        a range whose values are added together;
//   {"rep", a, b}       a range whose values are kept apart;
//   {"si", c1, ..., cn} a list, kept apart (n at least 2).
// While a formula is being read a list may end in an operator for a moment;
// the finished list of an accepted formula never does.
#pragma once

#include <string>
#include <vector>

#include "xbase/value.h"

namespace formula {

struct Spec {
  enum class Form { single, la, rep, si };
  Form form = Form::single;
  std::vector<std::string> codes;  // single: 1; la and rep: first as written, second; si: 2 or more

  friend bool operator==(const Spec&, const Spec&) = default;
};

// An item of a row or column list: an operator ('+' or '-') or a
// specification.
struct ListItem {
  char op = 0;  // 0: the item is `spec`
  Spec spec;

  bool is_op() const { return op != 0; }
  friend bool operator==(const ListItem&, const ListItem&) = default;
};
using SpecList = std::vector<ListItem>;

struct Term {
  bool constant = false;
  std::string text;             // constant: its number as written; else the statement code
  std::vector<SpecList> lists;  // cell reference: [0] the rows, [1] the columns (as far as read)

  friend bool operator==(const Term&, const Term&) = default;
};

// An item of a term list: an operator ('+', '-', '*', '/') or a term.
struct TermItem {
  char op = 0;  // 0: the item is `term`
  Term term;

  bool is_op() const { return op != 0; }
  friend bool operator==(const TermItem&, const TermItem&) = default;
};
using TermList = std::vector<TermItem>;

// The term list as stored expressions see it:
// {S,{{10},"+",{20}},{{"la","3","5"}}}, "-", {"A002",{{"7"}},{{"1"}}}, "*", {"2"}.
xb::Value to_value(const TermList& terms);

// A matrix of rows x columns numbers.
struct Matrix {
  int rows = 0;
  int columns = 0;
  std::vector<double> cells;  // row by row

  Matrix() = default;
  Matrix(int r, int c, double fill = 0) : rows(r), columns(c), cells(static_cast<std::size_t>(r) * c, fill) {}
  double& at(int r, int c) { return cells[static_cast<std::size_t>(r) * columns + c]; }
  double at(int r, int c) const { return cells[static_cast<std::size_t>(r) * columns + c]; }
  // The first element, 0 for an empty matrix.
  double first() const { return cells.empty() ? 0 : cells.front(); }

  friend bool operator==(const Matrix&, const Matrix&) = default;
};

// {{row 1 numbers}, {row 2 numbers}, ...}
xb::Value to_value(const Matrix& matrix);

}  // namespace formula
