#include "formula/matrix_evaluation.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "formula/formula_error.h"
#include "xbase/stdlib/numbers.h"

namespace formula {
namespace {

// A count of repeated rows or columns; so large a count saturates here
// (it cannot be read anyway).
constexpr double kCountLimit = 1e12;

long long column_span(const Spec& spec) {
  const double span = std::fabs(column_number(spec.codes[0]) - column_number(spec.codes[1])) + 1;
  return static_cast<long long>(std::min(span, kCountLimit));
}

// Applies one "+" or "-" of a list (or of the terms) to an accumulated matrix.
void combine(Matrix& into, char op, const Matrix& m) {
  for (std::size_t i = 0; i < into.cells.size(); ++i) {
    switch (op) {
      case '-': into.cells[i] -= m.cells[i]; break;
      case '*': into.cells[i] *= m.cells[i]; break;
      case '/': into.cells[i] = m.cells[i] == 0 ? 0 : into.cells[i] / m.cells[i]; break;
      default: into.cells[i] += m.cells[i]; break;
    }
  }
}

void combine(std::vector<double>& into, char op, const std::vector<double>& v) {
  for (std::size_t i = 0; i < into.size(); ++i) into[i] += op == '-' ? -v[i] : v[i];
}

// Walks the items of a row or column list: each specification with the
// operator before it ('+' for the first).
template <class Fn>
void for_each_spec(const SpecList& list, Fn fn) {
  char op = '+';
  for (const ListItem& item : list) {
    if (item.is_op()) {
      op = item.op;
      continue;
    }
    fn(op, item.spec);
    op = '+';
  }
}

class TermReader {
 public:
  TermReader(ValuesReader& values, int rows, int columns, std::vector<int>& codes)
      : values_(values), rows_(rows), columns_(columns), codes_(codes) {}

  // EVALEXPR_1 of a cell reference.
  Matrix term(const Term& t) {
    Matrix sum(rows_, columns_);
    static const SpecList kNone;
    const SpecList& rows = t.lists.empty() ? kNone : t.lists[0];
    const SpecList& columns = t.lists.size() < 2 ? kNone : t.lists[1];
    for_each_spec(rows, [&](char row_op, const Spec& row) {
      Matrix by_row(rows_, columns_);  // EVALEXPR_2
      for_each_spec(columns, [&](char column_op, const Spec& column) {
        combine(by_row, column_op, rows_of(t.text, row, column));
      });
      combine(sum, row_op, by_row);
    });
    return sum;
  }

 private:
  // READRDCOL1: the matrix of one row specification and one column
  // specification.
  Matrix rows_of(const std::string& statement, const Spec& row, const Spec& column) {
    Matrix m(rows_, columns_);
    auto fill_row = [&m](int r, const std::vector<double>& v) {
      std::copy(v.begin(), v.end(), m.cells.begin() + static_cast<std::ptrdiff_t>(r) * m.columns);
    };
    switch (row.form) {
      case Spec::Form::single: {
        const std::vector<double> v = vector_of_row(statement, row.codes[0], column);
        for (int r = 0; r < rows_; ++r) fill_row(r, v);
        break;
      }
      case Spec::Form::la: {
        std::vector<double> total(static_cast<std::size_t>(columns_), 0);
        values_.for_each_in_range(statement, row.codes[0], row.codes[1], [&] {
          combine(total, '+', vector_of_current(statement, values_.current_row(), column));
        });
        for (int r = 0; r < rows_; ++r) fill_row(r, total);
        break;
      }
      case Spec::Form::rep: {
        int r = 0;
        values_.for_each_in_range(statement, row.codes[0], row.codes[1], [&] {
          if (r < rows_) fill_row(r++, vector_of_current(statement, values_.current_row(), column));
        });
        break;
      }
      case Spec::Form::si:
        for (int r = 0; r < rows_ && r < static_cast<int>(row.codes.size()); ++r) {
          fill_row(r, vector_of_row(statement, row.codes[static_cast<std::size_t>(r)], column));
        }
        break;
    }
    return m;
  }

  std::vector<double> vector_of_row(const std::string& statement, const std::string& row, const Spec& column) {
    if (!values_.seek_row(statement, row)) {
      raise_formula_error(error_code::kNoRow, "st " + statement + " rd " + row);
    }
    return vector_of_current(statement, row, column);
  }

  // READRDCOL0: the vector of one row (the current record) for a column
  // specification.
  std::vector<double> vector_of_current(const std::string& statement, const std::string& row, const Spec& column) {
    auto cell = [&](const std::string& code) { return values_.current_cell(statement, row, code, &codes_); };
    const auto width = static_cast<std::size_t>(columns_);
    switch (column.form) {
      case Spec::Form::single:
        return std::vector<double>(width, cell(column.codes[0]));
      case Spec::Form::la: {
        const double from = column_number(column.codes[0]);
        const double to = column_number(column.codes[1]);
        const double step = from <= to ? 1 : -1;
        double sum = 0;
        for (double c = from; step > 0 ? c <= to : c >= to; c += step) {
          sum += cell(code_text(c));
          if (c + step == c) break;  // beyond exact integers (never a column)
        }
        return std::vector<double>(width, sum);
      }
      case Spec::Form::rep: {
        const double from = column_number(column.codes[0]);
        const double step = from > column_number(column.codes[1]) ? -1 : 1;
        std::vector<double> v(width);
        for (std::size_t j = 0; j < width; ++j) v[j] = cell(code_text(from + step * static_cast<double>(j)));
        return v;
      }
      case Spec::Form::si: {
        std::vector<double> v(width);
        for (std::size_t j = 0; j < width && j < column.codes.size(); ++j) v[j] = cell(column.codes[j]);
        return v;
      }
    }
    return std::vector<double>(width);
  }

  ValuesReader& values_;
  int rows_;
  int columns_;
  std::vector<int>& codes_;
};

// How many codes the formula wrote in all: no "si" list is longer.
long long code_count(const TermList& terms) {
  long long n = 0;
  for (const TermItem& item : terms) {
    if (item.is_op() || item.term.constant) continue;
    for (const SpecList& list : item.term.lists) {
      for (const ListItem& spec : list) n += static_cast<long long>(spec.spec.codes.size());
    }
  }
  return n;
}

}  // namespace

Dimensions GETRDCOLDIM(ValuesReader& values, const TermList& terms) {
  Dimensions d;
  auto count_into = [](long long& into, bool& seen, long long count, int error) {
    if (seen && count != into) raise_formula_error(error);
    into = count;
    seen = true;
  };
  bool rows_seen = false;
  for (const TermItem& item : terms) {
    if (item.is_op() || item.term.constant || item.term.lists.empty()) continue;
    for_each_spec(item.term.lists[0], [&](char, const Spec& row) {
      if (row.form == Spec::Form::rep) {
        const auto n = static_cast<long long>(values.for_each_in_range(item.term.text, row.codes[0], row.codes[1]));
        count_into(d.rows, rows_seen, n, error_code::kRowCounts);
      } else if (row.form == Spec::Form::si) {
        count_into(d.rows, rows_seen, static_cast<long long>(row.codes.size()), error_code::kRowCounts);
      }
    });
  }
  bool columns_seen = false;
  for (const TermItem& item : terms) {
    if (item.is_op() || item.term.constant || item.term.lists.size() < 2) continue;
    for_each_spec(item.term.lists[1], [&](char, const Spec& column) {
      if (column.form == Spec::Form::rep) {
        count_into(d.columns, columns_seen, column_span(column), error_code::kColumnCounts);
      } else if (column.form == Spec::Form::si) {
        count_into(d.columns, columns_seen, static_cast<long long>(column.codes.size()), error_code::kColumnCounts);
      }
    });
  }
  return d;
}

Matrix EVALEXPR_0(ValuesReader& values, const TermList& terms, Dimensions dimensions, std::vector<int>& codes) {
  // More repeated columns than the table has fields (or than the formula
  // lists) can only come from a "rep" range that runs into a missing
  // column. Reading the first columns of every vector meets that error at
  // the same place as reading them all would, without making a matrix of
  // that size.
  const long long column_limit = std::max<long long>(values.field_count() + 1, code_count(terms));
  const bool cut = dimensions.columns > column_limit;
  const int rows = static_cast<int>(dimensions.rows);
  const int columns = static_cast<int>(cut ? column_limit : dimensions.columns);

  TermReader reader(values, rows, columns, codes);
  // The terms as matrices, "*" and "/" applied as they come.
  std::vector<Matrix> sums;
  std::vector<char> sum_ops;
  char op = '+';
  bool have_term = false;
  for (const TermItem& item : terms) {
    if (item.is_op()) {
      op = item.op;
      continue;
    }
    Matrix m = item.term.constant ? Matrix(rows, columns, xb::val(item.term.text).num()) : reader.term(item.term);
    if (have_term && (op == '*' || op == '/')) {
      combine(sums.back(), op, m);
    } else {
      sums.push_back(std::move(m));
      sum_ops.push_back(have_term ? op : '+');
    }
    have_term = true;
    op = '+';
  }
  if (cut) raise_formula_error(error_code::kColumnCounts);  // not reached: a column was missing
  Matrix result(rows, columns);
  for (std::size_t i = 0; i < sums.size(); ++i) combine(result, sum_ops[i], sums[i]);
  return result;
}

bool DACATEST(double value, std::string_view relation, double number) {
  if (relation == ">") return value > number;
  if (relation == "<") return value < number;
  if (relation == "#") return value != number;
  return false;
}

}  // namespace formula
