// Operations of an engine file run by its formulas: the operation filter
// (XOP_BLD_OBJ), the pass over every record (SAL_CALCN) and the run on the
// current record (SAL_CALCA).
//
// The operation's TFL row (code + "1" + X_NROPER) gives the per-record
// formulas OPER2-OPER5 (compiled once), the mode ("R" in TIPF: no record is
// written) and the filter: FILC names a field, FILV an expression evaluated
// once when the filter is built; a record belongs to it when its column
// begins with the value (texts, at the value's own length) or equals it
// (numbers, dates).
//
// The pass shows "Asteptati !" and its progress lines (operation_progress.h)
// and takes the record numbers in order 1 first and then works through
// them, so a formula that changes the order's key neither skips nor repeats
// a record. SAL_OPMODE is set once per record: a formula that sets it to
// "R" keeps that record unwritten by the formulas after it too. Records
// with messages are counted and reported once (or handed to the host's
// batch run). Every record written gets NB_UPD + 1.
//
// On one record from a screen, the record is locked and its NB_UPD compared
// with the screen's SAL_NB_UPD: a change by another workstation abandons
// the operation ("Modificari de alt utilizator. MODIFICARE ABANDONATA !");
// a log lock that fails gives the record lock back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xbase/registry.h"
#include "xbase/table/workarea.h"
#include "xbase/value.h"

namespace engine {

struct OperationFilter {
  bool active = false;
  std::string field;  // FILC, trimmed id
  int column = -1;
  xb::Value value;  // FILV's value
};

const OperationFilter& operation_filter();
// XOP_BLD_OBJ("CR") from the operation's row, XOP_BLD_OBJ("DEL").
void build_operation_filter(std::string_view filc, std::string_view filv);
void drop_operation_filter();
// XOP_FILTER: mode "V" compares the field's variable, others its column.
bool operation_filter_accepts(xb::table::WorkArea& area, bool from_variable);
// The records of the filter in order 1 (all records without a filter).
std::vector<std::uint32_t> operation_records(xb::table::WorkArea& area);

// SAL_CALCN on the current engine file with its running operation, with
// the progress lines of the descriptors given (1-based indexes); the number
// of records with messages, or -1 when the pass could not run (no open
// file, no descriptors, the operation's row gone). SAL_CALCN answers true
// when the pass ran to its end. (A pass is not interrupted by a key; a
// BREAK in a formula leaves it by the runtime's own way.)
int run_operation_pass(const std::vector<int>& progress = {});
// SAL_CALCA(nr, lFromScreen).
bool run_operation_on_record(const std::string& number, bool from_screen);

void register_operation_functions(xb::Registry& r);

}  // namespace engine
