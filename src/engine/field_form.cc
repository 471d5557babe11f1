/*
 * Shows one field's catalog row as a form and saves, deletes, opens or closes it. field_screen and
 * field_delete fill a FieldScreen, and field_form builds a window whose rules are that object's
 * methods. The rules read and change the same record buffer: a new type resets the width, and a
 * rubric can set it. Saving therefore runs them again in form order and takes the field's shape
 * afterwards. The catalog must be the selected area while a save or delete runs, and the earlier
 * area is selected again after it.
 */
#include "engine/field_form.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "engine/engine_files.h"
#include "engine/field_ids.h"
#include "engine/field_reference_pick.h"
#include "engine/field_references.h"
#include "engine/field_rename.h"
#include "engine/field_restructure.h"
#include "engine/field_save.h"
#include "engine/field_window.h"
#include "engine/field_titles.h"
#include "engine/field_validators.h"
#include "engine/formula_pane.h"
#include "framework/services/catalog.h"
#include "framework/services/table_access.h"
#include "framework/ui/drivers.h"
#include "framework/ui/form/cargo.h"
#include "framework/ui/form/items.h"
#include "framework/ui/form/record_buffer.h"
#include "framework/ui/form/record_pages.h"
#include "framework/ui/keys.h"
#include "framework/ui/messages.h"
#include "framework/ui/question.h"
#include "framework/ui/table_window.h"
#include "framework/ui/window.h"
#include "reference/dictionary_lookup.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/exact_lookup.h"
#include "xbase/term/keyboard.h"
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

WorkArea& cmps_area() { return xb::table::aliased_table("cmps"); }

// The first character in upper case. The fallback serves an empty text only; a leading blank is
// returned as a blank.
char first_char(const Value& v, char fallback = ' ') {
  const std::string s = v.str_or();
  return s.empty() ? fallback : static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
}

// The catalog's row of an id (any file), sought exactly; the record stays.
struct CatalogField {
  char type = 'C';
  int width = 0;
};
// A blank id gives no row without a search.
std::optional<CatalogField> catalog_field(std::string_view id) {
  WorkArea& a = cmps_area();
  if (xb::trim(id).empty()) return std::nullopt;
  // The key is six places wide, so a shorter id is filled with blanks before the exact search.
  const xb::table::ExactLookup row(a, Value(xb::padded(id, 6)));
  if (!row.found()) return std::nullopt;
  return CatalogField{first_char(a.get(a.field_index("TIP")), 'C'),
                      static_cast<int>(a.get(a.field_index("LGE")).num_or(0))};
}

// Compiles without evaluating, so a formula can pass here and still fail when it runs.
bool compiles(const std::string& text) { return xb::try_compile(text) != nullptr; }

// Whether the field has calculation or export formulas.
bool has_formulas(std::string_view id) {
  // With cmpf not open there is nothing to look in and the answer is no.
  xb::table::WorkArea* cmpf = xb::table::work_areas().find("cmpf");
  if (cmpf == nullptr) return false;
  return xb::table::ExactLookup(*cmpf, Value(xb::padded(id, 6))).found();
}

// The letter given to the record buffer. A copy counts as an add, and a change of marks as an
// edit; field_delete passes its own D.
std::string operation_letter(FieldOperation op) {
  switch (op) {
    case FieldOperation::View: return "V";
    case FieldOperation::Add:
    case FieldOperation::Copy: return "A";
    default: return "E";
  }
}

std::string centred_title(const std::string& text, int width) {
  // For a width of 68 and a text of 30 characters, 19 blanks go before it. A text longer than the
  // width gets none.
  const int left = std::max(0, (width - static_cast<int>(text.size())) / 2);
  return xb::padded(std::string(static_cast<std::size_t>(left), ' ') + text, static_cast<std::size_t>(width));
}

// One field's form with what its rules share.
struct FieldScreen {
  // Members are built in the order they are declared, so the three variables of `frame` exist
  // before the body assigns X_FISEXP. Two blanks there stand for no export.
  FieldScreen(FieldOperation o, std::string_view letter, std::string export_code = {})
      : op(o), buffer("cmps", letter), frame{"CMPS_LRN", "CMPS_RN", "X_FISEXP"}, exp(std::move(export_code)),
        deleting(letter == "D") {
    xb::rt().vars.assign("X_FISEXP", Value(exp.empty() ? std::string("  ") : exp));
  }
  // Changes during the form's life: a saved add or copy goes on as an edit.
  FieldOperation op;
  RecordBuffer buffer;
  xb::PrivateFrame frame;
  std::string exp;  // the export whose condition the form shows ("" none)
  // The code of the current engine file, set after construction and before field_form, whose id,
  // condition and help blocks read it.
  std::string code;
  FieldShape read;  // as read (edit): a width change restructures
  // The type last accepted. type_rule compares with it, so a repeated check does not reset the
  // width again.
  char last_type = 'N';
  // Null until field_form creates the fields, and some stay null in the export form, so users of
  // these pointers test them first.
  xb::GetPtr id_get, type_get, width_get, decimals_get, window_marks_get;
  std::array<xb::GetPtr, 4> list_title_gets;
  xb::GetPtr reference_get;
  std::string last_lrn;  // the reference kind as last accepted

  // The condition column the form shows: COND, or the export's E?COND.
  std::string condition_column() const { return exp.empty() ? std::string("COND") : exp + "COND"; }

  std::string text(const char* f) const { return buffer.get(f).str_or(); }
  int number(const char* f) const { return static_cast<int>(buffer.get(f).num_or(0)); }
  char type() const { return first_char(buffer.get("TIP"), ' '); }
  bool reserved_width() const { return buffer.get("REZL").logical_or(false); }
  std::string lrn() const { return xb::rt().vars.get("CMPS_LRN").str_or(); }
  std::string rn() const { return xb::rt().vars.get("CMPS_RN").str_or(); }

  // The id is filled to six places, so shapes taken at different moments differ only when the
  // field does.
  FieldShape shape() const {
    return {xb::padded(text("COMP"), 6), type(), number("LGE"), number("LGZ")};
  }

  // Folds two catalog columns into a kind and a name: RUBR filled gives D, else FISN filled gives
  // N, else blank. When both are filled RUBR wins.
  void read_reference() {
    const std::string rubric = xb::trim(text("RUBR")), table = xb::trim(text("FISN"));
    xb::rt().vars.assign("CMPS_LRN", Value(std::string(!rubric.empty() ? "D" : !table.empty() ? "N" : " ")));
    xb::rt().vars.assign("CMPS_RN", Value(xb::padded(!rubric.empty() ? rubric : table, 12)));
  }
  // The reverse of read_reference: the column of the kind not chosen is emptied, so a row never
  // keeps both. An alias is cut to its first four characters. Passed to the save functions as
  // their writing step.
  void write_fields() const {
    buffer.write();
    WorkArea& a = cmps_area();
    const std::string l = lrn(), r = rn();
    a.put(a.field_index("RUBR"), Value(l == "D" ? r : std::string()));
    a.put(a.field_index("FISN"), Value(l == "N" ? r.substr(0, 4) : std::string()));
  }

  // No value when the reference is not a rubric or the rubric is not found; width_rule hands that
  // on to width_check.
  std::optional<int> rubric_width() const {
    if (lrn() != "D" || xb::trim(rn()).empty()) return std::nullopt;
    // dict_term_width reads the dict row that VF_DICT leaves current, so the two calls belong
    // together.
    const reference::DictLookup found = reference::VF_DICT(xb::padded(rn(), 12));
    WorkArea* dict = xb::table::work_areas().find("dict");
    if (!found.found || dict == nullptr) return std::nullopt;
    return reference::dict_term_width(*dict);
  }

  // Like the other rules, returns a message to refuse and "" to accept. Existing fields pass
  // unchecked because their id cannot be typed.
  std::string id_rule() {
    if (op != FieldOperation::Add && op != FieldOperation::Copy) return "";
    const std::string id = text("COMP");
    return field_id_message(id, code, catalog_field(id).has_value());
  }
  std::string type_rule() {
    const std::string m = type_message(type());
    if (!m.empty()) return m;
    // A real change of type brings new width and decimals and may blank the window marks at their
    // full length. The statuses follow, since they depend on the type.
    if (type() != last_type) {
      const TypeChange c = type_change(last_type, type(), number("LGE"), number("LGZ"));
      buffer.set("LGE", Value(c.width));
      buffer.set("LGZ", Value(c.decimals));
      if (c.clear_window_marks) buffer.set("FF", Value(std::string(text("FF").size(), ' ')));
      last_type = type();
      refresh_statuses();
    }
    return "";
  }
  std::string width_rule() {
    const WidthCheck c = width_check(type(), number("LGE"), rubric_width());
    if (!c.message.empty()) return c.message;
    // A warning is shown but the width is accepted.
    if (!c.warning.empty()) ui::H_MESWAR(c.warning, 0.0);
    return "";
  }
  std::string decimals_rule() { return decimals_message(type(), number("LGE"), number("LGZ")); }
  std::string condition_rule() {
    const std::string c = text(condition_column().c_str());
    std::optional<ConditionField> found;
    // Without a catalog row `found` stays empty, and condition_message decides what that means.
    if (const auto f = catalog_field(c)) found = ConditionField{f->type, f->width};
    return condition_message(c, code, found);
  }
  std::string lrn_rule() {
    const std::string l = lrn();
    // No reference is accepted for any type, while D and N are accepted for C and T alone.
    const bool known = l == " " || l.empty() || ((type() == 'C' || type() == 'T') && (l == "D" || l == "N"));
    if (!known) return "Eroare, tastati: D sau N !";
    // The comparison with the last kind keeps a repeated check, such as the one in save, from
    // wiping a reference that has just been typed.
    if (l != last_lrn && reference_get) {
      // Another kind of reference: the rubric or alias typed before goes.
      reference_get->var_put(Value(std::string(12, ' ')));
      reference_get->display();
    }
    last_lrn = l;
    return "";
  }
  // Checks the reference against its kind, and for a rubric may also change the field's width.
  std::string rn_rule() {
    const std::string l = lrn(), r = xb::trim(rn());
    if (l == "D") {
      const reference::DictLookup found = reference::VF_DICT(xb::padded(r, 12));
      WorkArea* dict = xb::table::work_areas().find("dict");
      if (!found.found || dict == nullptr) return "Rubrica inexistenta !";
      const bool code_kind = dict->get(dict->field_index("UPPER")).logical_or(false);
      // A field of type C takes only rubrics with the UPPER flag set; type T takes either.
      if (type() == 'C' && !code_kind) return "Rubrica trebuie sa fie de tip cod !";
      const int w = reference::dict_term_width(*dict);
      if (reserved_width()) {
        // A reserved width cannot follow the rubric. With a width of 10, a C field needs a rubric
        // of exactly 10, while a T field accepts 10 or less.
        const bool ok = type() == 'C' ? w == number("LGE") : w <= number("LGE");
        if (!ok) {
          char tail[8];
          std::snprintf(tail, sizeof tail, "%3d", number("LGE"));
          std::string m = "Cimp cu lungime rezervata. Se admit rubrici cu latimea ";
          m.append(type() == 'C' ? "=" : ">=").append(tail).append(" !");
          return m;
        }
      } else if (type() == 'C' || number("LGE") < w) {
        buffer.set("LGE", Value(w));
        if (width_get) width_get->display();
      }
      return "";
    }
    if (l == "N") {
      // An alias is known when its variable fil_<alias> exists.
      return NOMOK(r, [](std::string_view alias) { return xb::rt().vars.exists("fil_" + xb::trim(alias)); })
                 ? ""
                 : "Fisier nomenclator inexistent !";
    }
    // With no kind chosen, a name left in the reference is refused.
    return r.empty() ? "" : "Fisier/Rubrica nu este vid !";
  }
  // A blank formula is valid; any other text must compile.
  std::string initial_rule() {
    const std::string t = xb::trim(text("FINI"));
    return t.empty() || compiles(t) ? "" : "Formula eronata !";
  }

  // The statuses that follow the type (width, decimals, window marks).
  void refresh_statuses() {
    if (op == FieldOperation::View) return;
    const auto set = [](const xb::GetPtr& g, bool typed) {
      if (g) {
        ui::form::H_SETGETSTATUS(Value(std::static_pointer_cast<xb::Object>(g)),
                                 Value(typed ? ui::form::kValid : ui::form::kSkipped), false, true);
      }
    };
    // These forms start with such fields skipped; setting them by type would open them again.
    if (op == FieldOperation::Marks || !exp.empty()) return;
    set(width_get, type() != 'D' && !reserved_width());
    set(decimals_get, (type() == 'N' && !reserved_width()) || type() == 'M');
    set(window_marks_get, type() != 'M');
  }

  // F1 on a list title: all four filled from the name.
  void fill_list_titles() {
    const std::array<std::string, 4> lines = list_title_lines(text("DENUM"), number("LGE"));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const xb::GetPtr& g = list_title_gets[i];
      if (!g) continue;
      g->var_put(Value(lines[i]));
      // The field being edited keeps its own edit buffer, which would otherwise still hold the old
      // text.
      if (g->has_focus()) g->update_buffer();
      g->display();
    }
  }

  // Set for the D letter. field_delete runs as a View, so the title needs this flag to tell the
  // two apart.
  bool deleting;
  // Called after a successful add or copy; may be empty.
  std::function<void()> added;
  bool save();
};

// Checks, writes and prepares the form for another save. False means a check failed or the save
// was refused, and the form stays open; a View returns true at once.
bool FieldScreen::save() {
  if (op == FieldOperation::View) return true;
  // The checks again, the form's own order (a Ctrl W skips fields); with
  // an export code only its condition is typed.
  std::vector<std::string> checks;
  if (exp.empty()) {
    // A braced list is evaluated from left to right, so type_rule resets the width before
    // width_rule checks it, and rn_rule may still change it afterwards.
    checks = {id_rule(), type_rule(), width_rule(), decimals_rule(), condition_rule(), lrn_rule(),
              rn_rule(), validation_formula_message(text("FVAL"), compiles), initial_rule(),
              marks_message(MarkString::Windows, text("FF")),
              marks_message(MarkString::Screens, text("FG")),
              marks_message(MarkString::Lists, text("LL"))};
  } else {
    checks = {condition_rule()};
  }
  // The first message found is shown and the rest are left for the next attempt.
  for (const std::string& m : checks) {
    if (!m.empty()) {
      ui::H_MESERR(m, 0.0);
      return false;
    }
  }
  // The name has no rule of its own, so it is tested here, with an export code as well.
  if (xb::trim(text("DENUM")).empty()) {
    ui::H_MESERR("Lipseste denumirea !  ESC - abandon", 0.0);
    return false;
  }
  // Taken after the checks because they may have changed the width or decimals.
  const FieldShape now = shape();
  xb::table::WorkAreas& w = xb::table::work_areas();
  const int was = w.current_number();
  w.select(w.number_of("cmps"));
  SaveResult r;
  if (op == FieldOperation::Add || op == FieldOperation::Copy) {
    r = save_field_add(now, [this] { write_fields(); });
  } else {
    // The counter read with the row goes along with the edit, and changes_data_table compares the
    // shape as read with the present one.
    r = save_field_edit(buffer.counter(), now, changes_data_table(read, now), [this] { write_fields(); });
  }
  w.select(was);
  if (r != SaveResult::Saved) return r != SaveResult::Refused;  // a refused restructure keeps the form
  if (op == FieldOperation::Add || op == FieldOperation::Copy) {
    if (added) added();
    // The new row begins at counter 0, and a second save from the same form must edit that row
    // instead of adding another. The id and type are closed to typing for the same reason.
    buffer.set("NB_UPD", Value(0));
    op = FieldOperation::Edit;
    buffer.set_operation("E");
    for (const xb::GetPtr& g : {id_get, type_get}) {
      if (g) ui::form::H_SETGETSTATUS(Value(std::static_pointer_cast<xb::Object>(g)), Value(ui::form::kSkipped), false, true);
    }
  } else {
    // The buffer moves to the counter after the one just saved, so a further save from this form
    // starts from the row's new state.
    buffer.set("NB_UPD", Value(services::next_counter(buffer.counter())));
  }
  // The next save compares with what was saved now; without this an unchanged width would count as
  // changed again.
  read = now;
  return true;
}

// Builds the window and stores the field pointers in `s`. The rules and key blocks hold a
// reference to `s`, so the form must be run while that object lives.
Value field_form(FieldScreen& s) {
  const bool viewing = s.op == FieldOperation::View;
  const bool adding = s.op == FieldOperation::Add || s.op == FieldOperation::Copy;
  const bool marks_only = s.op == FieldOperation::Marks;
  const bool exporting = !s.exp.empty();
  // An add asks for the id, the name and the type; the rest starts valid
  // with the new field's defaults. With an export code an edit types the
  // name and that export's condition only.
  const int body = viewing || marks_only || exporting ? ui::form::kSkipped : ui::form::kValid;
  // Differs from `body` in that marks and titles can still be typed when the operation is Marks.
  const int marks = viewing ? ui::form::kSkipped : ui::form::kValid;
  const int name = viewing || marks_only ? ui::form::kSkipped : adding ? ui::form::kNotFilled : ui::form::kValid;
  // Id and type are typed only while the row is new.
  const int key = adding ? ui::form::kNotFilled : ui::form::kSkipped;
  const int condition = exporting && !viewing ? ui::form::kValid : body;
  FormItems f;
  // Ties a field to a variable by name; `own` does the same for a column held in the record
  // buffer.
  const auto field = [&](int row, int col, const std::string& var, const std::string& picture, int status,
                         std::function<std::string()> rule = {}, Value f1 = {}) {
    return f.field(row, col, ui::form::variable_block(var), var, picture, status, std::move(rule), std::move(f1));
  };
  const auto own = [&](int row, int col, const char* name, const std::string& picture, int status,
                       std::function<std::string()> rule = {}, Value f1 = {}) {
    return field(row, col, s.buffer.variable(name), picture, status, std::move(rule), std::move(f1));
  };
  // F1 on a mark string: the definitions of its kind, the one chosen marked.
  const auto marks_help = [](char kind) {
    return xb::eval_text(std::string("{|| HLP_TFL(NIL, NIL, NIL, .T., '") + kind + "')}");
  };
  // F1 that types a text into the field (Ctrl Y first).
  const auto typing_help = [](std::function<std::string()> text) {
    return ui::native([text = std::move(text)](std::span<const Value>) {
      // Keys are queued in this order because Ctrl Y must clear the field before the text arrives.
      // Trailing blanks are cut first.
      xb::keyboard().put(xb::key::kCtrlY);
      xb::keyboard().put_text(xb::rtrim(text()));
      return Value(true);
    });
  };
  // F1 on an id: the file's fields; the catalog stays on the form's row.
  const Value fields_help = ui::native([&s](std::span<const Value>) {
    // The help moves within cmps, so the record number is kept and gone back to afterwards.
    const std::uint32_t at = cmps_area().recno();
    const bool chosen = HLP_CMPS(Value(), Value(), Value(), Value(false), Value(s.code));
    cmps_area().go_to(at);
    return Value(chosen);
  });
  const bool memo = s.type() == 'M';
  f.say(0, 1, "Cimp          :");
  // The picture puts the first two places, where the file code stands, in upper case and takes the
  // other four as typed.
  s.id_get = own(0, 17, "COMP", "!!" + std::string("XXXX"), key, [&s] { return s.id_rule(); },
                 fields_help);
  f.say(0, 26, "Denumire cimp      :");
  own(0, 47, "DENUM", "", name);
  f.say(1, 1, "Tip           :");
  s.type_get = own(1, 17, "TIP", "!", key, [&s] { return s.type_rule(); });
  f.say(1, 26, memo ? "Latime text        :" : "Latime cimp        :");
  s.width_get = own(1, 47, "LGE", "999", body, [&s] { return s.width_rule(); });
  f.say(1, 52, memo ? "Lung.fer.text:" : "     Zecimale:");
  s.decimals_get = own(1, 67, "LGZ", "99", body, [&s] { return s.decimals_rule(); });
  f.say(2, 1, "Cimp conditie :");
  // Shows COND, or for export E1 the column E1COND, through the same rule and help.
  own(2, 17, s.condition_column().c_str(), "@!", condition, [&s] { return s.condition_rule(); },
      fields_help);
  f.say(2, 26, "Dictionar/Nomenclat:");
  field(2, 47, "CMPS_LRN", "!", body, [&s] { return s.lrn_rule(); });
  f.say(2, 50, s.lrn() == "N" ? "Fisier  :" : "Rubrica :");
  s.reference_get = field(2, 60, "CMPS_RN", "@!", body, [&s] { return s.rn_rule(); },
        ui::native([&s](std::span<const Value>) { return Value(HLP_RN(xb::trim(s.lrn()))); }));
  f.say(3, 1, "Formula validare       :");
  own(3, 26, "FVAL", "@S50", body, [&s] { return validation_formula_message(s.text("FVAL"), compiles); });
  f.say(4, 1, "Formula initializare   :");
  own(4, 26, "FINI", "@S50", body, [&s] { return s.initial_rule(); });
  // The export form ends with the formulas; marks and titles are neither shown nor checked there.
  if (!exporting) {
    // A ruler above the mark strings, which start in the same column, to count mark positions by.
    f.say(5, 26, "12345678901234567890");
    f.say(6, 1, "Fereastra fisier       :");
    s.window_marks_get = own(6, 26, "FF", "@!", memo ? ui::form::kSkipped : marks,
                             [&s] { return marks_message(MarkString::Windows, s.text("FF")); }, marks_help('2'));
    f.say(6, 48, "Titlu:");
    own(6, 55, "TF", "@S20", marks, {},
        typing_help([&s] { return browse_column_title(s.text("DENUM"), s.number("LGE")); }));
    f.say(7, 1, "Fereastra articol      :");
    own(7, 26, "FG", "@!", marks, [&s] { return marks_message(MarkString::Screens, s.text("FG")); }, marks_help('3'));
    f.say(7, 48, "Titlu:");
    own(7, 55, "TG", "", marks, {}, typing_help([&s] { return screen_label(s.text("DENUM")); }));
    f.say(8, 1, "Lista                  :");
    own(8, 26, "LL", "@!", marks, [&s] { return marks_message(MarkString::Lists, s.text("LL")); }, marks_help('5'));
    const Value fill_titles = ui::native([&s](std::span<const Value>) {
      s.fill_list_titles();
      return Value(true);
    });
    // The titles TL1 to TL4 go on rows 8 to 11 and into places 0 to 3 of the array. They share one
    // F1 block, which fills the four together.
    for (int i = 1; i <= 4; ++i) {
      f.say(7 + i, 48, "Titlu:");
      s.list_title_gets[static_cast<std::size_t>(i - 1)] =
          own(7 + i, 55, ("TL" + std::to_string(i)).c_str(), "@S20", marks, {}, fill_titles);
    }
  }
  std::string title = "     ";
  // Deleting is tested first because its operation is also View.
  title += s.deleting ? "STERGERE" : s.op == FieldOperation::View ? "VIZUALIZARE" : adding ? "ADAUGARE" : "MODIFICARE";
  title += " CIMP / ";
  title += current_entry().plural();
  title = centred_title(title, 68);
  // Added after the centring, so the tag follows the 68 places of the title. A row without the
  // flag counts as open.
  title += s.buffer.get("DESCH").logical_or(true) ? "[Deschis]" : "[Inchis]";
  const Value form = f.window(title, 1, 0, exporting ? 7 : 16, xb::screen().max_col());
  // Comes after the fields are created, since it works through their pointers.
  s.refresh_statuses();
  // A viewed or deleted field gets no saving keys; in the other forms both keys run the same save.
  if (!viewing) {
    const Value save = ui::native([&s](std::span<const Value>) { return Value(s.save()); });
    ui::H_SETEXITKEY(form, ui::H_NEWKEY(Value(xb::key::kEnter), "Enter      - Terminare (numai pe ultimul cimp)", save));
    ui::H_SETEXITKEY(form, ui::H_NEWKEY(Value(xb::key::kCtrlW), "Ctrl W     - Terminare", save));
  }
  return form;
}

}  // namespace

// Prepares the FieldScreen and runs its form. Returns true in each case, also when there is no
// record or the operation is not allowed.
bool field_screen(FieldOperation op, const std::function<void()>& added, const std::string& export_code) {
  const bool adding = op == FieldOperation::Add;
  // An add needs no current row; the other operations start from one.
  if (!adding && !ui::tables::has_record("cmps")) return true;
  FieldScreen s(op, operation_letter(op), export_code);
  s.added = added;
  if (!s.buffer.allowed()) return true;
  s.code = current_code();
  if (adding) {
    // The proposed id is the file code followed by blanks, and the new field starts as an open
    // number of 12 places without decimals.
    s.buffer.set("COMP", Value(xb::padded(s.code, 6)));
    s.buffer.set("TIP", Value("N"));
    s.buffer.set("LGE", Value(12));
    s.buffer.set("LGZ", Value(0));
    s.buffer.set("DESCH", Value(true));
    // Called for an add too, so the reference variables hold blanks and not values left unset.
    s.read_reference();
  } else {
    s.buffer.read();
    s.read_reference();
    if (op == FieldOperation::Copy) {
      // A copy does not inherit the reserved flags, so its width can be changed and the new field
      // can be deleted later.
      s.buffer.set("REZ", Value(false));
      s.buffer.set("REZL", Value(false));
      s.buffer.set("NB_UPD", Value(0));
    }
  }
  // These starting values are taken once the buffer is filled. Taken earlier, the first check
  // would see a change of type or reference and wipe what was read.
  s.read = s.shape();
  s.last_type = s.type();
  s.last_lrn = s.lrn();
  // The form runs with the field's formulas under it: the calculation
  // formulas, or with an export code that export's formulas.
  run_field_with_formulas(field_form(s),
                          op == FieldOperation::View    ? FormulaPaneMode::View
                          : op == FieldOperation::Marks ? FormulaPaneMode::MarksOnly
                                                        : FormulaPaneMode::Change,
                          s.exp.empty() ? std::string_view("  ") : std::string_view(s.exp));
  return true;
}

// Shows the field read-only with its formulas, tests the reasons against deleting, asks, and
// deletes the row. Returns true whether or not the row was deleted.
bool field_delete() {
  if (!ui::tables::has_record("cmps")) return true;
  // View keeps the fields closed, while the letter D gives the buffer the delete operation.
  FieldScreen s(FieldOperation::View, "D");
  if (!s.buffer.allowed()) return true;
  s.code = current_code();
  s.buffer.read();
  s.read_reference();
  const std::string id = s.text("COMP");
  const Value form = field_form(s);
  ui::H_BEGWINDOW(form);
  // Held in an optional so that it can be ended by hand before the window under it.
  std::optional<FieldFormulasShown> formulas(std::in_place);
  std::string refusal;
  // The first reason found is the one told, and with any reason the question is not asked.
  if (has_formulas(id)) {
    refusal = "Cimp cu formule de calcul si/sau export. STERGERE ABANDONATA !";
  } else if (s.buffer.get("REZ").logical_or(false)) {
    refusal = "Cimp rezervat. STERGERE ABANDONATA !";
  } else if (CMPS_ISIKEY(s.code, id)) {
    refusal = "Cimp referit din expresiile cheilor de index !";
  }
  if (!refusal.empty()) {
    ui::H_MESERR(refusal, 0.0);
  } else if (ui::form::confirm_delete()) {
    // Tested after the user confirms; a text that is not empty names the use and prevents the
    // deletion.
    const std::string used = CMPS_REFERIT(id);
    if (!used.empty()) {
      ui::H_MESERR(used, 0.0);
    } else {
      xb::table::WorkAreas& w = xb::table::work_areas();
      const int was = w.current_number();
      w.select(w.number_of("cmps"));
      // The counter as read goes along, as it does for an edit.
      delete_field_row(s.buffer.counter());
      w.select(was);
    }
  }
  // The formulas were shown after the window was opened, so they go first.
  formulas.reset();
  ui::H_ENDWINDOW(form);
  return true;
}

// Turns the open flag of the current catalog row over. Closing a field first passes its data
// column to blank_field_column; opening one needs no such step.
bool field_open_close() {
  if (!ui::tables::has_record("cmps")) return true;
  RecordBuffer b("cmps", "E");
  if (!b.allowed()) return true;
  WorkArea& a = cmps_area();
  xb::table::WorkAreas& w = xb::table::work_areas();
  const int was = w.current_number();
  w.select(w.number_of("cmps"));
  b.read();
  const std::string id = b.get("COMP").str_or();
  // The file is taken from the first two characters of the id, so AB0001 belongs to file AB.
  const std::string code = id.substr(0, std::min<std::size_t>(2, id.size()));
  const bool open = b.get("DESCH").logical_or(true);
  services::SaveSteps steps;
  steps.verify_before = [&] {
    // `open` is the state before the change: a closed field is being opened and nothing has to be
    // checked.
    if (!open) return true;
    std::string problem;
    {
      // The inner braces end `aside` before cmps is selected again and before a message can
      // appear.
      const DataTableAside aside(code);
      problem = blank_field_column(code, id);
    }
    // The work on the data table may have left another area selected, and the save goes on with
    // cmps.
    w.select(w.number_of("cmps"));
    if (problem.empty()) return true;
    ui::H_MESERR(problem, 0.0);
    return false;
  };
  // Kept apart from the row, because after_write puts this value back once the save has changed
  // the counter.
  const int counter = b.counter();
  steps.after_write = [&] {
    // Opening or closing is no edit of the row: its counter is put back.
    a.put(a.field_index("NB_UPD"), Value(counter));
    a.commit();
    // The file's descriptors in memory still hold the old flag, so they are dropped.
    if (const int n = find_file(code)) file_entry(n).set_descriptors(Value());
  };
  services::save_edit(counter, [&] { a.put(a.field_index("DESCH"), Value(!open)); }, steps);
  w.select(was);
  return true;
}

}  // namespace engine
