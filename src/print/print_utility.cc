/*
 * Runs the screen on which stored print lists are browsed and acted on. H_PRINT opens the tables,
 * builds the command bar and the browse, and passes both to H_FILEMENU, which runs them until the
 * user leaves. The commands do not carry a row: list_action() reads the current one from the `lst`
 * work area when a command starts. The helpers find that area by name, so they depend on H_PRINT
 * having opened it first.
 */
#include "print/print_utility.h"

#include "framework/services/app_records.h"
#include "framework/services/blanks.h"
#include "framework/services/date_tools.h"
#include "framework/services/table_access.h"
#include "framework/ui/browse/fcolumn.h"
#include "framework/ui/browse/file_menu.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/keys.h"
#include "framework/ui/menu_bar.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/window.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"
#include "xbase/variables.h"

namespace print {

using xb::Value;

namespace {

// Kept in the runtime's state, so a nested call of H_PRINT finds the flag set by the outer one.
struct PrintUtilityRunning {
  bool on = false;
};

// Sets the re-entry flag for the utility's run and clears it on every way out.
class PrintUtilityFlag {
 public:
  // Does not look at the old value, and the destructor clears the flag regardless. H_PRINT must
  // therefore test it before creating this object, or a nested call would clear the outer call's
  // flag.
  PrintUtilityFlag() : flag_(xb::rt().state<PrintUtilityRunning>()) { flag_.on = true; }
  ~PrintUtilityFlag() { flag_.on = false; }
  PrintUtilityFlag(const PrintUtilityFlag&) = delete;
  PrintUtilityFlag& operator=(const PrintUtilityFlag&) = delete;

 private:
  PrintUtilityRunning& flag_;
};

xb::table::WorkArea* list_area() { return xb::table::work_areas().find(std::string_view("lst")); }

// The browse's current row, when there is one to work on.
std::optional<ListRow> current_list_row() {
  xb::table::WorkArea* a = list_area();
  if (a == nullptr || a->eof() || a->lastrec() == 0) return std::nullopt;
  // While deleted rows are hidden, a row that was deleted with the browse still standing on it
  // counts as no row.
  if (xb::rt().settings.deleted && a->deleted()) return std::nullopt;
  return read_list_row(*a);
}

Value list_action(std::function<bool(const ListRow&)> fn) {
  return ui::native([fn = std::move(fn)](std::span<const Value>) {
    const std::optional<ListRow> row = current_list_row();
    // With no row to work on, the command is skipped and answers true, since false would end the
    // utility.
    if (!row) return Value(true);
    return Value(fn(*row));
  });
}

Value list_column(const std::string& heading, const std::string& value, const std::string& predicate, int order,
                  const std::string& flags = "", const Value& f1 = {}, const std::string& text = "",
                  const std::string& picture = "") {
  // The texts are pasted into source and compiled, so they must be valid expressions: "LPRT"
  // becomes "{|| LPRT}". In a predicate v is the column's value and t the filter text. An empty
  // predicate passes NIL.
  return ui::browse::H_NEWFCOLUMN(Value(heading), xb::eval_text("{|| " + value + "}"), Value(picture), Value(flags),
                                  predicate.empty() ? Value() : xb::eval_text("{|v, t| " + predicate + "}"),
                                  Value(text), Value(order), f1);
}

Value list_columns(const std::string& appl) {
  const bool every_application = appl == "u";
  const Value applications = ui::native([](std::span<const Value>) {
    return Value(services::HLP_APL(Value(), Value(), Value(), Value(), false));
  });
  const Value date_time(xb::make_block([](std::span<const Value>) {
    xb::table::WorkArea* a = list_area();
    // The 14 blanks match a filled cell: 8 for the date, a space and 5 for a time such as 10:30.
    if (a == nullptr || a->eof()) return Value(std::string(14, ' '));
    const ListRow r = read_list_row(*a);
    // A missing date becomes 8 blanks, which keeps the time in its place.
    const std::string d = r.date.is_date() ? services::H_DTOC(r.date.date(), "aa.ll.zz") : std::string(8, ' ');
    return Value(d + " " + r.time);
  }));
  return Value(xb::make_array({
      list_column("Ap", "APPL_CODE", "EMPTY(v) .OR. TRIM(v) == TRIM(t)", every_application ? 1 : 0,
                  every_application ? "" : "L", applications, every_application ? "" : appl),
      list_column("Id.lista", "LISTCODE", "H_FDOT(v, t)", 3),
      list_column("       Nume lista        ", "LISTNAME", "H_FNAME(UPPER(v), UPPER(t))", 0),
      ui::browse::H_NEWFCOLUMN(Value("  Data - Ora  "), date_time, Value(""), Value(""), Value(), Value(""),
                               Value(2), Value()),
      list_column("Imprimanta", "LPRT", "H_FDOT(v, t)", 0),
      list_column("Tip hartie", "LPAP", "H_FDOT(v, t)", 0),
      list_column("Npg", "PG_NB", "H_FNUM(v, t)", 0, "", Value(), "", "999"),
  }));
}

Value utility_commands() {
  const std::vector<services::GeneralCommand> commands = print_commands();
  auto pull_down = xb::make_array();
  for (const services::GeneralCommand& c : commands) {
    // The command is captured by copy, because the vector it comes from is gone once this function
    // returns while the menu still uses the block.
    pull_down->items.push_back(ui::H_NEWPCMD(
        Value(c.name), list_action([c](const ListRow& row) { return run_print_command(c, row); })));
  }
  return Value(pull_down);
}

}  // namespace

bool H_PRINT() {
  if (xb::rt().state<PrintUtilityRunning>().on) return true;
  // The guards from here on are released in reverse order: the tables first, then the private
  // variables, and the re-entry flag last.
  PrintUtilityFlag running;
  xb::PrivateFrame frame;
  frame.declare("X_WFILE");
  frame.declare("H_DOCUTIL", Value("uimprim"));
  frame.declare("H_DOCOPEL", Value("uimprim"));
  services::TableUse apl;
  if (!apl.open(Value("apl"), "SR")) return true;
  services::TableUse lst;
  if (!lst.open(Value("lst"), "SW")) return true;
  xb::table::WorkArea* a = list_area();
  if (a == nullptr) return true;
  // The column expressions name bare fields such as APPL_CODE, which are looked up in the selected
  // area, so `lst` has to be the current one.
  xb::table::work_areas().select(a->number());
  // The order is set before go_top(), since it decides which row is the top one.
  a->set_order(2);
  a->go_top();

  // Trailing blanks are removed because list_columns() compares the code with "u" exactly; a
  // padded "u " would not match.
  const std::string appl = services::rtrim(xb::rt().vars.get("H_APPLCODE").str_or());
  auto commands = xb::make_array();
  commands->items.push_back(
      ui::H_NEWBCMD(Value("Imprimare directa "), list_action([](const ListRow& row) { return reprint_list(row); })));
  const Value print_items = utility_commands();
  if (!print_items.arr().items.empty()) commands->items.push_back(ui::H_NEWBCMD(Value("Utilitare "), print_items));
  commands->items.push_back(
      ui::H_NEWBCMD(Value("Vizualizare "), list_action([](const ListRow& row) { return view_list(row); })));
  // delete_list() takes no row, but the wrapper still keeps it from running when there is no
  // current one.
  commands->items.push_back(ui::H_NEWBCMD(Value("Stergere "), list_action([](const ListRow&) { return delete_list(); })));
  commands->items.push_back(ui::H_NEWBCMD(Value("Esc-revenire "), ui::returning(Value(false))));

  xb::Screen& s = xb::screen();
  // The browse starts on "Data - Ora", so that it keeps order 2 (newest
  // first): on a column of another order it would take that one instead.
  const Value browse = ui::browse::H_NEWFILEWINDOW(
      "", Value(6), Value(0), Value(s.max_row() - 1), Value(s.max_col()), Value(""), Value("FILE"),
      list_columns(appl), ui::make_record({Value("lst"), Value(4), Value(1), Value(2)}));
  const Value bar = ui::H_NEWMENUBAR("", Value(1), Value(0), Value(), Value(s.max_col()), Value("Utilitar de imprimare"),
                                     Value("MENU"), Value(commands), Value(xb::make_array({Value(1), Value(1)})));
  // Esc is set on the bar and on the browse separately, so it leaves the utility from either
  // window.
  ui::H_SETEXITKEY(bar, ui::H_NEWKEY(Value(xb::key::kEsc), "Esc        - Revenire", ui::returning(Value(false))));
  ui::H_SETEXITKEY(browse, ui::H_NEWKEY(Value(xb::key::kEsc), "Esc        - Revenire", ui::returning(Value(false))));
  // Assigned before the menu starts, so that expressions run from it can find the browse through
  // this variable.
  xb::rt().vars.assign("X_WFILE", browse);
  ui::browse::H_FILEMENU(browse, bar, Value());
  // The normal way out closes the tables explicitly, in the reverse of the order in which they
  // were opened.
  lst.close();
  apl.close();
  return true;
}

void register_print_utility_functions(xb::Registry& r) {
  r.add("H_PRINT", [](xb::Args&) { return Value(H_PRINT()); });
  r.add("H_LPRAW", [](xb::Args& a) { return Value(H_LPRAW(a.str(0), a.str(1))); });
  // Registers the list catalog's functions along with the utility's, so one call covers both.
  register_list_catalog_functions(r);
}

}  // namespace print
