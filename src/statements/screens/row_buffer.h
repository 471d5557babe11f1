// The edit buffer of a row description: what the row screens read from
// "drdb", show in their form and write back (DRDB_WRITE).
//
// The buffer lives as a plain struct while C++ works on it and as the
// PRIVATE variables DRDB_* while the form edits it (to_variables and
// from_variables copy between the two; the caller declares the variables
// with declare_row_variables in its own frame). The arrays DRDB_C, DRDB_TR,
// DRDB_TP, DRDB_LG, DRDB_LZ and DRDB_PR hold one element per column;
// DRDB_PRIM is a text of 15 letters; DRDB_ACOL holds per column
// {active, title cell}.
//
// The work-area routines run on the open "drdb" area and leave the current
// work area as it was.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "xbase/table/area_guard.h"
#include "statements/screens/row_rules.h"
#include "xbase/table/workarea.h"
#include "xbase/variables.h"

namespace statements::rows {

struct RowBuffer {
  std::string statement;  // CODS
  std::string row;        // CODR
  std::string xml;        // CODA
  std::array<std::string, kTitleLines> title{};
  std::array<std::string, kTitleLines> attributes{};
  char type = kTitleRow;
  char identical = 'N';   // FID; a data row's is its title row's
  DataColumns data;       // data rows: formulas, result types, marks
  std::array<ColumnDefinition, kMaxColumns> columns{};  // title rows
  ActiveColumns active{};  // data rows: the title row's headed columns
  int counter = 0;

  bool is_title() const { return type == kTitleRow; }
};

// A new row: blank codes and texts, flag "N", all columns inactive.
RowBuffer blank_row(char type);

// The current record of "drdb" as stored (a data row's active columns and
// flag are not taken here).
RowBuffer read_row();

// DRDB_WRITE: writes the buffer into the current record of "drdb": codes,
// XML name, TITLU, ATRT, TIP, FID; a data row its 15 formulas, TR and PRIM;
// a title row each column's encoded cell and PRIM all "0". The counter is
// the save rule's business.
void DRDB_WRITE(const RowBuffer& row);

// A data row's active columns and flag from its governing title row
// (SR_TDRDB), "drdb" left on the record it stood on. False, with the
// columns all inactive, when no title row governs it.
bool take_title_columns(RowBuffer& row);

// The PRIVATE variables of the buffer.
void declare_row_variables(xb::PrivateFrame& frame);
void to_variables(const RowBuffer& row);
RowBuffer from_variables();

// Keeps "drdb" on its record (order and filter too) across look-ups that
// move it.
class DrdbPlace {
 public:
  DrdbPlace();
  ~DrdbPlace();
  DrdbPlace(const DrdbPlace&) = delete;
  DrdbPlace& operator=(const DrdbPlace&) = delete;

 private:
  std::optional<xb::AreaGuard> keep_;
};

// The buffer's codes as in the key: four characters each.
std::string row_key(const RowBuffer& row);

}  // namespace statements::rows
