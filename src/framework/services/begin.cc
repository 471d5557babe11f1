/*
 * Takes the framework to its started state, or reloads the file catalog of one already running.
 * The data directory is normalised and stored first, then public variables and settings are
 * prepared, then the catalog is loaded. Only after that can the remaining steps turn aliases into
 * slots to check required entries, settle directories and read the application's record. The steps
 * share the fil_ variables and the catalog arrays, so their order matters, and a failed check
 * leaves through H_END with code 1.
 */
#include "framework/services/begin.h"

#include "framework/services/blanks.h"
#include "framework/services/catalog.h"
#include "framework/services/end.h"
#include "framework/services/error_handler.h"
#include "framework/services/event_log.h"
#include "framework/services/paths.h"
#include "framework/services/table_access.h"
#include "framework/ui/input.h"
#include "framework/ui/palette.h"
#include "framework/ui/texts.h"
#include "platform/workstation.h"
#include "xbase/names.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace services {

namespace {

// The framework's own catalog entries, whose slot variables it declares.
constexpr const char* kFrameworkAliases[] = {"fil0", "comp", "apl", "doc",  "lst",  "tmp",  "img",  "anx",
                                             "prn",  "jrn",  "hlog", "prts", "paps", "pdf", "scat", "spro"};

// Held by the runtime rather than by H_BEGIN, so data_directory() can still answer after H_BEGIN
// has returned.
struct BeginState {
  std::string data_dir;
};

std::string begin_application_code() { return rtrim(xb::rt().vars.get("H_APPLCODE").str_or()); }

void declare_public_state() {
  xb::VariableStore& vars = xb::rt().vars;
  // The assignment after the declaration makes the value hold even when the name already existed;
  // v is moved only there because the declaration still needs it.
  auto declare = [&](std::string_view name, xb::Value v) {
    vars.declare_public(name, v);
    vars.assign(name, std::move(v));
  };
  declare("H_APPLNAME", xb::Value(""));
  const xb::Value ident = vars.get("H_APPLIDNT");
  std::string doc;
  if (ident.is_array()) {
    // Lowercases the program name for H_DOCUTIL, ASCII letters only: 'D' (68) becomes 'd' (100),
    // while digits and accented bytes pass unchanged.
    for (char c : ident.arr().at1(2).str_or()) doc += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  }
  declare("H_DOCUTIL", xb::Value(doc));
  declare("H_DOCOPEL", xb::Value(""));
  declare("H_SAYGETOBJ", xb::Value());
  ui::declare_public_texts();
  declare_catalog();
  declare("H_LINKER", xb::Value(ui::H_BUILD()));
  declare("H_JURCRRECNB", xb::Value(1000000));
  declare("H_LBUTTONDOWN", xb::Value(false));
  declare(slot_variable("file"), xb::Value(1));
  // Declared public here so that the slot numbers load_catalog assigns outlive H_BEGIN's private
  // frame. They must start empty, because load_catalog skips an alias whose variable already holds
  // a number.
  for (const char* alias : kFrameworkAliases) declare(slot_variable(alias), xb::Value());
}

void select_code_pages() {
  const std::string term = xb::upper_name(trim(platform::env_or_empty("H_TERMCP")));
  // Without a terminal code page the host page is not looked at either, so H_HOSTCP alone changes
  // nothing.
  if (term.empty()) return;
  xb::call("HB_SETTERMCP", {xb::Value(term)});
  const std::string host = xb::upper_name(trim(platform::env_or_empty("H_HOSTCP")));
  if (!host.empty()) xb::call("HB_SETCODEPAGE", {xb::Value(host)});
}

void set_runtime() {
  xb::Settings& s = xb::rt().settings;
  s.deleted = true;
  s.exact = false;
  s.cursor = 0;
  xb::screen().set_cursor(0);
  s.escape = false;
  s.bell = false;
  s.softseek = false;
  s.century = true;
  // Two-digit years fall in 1950 to 2049: 50 reads as 1950 and 49 as 2049.
  s.epoch = 1950;
  s.date_format = "dd/mm/yyyy";
  s.scoreboard = false;
  s.cancel = false;
  xb::keyboard().set_key(xb::key::kF1, xb::Value());
  ui::H_WATCHKEY("<");
}

// Before the catalog is read again: every slot variable of an alias the
// catalog lists goes empty, so that the new load gives it its slot.
void forget_slots(const std::string& data_dir) {
  xb::table::WorkAreas& w = xb::table::work_areas();
  const int entry_area = w.current_number();
  const std::string file = xb::table::locate_file(data_dir + "FILES", ".dbf");
  // Nothing to forget here; load_catalog looks for the same table later and ends the program if it
  // is still absent.
  if (file.empty()) return;
  xb::table::UseSpec spec;
  spec.path = file;
  spec.alias = "FILESOLD";
  spec.mode.shared = true;
  spec.mode.readonly = true;
  spec.new_area = true;
  if (w.use(spec)) {
    xb::table::WorkArea* a = w.current();
    const int alias = a->field_index("ALIAS");
    for (a->go_top(); !a->eof() && alias >= 0; a->skip(1)) {
      const std::string name = slot_variable(a->get(alias).str_or());
      // A number left here would make load_catalog skip the alias and keep a slot from the emptied
      // catalog.
      if (xb::rt().vars.get(name).is_number()) xb::rt().vars.assign(name, xb::Value());
    }
    w.close(a->number());
  }
  w.select(entry_area);
}

void require(std::string_view alias, const char* message) {
  if (!slot_of(alias)) H_END(1, message);
}

// The temporary directory must exist; its path (and that of a printer
// entry under the data directory) becomes absolute, without the final
// separator.
void settle_directories(const std::string& data_dir) {
  const char* tmp_message = "Catalogul de fisiere temporare absent !";
  const int tmp = slot_of("tmp");
  if (!tmp) H_END(1, tmp_message);
  // slot_of returned a slot inside the catalog, so the optional holds a value.
  CatalogEntry e = *catalog_entry(tmp);
  if (e.path.empty() || !xb::rt().fs().is_dir(e.path)) H_END(1, tmp_message);
  auto absolute = [](CatalogEntry& entry) {
    entry.path = H_CUTSL(H_ABSPATH(entry.path));
    entry.name = H_CUTSL(H_ABSPATH(entry.name));
  };
  absolute(e);
  write_entry(tmp, e);
  if (const int prn = slot_of("prn")) {
    CatalogEntry p = *catalog_entry(prn);
    // A plain prefix test: under "/data/" the path "/data/prn/" is converted and "LPT1" is not. An
    // empty data directory would match every path, hence the first condition.
    if (!data_dir.empty() && p.path.compare(0, data_dir.size(), data_dir) == 0) {
      absolute(p);
      write_entry(prn, p);
    }
  }
}

// The application's record: its name, and the colour table it names.
std::string read_application() {
  TableUse apl;
  if (!apl.open(xb::Value("apl"), "RS")) H_END(1, "Acces nereusit la APLICATII");
  xb::table::WorkArea* a = xb::table::work_areas().current();
  if (!a) H_END(1, "Acces nereusit la APLICATII");
  const std::string code = begin_application_code();
  const int code_field = a->field_index("CODE");
  bool found = false;
  // Record order, so the search covers the table whatever index is active.
  a->set_order(0);
  for (a->go_top(); !a->eof(); a->skip(1)) {
    // Trailing blanks are cut on both sides, so a field padded as "A  " equals the code "A".
    if (code_field >= 0 && rtrim(a->get(code_field).str_or()) == code) {
      found = true;
      break;
    }
  }
  if (!found) H_END(1, "Aplicatie nepermisa !");
  auto text = [&](const char* field) {
    const int i = a->field_index(field);
    return i < 0 ? std::string() : a->get(i).str_or();
  };
  xb::rt().vars.assign("H_APPLNAME", xb::Value(text("NAME")));
  // Copied out before the table closes, since the fields can be read only while it is open.
  const std::string color = trim(text("COLOR"));
  apl.close();
  return color;
}

}  // namespace

std::string data_directory() { return xb::rt().state<BeginState>().data_dir; }

void H_BEGIN(const std::string& data_dir_in, const xb::Value& first_screen, const xb::Value& show, bool reload) {
  xb::CallFrame frame("H_BEGIN");
  // Slot variables of catalog entries nobody declared live in this frame
  // and end with it.
  xb::PrivateFrame loaded;
  xb::VariableStore& vars = xb::rt().vars;

  // 1. The separator and the data directory.
  vars.declare_public("H_OSPATHS", xb::Value(std::string(1, path_system().separator)));
  std::string data_dir = H_OSPATH(trim(data_dir_in));
  if (!data_dir.empty()) data_dir = H_ADDSL(data_dir);
  xb::rt().state<BeginState>().data_dir = data_dir;

  if (!reload) {
    declare_public_state();                       // 2
    select_code_pages();                          // 3
    // Must come before install_error_handler, which replaces the error block being saved.
    save_stop_state(xb::rt().error_block);        // 6
    install_error_handler();
    xb::rt().settings.cancel = false;
    // A NIL show flag counts as true, so a caller passing only the block still gets its screen.
    if (first_screen.is_block() && show.logical_or(true)) xb::eval(first_screen, {});  // 7
    set_runtime();                                // 9
  } else {
    forget_slots(data_dir);                       // 10
    // With the arrays empty, slots are numbered from 1 again. Numbers kept from the old catalog
    // could then point at other tables, which is why the variables are reset as well.
    clear_catalog();
    vars.assign(slot_variable("file"), xb::Value(1));
    for (const char* alias : kFrameworkAliases) vars.assign(slot_variable(alias), xb::Value());
  }

  load_catalog(data_dir, begin_application_code());     // 11

  require("comp", "Fisierul Societate absent !");  // 12
  require("apl", "Fisierul Aplicatii absent !");
  require("lst", "Catalogul de liste absent !");
  settle_directories(data_dir);                   // 12-13

  // Also runs on a reload, where the code is checked and H_APPLNAME refreshed but the returned
  // colour table goes unused.
  const std::string colors = read_application();  // 14
  if (!reload) {
    ui::H_LOADCOLORS(catalog_entry(slot_of("apl"))->path, colors);  // 15
    connect_log_to_end();
  }
  set_framework_started();                        // 16
}

void register_begin_functions(xb::Registry& r) {
  r.add("H_BEGIN", [](xb::Args& a) {
    H_BEGIN(a.str(0), a[1], a[2], a.logical(3));
    return xb::Value();
  });
}

}  // namespace services
