// EXPORTDATE and EXPORTXLS: an export of the window's statements, from the
// destination dialog to the journal shown.
//
// EXPORTDATE (XML or DBF) opens "grsd", "grsi", "sitb", "drdb" and "rndb"
// (noted when open, put back); no statement: "*** Nu este selectata nici o
// situatie !"; the group's initialisation missing: "Grupa situatiei nu este
// initializata!". Then the destination is asked (Esc ends) and the run
// (run_export) writes the files, a selective one with the progress window
// titled by OPTITLE (" " + code + "-" + name per statement; Esc between
// statements stops and discards pending keys). The journal goes to the
// temporary directory's "EXPSIT" + workstation + ".TXT" ("Nu s-a reusit
// crearea fisierului de jurnal" when it cannot be written). A single XML
// file written is opened by the general command "RUND" with PRIVATE X_1 =
// its path; otherwise the journal is shown in the viewer ("Export in
// Excel:", 80, 60, "L").
//
// EXPORTXLS puts the statements into one workbook saved as XLS through the
// office program (".XLS" added when the file has none), a selective run
// with the same progress window and Esc as above; the journal begins
// "", "Export in Excel:", ""; the destination is erased first; the group's
// initialisation must exist ("*** Grupa nu este initializata!"). Unless a
// single export failed, after 2 seconds "RUND" opens the file; the journal
// is shown when something went wrong.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace formula {

struct ExportChoice {
  std::string mode;                // "1" the first statement, "S" them all
  std::string format;              // "XLSXML", "DBF" or "XLS"
  std::string group;               // the group's letter
  std::vector<std::string> codes;  // the statements, in the window's order
};

// The destination dialog: the file or directory, nullopt for Esc.
using AskDestination = std::function<std::optional<std::string>(const ExportChoice&)>;

// The journal's file.
std::string export_journal_path();

// After a selective XML export, the directory is opened for the user as
// the environment variable OS says: beginning "LINUX_TS", a request file
// for the workstation tool is written into the command directory (catalog
// entry "scat"; missing: the journal line "*** scat -Nedefinit in
// Catalogul fisierelor"), named "EXPLOR" + workstation + ".CMD", written
// under a temporary name and then renamed, its lines ending CR LF; on any
// other system nothing is run here (the Windows commands have no
// counterpart). The request file's path, or "".
std::string open_export_directory(const std::string& directory, std::vector<std::string>& journal);

// True when something was written.
bool EXPORTDATE(const ExportChoice& c, const AskDestination& ask);
bool EXPORTXLS(const ExportChoice& c, const AskDestination& ask);

}  // namespace formula
