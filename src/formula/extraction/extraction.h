// Computing one statement's values from its layout (B_SITSTR): extraction
// (EXTRAGERE) and recalculation of its derived cells.
//
// Extraction walks the layout column by column, and within a column row by
// row. A title row fixes the column's picture and empty value and opens
// the accounting database of its period (OPEN_FDB, not interactive; a
// refusal ends the run as failed); a title row without a heading leaves
// the column unused until the next one. Pass 1 gives every data row its
// values record (reusing the statement's deleted records, then appending),
// computes the primary cells and gives derived cells the column's empty
// value. Each later pass computes the derived cells again; pass k runs
// while k - 1 <= N and pass k - 1 changed a value (pass 2 always runs when
// N >= 1). When the last allowed pass still changed a value, the derived
// cells are evaluated once more without writing, and each that would still
// change is marked "?" with the error "VALOARE NESTABILIZATA" (code 18).
//
// A cell: XB_SIT (the statement), XB_RIND, XB_COL and ICOL (the column as
// "1".."15") are set and XB_ERROR and ERR cleared before it. An empty
// formula gives the empty value; a formula in brackets is evaluated in a
// protected block (an error it raises, or XB_ERROR left set, is listed with
// its text; NIL gives the empty value; one that did not compile is a syntax
// error); any other formula goes through CALCEXPR. The value is formatted
// (cell_picture.h); a number too wide for its picture is listed as
// "DEPASIRE FORMAT" (code 19). The status letter is "?" when the cell
// recorded an error, else the cell's result type; primary cells get their
// rounding mark.
//
// Recalculation runs only the later passes (at most N, none for N = 0),
// over derived cells, skipping cells of result type "M" in mode 'R'.
//
// Both need "rndb" open and file-locked by the caller and leave SET DELETED
// as they found it. Esc before any row interrupts the run.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "formula/extraction/cell_picture.h"

namespace formula::extraction {

enum class RunEnd { completed, interrupted, failed };

// What the run shows while it works; all optional.
struct RunDisplay {
  std::function<void(const std::string& row, int column, int errors)> cell;
  std::function<void(int pass)> pass;  // from the second pass on
  std::function<bool()> escape;        // true: Esc was pressed
};

struct StatementRun {
  std::string statement;  // code, padded to 4 when shorter
  int passes = 10;        // N
  UnitFactor factor;
  RunDisplay display;
  bool recalculation = false;
  char mode = 'C';  // recalculation: 'C' every derived cell, 'R' not the "M" ones
};

// EXTRAGERE: the values table stands on the statement's first (deleted)
// record, or where records are to be appended when it has none.
RunEnd EXTRAGERE(StatementRun& run);

// Recalculation of a statement already extracted. A missing values record
// shows "Eroare la calcul. Reindexati si reluati !" and fails the run.
RunEnd recalculate(StatementRun& run);

// The number of passes a parameter value allows: a number of 0 or more,
// anything else 10.
int passes_from(const xb::Value& parameter);

// Counts of this runtime's runs (for measurements).
struct ExtractionStats {
  long cells = 0;   // cells computed
  long passes = 0;  // passes run
  // Wall time of each statement extracted, in seconds.
  std::vector<std::pair<std::string, double>> statement_seconds;
};
ExtractionStats& extraction_stats();

}  // namespace formula::extraction
