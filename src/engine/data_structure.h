// The structure of an engine file's data table, built from its CMPS rows
// (in CMPS key order): one column "S"+id per row, then NB_UPD N3.
//   C, T, F  character of the row's width    N  numeric width.decimals
//   D        date                            M  memo
// An unknown type is a character column of its width; widths and decimals
// out of range are brought within it, so any row gives a valid column.
#pragma once

#include <string>
#include <vector>

#include "xbase/table/dbf_format.h"

namespace engine {

struct FieldShape {
  std::string id;  // file code + suffix, blanks allowed
  char type = 'N';
  int width = 12;
  int decimals = 0;
};

// The widest character column a data table may carry.
inline constexpr int kMaxTextWidth = 4000;
inline constexpr int kMaxNumberWidth = 19;

xb::dbf::Field data_column(const FieldShape& field);
std::vector<xb::dbf::Field> data_file_structure(const std::vector<FieldShape>& fields);

}  // namespace engine
