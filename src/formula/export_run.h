// One XML or DBF export run over statements, single or selective, with its
// journal: what the export window's commands do once the destination is
// chosen.
//
// The journal begins with the operation title, "Fisier destinatie: " (one
// statement) or "Catalog destinatie: " (selective) + the destination, and
// an empty line. A single export erases the destination first (an existing
// file that cannot be erased ends the run with its two lines) and adds the
// extension when there is none; a selective export writes each statement
// to the directory as its code + ".XML" or ".DBF", each file replaced as
// it is written. Each statement written adds "    " + code + " -situatia a
// fost exportata"; each failure its own line (EXPORTSIT). `stop` is asked
// between the statements of a selective run (Esc): when it answers true the
// run ends with "*** Operatie export intrerupta de utilizator !".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "formula/statement_export.h"

namespace formula {

// OPTITLE: "Export situatie" or "Export selectiv" + " in " + the format's
// name. `format` "XLSXML", "XLS" or "DBF"; `mode` "1" or "S".
std::string OPTITLE(std::string_view format, std::string_view mode);

struct ExportRun {
  std::string format;  // "XLSXML" or "DBF"
  bool selective = false;
  std::string destination;  // the file, or the directory of a selective run
  std::vector<StatementExport> statements;  // destination and format are set by the run
  std::function<void(const StatementExport&)> starting = {};  // before each statement of a selective run
};

// The files written, in order.
std::vector<std::string> run_export(const ExportRun& run, std::vector<std::string>& journal,
                                    const std::function<bool()>& stop = {});

// Writes the journal lines, each ended by CR LF; false when it cannot.
bool write_journal(const std::string& path, const std::vector<std::string>& lines);

}  // namespace formula
