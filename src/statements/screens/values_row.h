// A values row as the row screens read it (RNDB_READ), shared by the row
// screens and the values window.
//
// RNDB_READ: the stable read of the current "rndb" record (codes, the 15
// cell texts, result types and rounding marks, counter); the positions in
// the layout cache (loaded when needed) of the row's data-row description
// and governing title row; each cell converted to its column's type
// (B_1TRANSFORM) when a title row governs the row and defines the column,
// else kept as its text; the statement's name and counter and the data
// row's title, XML name and counter from their look-ups ("sitb" and "drdb"
// open; "drdb" is left on the description).
#pragma once

#include <array>
#include <string>

#include "statements/screens/values_cells.h"
#include "statement_tables/encodings.h"
#include "xbase/value.h"

namespace statements::screens::values {

struct ValueRow {
  std::string statement, row;  // CODS, CODR as stored
  std::array<std::string, kMaxColumns> texts;
  std::array<xb::Value, kMaxColumns> values;
  std::string result_types, rounding;  // TR, ROT as stored
  int counter = 0;
  xb::ArrayPtr layout;
  int title_position = 0;        // RNDB_TPOS
  int description_position = 0; // RNDB_DPOS
  std::string statement_name;
  int statement_counter = 0;
  std::string title, coda;  // the description's TITLU and CODA
  int description_counter = 0;

  // Column n as the governing title row defines it (unused without one).
  ColumnDefinition definition(int n) const;
  CellRule rule(int n) const;
  bool any_enterable() const;
};

ValueRow RNDB_READ();
// The buffer variables (declared by the caller) from a row read.
void to_variables(const ValueRow& row);
// Element n of an array variable of the buffer.
xb::Value& element(std::string_view name, int n);
// Whether the buffer's value of column n differs from the one read.
bool changed(const ValueRow& row, int n);

}  // namespace statements::screens::values
