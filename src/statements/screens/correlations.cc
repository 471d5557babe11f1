/*
 * Runs the correlation screens over a record buffer whose fields are named variables, so the form,
 * its rules and the save share the same values. A screen first fills the buffer, then derives the
 * condition text and the statement's name and counter from it, and only then builds the form,
 * which depends on them. On accept, the condition text goes back into its parts before the record
 * is saved. The table window offers these screens as menu commands, and the entry and the registry
 * reach the same functions by name.
 */
#include "statements/screens/correlations.h"

#include <string>
#include <vector>

#include "framework/services/blanks.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/drivers.h"
#include "framework/ui/form/cargo.h"
#include "framework/ui/form/form.h"
#include "framework/ui/form/items.h"
#include "framework/ui/form/state.h"
#include "framework/ui/form/validators.h"
#include "framework/ui/keys.h"
#include "framework/ui/messages.h"
#include "framework/ui/menu_bar.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/records.h"
#include "framework/ui/text.h"
#include "framework/ui/window.h"
#include "statements/screens/corb_checks.h"
#include "statements/screens/record_screen.h"
#include "statements/screens/table_window.h"
#include "statement_tables/encodings.h"
#include "statement_tables/lookups.h"
#include "statement_tables/pick_lists.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/get.h"
#include "xbase/term/keyboard.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace statements::screens {
namespace {

using services::SaveResult;
using xb::Value;

constexpr const char* kForm = "CORELATIE";

std::string text_of(const char* name) { return xb::rt().vars.get(name).str_or(); }
void assign(const char* name, Value v) { xb::rt().vars.assign(name, std::move(v)); }

// Nil when no browse variable exists, so the screens can also run outside the table window.
Value browse_var() { return xb::rt().vars.exists("X_WFILE") ? xb::rt().vars.get("X_WFILE") : Value(); }

// The statement's name and counter into SITB_DENUM and SITB_NB_UPD; whether
// it exists. The correlations table stays where it was.
bool take_statement(const std::string& code) {
  // The position is saved and put back around the lookup because the screens go on working with
  // the current correlation. SITB_NB_UPD is taken at the same moment as the name, so the counter
  // later handed to the save belongs to the statement shown.
  xb::table::WorkArea& corb = xb::table::aliased_table("corb");
  const std::uint32_t was = corb.recno();
  const Lookup s = VF_SITB(key_part(code));
  corb.go_to(was);
  assign("SITB_DENUM", Value(s.found ? s.name : std::string()));
  assign("SITB_NB_UPD", Value(s.counter));
  return s.found;
}

// Tells whether the statement and correlation codes now in the edit variables already form a
// stored key. The table returns to its former record afterwards, so a check made while typing does
// not move the browse.
bool pair_taken() {
  xb::table::WorkArea& corb = xb::table::aliased_table("corb");
  const std::uint32_t was = corb.recno();
  const bool found = VF_CORB(corb_key(text_of("CORB_CODS"), text_of("CORB_CODC"))).found;
  corb.go_to(was);
  return found;
}

// "Operatori relationali": the chosen operator typed into the field.
bool operators_help() {
  xb::ArrayPtr commands = xb::make_array();
  for (const OperatorText& o : relational_operators()) commands->items.push_back(ui::H_NEWPCMD(Value(o.text)));
  // Holds the highlighted line, starting at 1. The pull-down leaves the chosen line in this same
  // array, which is why it is read again after the popup ends.
  const Value state(xb::make_array({Value(1)}));
  const Value w = ui::H_NEWPULLDOWN("", Value(), Value(), Value(), Value(), Value("Operatori relationali"),
                                    Value("HELP"), Value(commands), state);
  ui::H_SETEXITKEY(w, ui::H_NEWKEY(Value(xb::key::kEnter), "Enter      - Selectare",
                                   ui::native([](std::span<const Value>) { return Value(true); })));
  if (!ui::H_POPUPWINDOW(w).logical_or(false)) return false;
  const int line = static_cast<int>(state.arr().at1(1).num_or(0));
  if (line < 1 || line > static_cast<int>(relational_operators().size())) return false;
  xb::Keyboard& k = xb::keyboard();
  // The operator is queued as keys instead of being assigned, so the same help serves the form
  // field and the browse column. Ctrl-Y goes first to clear the old text; otherwise choosing "<"
  // over "<=" could leave the "=" behind.
  k.put(xb::key::kCtrlY);
  k.put_text(relational_operators()[static_cast<std::size_t>(line - 1)].op);
  return true;
}

// The screen's state: the buffer and whether the condition may be edited.
struct Screen {
  // Holds a reference, so the buffer must outlive the screen. The callers declare the buffer first
  // for this reason.
  explicit Screen(RecordScreen& r) : record(r) {}
  RecordScreen& record;
  bool copying = false;
  bool condition_editable = true;
  // Filled by form_of and then used by the rules to see which code field the cursor is going to.
  xb::GetPtr cods, codc;
  Value name_say;

  // Must run after the buffer is filled and before form_of, which reads condition_editable to
  // decide whether the condition field can be entered.
  void take_condition() {
    const ConditionText c = condition_edit_text(record.get("CST").str_or(), record.get("CREL").str_or(),
                                                record.get("CDR").str_or());
    assign("CORB_COND", Value(c.text));
    condition_editable = c.editable;
  }
  // The condition back into its stored parts (kept when not editable).
  void put_condition() {
    // Leaving early keeps CST, CREL and CDR as they were read. Splitting a text that was shown cut
    // would lose its end.
    if (!condition_editable) return;
    const ConditionParts p = split_condition(text_of("CORB_COND"));
    // The parts go back at their stored widths: 100 + 2 + 100 gives the 202 characters of
    // kConditionWidth. A condition without an operator yields three blank parts.
    record.set("CST", Value(key_part(p.left, 100)));
    record.set("CREL", Value(key_part(p.op, 2)));
    record.set("CDR", Value(key_part(p.right, 100)));
  }
  // Pairs the statement code in the buffer with the counter read for it. Both must describe the
  // same statement, so whatever changes CORB_CODS has to go through take_statement before a save.
  Parent parent() const {
    return {key_part(text_of("CORB_CODS")), static_cast<int>(xb::rt().vars.get("SITB_NB_UPD").num_or(0))};
  }
  // Redraws the name line alone after the statement code changes. The item's position is relative
  // to the window, so the active window's origin is passed along; without an active window nothing
  // is drawn.
  void show_name() const {
    const Value active = ui::active_window();
    if (!active.is_array()) return;
    const ui::Window w(active);
    ui::form::show_say_item(name_say, static_cast<int>(w.num(ui::Window::kOriginRow)),
                            static_cast<int>(w.num(ui::Window::kOriginCol)));
  }
};

// Applies when adding; the other operations accept the code as it stands. The name is refreshed
// even when the statement is missing, so the screen does not go on showing the previous one.
std::string statement_rule(Screen& s) {
  if (s.record.operation() != "A") return {};
  const bool found = take_statement(text_of("CORB_CODS"));
  s.show_name();
  if (!found) return "Situatie INEXISTENTA !";
  // When the cursor moves on to the correlation code, the pair is not yet complete, and that
  // field's own rule tests it. Leaving in another direction tests the pair here.
  if (ui::form::is_next_get(s.codc)) return {};
  return pair_taken() ? "Corelatie EXISTENTA !" : "";
}

std::string correlation_rule(Screen& s) {
  // Going back to the statement code is let through even for an existing pair, since changing that
  // code is one way to resolve the clash.
  if (s.record.operation() != "A" || ui::form::is_next_get(s.cods)) return {};
  return pair_taken() ? "Corelatie EXISTENTA !" : "";
}

// Accepts an empty term, which VALEXPRC alone would refuse; a term with content gets the full
// check.
std::string term_rule(const char* name) {
  const std::string term = text_of(name);
  return services::trim(term).empty() ? std::string() : VALEXPRC(term);
}

// Builds the form for the current operation and stores the two code fields and the name item in
// the screen. The field rules capture the screen by reference, so it must stay alive as long as
// the form is used.
Value form_of(Screen& s) {
  const std::string op = s.record.operation();
  const bool copying = s.copying;
  // The two codes get a status of their own because they form the record's key; the remaining
  // fields share the other status.
  const int codes = field_status(op, true, copying);
  const int others = field_status(op, false, copying);
  FormItems f;
  f.say(1, 1, "Cod situatie:");
  s.cods = f.field(1, 16, variable_block("CORB_CODS"), "CORB_CODS", "@!", codes, [&s] { return statement_rule(s); },
                   ui::native([](std::span<const Value>) {
                     return Value(HLP_SITB(Value(), Value(), Value(), Value(false)));
                   }));
  // Text computed at each drawing, so it follows SITB_DENUM. From column 21, 4 characters of arrow
  // and at most 52 of name end at column 76, level with the dashed lines.
  s.name_say = ui::make_record({Value(1), Value(21), ui::native([](std::span<const Value>) {
                                  return Value("--> " + xb::rt().vars.get("SITB_DENUM").str_or().substr(0, 52));
                                }),
                                Value("")});
  f.items().arr().items.push_back(s.name_say);
  f.say(2, 1, "Cod corelatie:");
  s.codc = f.field(2, 16, variable_block("CORB_CODC"), "CORB_CODC", "@!", codes, [&s] { return correlation_rule(s); });
  f.say(4, 1, std::string(76, '-'));
  f.say(5, 1, "Corelatie:");
  f.field(7, 1, variable_block("CORB_ST"), "CORB_ST", "@S76", others, [] { return term_rule("CORB_ST"); });
  f.field(8, 1, variable_block("CORB_REL"), "CORB_REL", "XX", others, [] { return operator_check(text_of("CORB_REL")); },
          ui::native([](std::span<const Value>) { return Value(operators_help()); }));
  f.field(9, 1, variable_block("CORB_DR"), "CORB_DR", "@S76", others, [] { return term_rule("CORB_DR"); });
  f.say(11, 1, std::string(76, '-'));
  f.say(12, 1, "Conditie (daca):");
  // "@S76" scrolls the 202 characters within 76 columns. A condition too long to edit is skipped
  // whatever the operation, which goes together with put_condition leaving the parts alone.
  f.field(14, 1, variable_block("CORB_COND"), "CORB_COND", "@S76", s.condition_editable ? others : ui::form::kSkipped,
          [] { return condition_check(text_of("CORB_COND")); });
  const xb::Screen& scr = xb::screen();
  return f.window(title_prefix(op) + kForm, 2, 0, scr.max_row() - 2, scr.max_col());
}

// The buffer and its extra PRIVATE variables for one screen.
struct Buffer {
  // The record is built before the extra variables, and both must exist before read_current or
  // take_condition assigns to them. They end with the buffer, so nested screens do not disturb
  // each other's values.
  explicit Buffer(const char* op) : record("corb", op), extra{"CORB_COND", "SITB_DENUM", "SITB_NB_UPD"} {}
  RecordScreen record;
  xb::PrivateFrame extra;
};

// The order matters: the statement lookup and the condition text both use fields that the read has
// just filled.
void read_current(Screen& s) {
  s.record.read();
  take_statement(s.record.get("CODS").str_or());
  s.take_condition();
}

}  // namespace

bool CORB_VIEW() {
  Buffer b("V");
  if (!b.record.allowed() || !has_record("corb")) return true;
  Screen s(b.record);
  // The page function reads the record anew each time it is called, so a move in the browse shows
  // fresh values and a new form.
  view_pages(
      [&s] {
        read_current(s);
        const Value form = form_of(s);
        ui::H_BEGWINDOW(form);
        return form;
      },
      browse_var(), [] {});
  return true;
}

bool CORB_EDIT() {
  Buffer b("E");
  if (!b.record.allowed() || !has_record("corb")) return true;
  Screen s(b.record);
  read_current(s);
  // A form left without accepting returns before put_condition and save, so nothing is written.
  // The result is true in both cases.
  if (!ui::H_POPUPWINDOW(form_of(s)).logical_or(false)) return true;
  s.put_condition();
  b.record.save(s.parent());
  return true;
}

bool CORB_ADD(std::string_view sub_operation) {
  Buffer b("A");
  if (!b.record.allowed()) return true;
  // Set up before the form opens, and told of the new record only when the add reports Saved; a
  // cancelled or refused add does not reach that call.
  BrowsedAdd around("corb", browse_var());
  Screen s(b.record);
  s.copying = sub_operation == "o";
  // A copy starts from the current record with its own update counter back at 0, while the
  // statement's counter stays as read. A blank add zeroes both, and the statement rule fetches the
  // real counter once a code is entered.
  if (s.copying && has_record("corb")) {
    read_current(s);
    b.record.set("NB_UPD", Value(0));
  } else {
    b.record.blank();
    s.take_condition();
    assign("SITB_DENUM", Value(""));
    assign("SITB_NB_UPD", Value(0));
  }
  if (!ui::H_POPUPWINDOW(form_of(s)).logical_or(false)) return true;
  s.put_condition();
  // Built after the form closes, because the codes may have been changed there.
  const std::string key = corb_key(text_of("CORB_CODS"), text_of("CORB_CODC"));
  if (b.record.add(key, s.parent()) == SaveResult::Saved) around.added();
  return true;
}

bool CORB_DELETE() {
  Buffer b("D");
  if (!b.record.allowed() || !has_record("corb")) return true;
  Screen s(b.record);
  read_current(s);
  const Value form = form_of(s);
  // Shows the record without letting it be edited, so the user sees what the question is about.
  // The window is closed whether or not the deletion is confirmed.
  ui::H_BEGWINDOW(form);
  if (confirm_delete()) b.record.remove(s.parent());
  ui::H_ENDWINDOW(form);
  return true;
}

bool CORB_ALL() {
  TableWindow w;
  w.alias = "corb";
  w.title = "Corelatii";
  xb::ArrayPtr commands = xb::make_array();
  auto add = [&](const char* text, Value act) { commands->items.push_back(ui::H_NEWBCMD(Value(text), act)); };
  // These commands work on the current correlation and so go through on_record. "Creare" uses the
  // plain action, since a blank record can be added to an empty table.
  add("Vizualizare ", on_record([] { return CORB_VIEW(); }));
  add("Modificare ", on_record([] { return CORB_EDIT(); }));
  commands->items.push_back(ui::H_NEWBCMD(
      Value("Adaugare "), Value(xb::make_array({ui::H_NEWPCMD(Value("Creare "), action([] { return CORB_ADD("r"); })),
                                                ui::H_NEWPCMD(Value("Copiere"), on_record([] { return CORB_ADD("o"); }))}))));
  // Does its own test for a current record and beeps when there is none, before any screen is
  // built.
  const Value single = action([] {
    if (!has_record("corb")) return ui::H_BEEPKEY();
    return CORB_DELETE();
  });
  // The browse is looked up when the command runs, not here: the window that owns it has not been
  // opened yet.
  commands->items.push_back(ui::H_NEWBCMD(
      Value("Stergere "),
      Value(xb::make_array({ui::H_NEWPCMD(Value("Individuala"), single),
                            ui::H_NEWPCMD(Value("Selectiva"), on_record([] { return CORB_SDELETE(browse_var()); }))}))));
  add("Listare selectiva ", action([] { return CORB_PRINT(browse_var()); }));
  add("Esc-revenire ", ui::returning(Value(false)));
  const Value statements_help = ui::native([](std::span<const Value>) {
    return Value(HLP_SITB(Value(), Value(), Value(), Value(false)));
  });
  const Value operators = ui::native([](std::span<const Value>) { return Value(operators_help()); });
  // The two term columns show the first 32 characters, matching their centred headings. The
  // statement and operator columns carry the same helps as the form fields.
  w.columns = Value(xb::make_array({
      column("", "CODS+CODC", "", 1, "N"),
      column("Sit.", "CODS", "H_FDOT(v, t)", 1, "", statements_help),
      column("Cor.", "CODC", "H_FNAME(v, t)"),
      column(ui::H_PADC(Value("Termen stinga"), 32), "LEFT(ST, 32)", "H_FNAME(v, t)"),
      column("Op", "REL", "H_FDOT(v, t)", 0, "", operators),
      column(ui::H_PADC(Value("Termen dreapta"), 32), "LEFT(DR, 32)", "H_FNAME(v, t)"),
  }));
  w.commands = Value(commands);
  run_table_window(w);
  return true;
}

bool OP_CORB(const Value& operation, const Value& sub_operation) {
  EntryOperations ops;
  ops.view = [] { CORB_VIEW(); };
  ops.edit = [] { CORB_EDIT(); };
  ops.remove = [] { CORB_DELETE(); };
  ops.add = [](const std::string& sub) { CORB_ADD(sub); };
  ops.window = [](const std::string&) { CORB_ALL(); };
  // Names "sitb" beside "corb" because every screen also looks up the statement, for its name and
  // for the counter used in saving.
  return run_entry({"corb", "sitb"}, operation, sub_operation, ops);
}

void register_correlation_functions(xb::Registry& r) {
  r.add("OP_CORB", [](xb::Args& a) { return Value(OP_CORB(a[0], a[1])); });
  r.add("CORB_ALL", [](xb::Args&) { return Value(CORB_ALL()); });
  r.add("CORB_VIEW", [](xb::Args&) { return Value(CORB_VIEW()); });
  r.add("CORB_EDIT", [](xb::Args&) { return Value(CORB_EDIT()); });
  r.add("CORB_ADD", [](xb::Args& a) { return Value(CORB_ADD(a.str(0))); });
  r.add("CORB_DELETE", [](xb::Args&) { return Value(CORB_DELETE()); });
  // A call without a browse falls back to the one in X_WFILE; the list below does the same.
  r.add("CORB_SDELETE", [](xb::Args& a) { return Value(CORB_SDELETE(a[0].is_nil() ? browse_var() : a[0])); });
  r.add("CORB_PRINT", [](xb::Args& a) { return Value(CORB_PRINT(a[0].is_nil() ? browse_var() : a[0])); });
}

}  // namespace statements::screens
