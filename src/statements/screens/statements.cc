// The statements: their entry OP_SITB, the statements window in definition
// and current-work mode, the statement screen (header form together with
// the statement's rows browse), adding by copy with its rows (COPY_DRDB),
// deleting with its rows, and the list of statements (SITB_PRINT).
#include <optional>
#include <string>
#include <vector>

#include "framework/services/access.h"
#include "framework/services/blanks.h"
#include "framework/services/catalog.h"
#include "framework/services/gcmd_table.h"
#include "framework/services/table_access.h"
#include "framework/ui/browse/fcolumn.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/drivers.h"
#include "framework/ui/form/cargo.h"
#include "framework/ui/form/items.h"
#include "framework/ui/keys.h"
#include "framework/ui/menu_bar.h"
#include "framework/ui/messages.h"
#include "framework/ui/operations.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/records.h"
#include "framework/ui/text.h"
#include "framework/ui/texts.h"
#include "framework/ui/window.h"
#include "statements/screens/print_lists.h"
#include "statements/screens/entries.h"
#include "statements/screens/record_screen.h"
#include "statements/screens/register.h"
#include "statements/screens/selection.h"
#include "statements/screens/statement_rules.h"
#include "statements/screens/table_window.h"
#include "statements/shell/info.h"
#include "statement_tables/encodings.h"
#include "statement_tables/layout_cache.h"
#include "statement_tables/lookups.h"
#include "statement_tables/pick_lists.h"
#include "xbase/compile.h"
#include "xbase/registry.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace statements::screens {
namespace {

using services::SaveResult;
using xb::Value;

constexpr const char* kStatementForm = "SITUATIE";

std::string current_code() {
  xb::table::WorkArea& sitb = xb::table::aliased_table("sitb");
  return std::string(sitb.raw(sitb.field_index("COD")));
}

// Slot 0 means the catalog does not have the table. Callers use this to leave out tables that an
// installation may lack.
bool in_catalog(std::string_view alias) { return services::slot_of(alias) != 0; }

Value groups_help() {
  return ui::native([](std::span<const Value>) { return Value(HLP_GRSD(Value(), Value(), Value(), Value())); });
}

Value letters_help() {
  return ui::native([](std::span<const Value>) {
    // The list gives back character 6 of the command code, the same letter that enabled_letters
    // collects for the check.
    return ui::run_operation("HLP_GCMD", {Value(), Value(), Value(), Value("VEXP_"),
                                          xb::eval_text("{|| SUBSTR(COD, 6, 1)}"), Value(false)});
  });
}

// The enabled "VEXP_" letters.
std::string enabled_letters() {
  std::string letters;
  for (const services::GeneralCommand& c : services::list_commands("VEXP_")) {
    // The prefix "VEXP_" fills positions 0 to 4, so "VEXP_A" yields 'A'. The length test keeps a
    // bare prefix from being read past its end.
    if (c.code.size() >= 6) letters.push_back(c.code[5]);
  }
  return letters;
}

// The statement screen's state shared by the header's key actions.
struct StatementScreen {
  explicit StatementScreen(RecordScreen& r) : record(r) {}
  RecordScreen& record;
  // True only for an add with sub operation "o"; save() then copies the rows too.
  bool copying = false;
  // The source statement's code, taken before the user types the new one over SITB_COD.
  std::string copied_from;
  // Set by header_form, so that save() can close the code field once the statement exists.
  Value code_get;
  Value rows;  // the rows browse, NIL without one

  // Saves the header; false closes the screen.
  bool save() {
    // An edit ends here. What follows runs once per new statement, because a successful add turns
    // the operation into "E".
    if (record.operation() == "E") return record.save() == SaveResult::Saved;
    const std::string code = key_part(record.get("COD").str_or());
    services::SaveSteps more;
    if (copying) {
      const std::string from = copied_from;
      // The codes are captured by value, as the step runs later, from inside record.add. Hanging
      // the copy on the add ties the rows to the writing of their header.
      more.after_write = [from, code] {
        ui::H_MESHLP(std::string(ui::kMesWait));
        COPY_DRDB(from, code);
      };
    }
    if (record.add(code, {}, copying, more) != SaveResult::Saved) return false;
    // From here on the screen edits the statement just added. A second save therefore updates it,
    // and the code check, which applies to "A" alone, does not report the new code as existing.
    // statement_screen also reads "E" after an add as the sign that it was saved.
    record.set_operation("E");
    ui::form::H_SETGETSTATUS(code_get, Value(ui::form::kSkipped), false, true);
    xb::rt().vars.assign("SITB_COD", Value(code));
    // The rows browse was built before the code was known, so its first column's filter is now set
    // to the new code. It is repositioned only if the statement has rows, as after a copy.
    if (rows.is_array()) {
      const Value first = ui::element(ui::Window(rows).items(), 1);
      ui::browse::FColumn(first).set_filter_text(code);
      if (VF_DRDB(code).found) ui::browse::HF_REFRPOS(rows, xb::table::aliased_table("drdb").recno());
    }
    return true;
  }
};

// Builds the header's fields, checks and exit keys for the record's operation. Field statuses are
// fixed at this point, while the checks read the record when they run. The blocks hold references
// to `st` and its record, so both must outlive the form.
Value header_form(StatementScreen& st) {
  RecordScreen& s = st.record;
  const std::string op = s.operation();
  const bool copying = st.copying;
  FormItems f;
  f.say(0, 2, "Cod situatie:");
  const xb::GetPtr code = f.field(0, 16, variable_block("SITB_COD"), "SITB_COD", "@!", field_status(op, true, copying),
                                  [&s, op] {
                                    // The operation is asked for at check time, not taken from
                                    // when the form was built, because save() changes it from "A"
                                    // to "E".
                                    if (s.operation() != "A") return std::string();
                                    return statement_code_error(s.get("COD").str_or(), [](const std::string& g) {
                                      return VF_GRSD(g).found;
                                    }, [](const std::string& c) { return VF_SITB(key_part(c)).found; });
                                  },
                                  groups_help());
  st.code_get = Value(std::static_pointer_cast<xb::Object>(code));
  f.say(1, 2, "Denumire:");
  f.field(1, 16, variable_block("SITB_DENUM"), "SITB_DENUM", "", field_status(op, false, copying), [&s] {
    return services::trim(s.get("DENUM").str_or()).empty() ? std::string("Lipseste denumirea !  ESC - abandon")
                                                          : std::string();
  });
  f.say(2, 2, "Operatii:");
  // A plain add starts the letters as kValid, but a copy goes by field_status. The two unit fields
  // below start as kValid for both kinds of add.
  f.field(2, 23, variable_block("SITB_VEXP"), "SITB_VEXP", "@!", op == "A" && !copying ? ui::form::kValid
                                                                   : field_status(op, false, copying),
          [&s] { return operation_letters_error(s.get("VEXP").str_or(), enabled_letters()); }, letters_help());
  f.say(3, 2, "Unitate de masura:");
  f.field(3, 23, variable_block("SITB_UM_DEN"), "SITB_UM_DEN", "", op == "A" ? ui::form::kValid
                                                                       : field_status(op, false, copying));
  f.say(4, 2, "Factor de conversie:");
  f.field(4, 23, variable_block("SITB_UM_FCT"), "SITB_UM_FCT", "", op == "A" ? ui::form::kValid
                                                                       : field_status(op, false, copying));
  const xb::Screen& scr = xb::screen();
  Value form = f.window(title_prefix(op) + kStatementForm, 1, 0, 9, scr.max_col());
  if (op == "V") ui::Window(form).put(ui::Window::kType, Value(ui::Window(form).type() + "I"));
  // All four exit keys share this block. Going to the rows with Tab or Shift Tab thus saves the
  // header first, and on an add the statement exists before its rows are entered.
  auto save = ui::native([&st](std::span<const Value>) { return Value(st.save()); });
  ui::H_SETEXITKEY(form, ui::H_NEWKEY(Value(xb::key::kEnter), "Enter      - Terminare (numai pe ultimul cimp)", save));
  ui::H_SETEXITKEY(form, ui::H_NEWKEY(Value(xb::key::kCtrlW), "Ctrl W     - Terminare", save));
  ui::H_SETEXITKEY(form, ui::H_NEWKEY(Value(xb::key::kTab), "Tab        - Salt la rinduri", save));
  ui::H_SETEXITKEY(form, ui::H_NEWKEY(Value(xb::key::kShiftTab), "Shift Tab  - Salt la rinduri", save));
  return form;
}

// The rows browse of the statement (the row-description screens build it).
Value rows_browse() {
  // Without the row screens registered the result is NIL, which callers detect with is_array().
  if (!xb::rt().registry->find("DRDB_WFILE")) return Value();
  return xb::call("DRDB_WFILE", {});
}

// The statement screen for an operation: header form and rows browse run
// together.
bool statement_screen(const std::string& operation, std::string_view sub_operation) {
  RecordScreen record("sitb", operation);
  if (!record.allowed()) return true;
  // Read before the private frame below, which hides the caller's X_WFILE under a new variable of
  // that name.
  const Value statements_browse = xb::rt().vars.exists("X_WFILE") ? xb::rt().vars.get("X_WFILE") : Value();
  std::optional<BrowsedAdd> around;
  if (operation == "A") around.emplace("sitb", statements_browse);
  // The privates last as long as this frame, so every return below gives the caller its own values
  // back.
  xb::PrivateFrame frame{"X_SUBOP", "SITB_COD0", "SITB_ACT", "X_WFILE"};
  xb::VariableStore& vars = xb::rt().vars;
  vars.assign("X_SUBOP", Value(std::string(sub_operation)));
  // With this true the row screens take their statement from SITB_COD and do not let the user
  // enter another.
  vars.assign("SITB_ACT", Value(true));
  StatementScreen st(record);
  st.copying = operation == "A" && sub_operation == "o";
  // A plain add needs no current record. View, edit and copy do, and leave quietly when the table
  // has none.
  if (operation != "A" || st.copying) {
    if (!has_record("sitb")) return true;
    record.read();
  }
  if (st.copying) {
    st.copied_from = current_code();
    vars.assign("SITB_COD0", Value(st.copied_from));
    // The copy starts its own update counter instead of inheriting the source's; COPY_DRDB does
    // the same for the rows.
    record.set("NB_UPD", Value(0));
  }
  if (operation == "V" && !xb::rt().registry->find("DRDB_WFILE")) {
    // Without the rows browse a view pages through the statements.
    view_pages(
        [&] {
          // Each page reads the record again and builds a new form, since paging has moved the
          // table.
          record.read();
          const Value form = header_form(st);
          ui::H_BEGWINDOW(form);
          return form;
        },
        statements_browse, [] {});
    return true;
  }
  const Value form = header_form(st);
  st.rows = rows_browse();
  std::vector<Value> windows{form};
  if (st.rows.is_array()) windows.push_back(st.rows);
  const bool view = operation == "V";
  // The last argument is a place in the window list: 2, the rows, for a view that has them,
  // otherwise 1, the header.
  ui::H_MULTIWINDOW(Value(xb::make_array(std::move(windows))), Value(), Value(view && st.rows.is_array() ? 2 : 1));
  // An added statement: the statements window stands on it.
  if (around && record.operation() == "E" && VF_SITB(key_part(record.get("COD").str_or())).found) around->added();
  return true;
}

// The values and correlations checks of a statement deletion, under its
// locks.
bool deletion_checks(const std::string& code) {
  // Each check runs only if its table is in the catalog, the same condition under which
  // SITB_DELETE opens it. The first find reports its reason and returns false, which abandons the
  // deletion.
  if (in_catalog("rndb")) {
    ui::H_MESHLP("Se verifica daca exista in Rinduri de situatii");
    if (VF_RNDB(code).found) {
      ui::H_MESERR("Situatia contine date extrase. STERGERE ABANDONATA !", 0.0);
      return false;
    }
  }
  if (in_catalog("corb")) {
    ui::H_MESHLP("Se verifica daca exista in Corelatii");
    if (VF_CORB(code).found) {
      ui::H_MESERR("Situatie existenta in Corelatii. STERGERE ABANDONATA !", 0.0);
      return false;
    }
  }
  ui::H_MESHLP(std::string(ui::kMesWait));
  return true;
}

// Makes the command that runs `routine` on the whole selection, not just the current statement.
// The browse is looked up when the command runs, so codes and text both reflect the filters of
// that moment. `routine` is kept as a pointer and must outlive the command, as the literals passed
// by SITB_ALL do.
Value on_selection(const char* routine) {
  return on_record([routine] {
    const Value browse = xb::rt().vars.get("X_WFILE");
    std::vector<Value> codes;
    for (const std::string& c : browse_values(browse, "COD")) codes.emplace_back(c);
    const std::string text = selection_text(browse_filters(browse));
    ui::run_operation(routine, {Value(xb::make_array(std::move(codes))), Value(text)});
    return true;
  });
}

}  // namespace

bool SITB_VIEW() { return statement_screen("V", ""); }
bool SITB_EDIT() { return statement_screen("E", ""); }
// Sub operation "o" copies the current statement; any other, such as the "r" that SITB_ALL passes,
// adds one without reading the current record.
bool SITB_ADD(std::string_view sub_operation) { return statement_screen("A", sub_operation); }

// Shows the header and rows without running them for input, asks for confirmation, then removes
// the statement through the record screen with deletion_checks as an extra step. The result is
// true even when access is refused or the user declines.
bool SITB_DELETE() {
  RecordScreen record("sitb", "D");
  if (!record.allowed() || !has_record("sitb")) return true;
  record.read();
  xb::PrivateFrame frame{"SITB_ACT", "X_WFILE"};
  xb::rt().vars.assign("SITB_ACT", Value(true));
  services::TableUse use;
  std::vector<Value> more_tables;
  // These tables are opened before the question is asked, because deletion_checks searches them
  // during the removal. If they cannot be opened, the deletion stops before any window is shown.
  if (in_catalog("rndb")) more_tables.emplace_back("rndb");
  if (in_catalog("corb")) more_tables.emplace_back("corb");
  if (!more_tables.empty() && !use.open(Value(xb::make_array(std::move(more_tables))))) {
    use.close();
    return true;
  }
  StatementScreen st(record);
  const Value form = header_form(st);
  const Value rows = rows_browse();
  ui::H_BEGWINDOW(form);
  if (rows.is_array()) ui::H_BEGWINDOW(rows);
  if (confirm_delete()) {
    const std::string code = key_part(record.get("COD").str_or());
    services::SaveSteps more;
    more.checks = [code] { return deletion_checks(code); };
    record.remove({}, more);
  }
  // The windows close in the reverse of the order they were opened.
  if (rows.is_array()) ui::H_ENDWINDOW(rows);
  ui::H_ENDWINDOW(form);
  use.close();
  return true;
}

// Copies the undeleted rows of `from` to `to` and returns how many. Afterwards "drdb" is
// positioned by a seek for the new code with its former order active, and "sitb" is back on its
// record. Rows already under `to` are neither checked nor removed.
int COPY_DRDB(const std::string& from, const std::string& to) {
  xb::table::WorkArea& drdb = xb::table::aliased_table("drdb");
  xb::table::WorkArea& sitb = xb::table::aliased_table("sitb");
  const std::uint32_t statement_record = sitb.recno();
  const std::string old_code = key_part(from);
  const std::string new_code = key_part(to);
  const int cods = drdb.field_index("CODS");
  const int counter = drdb.field_index("NB_UPD");
  const int order = drdb.order();
  // Order 1 keeps a statement's rows together, so the loop can stop at the first row with another
  // code. The seeks by code and by row key also depend on it.
  drdb.set_order(1);
  int copied = 0;
  drdb.seek(Value(old_code), true);
  // This is an exact string comparison, blanks included, so old_code must have the form key_part
  // gives it.
  while (!drdb.eof() && std::string(drdb.raw(cods)) == old_code) {
    if (xb::rt().settings.deleted && drdb.deleted()) {
      // Skip before continuing, or the loop would stay on the deleted row.
      drdb.skip(1);
      continue;
    }
    std::vector<Value> row;
    // The whole row and its key are read first, because append moves the table to the new record.
    for (std::size_t i = 0; i < drdb.fields().size(); ++i) row.push_back(drdb.get(static_cast<int>(i)));
    const std::string key = drdb.current_key(1);
    drdb.append(false);
    for (std::size_t i = 0; i < row.size(); ++i) drdb.put(static_cast<int>(i), row[i]);
    // Written after the field loop, which has just put the old code into the new row.
    drdb.put(cods, Value(new_code));
    if (counter >= 0) drdb.put(counter, Value(0));
    drdb.commit();
    ++copied;
    // On after the row copied.
    drdb.seek(Value(key), true);
    drdb.skip(1);
  }
  // Drops any layout cached for the new code, since its rows have just changed.
  forget_layout(new_code);
  // Done before the order is put back, because the code is a key of order 1.
  drdb.seek(Value(new_code), true);
  drdb.set_order(order);
  sitb.go_to(statement_record);
  return copied;
}

bool SITB_PRINT() {
  // X_OPER is private to the listing, so the caller's operation returns afterwards, also when
  // access is refused.
  xb::PrivateFrame frame{"X_OPER"};
  xb::rt().vars.assign("X_OPER", Value("P"));
  if (!services::X_ACCESTEST("P")) return true;
  ui::run_operation("X_LIST", {statements_list().value(), Value(), Value(), xb::rt().vars.get("X_WFILE")});
  return true;
}

bool SITB_ALL(const std::string& mode) {
  // Any mode other than "OP-CRT" opens the definition window, with the commands that change
  // statements. Current work only chooses, verifies, extracts and lists errors.
  const bool current = mode == "OP-CRT";
  TableWindow w;
  w.alias = "sitb";
  xb::ArrayPtr commands = xb::make_array();
  auto add = [&](const char* text, Value act) { commands->items.push_back(ui::H_NEWBCMD(Value(text), act)); };
  std::vector<Value> columns;
  const std::string group = services::trim(xb::rt().vars.get("GRUPACURENTA").str_or());
  if (current) {
    const Lookup g = VF_GRSD(group);
    w.title = group + "-" + services::rtrim(g.name);
    add("Alegere situatie ", on_record([] {
          ui::run_operation("OP_RNDB", {Value("ALL")});
          return true;
        }));
    add("Verificare sel.", on_selection("SCOREL_VERIF"));
    add("Extragere sel.", on_selection("SEL_EXTRAGERE"));
    add("Listare erori ", action([] {
          ui::run_operation("COREXTR_LIST", {xb::rt().vars.get("LSTERR")});
          return true;
        }));
    // Current work puts an extra code column, carrying the current group, ahead of the columns
    // both modes share.
    columns.push_back(column("", "COD", "H_FDOT(v, t)", 1, "N", Value(), group));
    shell::X_INFGEN();
  } else {
    w.title = "Situatii";
    add("Vizualizare ", on_record([] { return SITB_VIEW(); }));
    add("Modificare ", on_record([] { return SITB_EDIT(); }));
    commands->items.push_back(ui::H_NEWBCMD(
        Value("Adaugare "),
        Value(xb::make_array({ui::H_NEWPCMD(Value("Creare "), action([] { return SITB_ADD("r"); })),
                              ui::H_NEWPCMD(Value("Copiere"), on_record([] { return SITB_ADD("o"); }))}))));
    add("Stergere ", on_record([] { return SITB_DELETE(); }));
    add("Listare selectiva ", action([] { return SITB_PRINT(); }));
  }
  add("Esc-revenire ", ui::returning(Value(false)));
  columns.push_back(column("Sit.", "COD", "H_FDOT(v, t)", 1, "", groups_help()));
  columns.push_back(column(ui::H_PADR(Value("Denumire"), 60), "DENUM", "H_FNAME(v, t)"));
  columns.push_back(column(" Operatii ", "VEXP", "H_FNAME(v, t)", 0, "", letters_help()));
  w.columns = Value(xb::make_array(std::move(columns)));
  w.commands = Value(commands);
  run_table_window(w);
  return true;
}

// Hands the five operations to run_entry with the tables they share. "gcmd" joins them only if the
// catalog has it, while "rndb" and "corb" are left to SITB_DELETE, the one operation here that
// needs them opened.
bool OP_SITB(const Value& operation, const Value& sub_operation) {
  EntryOperations ops;
  ops.view = [] { SITB_VIEW(); };
  ops.edit = [] { SITB_EDIT(); };
  ops.remove = [] { SITB_DELETE(); };
  ops.add = [](const std::string& sub) { SITB_ADD(sub); };
  ops.window = [](const std::string& mode) { SITB_ALL(mode); };
  std::vector<std::string> tables{"sitb", "drdb", "grsd"};
  if (in_catalog("gcmd")) tables.emplace_back("gcmd");
  return run_entry(tables, operation, sub_operation, ops);
}

// Makes the screens callable by name, the way this code itself reaches DRDB_WFILE and OP_RNDB.
// OP_SITB receives its arguments as values, the others as strings.
void register_statement_functions(xb::Registry& r) {
  r.add("OP_SITB", [](xb::Args& a) { return Value(OP_SITB(a[0], a[1])); });
  r.add("SITB_ALL", [](xb::Args& a) { return Value(SITB_ALL(a.str(0))); });
  r.add("SITB_VIEW", [](xb::Args&) { return Value(SITB_VIEW()); });
  r.add("SITB_EDIT", [](xb::Args&) { return Value(SITB_EDIT()); });
  r.add("SITB_ADD", [](xb::Args& a) { return Value(SITB_ADD(a.str(0))); });
  r.add("SITB_DELETE", [](xb::Args&) { return Value(SITB_DELETE()); });
  r.add("SITB_PRINT", [](xb::Args&) { return Value(SITB_PRINT()); });
  r.add("COPY_DRDB", [](xb::Args& a) { return Value(COPY_DRDB(a.str(0), a.str(1))); });
}

}  // namespace statements::screens
