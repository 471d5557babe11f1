// The groups of statements: their entry OP_GRSD, the groups window in its
// two modes (definition, and current work with "Init.grupa", "Alegere
// grupa", "Vizualizare grupa" and the group's "Operatii"), the group record
// screens, choosing a group for work (ALEGERE), the operations pull-down
// (BLD_PULLDWN, CB_UTIL) and the list of groups (GRSD_PRINT). The utility
// edition has the definition mode only, without the statements table: no
// add, no checks of the code, the periods or the group's statements, all 15
// periods on the form, paging with PgUp and PgDn only.
#include <string>
#include <vector>

#include "framework/services/access.h"
#include "framework/services/blanks.h"
#include "framework/services/catalog.h"
#include "framework/services/gcmd.h"
#include "framework/services/gcmd_table.h"
#include "framework/services/table_access.h"
#include "framework/ui/drivers.h"
#include "framework/ui/form/cargo.h"
#include "framework/ui/menu_bar.h"
#include "framework/ui/messages.h"
#include "framework/ui/operations.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/records.h"
#include "framework/ui/text.h"
#include "framework/ui/window.h"
#include "platform/workstation.h"
#include "statements/screens/print_lists.h"
#include "statements/screens/group_rules.h"
#include "statements/screens/entries.h"
#include "statements/screens/record_screen.h"
#include "statements/screens/register.h"
#include "statements/screens/table_window.h"
#include "statements/shell/info.h"
#include "statements/shell/routines.h"
#include "statement_tables/encodings.h"
#include "statement_tables/lookups.h"
#include "xbase/registry.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/term.h"

namespace statements::screens {
namespace {

using services::SaveResult;
using xb::Value;

constexpr const char* kGroupForm = "GRUPA DE SITUATII";
constexpr unsigned char kGroupsLine = 0xC4;
// The width at which a period name is compared with the one kept in a title cell.
constexpr int kPeriodWidth = 20;

// The edition is read from the runtime state at each call. It decides which checks, commands and
// tables apply throughout the functions below.
bool utility_groups() { return xb::rt().state<platform::Edition>().linux_utility; }

std::string group_code() { return services::trim(xb::table::aliased_table("grsd").raw(
                                   xb::table::aliased_table("grsd").field_index("COD"))); }

std::string padded(const std::string& text, int width) { return ui::H_PADR(Value(text), width); }

// Blanks are kept, because names are later compared exactly. Something that is not an array gives
// an empty list, and an element that is not text gives an empty name.
std::vector<std::string> period_names(const Value& array) {
  std::vector<std::string> names;
  if (!array.is_array()) return names;
  for (const Value& v : array.arr().items) names.push_back(v.str_or());
  return names;
}

// Whether a title row of the group's statements holds the period name.
bool period_referenced(const std::string& group, const std::string& name) {
  xb::table::WorkArea& drdb = xb::table::aliased_table("drdb");
  // The record and order of drdb are saved here and restored after the loop. The search leaves its
  // loops by break and not by return, so that the restoring lines are reached.
  const std::uint32_t was = drdb.recno();
  const int order = drdb.order();
  drdb.set_order(1);
  bool found = false;
  const std::string wanted = padded(name, kPeriodWidth);
  // A soft seek lands on the first row at or after the group code, and the walk stops at the first
  // CODS that does not begin with it. This relies on order 1 keeping a group's rows together.
  for (drdb.seek(Value(group), true); !drdb.eof(); drdb.skip(1)) {
    if (!std::string(drdb.raw(drdb.field_index("CODS"))).starts_with(group)) break;
    // Title rows are those with a blank TIP; the others are passed over.
    if (drdb.raw(drdb.field_index("TIP")) != " ") continue;
    for (int c = 1; c <= kMaxColumns && !found; ++c) {
      const std::string_view cell = drdb.raw(drdb.field_index(numbered_field("C", c)));
      // The name sits in characters 181 to 200 of a title cell. The length is tested first, and
      // the name sought was padded to the same 20 characters.
      found = cell.size() >= 200 && cell.substr(180, kPeriodWidth) == wanted;
    }
    if (found) break;
  }
  drdb.set_order(order);
  drdb.go_to(was);
  return found;
}

bool has_rows(const std::string& group) {
  // drdb may not be open, and then the group counts as having no rows.
  xb::table::WorkArea* drdb = xb::table::work_areas().find("drdb");
  return drdb != nullptr && VF_DRDB(group).found;
}

// The rule of period name n: unique, and not renamed while a title row of
// the group refers to its old name.
std::string period_rule(const RecordScreen& screen, const std::vector<std::string>& old_names, int n) {
  // The names come from the buffer being edited, so a duplicate is measured against what is typed
  // now and not against the stored record.
  const std::vector<std::string> names = period_names(screen.get("CP"));
  if (std::string e = period_name_error(names, static_cast<std::size_t>(n)); !e.empty()) return e;
  const std::string& old = old_names[static_cast<std::size_t>(n - 1)];
  // A name that was blank before cannot be referred to, and an unchanged one needs no search.
  // Forms that pass blank old names, such as view and add, stop here.
  if (services::trim(old).empty() || names[static_cast<std::size_t>(n - 1)] == old) return "";
  const std::string group = services::trim(screen.get("COD").str_or());
  // A single lookup spares the walk through drdb, and its message, for a group without rows.
  if (!has_rows(group)) return "";
  ui::H_MESHLP("Se verifica daca este referit din descrierile de rinduri");
  if (period_referenced(group, old)) return "Referit din descrierile de rinduri. Nu poate fi modificat !";
  return "";
}

// The group form for the screen's operation.
Value group_form(RecordScreen& screen, const std::vector<std::string>& old_names, bool copying) {
  // The field rules keep references to screen and old_names, so both must live as long as the
  // returned form is in use. Callers hold them in local variables declared before the form is
  // shown.
  xb::Screen& s = xb::screen();
  const std::string op = screen.operation();
  const bool utility = utility_groups();
  FormItems f;
  f.say(1, 3, "Cod grupa:");
  f.field(1, 22, variable_block(screen.variable("COD")), screen.variable("COD"), "!", field_status(op, true, copying),
          [&screen, op, utility] {
            // Only an add can bring in a code that already exists, so other operations pass
            // without a lookup, as does the utility edition.
            if (op != "A" || utility) return std::string();
            return VF_GRSD(screen.get("COD").str_or()).found ? std::string("Grupa de situatii EXISTENT !")
                                                             : std::string();
          });
  f.say(2, 3, "Denumire:");
  f.field(2, 22, variable_block(screen.variable("DENUMIRE")), screen.variable("DENUMIRE"), "",
          field_status(op, false, copying));
  f.say(4, 3, "Perioadele coloanelor:");
  f.say(5, 1, std::string(static_cast<std::size_t>(std::max(0, s.max_col() + 1 - 4)), static_cast<char>(kGroupsLine)));
  // Outside the utility edition the number of period rows follows X_NRMAXCOL; old_names needs an
  // entry for each row shown, since period_rule indexes it by the row number.
  const int shown = utility ? kMaxColumns : shell::X_NRMAXCOL();
  for (int n = 1; n <= shown; ++n) {
    f.field(5 + n, 3, element_block(screen.variable("CP"), n), screen.variable("CP"), "",
            op == "A" && !copying ? ui::form::kValid : field_status(op, false, copying),
            [&screen, &old_names, n, utility] { return utility ? std::string() : period_rule(screen, old_names, n); });
  }
  return f.window(title_prefix(op) + kGroupForm, 1, 0, s.max_row() - 1, s.max_col());
}

std::vector<std::string> current_names(const RecordScreen& screen) { return period_names(screen.get("CP")); }

}  // namespace

bool GRSD_VIEW() {
  RecordScreen screen("grsd", "V");
  if (!screen.allowed()) return true;
  // Blank old names keep period_rule from searching the title rows while a group is only viewed.
  const std::vector<std::string> none(15);
  const Value browse = xb::rt().vars.exists("X_WFILE") ? xb::rt().vars.get("X_WFILE") : Value();
  view_pages(
      [&] {
        // Read again for each page, so the form shows the record the browse has moved to.
        screen.read();
        const Value form = group_form(screen, none, false);
        ui::H_BEGWINDOW(form);
        return form;
      },
      browse, [] {}, !utility_groups());
  return true;
}

bool GRSD_EDIT() {
  RecordScreen screen("grsd", "E");
  if (!screen.allowed()) return true;
  screen.read();
  // Taken after the read and before the form opens. period_rule compares these with the edited
  // names, so a later copy would hide every renaming.
  const std::vector<std::string> old_names = current_names(screen);
  if (ui::H_POPUPWINDOW(group_form(screen, old_names, false)).logical_or(false)) screen.save();
  return true;
}

bool GRSD_ADD(std::string_view sub_operation) {
  RecordScreen screen("grsd", "A");
  if (utility_groups()) return true;  // groups come with the packages there
  if (!screen.allowed()) return true;
  BrowsedAdd around("grsd", xb::rt().vars.exists("X_WFILE") ? xb::rt().vars.get("X_WFILE") : Value());
  // Sub-operation "o" copies the highlighted group; with another value, or when grsd has no
  // record, nothing is read into the buffer.
  const bool copying = sub_operation == "o";
  if (copying && has_record("grsd")) {
    screen.read();
    // The copy is a new record, so it starts its own update counter instead of carrying on that of
    // its source.
    screen.set("NB_UPD", Value(0));
  }
  const std::vector<std::string> old_names(15);
  if (!ui::H_POPUPWINDOW(group_form(screen, old_names, copying)).logical_or(false)) return true;
  // The browse helper is told of the new record only when the save succeeded; a refused or failed
  // add leaves it without notice.
  if (screen.add(screen.get("COD").str_or()) == SaveResult::Saved) around.added();
  return true;
}

bool GRSD_DELETE() {
  RecordScreen screen("grsd", "D");
  if (!screen.allowed()) return true;
  screen.read();
  const std::vector<std::string> none(15);
  const Value form = group_form(screen, none, false);
  // The form is only displayed, not run, so the question is asked over the record to be deleted.
  // The window is closed below whatever the answer.
  ui::H_BEGWINDOW(form);
  if (confirm_delete()) {
    const std::string group = services::trim(screen.get("COD").str_or());
    services::SaveSteps more;
    // This check is passed to the removal and returns false to stop it when a statement still
    // belongs to the group. With no sitb open there is nothing to look up, and it lets the removal
    // go on.
    more.checks = [group] {
      if (utility_groups() || xb::table::work_areas().find("sitb") == nullptr) return true;
      ui::H_MESHLP("Se verifica daca este referit din Situatii");
      if (!VF_SITB(group).found) return true;
      ui::H_MESERR("Grupa are situatii asociate. STERGERE ABANDONATA !", 0.0);
      return false;
    };
    screen.remove({}, more);
  }
  ui::H_ENDWINDOW(form);
  return true;
}

// Makes the highlighted group the current one for as long as the statements window is open: the
// two variables are set, X_INFGEN is run, OP_SITB works with them, and all is undone on leaving.
bool ALEGERE(const Value& mode) {
  (void)mode;
  if (utility_groups()) return true;
  const std::string group = group_code();
  // This lookup also positions grsi, from which the period label is read below.
  const Lookup init = VF_GRSI(group);
  if (!init.found) {
    ui::H_MESERR("Grupa nu este initializata !", 0.0);
    return true;
  }
  xb::table::WorkArea& grsi = xb::table::aliased_table("grsi");
  xb::VariableStore& vars = xb::rt().vars;
  vars.assign("DATACURENTA", Value(services::rtrim(grsi.raw(grsi.field_index("CP_S")))));
  vars.assign("GRUPACURENTA", Value(group));
  shell::X_INFGEN();
  // The destructor resets the variables however OP_SITB ends, by return or by exception. It is
  // declared after they are set, so the early return above does not touch them.
  struct Clear {
    ~Clear() {
      xb::rt().vars.assign("DATACURENTA", Value(""));
      xb::rt().vars.assign("GRUPACURENTA", Value(""));
      // An exception leaving a destructor would end the program, so an xb::ErrorException raised
      // by X_INFGEN is dropped here.
      try {
        shell::X_INFGEN();
      } catch (const xb::ErrorException&) {
      }
    }
  } clear;
  OP_SITB(Value("OP-CRT"), Value());
  return true;
}

std::vector<Command> commands_of(std::string_view prefix) {
  std::vector<Command> out;
  for (const services::GeneralCommand& c : services::list_commands(prefix)) out.push_back({c.code, c.name});
  return out;
}

// Walks the group's statements as period_referenced walks its rows: soft seek, stop at the first
// foreign code, then order and record put back. Without sitb no letters are found, so no VEXP_
// command is offered.
std::string group_letters(const std::string& group) {
  std::vector<std::string> vexp;
  xb::table::WorkArea* sitb = xb::table::work_areas().find("sitb");
  if (sitb == nullptr) return "";
  const std::uint32_t was = sitb->recno();
  const int order = sitb->order();
  sitb->set_order(1);
  for (sitb->seek(Value(group), true); !sitb->eof(); sitb->skip(1)) {
    if (!std::string(sitb->raw(sitb->field_index("COD"))).starts_with(group)) break;
    // Deleted records are skipped only while the runtime's deleted setting is on, the usual xBase
    // behaviour.
    if (xb::rt().settings.deleted && sitb->deleted()) continue;
    // The text is copied, since the raw field changes with the next skip.
    vexp.emplace_back(sitb->raw(sitb->field_index("VEXP")));
  }
  sitb->set_order(order);
  sitb->go_to(was);
  return collected_letters(vexp);
}

// Makes the action of a pull-down item. The code is captured by value because the item list it
// came from is gone when the action runs. GCMD_RUN and GCMD_END follow only a successful
// GCMD_BEGIN.
Value CB_UTIL(const std::string& code) {
  return ui::native([code](std::span<const Value>) {
    services::CommandArgs args;
    args.confirm = Value(true);
    args.wait = Value(true);
    if (services::GCMD_BEGIN(code, args)) {
      std::string status;
      services::GCMD_RUN("", status);
      services::GCMD_END();
    }
    return Value(true);
  });
}

// Replaces the second element of the bar command: a list of items when the group has operations,
// otherwise an action that only beeps.
void BLD_PULLDWN(const Value& command) {
  const int was = xb::table::work_areas().current_number();
  const std::vector<PullDownItem> items =
      operation_items(commands_of("E"), commands_of("VEXP_"), group_letters(group_code()));
  // Collecting the commands and letters may select other work areas, so the one that was current
  // is selected again before the menu is used.
  xb::table::work_areas().select(was);
  if (items.empty()) {
    command.arr().items[1] = ui::native([](std::span<const Value>) {
      ui::H_BEEPKEY();
      return Value(true);
    });
    return;
  }
  xb::ArrayPtr list = xb::make_array();
  for (const PullDownItem& i : items) {
    // The separator has an empty code, so choosing it beeps instead of running a command.
    const Value act = i.code.empty() ? ui::native([](std::span<const Value>) {
      ui::H_BEEPKEY();
      return Value(true);
    })
                                     : CB_UTIL(i.code);
    list->items.push_back(ui::H_NEWPCMD(Value(i.text), act));
  }
  command.arr().items[1] = Value(list);
}

bool GRSD_PRINT() {
  // X_OPER is private to the listing, so the caller's operation is back when this returns.
  xb::PrivateFrame frame{"X_OPER"};
  xb::rt().vars.assign("X_OPER", Value("P"));
  if (!services::X_ACCESTEST("P")) return true;
  ui::run_operation("X_LIST", {groups_list().value(), Value(), Value(), xb::rt().vars.get("X_WFILE")});
  return true;
}

bool GRSD_ALL(const std::string& mode) {
  // The utility edition gets the definition window even when current work is asked for.
  const bool current = mode == "OP-CRT" && !utility_groups();
  TableWindow w;
  w.alias = "grsd";
  w.clear_keyboard = !utility_groups();
  xb::ArrayPtr commands = xb::make_array();
  auto add = [&](const char* text, Value act) { commands->items.push_back(ui::H_NEWBCMD(Value(text), act)); };
  if (current) {
    w.title = "Operatii curente";
    add("Init.grupa", on_record([] { return INI_GRUP(); }));
    add("Alegere grupa", on_record([] { return ALEGERE(Value()); }));
    add("Vizualizare grupa", on_record([] { return GRSI_VIEW(); }));
    const Value operations = ui::H_NEWBCMD(Value("Operatii"), Value(true));
    // The block below is stored inside this same array. A strong reference would make the array
    // own itself and never be freed, hence the weak one.
    std::weak_ptr<xb::Array> weak = operations.array();
    // The operations depend on the highlighted group, so this block rebuilds the pull-down
    // whenever it runs instead of once when the window opens. On an empty table the command is
    // reduced to returning true.
    operations.arr().items[3] = ui::native([weak](std::span<const Value>) {
      if (auto cmd = weak.lock()) {
        if (has_record("grsd")) {
          BLD_PULLDWN(Value(cmd));
        } else {
          cmd->items[1] = ui::returning(Value(true));
        }
      }
      return Value();
    });
    commands->items.push_back(operations);
    add("Esc-revenire", ui::returning(Value(false)));
    w.columns = Value(xb::make_array(
        {column("Cod", "COD", "H_FDOT(v, t)", 1),
         column("               Grupe de situatii                  ", "DENUMIRE", "H_FNAME(v, t)"),
         column("  Perioada situatiilor ", "GRSD_PERIOD(COD)", "H_FNAME(v, t)")}));
  } else {
    w.title = "Grupe de situatii";
    add("Vizualizare", on_record([] { return GRSD_VIEW(); }));
    add("Modificare", on_record([] { return GRSD_EDIT(); }));
    commands->items.push_back(ui::H_NEWBCMD(
        Value("Adaugare"),
        Value(xb::make_array({ui::H_NEWPCMD(Value("Creare "), action([] { return GRSD_ADD("r"); })),
                              ui::H_NEWPCMD(Value("Copiere"), action([] { return GRSD_ADD("o"); }))}))));
    add("Stergere", on_record([] { return GRSD_DELETE(); }));
    add("Listare selectiva", action([] { return GRSD_PRINT(); }));
    add("Esc-revenire", ui::returning(Value(false)));
    w.columns = Value(xb::make_array({column("Cod", "COD", "H_FDOT(v, t)", 1),
                                      column(padded("Denumire", 50), "DENUMIRE", "H_FNAME(v, t)")}));
  }
  w.commands = Value(commands);
  if (current) {
    // The bar starts on "Alegere grupa".
    w.start_command = 2;
  }
  run_table_window(w);
  return true;
}

bool OP_GRSD(const Value& operation, const Value& sub_operation) {
  EntryOperations ops;
  ops.view = [] { GRSD_VIEW(); };
  ops.edit = [] { GRSD_EDIT(); };
  ops.remove = [] { GRSD_DELETE(); };
  ops.add = [](const std::string& sub) { GRSD_ADD(sub); };
  ops.window = [](const std::string& mode) { GRSD_ALL(mode); };
  // The utility edition runs without sitb, so code reached from here must test for that table
  // before using it, as the delete check does.
  if (utility_groups()) return run_entry({"grsd", "grsi", "drdb"}, operation, sub_operation, ops);
  return run_entry({"grsd", "grsi", "drdb", "sitb"}, operation, sub_operation, ops);
}

// The first 23 characters of an initialised group's period label, else "".
std::string GRSD_PERIOD(const std::string& code) {
  xb::table::WorkArea* grsi = xb::table::work_areas().find("grsi");
  if (grsi == nullptr) return "";
  // The label is evaluated as a column of the groups window, so the work area current before the
  // lookup is selected again for the browse to go on with.
  const int was = xb::table::work_areas().current_number();
  const Lookup l = VF_GRSI(code);
  std::string label = l.found ? std::string(grsi->raw(grsi->field_index("CP_S"))).substr(0, 23) : "";
  xb::table::work_areas().select(was);
  // A group without an initialisation gives 23 blanks here, which keeps the column's width.
  return padded(label, 23);
}

void register_group_functions(xb::Registry& r) {
  r.add("OP_GRSD", [](xb::Args& a) { return Value(OP_GRSD(a[0], a[1])); });
  r.add("GRSD_ALL", [](xb::Args& a) { return Value(GRSD_ALL(a.str(0))); });
  r.add("GRSD_VIEW", [](xb::Args&) { return Value(GRSD_VIEW()); });
  r.add("GRSD_EDIT", [](xb::Args&) { return Value(GRSD_EDIT()); });
  r.add("GRSD_ADD", [](xb::Args& a) { return Value(GRSD_ADD(a.str(0))); });
  r.add("GRSD_DELETE", [](xb::Args&) { return Value(GRSD_DELETE()); });
  r.add("GRSD_PRINT", [](xb::Args&) { return Value(GRSD_PRINT()); });
  r.add("ALEGERE", [](xb::Args& a) { return Value(ALEGERE(a[0])); });
  r.add("CB_UTIL", [](xb::Args& a) { return CB_UTIL(a.str(0)); });
  // The columns of the groups window call this by name, as "GRSD_PERIOD(COD)", so the registered
  // name must match that expression.
  r.add("GRSD_PERIOD", [](xb::Args& a) { return Value(GRSD_PERIOD(a.str(0))); });
}

}  // namespace statements::screens
