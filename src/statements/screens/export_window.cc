// The export of a group's statements: EXP_ALEGERE (the entry for the
// current group), the export window OP_EXPDAT over the group's statements
// with its menu bar, the summary screen VIZUALIZARE, and the destination
// dialog GET_FPATH; the exports themselves are formula's EXPORTDATE and
// EXPORTXLS.
#include <optional>
#include <string>
#include <vector>

#include "formula/export_date.h"
#include "formula/export_destination.h"
#include "formula/export_run.h"
#include "framework/services/blanks.h"
#include "framework/services/table_access.h"
#include "framework/services/viewer_keys.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/drivers.h"
#include "framework/ui/file_manager.h"
#include "framework/ui/form/cargo.h"
#include "framework/ui/form/state.h"
#include "framework/ui/input.h"
#include "framework/ui/menu_bar.h"
#include "framework/ui/messages.h"
#include "framework/ui/mouse.h"
#include "framework/ui/operations.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/records.h"
#include "framework/ui/text.h"
#include "framework/ui/window.h"
#include "statements/screens/record_screen.h"
#include "statements/screens/register.h"
#include "statements/screens/selection.h"
#include "statements/screens/table_window.h"
#include "statements/shell/info.h"
#include "statement_tables/lookups.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"
#include "xbase/variables.h"

namespace statements::screens {
namespace {

using xb::Value;

// Gives the field exactly as stored, padding included, so callers trim it. A table not open, a
// position past the end and an unknown field all give an empty string, which callers therefore
// treat as "no value".
std::string stored(std::string_view alias, std::string_view field) {
  xb::table::WorkArea* a = xb::table::work_areas().find(alias);
  if (a == nullptr || a->eof()) return {};
  const int i = a->field_index(field);
  return i < 0 ? std::string() : std::string(a->raw(i));
}

struct ExportWindow {
  std::string group;
  std::string group_name;
  std::string period;
};

// F1 on the destination: the file manager at the entry's directory; the
// path chosen goes into the entry.
Value pick_path() {
  return ui::native([](std::span<const Value>) {
    const std::string start = formula::X_PATH(xb::rt().vars.get("X_FPATH").str_or());
    // An empty result means nothing was chosen: the entry stays as typed and the help returns
    // false.
    const std::string chosen = ui::H_FILEMAN(Value(), Value(), Value(), start);
    if (!chosen.empty()) {
      if (xb::Get* g = ui::form::active_get()) {
        // Padded to the 100 characters X_FPATH was declared with, so the entry keeps its length.
        // The buffer is refreshed afterwards because the field being edited would otherwise go on
        // showing the old text.
        g->var_put(Value(ui::H_PADR(Value(chosen), 100)));
        g->update_buffer();
      }
    }
    return Value(!chosen.empty());
  });
}

// The destination dialog; nullopt for Esc.
std::optional<std::string> GET_FPATH(const ExportWindow& x, const formula::ExportChoice& c) {
  // Chooses between two dialogs: one asks for a directory and checks it with X_PATHVALID, the
  // other asks for a file name and checks it with NUMEVALID for the format.
  const bool directory = formula::asks_directory(c.format, c.mode);
  const std::string code = c.codes.empty() ? std::string() : c.codes.front();
  // An "XLS" export in mode "S" is proposed under the group, since it covers several statements;
  // other exports use the first statement's code, or an empty one when there is none.
  const std::string proposed =
      formula::proposed_destination(c.format, c.mode, c.format == "XLS" && c.mode == "S" ? c.group : code);
  xb::PrivateFrame frame;
  // Private to this dialog, so a nested or outer X_FPATH is untouched. The 100 characters scroll
  // within 42 columns, and the padding is trimmed off again before the path is returned.
  frame.declare("X_FPATH", Value(ui::H_PADR(Value(proposed), 100)));
  FormItems f;
  const std::string format = c.format;
  if (directory) {
    f.say(1, 2, "Datele situatiilor selectate din grupa");
    f.say(2, 2, ui::H_PADR(Value(c.group + " --> " + (x.group_name.empty() ? "???" : x.group_name)), 66));
    f.say(4, 2, "se exporta in catalogul:");
    f.field(4, 26, variable_block("X_FPATH"), "X_FPATH", "@S42", ui::form::kValid,
            [] { return formula::X_PATHVALID(xb::rt().vars.get("X_FPATH").str_or()); }, pick_path());
  } else {
    Lookup s = VF_SITB(code);
    f.say(1, 2, "Datele situatiei");
    f.say(2, 2, ui::H_PADR(Value(code + " --> " + services::rtrim(s.name)), 66));
    f.say(3, 2, "din perioada: " + x.period);
    f.say(5, 2, "se exporta in fisierul:");
    // The format is captured by value, so the check keeps its own copy while the form runs.
    f.field(5, 25, variable_block("X_FPATH"), "X_FPATH", "@S42", ui::form::kValid,
            [format] { return formula::NUMEVALID(xb::rt().vars.get("X_FPATH").str_or(), format); }, pick_path());
  }
  const xb::Screen& scr = xb::screen();
  const int height = directory ? 10 : 11;
  const int width = directory ? 71 : 70;
  const int top = (scr.max_row() + 1 - height) / 2;
  const int left = (scr.max_col() + 1 - width) / 2;
  const Value form = f.window(formula::OPTITLE(c.format, c.mode), top, left, top + height - 1, left + width - 1);
  if (!ui::H_POPUPWINDOW(form).logical_or(false)) return std::nullopt;
  return services::trim(xb::rt().vars.get("X_FPATH").str_or());
}

// The statements the window shows, in its order.
std::vector<std::string> window_codes() {
  std::vector<std::string> codes;
  for (const std::string& c : browse_values(xb::rt().vars.get("X_WFILE"), "COD")) codes.push_back(services::trim(c));
  return codes;
}

// EXPORTDATE or EXPORTXLS over the export window: the current statement
// ("1") or the window's statements ("S"), of the current statement's group.
bool export_from_window(const std::string& mode, const std::string& format) {
  // Empty when there is no current statement, which then leaves the group empty as well.
  const std::string current = has_record("sitb") ? services::trim(stored("sitb", "COD")) : std::string();
  ExportWindow x;
  x.group = current.substr(0, 1);
  formula::ExportChoice c{mode, format, x.group, {}};
  if (mode == "S") {
    c.codes = window_codes();
    // Without a current statement the group comes from the first statement listed. Both copies are
    // set, because the dialog reads x and the export reads c.
    if (x.group.empty() && !c.codes.empty()) x.group = c.group = c.codes.front().substr(0, 1);
  } else if (!current.empty()) {
    c.codes = {current};
  }
  if (!x.group.empty()) {
    x.group_name = services::rtrim(VF_GRSD(x.group).name);
    // The period is read from the record the lookup has just found, so the lookup must come first
    // and nothing may move "grsi" in between.
    if (VF_GRSI(x.group).found) x.period = services::trim(stored("grsi", "CP_S"));
  }
  // Captures x by reference, which holds because the export calls it before this function returns.
  // The dialog opens only when the export asks for a destination.
  auto ask = [&x](const formula::ExportChoice& choice) { return GET_FPATH(x, choice); };
  // Only the exact format "XLS" goes to EXPORTXLS; "XLSXML" and "DBF" both go to EXPORTDATE.
  return format == "XLS" ? formula::EXPORTXLS(c, ask) : formula::EXPORTDATE(c, ask);
}

// Copies mode and format into the action, since it runs long after the menu was built. The
// export's own result is dropped and the command returns true either way.
Value export_action(const std::string& mode, const std::string& format) {
  return action([mode, format] {
    export_from_window(mode, format);
    return true;
  });
}

// The same three formats serve both export commands; mode "1" or "S" is what tells them apart.
Value formats(const std::string& mode) {
  return Value(xb::make_array({ui::H_NEWPCMD(Value(" Excel/Open Office (.XML)"), export_action(mode, "XLSXML")),
                               ui::H_NEWPCMD(Value(" Excel             (.XLS)"), export_action(mode, "XLS")),
                               ui::H_NEWPCMD(Value(" DBF"), export_action(mode, "DBF"))}));
}

}  // namespace

// The summary of the current statement of "sitb". PgUp and PgDn, or with
// the mouse the bottom bar's "<" and ">", move the export window to the
// previous or next statement it shows (its highlighted line following within
// its lines) and show that one; at either end the same statement shows
// again. Any other key ends.
bool VIZUALIZARE() {
  const Value browse = xb::rt().vars.exists("X_WFILE") ? xb::rt().vars.get("X_WFILE") : Value();
  for (;;) {
    // Read again on each pass, because paging moves "sitb" underneath. An empty code, as on an
    // empty table, ends the screen.
    const std::string code = services::trim(stored("sitb", "COD"));
    if (code.empty()) return true;
    // The first character of a statement's code is its group. When the group is found, "grsi"
    // stands on it and supplies the period; otherwise a message takes the period's place.
    const Lookup g = VF_GRSI(code.substr(0, 1));
    const std::string period = g.found ? services::trim(stored("grsi", "CP_S"))
                                       : "Grupa situatiei " + code + " nu este initializata!";
    FormItems f;
    f.say(1, 2, "Cod situatie: " + code);
    f.say(2, 2, "Denumire:     " + services::rtrim(stored("sitb", "DENUM")).substr(0, 30));
    f.say(3, 2, "Perioada:     " + period);
    f.say(4, 2, "Operatii:     " + services::trim(stored("sitb", "VEXP")));
    f.say(5, 2, "Unitate de masura:   " + services::trim(stored("sitb", "UM_DEN")));
    f.say(6, 2, "Factor de conversie: " + services::trim(stored("sitb", "UM_FCT")));
    const Value w = f.window("Vizualizare situatie", 7, 1, 18, 78);
    ui::H_BEGWINDOW(w);
    // With a mouse present the key comes from the viewer's reader, which also turns clicks into
    // keys; without one, any key press is taken directly.
    const int key = ui::H_MPRESENT() ? services::X_READVWK(w, Value(true)) : ui::message_key();
    // Closed before moving on, so each statement gets a new window and none pile up.
    ui::H_ENDWINDOW(w);
    const int step = key == xb::key::kPgUp ? -1 : key == xb::key::kPgDn ? 1 : 0;
    if (step == 0) return true;
    // Without a browse there is nothing to step through, so paging shows the same statement again.
    if (!ui::browse::is_browse(browse)) continue;
    // No value means the browse could not move, and the loop shows the same statement. Otherwise
    // the table must be moved as well, since the summary reads its fields from the table and not
    // from the browse.
    if (const std::optional<std::uint32_t> moved = ui::browse::step_browse(browse, step)) {
      ui::browse::browse_area(browse).go_to(*moved);
    }
  }
}

// Opens its tables, runs the window over one group and closes them again. If either table cannot
// be opened it returns true without showing the window.
bool OP_EXPDAT(const std::string& group, const std::string& letter) {
  services::TableUse use;
  if (!use.open(Value(xb::make_array({Value("sitb")})), "E") ||
      !use.open(Value(xb::make_array({Value("gcmd")})), "R")) {
    return true;
  }
  TableWindow w;
  w.alias = "sitb";
  w.title = group + "-" + services::rtrim(VF_GRSD(group).name);
  xb::ArrayPtr commands = xb::make_array();
  commands->items.push_back(ui::H_NEWBCMD(Value(" Vizualizare "), on_record([] { return VIZUALIZARE(); })));
  commands->items.push_back(ui::H_NEWBCMD(Value(" Export o situatie "), formats("1")));
  commands->items.push_back(ui::H_NEWBCMD(Value(" Export selectiv "), formats("S")));
  commands->items.push_back(ui::H_NEWBCMD(Value(" Esc - revenire "), ui::returning(Value(false))));
  w.commands = Value(commands);
  // Picks an operation letter from the general commands whose code starts with "VEXP_". That
  // prefix has 5 characters, so the letter is character 6: "VEXP_A" gives "A".
  const Value letters = ui::native([](std::span<const Value>) {
    return ui::run_operation("HLP_GCMD", {Value(), Value(), Value(), Value("VEXP_"),
                                          xb::eval_text("{|| SUBSTR(COD, 6, 1)}"), Value(false)});
  });
  // The first column carries the group as its fixed filter, in the same argument where the last
  // column takes the letter. This is what limits the window, and so the selective export, to one
  // group's statements.
  w.columns = Value(xb::make_array(
      {column("", "COD", "H_FDOT(v, t)", 1, "N", Value(), group),
       column("Sit.", "COD", "H_FDOT(v, t)", 1),
       column(ui::H_PADC(Value("Denumire"), 60), "DENUM", "H_FNAME(v, t)"),
       // A letter given is the column's fixed filter: shown, not selectable.
       column(" Operatii ", "VEXP", "H_FNAME(v, t)", 0, letter.empty() ? "" : "L", letters, letter)}));
  run_table_window(w);
  use.close();
  return true;
}

// Refuses to start unless "grsd" has a current group and that group is found in "grsi".
bool EXP_ALEGERE(const std::string& letter) {
  xb::table::WorkArea* grsd = xb::table::work_areas().find("grsd");
  const std::string group = grsd != nullptr && !grsd->eof() ? services::trim(stored("grsd", "COD")) : std::string();
  // The tests run left to right: "grsi" must be open before it is searched, and the search leaves
  // it on the group's record, from which the period is read below.
  if (group.empty() || xb::table::work_areas().find("grsi") == nullptr || !VF_GRSI(group).found) {
    ui::H_MESERR("Grupa nu este initializata !", 0.0);
    return true;
  }
  xb::VariableStore& vars = xb::rt().vars;
  const Value was = vars.get("DATACURENTA");
  // The export runs with the group's own period as current date. X_INFGEN is called after the
  // change, and again after the old value is put back, so what it prepares matches the date in
  // force.
  vars.assign("DATACURENTA", Value(services::rtrim(stored("grsi", "CP_S"))));
  shell::X_INFGEN();
  // Restores the date in a destructor, so it also happens when the window ends with an error. The
  // error from X_INFGEN is swallowed there because an exception leaving a destructor would end the
  // program.
  struct PutBack {
    Value was;
    ~PutBack() {
      xb::rt().vars.assign("DATACURENTA", was);
      try {
        shell::X_INFGEN();
      } catch (const xb::ErrorException&) {
      }
    }
  } put_back{was};
  OP_EXPDAT(group, letter);
  return true;
}

void register_export_window_functions(xb::Registry& r) {
  r.add("EXP_ALEGERE", [](xb::Args& a) { return Value(EXP_ALEGERE(a.str(0))); });
  r.add("OP_EXPDAT", [](xb::Args& a) { return Value(OP_EXPDAT(a.str(0), a.str(1))); });
  r.add("VIZUALIZARE", [](xb::Args&) { return Value(VIZUALIZARE()); });
  // Both names lead to the same function; EXPORTXLS merely fixes the format. The mode comes first,
  // then the format, as in the menu actions.
  r.add("EXPORTDATE", [](xb::Args& a) { return Value(export_from_window(a.str(0), a.str(1))); });
  r.add("EXPORTXLS", [](xb::Args& a) { return Value(export_from_window(a.str(0), "XLS")); });
}

}  // namespace statements::screens
