// The demo group of statements: group "A" with two column periods, the
// previous year ("AN PRECEDENT", 2022) and the current year ("AN CURENT",
// 2023), each reading an accounting database inside the data directory
// (CONT2022, CONT2023), and three statements shaped like the real ones:
//
//   A001  Bilant                      about 150 rows, 2 columns (end of each
//                                     year), balances of synthetic and
//                                     analytic accounts, subtotals and totals
//   A002  Contul de profit si pierdere  about 80 rows, 2 columns, cumulative
//                                     turnovers, in thousands (unit factor
//                                     0.001)
//   A003  Fluxuri de numerar          about 40 rows, 2 columns, posting sums
//                                     of 3 or 4 pairs each
//
// Derived cells use "rd", "la", "col", "+" and "-"; the correlations
// (CORB) compare totals.
//
// Everything runs in the current runtime (xb::rt()), whose registry must
// hold the runtime's routines (index keys are compiled); no table is left
// open. Failures throw std::runtime_error.
#pragma once

#include <string>
#include <vector>

#include "mkdemo/ledger.h"

namespace mkdemo {

inline constexpr const char* kDemoGroup = "A";
inline constexpr const char* kPreviousYearDir = "CONT2022";
inline constexpr const char* kCurrentYearDir = "CONT2023";

struct DemoRow {
  std::string code;                // row code
  bool title = false;              // a title row (its cells define the columns)
  std::string text;                // the row's title
  std::vector<std::string> cells;  // one per column: a column definition or a formula
  std::string letters;             // data rows: result type per column
};

struct DemoCorrelation {
  std::string code, left, relation, right;
};

struct DemoStatement {
  std::string code, name, unit_name, factor;
  std::vector<DemoRow> rows;
  std::vector<DemoCorrelation> correlations;
};

// The three statements.
std::vector<DemoStatement> demo_statements();

// Writes the six statement tables of a data directory (replacing them)
// holding group A and its statements, with no values yet; the periods read
// the databases `previous` and `current` (directories as the group
// initialisation stores them: relative to the data directory, or absolute).
void write_demo_group(const std::string& data_dir, const std::string& previous, const std::string& current);

// The accounting databases of the demo: CONT2022 and CONT2023 of a size
// inside the data directory, then the group reading them.
void make_demo_statements(const std::string& data_dir, LedgerSize size = LedgerSize::S);

}  // namespace mkdemo
