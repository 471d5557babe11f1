#include "reference/constants_screen.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>

#include "framework/services/locking.h"
#include "framework/services/table_access.h"
#include "framework/ui/browse/fcolumn.h"
#include "framework/ui/browse/file_window.h"
#include "framework/ui/drivers.h"
#include "framework/ui/form/cargo.h"
#include "framework/ui/form/items.h"
#include "framework/ui/form/record_buffer.h"
#include "framework/ui/form/record_pages.h"
#include "framework/ui/keys.h"
#include "framework/ui/menu_bar.h"
#include "framework/ui/messages.h"
#include "framework/ui/operations.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/question.h"
#include "framework/ui/table_window.h"
#include "framework/ui/window.h"
#include "reference/cf_layouts.h"
#include "reference/cf_lookups.h"
#include "reference/constants.h"
#include "reference/constants_list.h"
#include "reference/constants_pick.h"
#include "reference/dictionary_lookup.h"
#include "reference/intervals_screen.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/registry.h"
#include "xbase/runtime.h"
#include "xbase/setting_guard.h"
#include "xbase/stdlib/transform.h"
#include "xbase/table/areas.h"
#include "xbase/term/keyboard.h"
#include "xbase/term/keys.h"
#include "xbase/term/term.h"

namespace reference {
namespace {

using services::SaveResult;
using ui::form::FormItems;
using ui::form::RecordBuffer;
using xb::Value;

constexpr int kConstantRows = 13;
constexpr int kConstantCols = 68;

// These types keep their values as intervals in "funi"; C, D and O carry a single value in the
// "cf" record itself.
bool is_function_type(char type) { return type == 'F' || type == 'I' || type == 'P'; }

// An empty TIP gives a blank, which matches none of the type letters tested here.
char type_of(const Value& tip) {
  const std::string t = tip.str_or(" ");
  return t.empty() ? ' ' : t[0];
}

std::string upper_text(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

xb::table::WorkArea& cf_area() { return xb::table::aliased_table("cf"); }

// The hooks of the related tables, as the save rule's related steps.
services::SaveSteps constant_hooks() {
  services::SaveSteps s;
  // An answer that is not a logical counts as the lock being granted; only an explicit false stops
  // the save.
  s.lock_related = [] { return xb::call("CF_RELLOCK", {}).logical_or(true); };
  s.unlock_related = [] { xb::call("CF_RELUNLOCK", {}); };
  s.before_write = [] { xb::call("CF_RELUPD", {}); };
  return s;
}

// The width and kind of the rubric a type D constant names.
struct RubricFacts {
  bool found = false;
  int width = 0;
  bool code = false;
};

// VF_DICT leaves an open "dict" standing on the record it found, and the width and kind are read
// from that record. "dict" must therefore be open already: if the look-up had to open it for
// itself, it is closed again by now and only `found` is filled in.
RubricFacts rubric_facts(const std::string& rubric) {
  RubricFacts f;
  xb::SettingGuard exact(xb::rt().settings.softseek, false);
  f.found = VF_DICT(xb::padded(rubric, kRubricWidth)).found;
  xb::table::WorkArea* dict = xb::table::work_areas().find("dict");
  if (!f.found || dict == nullptr) return f;
  f.width = dict_term_width(*dict);
  f.code = dict->get(dict->field_index("UPPER")).logical_or(false);
  return f;
}

// One constant's record window with what its keys and rules share.
struct ConstantScreen {
  ConstantScreen(std::string_view operation, char t) : buffer("cf", operation), type(t) {}
  RecordBuffer buffer;
  char type;
  bool copying = false;
  // Both gets are kept by constant_form so that later steps can change their status or picture
  // while the form runs. value_get stays empty for a function, which has no value field.
  xb::GetPtr code_get;
  xb::GetPtr value_get;
  std::string entered_code;  // the code the value was last fitted to (type D)
  Value intervals;           // the interval browse, NIL without one
  // Filled only for an add; save() tells it of the record added.
  std::optional<ui::form::BrowsedAdd> around;

  // Upper case and full width, so comparisons, seeks and the stored code use one form of it.
  std::string code() const { return xb::padded(upper_text(buffer.get("COD").str_or()), kCfCodeWidth); }

  // An empty text accepts the code. Only an add is checked, since other operations do not enter a
  // new code. The blank test comes first, then the rubric tests of type D, then the search for a
  // duplicate.
  std::string code_error() {
    if (buffer.operation() != "A") return "";
    const std::string c = code();
    if (xb::trim(c).empty()) return "Cod vid !";
    if (type == 'D') {
      const RubricFacts r = rubric_facts(c);
      if (!r.found) return "Rubrica inexistenta !";
      if (r.width > 15) return "Latime termen asociat > 15 !";
    }
    {
      // The inner block ends the guard right after the look-up, so the caller's softseek setting
      // is back before the value is refitted.
      xb::SettingGuard exact(xb::rt().settings.softseek, false);
      if (VF_CF(c).found) return "Constanta/functie EXISTENTA !";
    }
    // Leaving the field with the same code keeps the value already typed; only a different rubric
    // blanks it. entered_code starts empty, so the first accepted rubric of an add is always
    // fitted.
    if (type == 'D' && c != entered_code) fit_value_to_rubric(c);
    return "";
  }

  // A new rubric: the value blanks of its width, typed upper case for a
  // code rubric, to be filled again.
  void fit_value_to_rubric(const std::string& c) {
    entered_code = c;
    const RubricFacts r = rubric_facts(c);
    // At least one blank is kept, so a width of 0 does not produce an empty value.
    buffer.set("VALCOD", Value(std::string(static_cast<std::size_t>(std::max(r.width, 1)), ' ')));
    if (!value_get) return;
    value_get->picture = r.code ? "@!" : "";
    ui::form::H_SETGETSTATUS(Value(std::static_pointer_cast<xb::Object>(value_get)), Value(ui::form::kNotFilled),
                             false, true);
  }

  // Checked in order: the rubric exists, the value fits its width, the term exists. Types other
  // than D have no rule here.
  std::string value_error() const {
    if (type != 'D') return "";
    const RubricFacts r = rubric_facts(code());
    if (!r.found) return "Rubrica inexistenta !";
    const std::string value = buffer.get("VALCOD").str_or();
    // Surrounding blanks do not count: with a width of 4, "ABCDE" is refused, while "AB" followed
    // by blanks passes on to the term search.
    if (static_cast<int>(xb::trim(value).size()) > r.width) {
      return "Lungime termen > " + xb::trim(std::to_string(r.width));
    }
    xb::SettingGuard exact(xb::rt().settings.softseek, false);
    // The term is brought to exactly the rubric's width because the dictionary search accepts any
    // record whose key begins with the one sought. With a width of 4, "AB" is sought as "AB  ";
    // unpadded it would also match the term "ABC".
    const std::string term = xb::padded(value, static_cast<std::size_t>(r.width)).substr(0, static_cast<std::size_t>(r.width));
    if (!VF_DICT(xb::padded(code(), kRubricWidth) + term).found) return "Termen inexistent !";
    return "";
  }

  // The save of the form's keys; false keeps the form.
  bool save() {
    if (buffer.operation() == "E") return buffer.save(constant_hooks()) == SaveResult::Saved;
    // Operations other than edit and add have nothing to write, so the form may close.
    if (buffer.operation() != "A") return true;
    const std::string c = code();
    // The normalised code and the type are put into the buffer before the add, since the form has
    // no field for TIP and COD may hold the text as typed.
    buffer.set("COD", Value(c));
    buffer.set("TIP", Value(std::string(1, type)));
    // The duplicate test is handed to the add itself, besides the one code_error made while the
    // code was being entered. The code is captured by copy.
    const auto exists = [c] {
      xb::SettingGuard exact(xb::rt().settings.softseek, false);
      return VF_CF(c).found;
    };
    if (buffer.add(exists, services::UniqueKey{1, Value(c)}, constant_hooks()) != SaveResult::Saved) return false;
    if (around) around->added();
    // Types C, D and O are finished here. A function goes on in the same window, so the next save
    // takes the edit branch instead of adding the record twice.
    if (!is_function_type(type)) return true;
    // Now an edit of the function added, whose first interval is asked for.
    buffer.set_operation("E");
    // The code now belongs to a stored record, so its field is skipped from here on.
    ui::form::H_SETGETSTATUS(Value(std::static_pointer_cast<xb::Object>(code_get)), Value(ui::form::kSkipped), false,
                             true);
    if (ui::browse::is_browse(intervals)) {
      // The interval browse was built before the new code existed; its first column's filter is
      // moved to that code before the browse is refreshed.
      ui::browse::FColumn(ui::element(ui::Window(intervals).items(), 1)).set_filter_text(c);
      ui::browse::HF_REFRPOS(intervals, xb::table::aliased_table("funi").recno());
    }
    // Queued last, after the browse has its new filter, so the key is met by a browse that already
    // shows the added function.
    xb::keyboard().put('A');
    return true;
  }
};

// The block holds the screen by reference and must not be run after that screen is gone. Its
// logical result is that of save().
Value constant_save_key(ConstantScreen& s) {
  return ui::native([&s](std::span<const Value>) { return Value(s.save()); });
}

// Offers only rubrics whose TIP contains the application code, the same test rubric_used_here
// makes.
Value rubric_help() {
  return xb::eval_text("{|| HLP_DICTR(NIL, NIL, NIL, .T., {|| H_APPLCODE $ TIP})}");
}

// The chosen term is trimmed and followed by character 13, an Enter, so the field is filled and
// left in one step.
Value term_help() {
  return xb::eval_text("{|| HELP_DICT({NIL, NIL, NIL, {|t| TRIM(t) + CHR(13)}, CF_COD, NIL, .T.})}");
}

// The record window of the constant in the buffer.
Value constant_form(ConstantScreen& s) {
  // The operation decides the field states, title and exit keys; the type decides the rows and the
  // value field. The rules below capture the screen by reference.
  const std::string op = s.buffer.operation();
  const bool function = is_function_type(s.type);
  const int status = ui::form::field_status(op, false, s.copying);
  FormItems f;
  const auto field = [&](int row, int col, const char* name, const std::string& picture, int st,
                         std::function<std::string()> rule = {}, Value f1 = {}) {
    return f.field(row, col, ui::form::variable_block(s.buffer.variable(name)), s.buffer.variable(name), picture, st,
                   std::move(rule), std::move(f1));
  };
  // A function's fields are packed to leave room for the intervals. Its code, name and legal basis
  // stand on rows 0, 1 and 2; for the other types they stand on rows 1, 3 and 4.
  const int first = function ? 0 : 1;
  f.say(first, 2, "Cod:");
  s.code_get = field(first, 7, "COD", "@!", ui::form::field_status(op, true), [&s] { return s.code_error(); },
                     s.type == 'D' ? rubric_help() : Value());
  f.say(first + 1 + (function ? 0 : 1), 2, "Denumire:");
  field(first + 1 + (function ? 0 : 1), 12, "DENUMIRE", "", status, [&s] {
    return xb::trim(s.buffer.get("DENUMIRE").str_or()).empty() ? std::string("Lipseste denumirea !  ESC - abandon")
                                                               : std::string();
  });
  const int legal_row = function ? 2 : 4;
  f.say(legal_row, 2, "Temei legal:");
  field(legal_row, 15, "TLEG", "", status);
  if (function) {
    f.say(4, 2, "Ce reprezinta argumentul ?");
    field(4, 29, "RARG", "", status);
    f.say(5, 2, "Ce reprezinta valoarea ?");
    field(5, 29, "RVAL", "", status);
  } else {
    f.say(6, 2, "Ce reprezinta valoarea ?");
    field(6, 27, "RVAL", "", status);
    f.say(8, 2, "Valoare:");
    if (s.type == 'C') {
      // Type C edits the number in VALOARE through its picture; O and D edit the text in VALCOD.
      s.value_get = field(8, 11, "VALOARE", CF_FUNI_PICT(cf_area(), "VALOARE", "C"), status);
    } else {
      // Only type D consults the dictionary. In an add the code is still blank here, so the
      // upper-case picture is set later by fit_value_to_rubric.
      const RubricFacts r = s.type == 'D' ? rubric_facts(s.code()) : RubricFacts{};
      s.value_get = field(8, 11, "VALCOD", r.code ? "@!" : "", status, [&s] { return s.value_error(); },
                          s.type == 'D' ? term_help() : Value());
    }
  }
  const xb::Screen& scr = xb::screen();
  const std::string title = ui::form::title_prefix(op) + upper_text(CF_NUME(std::string(1, s.type)));
  Value form;
  if (function) {
    form = f.window(title, 1, 0, 10, scr.max_col());
  } else {
    // Centres the form, and max keeps it at the edge of a smaller screen. With max_row 24 and
    // max_col 79, top is (25 - 13) / 2 = 6 and left is (80 - 68) / 2 = 6, giving rows 6 to 18 and
    // columns 6 to 73.
    const int top = std::max(0, (scr.max_row() + 1 - kConstantRows) / 2);
    const int left = std::max(0, (scr.max_col() + 1 - kConstantCols) / 2);
    form = f.window(title, top, left, top + kConstantRows - 1, left + kConstantCols - 1);
  }
  // All four keys share one save block, so each way out of an edit or add passes through save().
  // View and delete windows get none of them.
  if (op == "E" || op == "A") {
    const Value save = constant_save_key(s);
    ui::H_SETEXITKEY(form, ui::H_NEWKEY(Value(xb::key::kEnter), "Enter      - Terminare (numai pe ultimul cimp)", save));
    ui::H_SETEXITKEY(form, ui::H_NEWKEY(Value(xb::key::kCtrlW), "Ctrl W     - Terminare", save));
    ui::H_SETEXITKEY(form, ui::H_NEWKEY(Value(xb::key::kTab), "Tab        - Salt la fereastra de intervale", save));
    ui::H_SETEXITKEY(form,
                     ui::H_NEWKEY(Value(xb::key::kShiftTab), "Shift Tab  - Salt la fereastra de intervale", save));
  } else if (function) {
    ui::Window(form).put(ui::Window::kType, Value(ui::Window(form).type() + "I"));
  }
  return form;
}

// "dict" open for a type D form (nothing else to do otherwise).
struct DictionaryForForm {
  // Opens the dictionary only when the type needs it and no one has it open. It then stays open
  // for the object's lifetime, which rubric_facts relies on between look-ups.
  explicit DictionaryForForm(char type) {
    if (type != 'D' || xb::table::work_areas().find("dict") != nullptr) return;
    ok = use.open(Value(xb::make_array({Value("dict")})));
  }
  ~DictionaryForForm() { use.close(); }
  // Not copyable, because each copy's destructor would close the table use as well.
  DictionaryForForm(const DictionaryForForm&) = delete;
  DictionaryForForm& operator=(const DictionaryForForm&) = delete;
  services::TableUse use;
  // Remains true when nothing had to be opened; only a failed open makes it false.
  bool ok = true;
};

// The function's form and interval browse run together.
void run_function_window(ConstantScreen& s) {
  // The private variables last as long as this frame, so it must stay in scope until the windows
  // have closed.
  xb::PrivateFrame frame{"FUNI_BROWSE"};
  frame.declare("X_OPBLOCK", xb::eval_text("{|o, s| OP_FUNI(o, s)}"));
  const Value form = constant_form(s);
  // Stored in the screen after the form is built; the save block reaches it through the reference,
  // and an add can then move the browse to its new code.
  s.intervals = FUNI_WFILE();
  const bool view = s.buffer.operation() == "V";
  // A view starts in the second window, the intervals; an edit or add starts in the form.
  ui::H_MULTIWINDOW(Value(xb::make_array({form, s.intervals})), Value(), Value(view ? 2 : 1));
}

// Common path of view, edit and add. It returns true in every case, so a refused access, an empty
// table or a failed dictionary open ends without further action. The order matters: the type is
// needed to decide on the dictionary, and the dictionary must be open before the rubric's width is
// asked for.
bool constant_screen(const std::string& operation, char add_type) {
  // An add needs no current record and so works on an empty table.
  if (operation != "A" && !ui::tables::has_record("cf")) return true;
  const char type = operation == "A" ? add_type : type_of(cf_area().get(cf_area().field_index("TIP")));
  ConstantScreen s(operation, type);
  if (!s.buffer.allowed()) return true;
  DictionaryForForm dict(type);
  if (!dict.ok) return true;
  if (operation == "A") {
    s.around.emplace("cf", ui::tables::window_browse());
    s.buffer.set("TIP", Value(std::string(1, type)));
  } else {
    s.buffer.read();
    // The stored code is noted as the one the value already fits.
    s.entered_code = s.code();
  }
  if (type == 'D' && operation == "E") {
    // The stored value cut to the rubric's width (or its own length).
    const RubricFacts r = rubric_facts(s.code());
    const std::string v = s.buffer.get("VALCOD").str_or();
    // A stored value longer than the rubric allows is kept whole, so value_error can report it
    // rather than a cut version being accepted. With a width of 4, "AB" and its blanks become "AB
    // ", while "ABCDE" keeps its 5 characters.
    const std::size_t keep = std::max(static_cast<std::size_t>(r.width), xb::trim(v).size());
    s.buffer.set("VALCOD", Value(xb::padded(v, keep).substr(0, keep)));
  }
  // Taken for a view as well, so functions are not paged by view_pages below.
  if (is_function_type(type)) {
    run_function_window(s);
    return true;
  }
  if (operation == "V") {
    ui::form::view_pages(
        [&] {
          // Each page reads its record and type again and builds a new form, because neighbouring
          // records may be of different types and layouts.
          s.buffer.read();
          s.type = type_of(s.buffer.get("TIP"));
          const Value form = constant_form(s);
          ui::H_BEGWINDOW(form);
          return form;
        },
        ui::tables::window_browse(), [] {});
    return true;
  }
  ui::H_POPUPWINDOW(constant_form(s));
  return true;
}

// Deletes the intervals of a function (the "funi" file locked).
void delete_intervals(const std::string& code) {
  // Seeks the code afresh after every removal instead of skipping on from a deleted record. The
  // loop ends only when the seek fails, so a removed record must no longer be found by it. The
  // caller holds the file lock, and the previous order is put back at the end.
  xb::table::WorkArea& funi = xb::table::aliased_table("funi");
  const int order = funi.order();
  funi.set_order(1);
  for (;;) {
    xb::SettingGuard exact(xb::rt().settings.softseek, false);
    if (!funi.seek(Value(code))) break;
    funi.remove();
    funi.commit();
  }
  funi.set_order(order);
}

// Decides whether a delete needs the "funi" file lock at all. The selected work area is put back
// after the look-up.
bool has_intervals(const std::string& code) {
  xb::SettingGuard exact(xb::rt().settings.softseek, false);
  const int was = xb::table::work_areas().current_number();
  const bool found = VF_FUNI(code).found;
  xb::table::work_areas().select(was);
  return found;
}

// The steps of a function's delete: the intervals' file locked inside the
// constant's record lock, the intervals deleted with it. `refused` tells
// that the file lock was given up.
services::SaveSteps function_delete_steps(const std::string& code, const std::shared_ptr<bool>& refused) {
  services::SaveSteps steps = constant_hooks();
  // Shared by the lock and unlock steps, which run after this function has returned.
  const auto funi_locked = std::make_shared<bool>(false);
  steps.lock_related = [funi_locked, refused] {
    // When this first lock is refused, `refused` stays false: the message about blocked intervals
    // belongs to the file lock alone.
    if (!xb::call("CF_RELLOCK", {}).logical_or(true)) return false;
    xb::table::WorkAreas& areas = xb::table::work_areas();
    const int was = areas.current_number();
    // "funi" is selected for H_FILLOCK, and the former area is selected again whatever the answer.
    areas.select(areas.number_of("funi"));
    *funi_locked = services::H_FILLOCK();
    areas.select(was);
    if (!*funi_locked) {
      // The related lock already obtained is given back here, since the step as a whole reports
      // failure.
      xb::call("CF_RELUNLOCK", {});
      *refused = true;
    }
    return *funi_locked;
  };
  steps.unlock_related = [funi_locked] {
    // Unlocks only if the file lock was obtained, then releases the related lock: the reverse of
    // the order they were taken in.
    if (*funi_locked) xb::table::aliased_table("funi").unlock();
    *funi_locked = false;
    xb::call("CF_RELUNLOCK", {});
  };
  // The related update runs first, while the intervals still exist. The code is captured by copy,
  // as the step runs later.
  steps.before_write = [code] {
    xb::call("CF_RELUPD", {});
    delete_intervals(code);
  };
  return steps;
}

}  // namespace

bool CF_VIEW() { return constant_screen("V", ' '); }
bool CF_EDIT() { return constant_screen("E", ' '); }
// Only the first letter counts, and an empty type means C.
bool CF_ADD(std::string_view type) { return constant_screen("A", type.empty() ? 'C' : type[0]); }

// Shows the constant, with its intervals if it is a function, and asks before removing it. As in
// constant_screen, the result is true whether or not anything was deleted.
bool CF_DELETE() {
  if (!ui::tables::has_record("cf")) return true;
  const char type = type_of(cf_area().get(cf_area().field_index("TIP")));
  ConstantScreen s("D", type);
  if (!s.buffer.allowed()) return true;
  s.buffer.read();
  const Value form = constant_form(s);
  const bool function = is_function_type(type);
  Value intervals;
  xb::PrivateFrame frame{"FUNI_BROWSE"};
  ui::H_BEGWINDOW(form);
  if (function) {
    intervals = FUNI_WFILE();
    ui::H_BEGWINDOW(intervals);
  }
  // The preset answer is N, so only an explicit D deletes.
  std::string answer = "N";
  if (ui::H_MESQRY("Stergeti ? [D,N] : ", "DN", answer) && answer == "D") {
    const std::string code = s.code();
    const auto refused = std::make_shared<bool>(false);
    // A function without intervals is deleted like a plain constant, with no need to lock the
    // whole "funi" file.
    s.buffer.remove(function && has_intervals(code) ? function_delete_steps(code, refused) : constant_hooks());
    // Told once every lock is given back.
    if (*refused) ui::H_MESERR("Intervale blocate de alt utilizator. STERGERE ABANDONATA !", 0.0);
  }
  // Windows are closed in the reverse order of opening, the intervals before the form beneath
  // them.
  if (function) ui::H_ENDWINDOW(intervals);
  ui::H_ENDWINDOW(form);
  return true;
}

// Sets up the menu bar and columns, then runs the catalogue until the user leaves it. Commands
// wrapped in on_record concern the current constant; adding opens a submenu with one entry per
// type.
bool CF_ALL() {
  ui::tables::TableWindow w;
  w.alias = "cf";
  w.title = "Constante si functii";
  xb::ArrayPtr types = xb::make_array();
  for (const char* t : {"C", "D", "O", "I", "F", "P"}) {
    // The letter is copied into the block, which runs long after the loop has ended.
    const char type = t[0];
    types->items.push_back(ui::H_NEWPCMD(Value(CF_NUME(t)), ui::tables::action([type] { return CF_ADD(std::string(1, type)); })));
  }
  w.commands = Value(xb::make_array({ui::H_NEWBCMD(Value("Vizualizare "), ui::tables::on_record([] { return CF_VIEW(); })),
                                     ui::H_NEWBCMD(Value("Modificare "), ui::tables::on_record([] { return CF_EDIT(); })),
                                     ui::H_NEWBCMD(Value("Adaugare "), Value(types)),
                                     ui::H_NEWBCMD(Value("Stergere "), ui::tables::on_record([] { return CF_DELETE(); })),
                                     ui::H_NEWBCMD(Value("Listare selectiva "), ui::tables::action([] { return CF_PRINT(); })),
                                     ui::H_NEWBCMD(Value("Esc-revenire "), ui::returning(Value(false)))}));
  // The value column calls CF_SHOWN by name for its text but filters on VALOARE itself, so
  // filtering does not depend on the formatted text.
  w.columns = Value(xb::make_array(
      {ui::tables::column("    Cod     ", "COD", "H_FDOT(v, t)", 1),
       ui::tables::column(xb::widened("Denumire", 45), "LEFT(DENUMIRE, 45)", "H_FNAME(UPPER(v), t)"),
       ui::tables::column("Tip", "TIP", "H_FNAME(v, t)", 0, "", constant_types_help_block()),
       ui::tables::column("    Valoare    ", "CF_SHOWN()", "H_FNUM(VALOARE, t)")}));
  ui::tables::run_table_window(w);
  return true;
}

bool OP_CF(const Value& operation) {
  ui::form::EntryOperations ops;
  ops.view = [] { CF_VIEW(); };
  ops.edit = [] { CF_EDIT(); };
  ops.remove = [] { CF_DELETE(); };
  ops.add = [](const std::string& type) { CF_ADD(type); };
  ops.window = [](const std::string&) { CF_ALL(); };
  // NIL gives an empty text and so leads to the catalogue.
  const std::string op = operation.str_or();
  // Only a view is offered to callers; anything else is the catalogue.
  ui::form::run_entry({"cf", "funi"}, Value(op == "V" ? op : std::string()), Value(), ops);
  return true;
}

// The catalogue's value: a number through its picture, a code as stored, a
// function "..." at the picture's right.
std::string CF_SHOWN() {
  xb::table::WorkArea& cf = cf_area();
  const std::string picture = CF_FUNI_PICT(cf, "VALOARE", "C");
  const char type = type_of(cf.get(cf.field_index("TIP")));
  // At least 15 characters, the width of the column's caption.
  const std::size_t width = std::max<std::size_t>(picture.size(), 15);
  if (type == 'C') return xb::padded(xb::transform(cf.get(cf.field_index("VALOARE")), picture), width);
  if (type == 'O' || type == 'D') return xb::padded(cf.get(cf.field_index("VALCOD")).str_or(), width);
  // The dots end where a number shown through the picture would end: a picture of 18 characters
  // gives 15 blanks and "...". A picture of 3 or fewer gives the dots alone.
  if (is_function_type(type)) return std::string(picture.size() > 3 ? picture.size() - 3 : 0, ' ') + "...";
  // An unknown type shows as blanks, which keeps the column's width.
  return std::string(width, ' ');
}

// Evaluated texts and entries find these functions only through the registry: the catalogue's
// value column names CF_SHOWN, and the pick list names OP_CF.
void register_constants_screen(xb::Registry& r) {
  r.add("OP_CF", [](xb::Args& a) { return Value(OP_CF(a[0])); });
  r.add("CF_ALL", [](xb::Args&) { return Value(CF_ALL()); });
  r.add("CF_VIEW", [](xb::Args&) { return Value(CF_VIEW()); });
  r.add("CF_EDIT", [](xb::Args&) { return Value(CF_EDIT()); });
  r.add("CF_ADD", [](xb::Args& a) { return Value(CF_ADD(a.str(0, "C"))); });
  r.add("CF_DELETE", [](xb::Args&) { return Value(CF_DELETE()); });
  r.add("CF_PRINT", [](xb::Args&) { return Value(CF_PRINT()); });
  r.add("CF_SHOWN", [](xb::Args&) { return Value(CF_SHOWN()); });
}

}  // namespace reference
