// The column export of an export file (a definition of kind "C"): every
// selected source record gives, for each source field that has export
// formulas for this export file, one or two export records, whose formulas
// read the field through CIMP.
//
// The source-field entries (BLD_FEXPLST) come from CMPF: the rows of the
// source's fields whose FEXP is the export code, in key order. Each row's
// FCALC holds two operand lists (export_formula_text.h); the operands are
// compiled relative to the export file (its own ids stay variables, the
// source's ids read the source's current record). A field id that is not a
// field of the source, or a condition field that is not, aborts with its
// message.
//
// CIMP(n) while an export record is computed: on its first call the
// formula is chosen, the first whose TIPF begins with the condition field's
// value in the source record ("~" without condition field) or with "~";
// none aborts ("Formula de export absent. Cimp: ..."). Both lists empty
// skip the record; list 1 empty uses list 2 at once; both make a second
// export record from list 2. CIMP(0) is the source field's value (an empty
// value: the record is not written); CIMP(1..15) evaluates that operand of
// the list in use. Outside a column export CIMP stops the program.
//
// An abort shows its message and throws xb::Break with value 2 (a skip,
// value 1), as a BREAK in a stored formula would; the export record's
// computation reacts to both.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "xbase/registry.h"
#include "xbase/table/workarea.h"
#include "xbase/value.h"

namespace engine {

struct ColumnFormula {
  std::string tipf;
  std::vector<xb::BlockPtr> lists[2];  // nullptr = an empty operand; trailing ones dropped
};

struct ColumnEntry {
  std::string id;          // trimmed
  int condition = -1;      // the source column of its condition field, -1 none
  int column = -1;         // the source column of the field
  std::string description;
  std::vector<ColumnFormula> formulas;
};

// BLD_FEXPLST with the export file current; false when it aborted (its
// message shown).
bool build_column_entries(const std::string& source_code, const std::string& export_code,
                          xb::table::WorkArea& source, std::vector<ColumnEntry>& out);

// X_EXPORTC over the records given. `export_record` computes and writes
// one export record; it returns false when the export was aborted.
bool run_column_export(xb::table::WorkArea& source, const std::vector<ColumnEntry>& entries,
                       const std::vector<std::uint32_t>& records, const std::function<bool()>& export_record);

// After an export record's computation: true when CIMP(0) found an empty
// source value (the flag is cleared).
bool column_value_was_empty();

// CIMP(n).
xb::Value column_operand(const xb::Value& n);

}  // namespace engine
