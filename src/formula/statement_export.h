// EXPORTSIT: one statement's values, with its row titles and column
// headings, written to a SpreadsheetML file (through H_EXPXLSXML) or a DBF
// table.
//
// Reads the open areas "drdb" (row descriptions, order CODS+CODR+TIP) and
// "rndb" (values, order CODS+CODR); their records are put back. The
// exported columns are those of the statement's first title row; every
// further title row must give the same. The description's data rows and the
// values records are walked together in key order; a pair whose row codes
// differ, or one side ending first, is incoherence: the file is closed and
// erased. Stored N texts that do not read as numbers give empty cells
// (blank DBF fields), never 0; an empty date an empty cell.
//
// Each failure adds its journal line ("*** " + code + ...) to `journal`;
// the caller writes and shows the journal.
#pragma once

#include <string>
#include <vector>

#include "xbase/date.h"

namespace formula {

struct StatementExport {
  std::string format;       // "DBF" or "XLSXML"
  std::string destination;  // the file
  std::string code;         // statement code
  std::string name;         // statement name
  std::string period;       // the group's period label (GRSI CP_S)
  std::string company;      // header lines
  std::string locality;     // (the XLS sheet's first line only, when known)
  std::string fiscal_code;
  xb::Date date;
  std::string time;  // "hh:mm"
};

bool EXPORTSIT(const StatementExport& e, std::vector<std::string>& journal);

}  // namespace formula
