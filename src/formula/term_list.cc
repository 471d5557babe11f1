/*
 * Converts term lists and matrices into nested xb arrays. The term list overload works from the
 * outside in, through term_value, list_value and spec_value, each building one level. At the list
 * levels an operator becomes a one-character string and an operand an array, so the two stay
 * distinguishable.
 */
#include "formula/term_list.h"

namespace formula {
namespace {

xb::Value text(std::string s) { return xb::Value(std::move(s)); }

// The form goes first as a marker word, except for a single code: la with 3 and 5 gives
// {"la","3","5"}, single 10 gives {"10"}.
xb::Value spec_value(const Spec& spec) {
  std::vector<xb::Value> items;
  switch (spec.form) {
    case Spec::Form::single: break;
    case Spec::Form::la: items.push_back(text("la")); break;
    case Spec::Form::rep: items.push_back(text("rep")); break;
    case Spec::Form::si: items.push_back(text("si")); break;
  }
  for (const std::string& code : spec.codes) items.push_back(text(code));
  return xb::Value(xb::make_array(std::move(items)));
}

xb::Value list_value(const SpecList& list) {
  std::vector<xb::Value> items;
  items.reserve(list.size());
  for (const ListItem& item : list) {
    items.push_back(item.is_op() ? text(std::string(1, item.op)) : spec_value(item.spec));
  }
  return xb::Value(xb::make_array(std::move(items)));
}

xb::Value term_value(const Term& term) {
  std::vector<xb::Value> items{text(term.text)};
  // A constant gives its number text alone. A cell reference gives as many lists as it holds, so
  // one read only up to its rows has two items.
  if (!term.constant) {
    for (const SpecList& list : term.lists) items.push_back(list_value(list));
  }
  return xb::Value(xb::make_array(std::move(items)));
}

}  // namespace

xb::Value to_value(const TermList& terms) {
  std::vector<xb::Value> items;
  items.reserve(terms.size());
  for (const TermItem& item : terms) {
    items.push_back(item.is_op() ? text(std::string(1, item.op)) : term_value(item.term));
  }
  return xb::Value(xb::make_array(std::move(items)));
}

// Each row becomes its own array: a 2 x 3 matrix gives two arrays of three numbers, and one
// without rows gives an empty array.
xb::Value to_value(const Matrix& matrix) {
  std::vector<xb::Value> rows;
  rows.reserve(static_cast<std::size_t>(matrix.rows));
  for (int r = 0; r < matrix.rows; ++r) {
    std::vector<xb::Value> row;
    row.reserve(static_cast<std::size_t>(matrix.columns));
    for (int c = 0; c < matrix.columns; ++c) row.emplace_back(matrix.at(r, c));
    rows.emplace_back(xb::make_array(std::move(row)));
  }
  return xb::Value(xb::make_array(std::move(rows)));
}

}  // namespace formula
