/*
 * Takes a database to a newer version in stages, where a refusal at one stage keeps the later ones
 * from starting. X_UPDATE settles the link, reads the version held in the application table,
 * fetches the file, turns it into script text and passes that through the gates. What it learns is
 * gathered in one UpdateRun, which run_update_script then reads and completes. The order matters:
 * the database version must be known before the script is parsed, and the details of the run are
 * filled in once the gates are passed.
 */
#include "linux/update.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "framework/services/app_records.h"
#include "framework/services/begin.h"
#include "framework/services/catalog.h"
#include "framework/services/company.h"
#include "framework/services/netuse.h"
#include "framework/services/paths.h"
#include "framework/services/station.h"
#include "framework/services/table_access.h"
#include "framework/ui/messages.h"
#include "linux/update_dialogs.h"
#include "linux/update_fetch.h"
#include "linux/update_file.h"
#include "linux/update_run.h"
#include "linux/update_script.h"
#include "print/viewer/text_window.h"
#include "statements/shell/info.h"
#include "xbase/blanks.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"

#ifndef VARMOLT_UPDATE_URL
#define VARMOLT_UPDATE_URL "http://update.varmolt.invalid/update/"
#endif
#ifndef VARMOLT_MAKER_PAGE
#define VARMOLT_MAKER_PAGE "http://www.varmolt.invalid"
#endif

namespace updates {

namespace {

std::string update_upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The program's name as the update knows it.
std::string update_program(const std::string& name) {
  // Only the comparison ignores case: "Lumirau2" gives "LUMIRA", while a name that matches neither
  // prefix comes back exactly as it was passed.
  const std::string upper = update_upper(name);
  if (upper.rfind("LUMIRAU", 0) == 0) return "LUMIRA";
  if (upper.rfind("PELDAU", 0) == 0) return "PELDA";
  return name;
}

// The application's database version (apl.V trimmed), or nullopt after
// showing why it cannot be read.
std::optional<std::string> database_version(const std::string& code) {
  xb::table::WorkAreas& w = xb::table::work_areas();
  // The caller's work area is noted before "apl" is opened and selected, and selected again on
  // every way out.
  const int entry_area = w.current_number();
  std::optional<std::string> version;
  {
    services::TableUse use;
    if (!use.open(xb::Value("apl"), "R")) {
      ui::H_MESERR("Nu se poate deschide fisierul aplicatii !", 0.0);
    } else {
      xb::table::WorkArea* apl = w.find("apl");
      if (apl) w.select(apl->number());
      // The V field is read from the row "apl" stands on after VF_APL succeeds, so the lookup has
      // to come before the read.
      if (!apl || !services::VF_APL(code)) {
        ui::H_MESERR("Aplicatie neinregistrata in Aplicatii: " + code, 0.0);
      } else {
        version = xb::trim(apl->get(apl->field_index("V")).str_or());
      }
      use.close();
    }
  }
  w.select(entry_area);
  return version;
}

bool file_exists(const std::string& path) { return xb::rt().fs().exists(path); }

}  // namespace

UpdateSettings& update_settings() {
  static UpdateSettings settings{VARMOLT_UPDATE_URL, VARMOLT_MAKER_PAGE};
  return settings;
}

std::string update_file_name(const std::string& program, const std::string& version) {
  std::string name = update_upper(program.substr(0, 5));
  // Positions count from 0: in "V 3.30" index 2 is "3" and index 4 is "3", so "Lumirau" gives
  // "LUMIR33.UPD". A shorter version adds fewer characters instead of reading past its end.
  if (version.size() > 2) name += version[2];
  if (version.size() > 4) name += version[4];
  return name + ".UPD";
}

std::string update_link(const std::string& source, const std::string& file_name) {
  const std::string s = xb::trim(source);
  if (is_address(s)) return s + (s.empty() || s.back() != '/' ? "/" : "") + file_name;
  return services::H_ADDSL(s) + file_name;
}

// The result is true on every path, so it does not tell a caller whether the version changed;
// refusals and failures are shown to the user instead.
bool X_UPDATE() {
  xb::CallFrame frame("X_UPDATE");
  UpdateRun run;
  run.program = update_program(services::program_name());
  run.code = xb::trim(xb::rt().vars.get("H_APPLCODE").str_or());
  const std::string file_name = update_file_name(services::program_name(), services::program_version());

  // The source.
  std::string link = update_settings().maker_address + file_name;
  const char* alternative = std::getenv("H_UPD_LINK");
  // A variable that is set but empty counts as not set, and the source dialog is then skipped.
  if (alternative && *alternative) {
    const SourceChoice choice = ask_update_source(alternative);
    if (choice == SourceChoice::Cancelled) return true;
    if (choice == SourceChoice::Alternative) link = update_link(alternative, file_name);
  }
  run.link = link;
  run.file = services::H_ADDSL(services::alias_path("tmp")) + file_name;

  if (services::access_regime() == 'R') {
    ui::H_MESERR("Baza de date este cu regim de Consultare!", 0.0);
    return true;
  }
  const std::optional<std::string> db_version = database_version(run.code);
  if (!db_version) return true;
  run.db_version = *db_version;

  // The file, read and erased.
  const FetchResult got = UP_DOWNL_UPACK(link, run.file, "");
  // The empty mode means no unpacking, so run.file is the file written and not a directory.
  if (!got.ok) {
    ui::H_MESERR(got.message, 0.0);
    return true;
  }
  if (!file_exists(run.file)) {
    ui::H_MESERR("Nu s-a descarcat fisierul de update !", 0.0);
    return true;
  }
  std::string text;
  const bool read = X_UUP(run.file, text);
  // Erased before the result of the read is tested, so the download is gone whether or not it
  // could be decoded.
  std::remove(run.file.c_str());
  if (!read) {
    ui::H_MESERR("Fisierul de update este eronat/ nu este disponibil!", 0.0);
    return true;
  }

  // The gates.
  run.script = parse_update_script(text, run.db_version);
  const std::string title = "Update " + run.program + " " + run.script.version;
  const UpdateGate gate = update_gate(run.script, run.db_version);
  // Only Ask and Run go on. NotAllowed shows the script's own messages with no way to continue,
  // while the other refusals show a text made from the two versions.
  switch (gate) {
    case UpdateGate::Malformed:
      ui::H_MESERR(update_gate_text(gate, run.db_version, run.script.version), 0.0);
      return true;
    case UpdateGate::OlderUpdate:
    case UpdateGate::SameVersion:
    case UpdateGate::NoBlock:
      show_update_refusal("         " + title, {update_gate_text(gate, run.db_version, run.script.version)});
      return true;
    case UpdateGate::NotAllowed:
      show_update_messages(title, run.script.messages, false);
      return true;
    case UpdateGate::Ask:
    case UpdateGate::Run:
      break;
  }
  // The structure is checked before the question, so the user is never asked to start a script
  // that would be refused anyway.
  if (const std::string fault = update_script_fault(run.script.body); !fault.empty()) {
    show_update_refusal("         " + title, {update_gate_text(UpdateGate::Malformed, "", ""), fault});
    return true;
  }
  // The Run gate goes ahead without asking; for Ask, anything but a yes ends the update here.
  if (gate == UpdateGate::Ask && !show_update_messages(title, run.script.messages, true)) return true;

  // With code "LU", version "V 3.30" and station "7" the log is "ULU_V330_7.TXT" in the temporary
  // directory.
  run.log = services::H_ADDSL(services::alias_path("tmp")) + "U" + run.code + "_" + version_tag(run.script.version) + "_" +
            xb::trim(services::H_STATID()) + ".TXT";
  run.company = xb::trim(services::X_SOCDATA("").str_or());
  run.database = services::H_FILENAME(services::H_CUTSL(services::data_directory()));
  run.maker_page = update_settings().maker_page;
  // False means the script was not started and the reason has been shown. A script that ran and
  // failed returns true, so its log is still opened below.
  if (!run_update_script(run)) return true;

  print::viewer::H_VIEWFILE(run.log, xb::Value(title), xb::Value(150), xb::Value(60), "P");
  ui::H_MESHLP("Terminat");
  return true;
}

}  // namespace updates
