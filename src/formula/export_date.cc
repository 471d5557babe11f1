/*
 * Carries an export from the user's choice to the files and the journal. EXPORTDATE hands XML and
 * DBF exports to run_export, while EXPORTXLS has export_xls build one workbook. Both open their
 * tables, get the destination from the callback and collect messages in a journal; at the end the
 * result is opened through "RUND", the journal is shown, or both. A selective run shows a message
 * window, which is closed before either of these.
 */
#include "formula/export_date.h"

#include <cctype>

#include "formula/export_run.h"
#include "formula/export_sheet.h"
#include "formula/export_source.h"
#include "framework/services/catalog.h"
#include "framework/services/gcmd.h"
#include "framework/services/locking.h"
#include "framework/services/paths.h"
#include "framework/services/script/message_window.h"
#include "framework/services/station.h"
#include "framework/services/table_access.h"
#include "framework/ui/input.h"
#include "framework/ui/messages.h"
#include "platform/workstation.h"
#include "print/viewer/text_window.h"
#include "statement_tables/lookups.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"
#include "xbase/variables.h"

namespace formula {

namespace {

using xb::Value;

// Without a "tmp" entry in the catalog the current directory is used, so callers get a usable path
// in either case.
std::string temp_dir() {
  const std::string dir = services::alias_path("tmp");
  return dir.empty() ? std::string(".") : dir;
}

// The caller owns the TableUse, so the tables stay in use after this function returns, for as long
// as that object lives.
bool open_tables(services::TableUse& use, std::initializer_list<const char*> aliases) {
  std::vector<Value> names;
  for (const char* a : aliases) names.push_back(Value(a));
  return use.open(Value(xb::make_array(std::move(names))), "SR");
}

std::vector<StatementExport> requests(const ExportChoice& c, const std::string& format) {
  std::vector<StatementExport> all;
  for (const std::string& code : c.codes) {
    all.push_back(statement_export_of(code, format, ""));
    // Any mode but "S" takes the first code only: the codes A and B with mode "1" give one
    // request, for A.
    if (c.mode != "S") break;
  }
  return all;
}

// Writes the journal and shows it in the viewer.
void show_journal(const std::vector<std::string>& journal) {
  const std::string path = export_journal_path();
  if (!write_journal(path, journal)) {
    ui::H_MESERR("Nu s-a reusit crearea fisierului de jurnal");
    return;
  }
  print::viewer::H_VIEWFILE(path, Value("Export in Excel:"), Value(80), Value(60), "L");
}

// "RUND" with PRIVATE X_1 holding the file.
void open_with_rund(const std::string& file) {
  // The frame has to live until GCMD_EXEC returns, because the command finds the file through X_1.
  xb::PrivateFrame frame;
  frame.declare("X_1", Value(file));
  std::string status;
  services::GCMD_EXEC("RUND", "", status);
}

// The progress window's line for a statement.
void show_statement(const StatementExport& e) {
  services::script::PUTMSG(std::string(" ").append(xb::trim(e.code)).append("-").append(e.name));
}

// Esc pending between statements: the rest of the keys go too.
bool esc_pressed() {
  if (ui::H_INKEY(std::nullopt) != xb::key::kEsc) return false;
  xb::keyboard().clear();
  return true;
}

}  // namespace

std::string open_export_directory(const std::string& directory, std::vector<std::string>& journal) {
  // Trimmed and put in upper case before the comparison, so a value such as "linux_ts2" also
  // matches the prefix.
  std::string os = xb::trim(platform::env_or_empty("OS"));
  for (char& ch : os) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (!os.starts_with("LINUX_TS")) return {};
  const std::string commands = services::alias_path("scat");
  if (commands.empty()) {
    journal.push_back("*** scat -Nedefinit in Catalogul fisierelor");
    return {};
  }
  const std::string file = services::H_ADDPATH("EXPLOR" + services::H_STATID() + ".CMD", commands);
  // The final name appears only by the rename, so a program waiting for it does not meet a
  // half-written request.
  const std::string temporary = file + ".TMP";
  const std::vector<std::string> lines = {"[RUN]", "MODE=/MAX", "DIRECTORY=", "EXE=explorer",
                                          "PARAMETERS=" + directory};
  // The rename is tried only after a complete write; if either step fails the result is the empty
  // string, as on a system that needs no request.
  if (!write_journal(temporary, lines) || xb::rt().fs().rename(temporary, file) != 0) return {};
  return file;
}

// The station identifier in the name keeps the journals of two workstations apart in a shared
// temporary directory; a new export on the same station replaces its earlier journal.
std::string export_journal_path() {
  return services::H_ADDPATH("EXPSIT" + services::H_STATID() + ".TXT", temp_dir());
}

// The checks that can refuse the export come before the dialog, so the user is not asked for a
// destination in vain. The table guard is declared first and therefore covers the whole run,
// including the display of the journal.
bool EXPORTDATE(const ExportChoice& c, const AskDestination& ask) {
  services::TableUse tables;
  if (!open_tables(tables, {"grsd", "grsi", "sitb", "drdb", "rndb"})) return false;
  if (c.codes.empty()) {
    ui::H_MESERR("*** Nu este selectata nici o situatie !");
    return false;
  }
  if (!statements::VF_GRSI(c.group.substr(0, 1)).found) {
    ui::H_MESERR("Grupa situatiei nu este initializata!");
    return false;
  }
  const std::optional<std::string> destination = ask(c);
  if (!destination) return false;
  ExportRun run{c.format, c.mode == "S", *destination, requests(c, c.format)};
  const std::string title = OPTITLE(c.format, c.mode);
  if (run.selective) {
    services::script::INITMSG(title);
    services::script::NEWMSG();
    run.starting = show_statement;
  } else {
    ui::H_MESHLP("Asteptati");
  }
  std::vector<std::string> journal;
  // The stop function is passed for both kinds of run, but run_export calls it only between the
  // statements of a selective one.
  const std::vector<std::string> written = run_export(run, journal, esc_pressed);
  if (run.selective) services::script::ENDMSG();
  // Must come before the journal is shown, since it may add a line about the missing "scat" entry.
  if (run.selective && c.format == "XLSXML" && !written.empty()) open_export_directory(*destination, journal);
  // A single XML export that succeeded opens its file and only saves the journal. A DBF export, a
  // selective run or a run that wrote nothing shows the journal instead.
  if (!run.selective && c.format != "DBF" && !written.empty()) {
    if (!write_journal(export_journal_path(), journal)) ui::H_MESERR("Nu s-a reusit crearea fisierului de jurnal");
    open_with_rund(written.front());
  } else {
    show_journal(journal);
  }
  return !written.empty();
}

bool EXPORTXLS(const ExportChoice& c, const AskDestination& ask) {
  if (c.codes.empty()) {
    ui::H_MESERR("*** Nu este selectata nici o situatie !");
    return false;
  }
  services::TableUse tables;
  if (!open_tables(tables, {"grsi", "sitb", "drdb", "rndb"})) return false;
  const std::optional<std::string> chosen = ask(c);
  if (!chosen) return false;
  std::string destination = xb::trim(*chosen);
  // "SIT" becomes "SIT.XLS"; a name that already has an extension keeps it.
  if (services::H_FILEEXT(destination).empty()) destination += ".XLS";
  std::vector<std::string> journal = {"", "Export in Excel:", ""};
  // The journal starts with three lines, and any line beyond them counts as a failure below.
  const std::size_t head = journal.size();
  bool saved = false;
  if (!services::H_SAFEERASE(destination)) {
    journal.push_back(std::string("*** Fisierul: ").append(destination));
    journal.push_back("    exista deja, nu poate fi sters !");
  } else if (!statements::VF_GRSI(c.group.substr(0, 1)).found) {
    journal.push_back("*** Grupa nu este initializata!");
  } else {
    XlsProgress progress;
    if (c.mode == "S") {
      services::script::INITMSG(OPTITLE("XLS", "S"));
      services::script::NEWMSG();
      progress.starting = show_statement;
      progress.stop = esc_pressed;
    } else {
      ui::H_MESHLP("Asteptati ...");
    }
    saved = export_xls(requests(c, "XLS"), destination, temp_dir(), services::H_STATID(), journal, false, progress);
    if (c.mode == "S") services::script::ENDMSG();
  }
  const bool failed = journal.size() > head;
  // A selective run opens the workbook even when some statements left messages, and the journal is
  // shown afterwards. A single export with messages shows only the journal.
  if (saved && (c.mode == "S" || !failed)) {
    xb::rt().clock().sleep(2);
    open_with_rund(destination);
  }
  if (failed) show_journal(journal);
  return saved;
}

}  // namespace formula
