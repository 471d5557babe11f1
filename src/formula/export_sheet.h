// The XLS export of statements: EXPORTSHEET fills one worksheet with a
// statement, and export_xls puts the statements of a run into one workbook
// (a sheet each, named after the code) saved as XLS through the office
// program.
//
// The sheet: rows 1-3 merged across the title, code and exported columns,
// bold: the company (with its locality when known) and fiscal code, the
// date and time, code --> name / period (centred). From row 4 the
// description rows and values records go together: a title row gives a
// bold grey heading row ("Titlu", "Nr.rd.", the headings with ";" as line
// breaks), a data row the row title, the row code and each exported
// column's value (numbers as numbers with "#,##0" and the column's
// decimals, dates as dates, the rest as text), top aligned. Headings with
// "//" get it on a line of its own, made of underscores as wide as the
// column, which is widened by 3. A failure writes its journal line and the
// same text in red bold (cell A1 for the statement's own faults, two rows
// below the last for incoherent data) and colours the tab dark red.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "formula/statement_export.h"
#include "platform/workbook.h"

namespace formula {

// Reads the open areas "drdb" and "rndb" (records put back).
bool EXPORTSHEET(platform::Worksheet& sheet, const StatementExport& e, std::vector<std::string>& journal);

// What a selective run shows and asks between its statements: `starting`
// before each statement is put on its sheet, `stop` before each one after
// the first (Esc); when it answers true the sheets filled so far are saved
// and the journal gets "" and "*** Operatie export intrerupta de utilizator
// !".
struct XlsProgress {
  std::function<void(const StatementExport&)> starting;
  std::function<bool()> stop;
};

// All statements into `destination` (.XLS); false when the workbook could
// not be saved (journal: the office program's message).
bool export_xls(const std::vector<StatementExport>& statements, const std::string& destination,
                const std::string& work_dir, const std::string& station, std::vector<std::string>& journal,
                bool keep_xml = false, const XlsProgress& progress = {});

// The tab colour of a sheet with a failure: dark red.
inline constexpr int kFailedTabColor = 16;

}  // namespace formula
