// The sheet columns and header lines of H_EXPXLSXML, checked and completed
// once at "<", and the value of a column for the current record.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "xbase/value.h"

namespace print::xlsxml {

enum class Total { None, Sum, Label };

struct Column {
  std::vector<std::string> captions;
  char source = 'V';  // F, E or V
  std::string field;  // F: the field's name
  int field_index = -1;
  xb::Value expression;  // E: the block
  xb::Value value;       // V: the fixed value
  char type = 'C';
  int width = 1;
  int decimals = 0;
  std::string format;
  bool wrap = false;
  Total total = Total::None;
  std::string label;    // Label: the text printed
  xb::Value label_block;  // Label: evaluated at each total row when set
  bool freeze = false;
  double points = 0;  // the width in points
};

struct Header {
  std::string text;
  char align = 'L';
};

// Checks the header lines (102, 103); nullopt with the code on failure.
std::optional<std::vector<Header>> check_headers(const xb::Value& headers, int& code);
// Checks and completes the columns against the current work area (104-112).
std::optional<std::vector<Column>> check_columns(const xb::Value& columns, int& code);

// The column's value for the current record (NIL when there is none).
xb::Value column_value(const Column& c);
// The label of a total row for a labelled column.
std::string total_label(const Column& c);

}  // namespace print::xlsxml
