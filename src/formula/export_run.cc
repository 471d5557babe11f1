/*
 * Writes XML or DBF exports one statement at a time and records the outcome in the journal. For
 * each file the old copy is erased, EXPORTSIT writes the new one, and its path joins the result
 * only on success. A single export takes the destination as its file, a selective one as the
 * directory for files named by statement code.
 */
#include "formula/export_run.h"

#include <fcntl.h>

#include "framework/services/locking.h"
#include "framework/services/paths.h"
#include "xbase/blanks.h"
#include "xbase/filesystem.h"
#include "xbase/runtime.h"

namespace formula {

namespace {

std::string extension_of(std::string_view format) { return format == "DBF" ? ".DBF" : ".XML"; }

std::string exported_line(const std::string& code) {
  return std::string("    ").append(xb::trim(code)).append(" -situatia a fost exportata");
}

}  // namespace

std::string OPTITLE(std::string_view format, std::string_view mode) {
  const std::string what = format == "DBF" ? "DBF" : format == "XLS" ? "Excel (.XLS)" : "Excel/Open Office (.XML)";
  return std::string(mode == "S" ? "Export selectiv" : "Export situatie").append(" in ").append(what);
}

std::vector<std::string> run_export(const ExportRun& run, std::vector<std::string>& journal,
                                    const std::function<bool()>& stop) {
  std::vector<std::string> written;
  journal.push_back(OPTITLE(run.format, run.selective ? "S" : "1"));
  journal.push_back(std::string(run.selective ? "Catalog destinatie: " : "Fisier destinatie: ").append(run.destination));
  journal.push_back("");
  // Returns false only when the old file cannot be erased, which ends a selective run. A failed
  // EXPORTSIT returns true, so the next statement still gets its turn. The request is taken by
  // value because its format and destination are overwritten here.
  auto one = [&](StatementExport e, const std::string& file) {
    e.format = run.format;
    e.destination = file;
    if (!services::H_SAFEERASE(file)) {
      journal.push_back(std::string("*** Fisierul: ").append(file));
      journal.push_back("    exista deja, nu poate fi sters !");
      return false;
    }
    if (EXPORTSIT(e, journal)) {
      journal.push_back(exported_line(e.code));
      written.push_back(file);
    }
    return true;
  };
  if (!run.selective) {
    if (run.statements.empty()) return written;
    std::string file = xb::trim(run.destination);
    if (services::H_FILEEXT(file).empty()) file += extension_of(run.format);
    one(run.statements.front(), file);
    return written;
  }
  for (std::size_t i = 0; i < run.statements.size(); ++i) {
    // The first statement is started without asking, and the stop function may be left empty.
    if (i > 0 && stop && stop()) {
      journal.push_back("");
      journal.push_back("*** Operatie export intrerupta de utilizator !");
      break;
    }
    const StatementExport& e = run.statements[i];
    if (run.starting) run.starting(e);
    const std::string file = services::H_ADDPATH(xb::trim(e.code) + extension_of(run.format), run.destination);
    if (!one(e, file)) break;
  }
  return written;
}

bool write_journal(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text.append(l).append("\r\n");
  xb::FileSystem& fs = xb::rt().fs();
  const int fd = fs.open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return false;
  // A short write counts as a failure.
  const bool ok = fs.write(fd, text.data(), text.size()) == static_cast<long>(text.size());
  // The close stands first so that it runs even after a failed write; its own failure also makes
  // the result false.
  return fs.close(fd) == 0 && ok;
}

}  // namespace formula
