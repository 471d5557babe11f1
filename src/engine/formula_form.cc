/*
 * Shows, adds, copies, edits and deletes one formula row of "cmpf" for the field and kind held in
 * context variables. Each operation builds a FormulaScreen, whose record buffer and private
 * variables are edited in place by the form's fields. Its read or init must run before
 * formula_form, because the export form takes its height and labels from what they leave there.
 * Export operands live in two arrays while the form is open, and compose packs them into FCALC
 * just before the write. OP_CMPF picks the operation, and saves, adds and deletes share a step
 * that resets the loaded field descriptors.
 */
#include "engine/formula_form.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "engine/catalog_layouts.h"
#include "engine/formula_catalog_reads.h"
#include "engine/formula_texts.h"
#include "framework/services/access.h"
#include "framework/services/catalog.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/drivers.h"
#include "framework/ui/form/cargo.h"
#include "framework/ui/form/record_buffer.h"
#include "framework/ui/form/record_pages.h"
#include "framework/ui/guards.h"
#include "framework/ui/keys.h"
#include "framework/ui/messages.h"
#include "framework/ui/window.h"
#include "reference/dictionary_lookup.h"
#include "reference/dictionary_pick.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/setting_guard.h"
#include "xbase/table/areas.h"
#include "xbase/table/exact_lookup.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"
#include "xbase/variables.h"

namespace engine {

namespace {

using services::SaveResult;
using ui::form::FormItems;
using ui::form::RecordBuffer;
using xb::Value;
using xb::table::WorkArea;

// FormulaScreen puts these four names in its private frame, and the export form's fields and
// checks reach the arrays through them.
constexpr const char* kFirstOperands = "CMPF_1AOPER";
constexpr const char* kSecondOperands = "CMPF_2AOPER";
constexpr const char* kTitles = "CMPF_ATITLE";
constexpr const char* kShownColumns = "CMPF_NRFEXP";

// A variable that does not exist reads as NIL, so each caller can supply its own default.
Value formula_context_var(std::string_view name) {
  return xb::rt().vars.exists(name) ? xb::rt().vars.get(name) : Value();
}

WorkArea& cmpf_area() { return xb::table::aliased_table("cmpf"); }

bool formula_compiles(const std::string& text) { return xb::try_compile(text) != nullptr; }

// The condition field of the kind, as CMPS describes it.
struct ConditionFacts {
  std::string id;         // trimmed; "" when the field has none of this kind
  // False both when there is no condition field and when its id has no row in "cmps"; an empty id
  // tells the first case from the second.
  bool catalogued = false;
  char type = 'C';
  int width = 30;
  std::string rubric;     // trimmed
};

// The kind is part of the variable's name: a blank kind reads CMPS_COND, a kind "E1" would read
// CMPS_E1COND. An id that is not in "cmps" keeps the defaults, type C and width 30.
ConditionFacts condition_facts() {
  ConditionFacts f;
  f.id = xb::trim(formula_context_var("CMPS_" + xb::trim(formula_kind()) + "COND").str_or());
  if (f.id.empty()) return f;
  WorkArea* cmps = xb::table::work_areas().find("cmps");
  if (cmps == nullptr) return f;
  {
    const xb::table::ExactLookup row(*cmps, Value(xb::padded(f.id, 6)));
    if (row.found()) {
      f.catalogued = true;
      const std::string type = std::string(cmps->raw(cmps->field_index("TIP")));
      f.type = type.empty() ? 'C' : type[0];
      // Thirty is the room TIPF has in the key, so a width of 45 is cut to 30, and a width of 0 is
      // raised to 1 to leave something to type in.
      f.width = std::clamp(static_cast<int>(cmps->get(cmps->field_index("LGE")).num_or(30)), 1, 30);
      f.rubric = xb::trim(cmps->raw(cmps->field_index("RUBR")));
    }
  }
  return f;
}

// Six characters of field, two of kind and thirty of condition value make a key of 38. A value
// typed at width 4 must be filled with blanks to 30 here, or it would not match the stored row.
std::string formula_key(const std::string& tipf) {
  return formula_field_id() + formula_kind() + xb::padded(tipf, 30);
}

// Whether a formula with the key exists; the catalog's record stays.
bool formula_exists(const std::string& key) {
  return xb::table::ExactLookup(cmpf_area(), Value(key)).found();
}

// Gives 0 when the table has no FCALC; fits then refuses any export text that is not empty.
int fcalc_width() {
  WorkArea& a = cmpf_area();
  const int i = a.field_index("FCALC");
  return i < 0 ? 0 : a.fields().at(static_cast<std::size_t>(i)).length;
}

Value operand_array(const ExportOperands& texts) {
  std::vector<Value> out;
  for (const std::string& t : texts) out.emplace_back(t);
  return Value(xb::make_array(std::move(out)));
}

// An item that is not a string becomes an empty text instead of being dropped, so that each
// operand keeps its column number.
std::vector<std::string> operand_texts(const char* variable) {
  std::vector<std::string> out;
  const Value v = formula_context_var(variable);
  if (!v.is_array()) return out;
  for (const Value& t : v.arr().items) out.push_back(t.is_string() ? t.str() : std::string());
  return out;
}

// One formula's screen and what its rules share.
struct FormulaScreen {
  // The private frame is a member so that the operand arrays last as long as the screen. The
  // form's blocks refer to this object, so it must outlive the form's run.
  explicit FormulaScreen(std::string_view op)
      : buffer("cmpf", op), frame{kFirstOperands, kSecondOperands, kTitles, kShownColumns} {
    exporting = !xb::trim(formula_kind()).empty();
    condition = condition_facts();
  }
  RecordBuffer buffer;
  xb::PrivateFrame frame;
  bool exporting = false;
  bool malformed = false;  // the stored export text could not be read
  ConditionFacts condition;

  int condition_width() const { return condition.catalogued ? condition.width : 30; }
  std::string tipf() const { return buffer.get("TIPF").str_or(); }

  void read_lists() {
    const std::string stored = buffer.get("FCALC").str_or();
    ExportOperands empty;
    empty.fill(std::string(kExportOperandWidth, ' '));
    const std::optional<ExportOperands> one = read_export_operands(stored, 1), two = read_export_operands(stored, 2);
    malformed = !one || !two;
    // If either list cannot be read, both are shown empty, so that operands from a half-read text
    // are not mixed with blank ones.
    const ExportOperands first = malformed ? empty : *one;
    const ExportOperands second = malformed ? empty : *two;
    const ExportTitles titles = CMPE_GETTITLE(formula_kind(), true);
    xb::rt().vars.assign(kFirstOperands, operand_array(first));
    xb::rt().vars.assign(kSecondOperands, operand_array(second));
    std::vector<Value> t;
    for (const std::string& s : titles) t.emplace_back(s);
    xb::rt().vars.assign(kTitles, Value(xb::make_array(std::move(t))));
    // Comes after the titles and both operand lists because the number of columns shown depends on
    // all three.
    xb::rt().vars.assign(kShownColumns, Value(shown_export_columns(titles, first, second)));
  }

  // CMPF_READ.
  void read() {
    buffer.read();
    // The picture in condition_field has exactly this many places, so the stored value is brought
    // to the same length before it is shown.
    if (condition.catalogued) buffer.set("TIPF", Value(xb::padded(tipf(), static_cast<std::size_t>(condition.width))));
    if (exporting) read_lists();
  }
  // CMPF_INIT.
  void init() {
    buffer.blank();
    buffer.set("COMP", Value(formula_field_id()));
    buffer.set("FEXP", Value(formula_kind()));
    // Without a condition field the value is set to the any-condition text at once, since the form
    // will not ask for it; otherwise it starts as blanks of the field's width.
    buffer.set("TIPF", Value(condition.id.empty() ? kAnyCondition
                                                  : std::string(static_cast<std::size_t>(condition_width()), ' ')));
    buffer.set("NB_UPD", Value(0));
    if (exporting) {
      // read_lists takes its operands from FCALC, so the field is emptied before the call.
      buffer.set("FCALC", Value(std::string()));
      read_lists();
    }
  }

  // The stored text of an export formula.
  std::string export_text() const {
    return write_export_formula(operand_texts(kFirstOperands), operand_texts(kSecondOperands));
  }
  // The form's last check: the export text fits FCALC.
  bool fits() const {
    // A calculation formula passes at once. For an export with an FCALC of 500 characters, a text
    // of 500 passes and one of 501 brings the message.
    if (!exporting || static_cast<int>(export_text().size()) <= fcalc_width()) return true;
    ui::H_MESERR("Eroare formule de export: depasire spatiu disponibil !", 0.0);
    return false;
  }
  // CMPF_WRITE's part before the buffer is written.
  void compose() {
    // Must run before a save or an add: edits to the operands stay in the arrays, and without this
    // step FCALC would be written as it was when the form opened.
    if (exporting) buffer.set("FCALC", Value(export_text()));
  }

  // Gives the message to show, or an empty text when the value is accepted. The duplicate test
  // comes first so that it also covers a value of only "~", which then passes without the
  // dictionary. For a rubric, the rubric itself must exist before the term is looked up under it.
  std::string condition_rule() const {
    const std::string value = tipf();
    if (formula_exists(formula_key(value))) return "Formula EXISTENTA !";
    if (only_tildes(value, static_cast<std::size_t>(condition_width()))) return "";
    if (condition.rubric.empty()) return "";
    if (!reference::VF_DICT(xb::padded(condition.rubric, 12)).found) return "Termen inexistent !";
    WorkArea* dict = xb::table::work_areas().find("dict");
    const int width = dict == nullptr ? 0 : reference::dict_term_width(*dict);
    xb::SettingGuard exact(xb::rt().settings.softseek, false);
    // The key is the rubric in 12 characters and the value padded to the dictionary's term width,
    // so a term width of 30 gives 42 characters. A width of 0 refuses the value.
    if (width <= 0 || !reference::VF_DICT(xb::padded(condition.rubric, 12) + xb::padded(value, static_cast<std::size_t>(width))).found) {
      return "Termen inexistent !";
    }
    return "";
  }
};

std::string formula_form_prefix(std::string_view op) {
  return op == "V" ? "VIZUALIZARE " : op == "E" ? "MODIFICARE " : op == "A" ? "ADAUGARE " : op == "D" ? "STERGERE " : "";
}

// The rubric is captured by value because the block is called later, while the form runs. The
// fourth argument is a block that gives back the term it receives unchanged.
Value term_help(const std::string& rubric) {
  return ui::native([rubric](std::span<const Value>) {
    const Value args(xb::make_array({Value(), Value(), Value(), xb::eval_text("{|t| t}"), Value(xb::padded(rubric, 12)),
                                     Value(), Value(true)}));
    return Value(reference::HELP_DICT(args));
  });
}

// The condition value's field, shared by both screens.
void condition_field(FormItems& f, FormulaScreen& s, int row, int label_col, int id_col, int value_col, bool typed) {
  // Unless typed is set the field is only shown. An edit depends on this, because condition_rule
  // would find the record's own key and refuse it as a duplicate.
  f.say(row, label_col, "Conditia:");
  f.say(row, id_col, xb::padded(s.condition.id, 6) + " = ");
  std::string picture = "@X";
  // A field of type C and width 4 gets "!!!!", which turns letters to capitals; another type gets
  // "XXXX", which takes them as typed.
  if (s.condition.catalogued) picture = std::string(static_cast<std::size_t>(s.condition.width), s.condition.type == 'C' ? '!' : 'X');
  const bool rubric = typed && !s.condition.rubric.empty();
  f.field(row, value_col, ui::form::variable_block(s.buffer.variable("TIPF")), s.buffer.variable("TIPF"), picture,
          typed ? ui::form::kNotFilled : ui::form::kSkipped, [&s] { return s.condition_rule(); },
          rubric ? term_help(s.condition.rubric) : Value(),
          rubric ? "F1 - termenii rubricii " + s.condition.rubric : std::string());
}

Value calculation_form(FormulaScreen& s, bool condition_typed) {
  const std::string op = s.buffer.operation();
  const int right = xb::screen().max_col() - 5;
  const int width = right - 5 + 1;
  FormItems f;
  condition_field(f, s, 1, 3, 21, 30, condition_typed);
  f.say(3, 3, "Formula calcul:");
  // With max_col 79, right is 74 and width 70, so up to 47 characters show and a longer formula
  // scrolls. At least one place is kept even when FCALC is missing.
  const int shown = std::max(1, std::min(width - 23, fcalc_width()));
  // An edit starts with the stored formula counted as valid and an add with the field not filled;
  // view and delete pass over it.
  const int status = op == "E" ? ui::form::kValid : op == "A" ? ui::form::kNotFilled : ui::form::kSkipped;
  f.field(3, 21, ui::form::variable_block(s.buffer.variable("FCALC")), s.buffer.variable("FCALC"),
          "@S" + std::to_string(shown), status,
          [&s] {
            const std::string t = xb::trim(s.buffer.get("FCALC").str_or());
            return t.empty() || formula_compiles(t) ? std::string() : std::string("Formula eronata !");
          },
          xb::eval_text("{|| HLP_FORMULE(NIL, NIL, 'ctfap')}"));
  return f.window(formula_form_prefix(op) + "FORMULA", 7, 5, 15, right);
}

// Builds its rows from the titles and column count that read_lists left in the private variables,
// so that must have run for the current record.
Value export_form(FormulaScreen& s, bool condition_typed) {
  const std::string op = s.buffer.operation();
  const xb::Screen& scr = xb::screen();
  const int max_col = scr.max_col();
  const int shown = static_cast<int>(formula_context_var(kShownColumns).num_or(0));
  // Centres a window of shown + 8 rows. With max_row 24 and 5 columns, 11 / 2.0 + 0.5 gives top 6
  // and the last row 18, leaving six rows above and six below.
  const int top = std::max(0, static_cast<int>((scr.max_row() - shown - 8) / 2.0 + 0.5));
  int first_width = 25, second_width = max_col - 63;
  // Up to max_col 88 the first operand keeps 25 places and the second takes the rest, 16 at
  // max_col 79. Above that they share equally, 40 each at max_col 119, and stop at 100.
  if (max_col > 88) first_width = second_width = std::min(100, (max_col - 38) / 2);
  second_width = std::max(1, second_width);
  FormItems f;
  condition_field(f, s, 1, 1, 26, 35, condition_typed);
  const Value titles = formula_context_var(kTitles);
  const int first_status = op == "E" ? ui::form::kValid : op == "A" ? ui::form::kNotFilled : ui::form::kSkipped;
  const int second_status = op == "E" || op == "A" ? ui::form::kValid : ui::form::kSkipped;
  const auto operand = [&](int i, const char* list, int col, int width, int status) {
    f.field(2 + i, col, ui::form::element_block(list, i), std::string(list) + "[" + std::to_string(i) + "]",
            "@S" + std::to_string(width), status,
            [list, i] {
              // Read from the variable at each check, because the form edits the array element in
              // place and a copy taken now would go stale.
              const Value v = formula_context_var(list);
              const std::string t = v.is_array() ? v.arr().at1(static_cast<std::size_t>(i)).str_or() : std::string();
              return export_operand_message(t, formula_compiles);
            },
            xb::eval_text("{|| HLP_FORMULE(NIL, NIL, 'ctfap')}"));
  };
  for (int i = 1; i <= shown; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%2d", i);
    const std::string title = titles.is_array() ? titles.arr().at1(static_cast<std::size_t>(i)).str_or() : std::string();
    std::string label = number;
    // Number, ". ", 28 characters of title and ":" make 33 characters, so a label from column 1
    // ends at 33 and leaves one blank before the operand at 35.
    label.append(". ").append(xb::padded(title, 28)).append(":");
    f.say(2 + i, 1, label);
    operand(i, kFirstOperands, 35, first_width, first_status);
  }
  // A loop of its own puts the second operands after all the first ones in the form's field order.
  for (int i = 1; i <= shown; ++i) operand(i, kSecondOperands, 35 + first_width + 1, second_width, second_status);
  const Value form = f.window(formula_form_prefix(op) + "FORMULA EXPORT", top, 0, top + shown + 8 - 1, max_col);
  if (op == "E" || op == "A") {
    // Both finishing keys share this check, so neither ends the form with a text too long for
    // FCALC.
    const Value accept = ui::native([&s](std::span<const Value>) { return Value(s.fits()); });
    ui::H_SETEXITKEY(form, ui::H_NEWKEY(Value(xb::key::kEnter), "Enter      - Terminare (numai pe ultimul cimp)", accept));
    ui::H_SETEXITKEY(form, ui::H_NEWKEY(Value(xb::key::kCtrlW), "Ctrl W     - Terminare", accept));
  }
  return form;
}

Value formula_form(FormulaScreen& s, bool condition_typed = false) {
  return s.exporting ? export_form(s, condition_typed) : calculation_form(s, condition_typed);
}

// The browse stands on the catalog's current record, at once.
void show_formula(bool last_line) {
  const Value browse = formula_browse();
  // An operation can run without a formula browse in the context, and then there is nothing to
  // place.
  if (!ui::browse::is_browse(browse)) return;
  if (last_line) {
    ui::Window w(browse);
    w.set_data_at(12, w.data_at(7));
  }
  ui::browse::HF_REFRPOS(browse, cmpf_area().recno(), true);
}

// The same steps go to save, add and remove, so each kind of change drops descriptors that may
// still carry the old formula.
services::SaveSteps formula_steps() {
  services::SaveSteps steps;
  steps.after_write = [] { reset_current_descriptors(); };
  return steps;
}

// Writing to a catalog opened read-only signals an invalid key.
bool formulas_read_only() {
  const int slot = services::slot_of("cmpf");
  // A "cmpf" without a slot counts as read-only too.
  return slot == 0 || services::slot_mode(slot) == "R";
}

}  // namespace

// Kept at six characters so that it can be joined with the kind into the start of the key; a
// missing variable gives six blanks.
std::string formula_field_id() { return xb::padded(formula_context_var("CMPS_COMP").str_or(), 6); }

// A missing variable gives two blanks, so calculation formulas are the default kind.
std::string formula_kind() { return xb::padded(formula_context_var("X_FISEXP").str_or("  "), 2); }

Value formula_browse() { return formula_context_var(kFormulaBrowseVariable); }

// View, edit, delete and copy start with this test because the browse may stand on no row at all.
// A deleted row counts as none while the runtime hides deleted records.
bool on_context_formula() {
  WorkArea& a = cmpf_area();
  if (a.eof() || a.lastrec() == 0 || (xb::rt().settings.deleted && a.deleted())) return false;
  const std::string key = std::string(a.raw(a.field_index("COMP"))) + std::string(a.raw(a.field_index("FEXP")));
  return key == formula_field_id() + formula_kind();
}

bool CMPF_VIEW() {
  const ui::AreaSelection selected("cmpf");
  if (!on_context_formula()) return true;
  FormulaScreen s("V");
  if (!s.buffer.allowed()) return true;
  const Value browse = formula_browse();
  // The first block reads and builds a new form each time it is called, since the operands and the
  // number of export columns can differ from row to row. The last one tells whether the current
  // record still belongs to the context.
  ui::form::view_pages(
      [&s] {
        s.read();
        const Value form = formula_form(s);
        ui::H_BEGWINDOW(form);
        return form;
      },
      ui::browse::is_browse(browse) ? browse : Value(), [] {}, true, [] { return on_context_formula(); });
  show_formula(false);
  return true;
}

bool CMPF_EDIT() {
  const ui::AreaSelection selected("cmpf");
  if (!on_context_formula()) return true;
  if (formulas_read_only()) return ui::H_BEEPKEY(), true;
  FormulaScreen s("E");
  if (!s.buffer.allowed()) return true;
  s.read();
  // A stored text that cannot be read shows empty operands, typed anew.
  if (s.malformed) ui::H_MESERR("de structura in formula de export !", 0.0);
  // The condition is not typed in an edit, so the key stays the same and no uniqueness test is
  // needed. If the form is left or the text does not fit, the row keeps its old contents.
  if (ui::H_POPUPWINDOW(formula_form(s)).logical_or(false) && s.fits()) {
    s.compose();
    s.buffer.save(formula_steps());
  }
  show_formula(false);
  return true;
}

bool CMPF_ADD(std::string_view sub_operation) {
  const ui::AreaSelection selected("cmpf");
  // "o" fills the new record from the current formula, so it needs one to stand on; other values
  // start from init.
  const bool copy = sub_operation == "o";
  if (copy && !on_context_formula()) return ui::H_BEEPKEY(), true;
  if (formulas_read_only()) return ui::H_BEEPKEY(), true;
  FormulaScreen s("A");
  if (!s.buffer.allowed()) return true;
  if (copy) {
    s.read();
    // The copy becomes a record of its own, so its update counter starts at 0 as after init.
    s.buffer.set("NB_UPD", Value(0));
  } else {
    s.init();
  }
  // Made before the form opens, and told of the new row only once the save has succeeded.
  ui::form::BrowsedAdd around("cmpf", formula_browse(), true);
  const bool typed = !s.condition.id.empty();
  if (!ui::H_POPUPWINDOW(formula_form(s, typed)).logical_or(false) || !s.fits()) {
    show_formula(false);
    return true;
  }
  s.compose();
  const std::string key = formula_key(s.tipf());
  services::SaveSteps steps = formula_steps();
  // Repeats the form's duplicate test during the save, since the form may have stood open for a
  // long time. It also covers an add whose condition was not typed and so never went through
  // condition_rule.
  steps.checks = [key] {
    if (!formula_exists(key)) return true;
    ui::H_MESERR("Formula existenta. ADAUGARE ABANDONATA !", 0.0);
    return false;
  };
  if (s.buffer.add([] { return false; }, services::UniqueKey{1, Value(key)}, steps) == SaveResult::Saved) {
    around.added();
    show_formula(true);
  }
  return true;
}

bool CMPF_DELETE() {
  const ui::AreaSelection selected("cmpf");
  if (!on_context_formula()) return true;
  if (formulas_read_only()) return ui::H_BEEPKEY(), true;
  FormulaScreen s("D");
  if (!s.buffer.allowed()) return true;
  s.read();
  const Value form = formula_form(s);
  // The form only stands behind the question and is closed again before the row is removed.
  ui::H_BEGWINDOW(form);
  const bool confirmed = ui::form::confirm_delete();
  ui::H_ENDWINDOW(form);
  WorkArea& a = cmpf_area();
  if (confirmed && s.buffer.remove(formula_steps()) == SaveResult::Saved) {
    // Moves to the row after the deleted one. If that belongs to another field or kind, as after
    // deleting the last of three formulas, the soft seek goes back to the first one left, or to
    // the next key when none is.
    a.skip(1);
    if (!on_context_formula()) {
      xb::SettingGuard soft(xb::rt().settings.softseek, true);
      a.seek(Value(formula_field_id() + formula_kind()), true);
    }
  }
  show_formula(false);
  return true;
}

// Every path answers true, also when access is refused or the letter is unknown. A NIL
// sub-operation becomes "r", a plain add.
bool OP_CMPF(const Value& operation, const Value& sub_operation) {
  const ui::AreaSelection selected("cmpf");
  if (!services::X_ACCESTEST()) return true;
  const std::string op = operation.str_or();
  if (op == "V") return CMPF_VIEW();
  if (op == "A") return CMPF_ADD(sub_operation.str_or("r"));
  if (op == "E") return CMPF_EDIT();
  if (op == "D") return CMPF_DELETE();
  return true;
}

}  // namespace engine
