/*
 * Shows, checks and stores one definition row of the "tfl" catalog: hooks, operations, windows,
 * record screens, lists and exports of the current engine file. A TflScreen holds the row in a
 * record buffer; form() lays out the fields for its kind, checks() repeats the rules on the
 * finished form, and save() writes it. The loop in tfl_screen joins these until the row is stored
 * or the user leaves. Copying and deleting also adjust the marks in the field catalog, which is
 * locked for that time. The flags FF1 to FF3 are letters while on the form and logicals when
 * stored.
 */
#include "engine/tfl_form.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/catalog_layouts.h"
#include "engine/engine_files.h"
#include "engine/tfl_marks.h"
#include "engine/tfl_rules.h"
#include "framework/services/locking.h"
#include "framework/ui/browse/value_lists.h"
#include "framework/ui/drivers.h"
#include "framework/ui/form/cargo.h"
#include "framework/ui/form/items.h"
#include "framework/ui/form/record_buffer.h"
#include "framework/ui/form/record_pages.h"
#include "framework/ui/form/state.h"
#include "framework/ui/guards.h"
#include "framework/ui/messages.h"
#include "framework/ui/question.h"
#include "framework/ui/table_window.h"
#include "framework/ui/window.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/table/exact_lookup.h"
#include "xbase/term/get.h"
#include "xbase/term/term.h"
#include "xbase/variables.h"

namespace engine {
namespace {

using services::SaveResult;
using ui::form::FormItems;
using ui::form::RecordBuffer;
using xb::Value;
using xb::table::WorkArea;

// An empty text gives a blank, so callers can switch on the letter without testing the length.
char tfl_form_letter(const std::string& s) { return s.empty() ? ' ' : s[0]; }

bool tfl_form_compiles(const std::string& text) { return xb::try_compile(text) != nullptr; }

// Empty, or a formula that compiles.
std::string tfl_formula_rule(const std::string& text) {
  const std::string t = xb::trim(text);
  return t.empty() || tfl_form_compiles(t) ? "" : "Formula eronata !";
}

// A list header: each ";"-separated piece that is not empty compiles.
std::string tfl_header_rule(const std::string& text) {
  // Example: "A;;B" gives the pieces "A", "" and "B"; the empty one is passed over and the other
  // two must compile.
  std::size_t from = 0;
  for (;;) {
    const std::size_t to = text.find(';', from);
    const std::string piece = xb::trim(text.substr(from, to == std::string::npos ? std::string::npos : to - from));
    if (!piece.empty() && !tfl_form_compiles(piece)) return "Eroare de sintaxa !";
    if (to == std::string::npos) return "";
    from = to + 1;
  }
}

// Where the field catalog has an id: nowhere, in another file, in this one.
enum class TflFieldPlace { None, Other, Here };
// The id is padded to the six characters the lookup expects. Ownership is read from the id itself:
// it belongs to this file when it begins with the file's code. A field catalog that is not open
// gives None, the same as an unknown id.
TflFieldPlace tfl_field_place(const std::string& id, const std::string& code) {
  WorkArea* cmps = xb::table::work_areas().find(kCmpsAlias);
  if (cmps == nullptr || xb::trim(id).empty()) return TflFieldPlace::None;
  const bool found = xb::table::ExactLookup(*cmps, Value(xb::padded(id, 6))).found();
  if (!found) return TflFieldPlace::None;
  return id.compare(0, code.size(), code) == 0 ? TflFieldPlace::Here : TflFieldPlace::Other;
}

// Each height is six or seven more than the last row number that form() fills for the kind, such
// as 18 for a record screen whose last row is 12. A row added there needs a new height here.
int tfl_form_rows(char kind) {
  switch (kind) {
    case kTflHooks: return 9;
    case kTflInitial: return 18;
    case kTflOperation: return 23;
    case kTflWindow: return 13;
    case kTflScreen: return 18;
    case kTflList: return 21;
    case kTflExport: return 13;
    default: return xb::screen().max_row() - 1;
  }
}

std::string tfl_form_kind_title(char kind) {
  switch (kind) {
    case kTflHooks:
    case kTflInitial:
    case kTflOperation: return "TIP OPERATIE / ";
    case kTflWindow: return "TIP FEREASTRA FISIER / ";
    case kTflScreen: return "TIP FEREASTRA ARTICOL / ";
    default: return "TIP LISTA / ";
  }
}

// A long text field scrolls within what is left of the screen's width.
std::string tfl_spict(int col, int width) {
  // Example: with a last column of 79 and a field at column 11, the room is 66, so a width of 100
  // gives "@S66". The lower bound of 1 keeps the picture valid on a narrow screen.
  const int room = std::max(1, xb::screen().max_col() - 2 - col);
  return "@S" + std::to_string(std::min(width, room));
}

using TflLetterItems = std::vector<std::pair<const char*, const char*>>;

Value tfl_letter_rows(const TflLetterItems& items) {
  std::vector<Value> rows;
  for (const auto& [text, value] : items) rows.emplace_back(xb::make_array({Value(text), Value(value)}));
  return Value(xb::make_array(std::move(rows)));
}

// The letter put in at the cursor of the field being typed, what follows
// moving one place right; the cursor goes past it, so that F1 again adds
// the next letter. No blank left at the field's end: an invalid key.
void tfl_insert_letter(xb::Get& get, char letter) {
  // Example: in "RF  " with the cursor at 2, the letter A gives "RAF ": the text grows by one,
  // loses its last blank and keeps its length, and the cursor moves to 3.
  std::string b = get.buffer();
  const int at = get.pos();
  if (b.empty() || b.back() != ' ' || at < 1 || at > static_cast<int>(b.size())) {
    ui::H_BEEPKEY();
    return;
  }
  b.insert(static_cast<std::size_t>(at - 1), 1, letter);
  b.pop_back();
  // The new text goes through the field's own block into its variable first; the buffer is then
  // reloaded from there.
  xb::eval(get.block, {Value(b)});
  get.update_buffer();
  get.set_pos(std::min(at + 1, static_cast<int>(b.size())));
  get.display();
}

// The F1 list of operation letters ("TIP OPERATII"): the letter chosen is
// put in at the cursor, the field keeps the others.
Value tfl_letter_list(const char* title, TflLetterItems items) {
  // The title is captured as a pointer, so it must be a literal or otherwise outlive the returned
  // block; the items are copied.
  return ui::native([title, items](std::span<const Value>) {
    // Taken before the list runs, so that the letter goes to the field F1 was pressed in.
    xb::Get* field = ui::form::active_get();
    const int chosen = ui::browse::choose_from_list(Value(), Value(), Value(title), tfl_letter_rows(items));
    if (chosen == 0) return Value(false);
    // The choice counts from 1, with 0 for no choice, hence the shift to the vector's index.
    if (field != nullptr) tfl_insert_letter(*field, items[static_cast<std::size_t>(chosen - 1)].second[0]);
    return Value(true);
  });
}

// The F1 list of a one-letter field ("COLOANE"): the letter chosen
// replaces the field's, and the field is left.
Value tfl_choice_list(const char* title, TflLetterItems items) {
  return ui::native([title, items](std::span<const Value>) {
    int index = 0;
    return Value(ui::browse::H_HLIST(Value(), Value(), Value(), Value(title), tfl_letter_rows(items), index));
  });
}

// X_HOPO, X_HOPA, X_HCOL.
Value tfl_operation_letters_help() {
  return tfl_letter_list("TIP OPERATII", {{"R  - numai citire (fara rescriere)", "R"},
                                          {"F  - numai pe fisier", "F"},
                                          {"A  - numai pe articol", "A"},
                                          {"D  - implicit Da", "D"},
                                          {"N  - implicit Nu", "N"},
                                          {"-  - fara confirmare", "-"}});
}
Value tfl_screen_letters_help() {
  return tfl_letter_list("TIP OPERATII", {{"V  - Vizualizare", "V"},
                                          {"M  - Modificare", "M"},
                                          {"N  - Modificare (supervizor)", "N"},
                                          {"m  - Modificare in ciclu", "m"},
                                          {"A  - Adaugare", "A"},
                                          {"a  - Adaugare in ciclu", "a"},
                                          {"#  - Fara confirmare (adaugare, modificare)", "#"},
                                          {"S  - Stergere", "S"}});
}
Value tfl_screen_columns_help() {
  return tfl_choice_list("COLOANE", {{"   - \" \"-coloane simple/duble in corespondenta cu inaltimea ferestrei", " "},
                                     {"m  - mixte", "m"}});
}

// The letters are placed between single quotes in the expression text, so they must not contain
// one.
Value tfl_formula_help(const char* letters) {
  return xb::eval_text(std::string("{|| HLP_FORMULE(NIL, NIL, '") + letters + "')}");
}

// The variable may not exist in the host; that counts as off, as does a value that is not logical.
bool tfl_tdoc_mode() {
  const auto& v = xb::rt().vars;
  return v.exists("tdoc_mode") && v.get("tdoc_mode").logical_or(false);
}

// The catalog window's browse when it runs over "tfl" (a view pages
// through it); NIL otherwise (a view from a pick list over another window).
Value tfl_own_browse() {
  const Value b = ui::tables::window_browse();
  if (!b.is_array()) return Value();
  // The browse names its work area by alias or by number; either form is resolved and compared
  // with the area of "tfl".
  const Value id = ui::Window(b).state_at(1);
  WorkArea* tfl = xb::table::work_areas().find(kTflAlias);
  if (tfl == nullptr) return Value();
  if (id.is_string()) return xb::table::work_areas().find(id.str()) == tfl ? b : Value();
  return id.is_number() && static_cast<int>(id.num()) == tfl->number() ? b : Value();
}

// A copy shares the letter of an addition, so the record buffer and the title treat both as
// adding.
std::string tfl_operation_letter(TflOperation op) {
  switch (op) {
    case TflOperation::View: return "V";
    case TflOperation::Add:
    case TflOperation::Copy: return "A";
    default: return "E";
  }
}

// One definition's form with what its rules share.
struct TflScreen {
  // A deletion is passed as a View with the letter "D". So the operation alone does not tell the
  // two apart, and deleting is taken from the letter.
  TflScreen(TflOperation o, std::string_view letter) : op(o), buffer(kTflAlias, letter), deleting(letter == "D") {}
  TflOperation op;
  RecordBuffer buffer;
  bool deleting;
  std::string code;
  char kind = ' ';
  std::string source_nr;  // a copy: the number copied from
  // Fields whose status depends on another field's value. form() sets them and the rules use them;
  // they stay null for kinds without such a field.
  xb::GetPtr filv_get, nflut_get;

  std::string text(const char* f) const { return buffer.get(f).str_or(); }
  bool adding() const { return op == TflOperation::Add || op == TflOperation::Copy; }
  bool typing() const { return op != TflOperation::View && !deleting; }

  // FF1-FF3 are typed as "D"/"N" and stored as logicals.
  void flags_to_letters() {
    // Only values that are not yet text are converted, so a second call changes nothing.
    for (const char* f : {"FF1", "FF2", "FF3"}) {
      const Value v = buffer.get(f);
      if (!v.is_string()) buffer.set(f, Value(v.logical_or(false) ? "D" : "N"));
    }
  }
  void flags_to_logicals() {
    for (const char* f : {"FF1", "FF2", "FF3"}) {
      const Value v = buffer.get(f);
      // Any letter other than "D" is stored as false.
      if (v.is_string()) buffer.set(f, Value(xb::trim(v.str()) == "D"));
    }
  }

  // Opens or closes a dependent field for typing while the form is up. Nothing happens when the
  // kind has no such field or the form is only shown.
  void set_status(const xb::GetPtr& g, bool typed) {
    if (!g || !typing()) return;
    ui::form::H_SETGETSTATUS(Value(std::static_pointer_cast<xb::Object>(g)),
                             Value(typed ? ui::form::kValid : ui::form::kSkipped), false, true);
  }

  // The lookup key is the file code, the kind letter and the number padded to two characters, as
  // in save(); both must build it alike or a duplicate would pass here.
  std::string nr_rule() {
    if (!adding()) return "";
    const std::string nr = xb::padded(xb::trim(text("NR")), 2);
    WorkArea& a = xb::table::aliased_table(kTflAlias);
    const bool exists = xb::table::ExactLookup(a, Value(code + std::string(1, kind) + nr)).found();
    return VAL_NR(kind, nr, text("TIP"), exists);
  }
  std::string filter_field_rule() {
    const std::string f = xb::trim(text("FILC"));
    if (f.empty()) {
      // Without a filter field its value has no meaning, so it is cleared and its field skipped,
      // not merely ignored.
      buffer.set("FILV", Value(std::string()));
      set_status(filv_get, false);
      return "";
    }
    if (tfl_field_place(f, code) != TflFieldPlace::Here) return "Cimp conditie inexistent !";
    set_status(filv_get, true);
    return "";
  }
  // The value may be blank only when no filter field is named; otherwise it must be a formula that
  // compiles.
  std::string filter_value_rule() {
    if (xb::trim(text("FILC")).empty()) return "";
    const std::string v = xb::trim(text("FILV"));
    return !v.empty() && tfl_form_compiles(v) ? "" : "Formula eronata !";
  }
  std::string list_kind_rule() {
    const std::string m = list_kind_message(text("DENUM"), tfl_form_letter(text("TIPL")), tfl_tdoc_mode());
    if (!m.empty()) return m;
    // NFLUT applies only to the kind "E". For other kinds it is set to 0, so that no count from an
    // earlier choice is stored.
    if (tfl_form_letter(text("TIPL")) != 'E') {
      buffer.set("NFLUT", Value(0));
      set_status(nflut_get, false);
    } else {
      set_status(nflut_get, true);
    }
    return "";
  }
  // A blank group is allowed. The two messages tell an unknown id from one that belongs to another
  // file.
  std::string group_rule(const char* f) {
    const std::string g = xb::trim(text(f));
    if (g.empty()) return "";
    switch (tfl_field_place(g, code)) {
      case TflFieldPlace::None: return "Cimp inexistent !";
      case TflFieldPlace::Other: return "Cimp eronat !";
      default: return "";
    }
  }
  std::string flag_rule(const char* f) {
    const std::string v = xb::trim(text(f));
    return v == "D" || v == "N" ? "" : "Valoare eronata !  Introduceti: D sau N";
  }

  // Every check of the kind, in the form's order: the first message.
  std::string checks() {
    // The rules read the buffer when they run, not when they are listed. They run again on the
    // finished form because a later field can change what an earlier one was checked against: the
    // number's rule, for one, is confirmed here just before saving.
    std::vector<std::function<std::string()>> rules = {[this] { return nr_rule(); }};
    const auto formula = [this](const char* f) { return [this, f] { return tfl_formula_rule(text(f)); }; };
    const bool filtered = kind == kTflInitial || kind == kTflOperation || kind == kTflWindow ||
                          kind == kTflScreen || kind == kTflList || kind == kTflExport;
    if (filtered) {
      rules.push_back([this] { return filter_field_rule(); });
      rules.push_back([this] { return filter_value_rule(); });
    }
    switch (kind) {
      case kTflHooks: rules.push_back(formula("OPER1")); break;
      case kTflInitial:
      case kTflOperation:
        // An initial definition shares the six formulas but has no operation letters to check.
        if (kind == kTflOperation) rules.push_back([this] { return TFL_VERO(kind, text("TIPF")); });
        for (const char* f : {"OPER1", "OPER2", "OPER3", "OPER4", "OPER5", "OPER6"}) rules.push_back(formula(f));
        break;
      case kTflScreen:
        rules.push_back([this] { return TFL_VERO(kind, text("TIPF")); });
        rules.push_back([this] { return screen_columns_message(tfl_form_letter(text("TIPL"))); });
        rules.push_back(formula("OPER1"));
        break;
      case kTflList:
        rules.push_back([this] { return tfl_header_rule(text("OPER1")); });
        rules.push_back([this] { return list_kind_rule(); });
        rules.push_back([this] { return density_message(tfl_form_letter(text("OPER2"))); });
        rules.push_back(formula("FILT"));
        for (const char* f : {"GR1", "GR2", "GR3"}) rules.push_back([this, f] { return group_rule(f); });
        for (const char* f : {"FF1", "FF2", "FF3"}) rules.push_back([this, f] { return flag_rule(f); });
        break;
      case kTflExport:
        rules.push_back([this] { return export_kind_message(text("DENUM"), tfl_form_letter(text("TIPL"))); });
        rules.push_back(formula("FILT"));
        break;
      default: break;
    }
    // The first message ends the run, so the changes that later rules make to the buffer have not
    // happened when the form comes back.
    for (const auto& r : rules) {
      const std::string m = r();
      if (!m.empty()) return m;
    }
    return "";
  }

  Value form();
  SaveResult save();
};

// Builds the window anew from the buffer on each call, so a form shown again after a refusal
// starts from the values already typed. The rules capture this object, which must outlive the
// window.
Value TflScreen::form() {
  const int body = typing() ? ui::form::kValid : ui::form::kSkipped;
  // The number is part of the row's key: it must be entered when adding and cannot be changed
  // afterwards.
  const int key = adding() ? ui::form::kNotFilled : ui::form::kSkipped;
  const bool filtered_now = !xb::trim(text("FILC")).empty();
  FormItems f;
  // Ties a form field to the buffer's variable of the same name. The name is used only during the
  // call, so a temporary text will do.
  const auto own = [&](int row, int col, const char* name, const std::string& picture, int status,
                       std::function<std::string()> rule = {}, Value f1 = {}) {
    const std::string var = buffer.variable(name);
    return f.field(row, col, ui::form::variable_block(var), var, picture, status, std::move(rule), std::move(f1));
  };
  // The rule keeps the name as a pointer and runs later, so unlike own() this needs a literal
  // name.
  const auto formula = [&](int row, int col, const char* name, const char* letters = "cfa") {
    own(row, col, name, tfl_spict(col, 100), body, [this, name] { return tfl_formula_rule(text(name)); },
        tfl_formula_help(letters));
  };
  // The filter's field and value, typed after their labels.
  const auto filter = [&](int row, const std::string& field_label, const std::string& value_label) {
    // The label starts at column 1 and one blank follows it. The nine characters of " cimp   :"
    // put the field at 11, the sixteen of "Filtru: cimp   :" at 18.
    const int col = 2 + static_cast<int>(field_label.size());
    f.say(row, 1, field_label);
    own(row, col, "FILC", "@!", body, [this] { return filter_field_rule(); },
        xb::eval_text("{|| HLP_CMPS(NIL, NIL, NIL, .T., '" + code + "')}"));
    f.say(row, col + 7, "=");
    f.say(row + 1, 1, value_label);
    const int value_col = 2 + static_cast<int>(value_label.size());
    // Starts closed when no filter field is set; filter_field_rule opens it through this pointer
    // once a valid field is typed.
    filv_get = own(row + 1, value_col, "FILV", tfl_spict(value_col, 100),
                   typing() && filtered_now ? body : ui::form::kSkipped, [this] { return filter_value_rule(); },
                   tfl_formula_help("cfa"));
  };
  // The counts are shown as plain text, so they cannot be typed here.
  const auto counts = [&](int row) {
    f.say(row, 1, "Numar cimpuri:" + TFL_AFNCOL(kind, static_cast<int>(buffer.get("NCOL").num_or(0))));
    f.say(row, 25, "Latime:" + TFL_AFLAT(kind, static_cast<int>(buffer.get("LAT").num_or(0))));
  };
  f.say(0, 1, "Tip/nr. :");
  f.say(0, 11, text("TIP"));
  f.say(0, 20, "/");
  own(0, 22, "NR", "!!", key, [this] { return nr_rule(); });
  f.say(1, 1, "Denumire:");
  own(1, 11, "DENUM", "", body);
  switch (kind) {
    case kTflHooks:
      f.say(3, 1, "Actiune:");
      formula(3, 11, "OPER1");
      break;
    case kTflInitial:
    case kTflOperation: {
      f.say(3, 1, "Filtru tip cimp");
      filter(4, " cimp   :", " valoare:");
      // The formula block starts at row 6, or at 11 when the operation letters and four
      // explanation lines come first; OPER6 therefore lands on row 12 or 17.
      int row = 6;
      if (kind == kTflOperation) {
        f.say(6, 1, "Operatii:");
        own(6, 11, "TIPF", "", body, [this] { return TFL_VERO(kind, text("TIPF")); }, tfl_operation_letters_help());
        for (int i = 1; i <= 4; ++i) {
          f.say(6 + i, 1, "Explic. :");
          own(6 + i, 11, ("EXPL" + std::to_string(i)).c_str(), "", body);
        }
        row = 11;
      }
      f.say(row, 1, "Formule");
      f.say(row + 1, 1, "-fisier :");
      formula(row + 1, 11, "OPER1");
      f.say(row + 2, 1, "-articol:");
      formula(row + 2, 11, "OPER2");
      formula(row + 3, 11, "OPER3");
      formula(row + 4, 11, "OPER4");
      formula(row + 5, 11, "OPER5");
      f.say(row + 6, 1, "-fisier :");
      formula(row + 6, 11, "OPER6");
      break;
    }
    case kTflWindow:
      f.say(3, 1, "Filtru tip cimp");
      filter(4, " cimp   :", " valoare:");
      counts(7);
      break;
    case kTflScreen:
      f.say(3, 1, "Filtru tip cimp");
      filter(4, " cimp   :", " valoare:");
      f.say(7, 1, "Operatii:");
      own(7, 11, "TIPF", "", body, [this] { return TFL_VERO(kind, text("TIPF")); }, tfl_screen_letters_help());
      f.say(8, 1, "Coloane:");
      own(8, 11, "TIPL", "", body, [this] { return screen_columns_message(tfl_form_letter(text("TIPL"))); },
          tfl_screen_columns_help());
      f.say(10, 1, "Actiune:");
      formula(10, 11, "OPER1", "ctfa");
      counts(12);
      break;
    case kTflList: {
      f.say(2, 1, "Antet:");
      own(2, 8, "OPER1", tfl_spict(8, 100), body, [this] { return tfl_header_rule(text("OPER1")); },
          tfl_formula_help("cfa"));
      f.say(4, 1, tfl_tdoc_mode() ? "Lista, Centralizator, Extras, Document sau Programat:"
                              : "Lista, Centralizator, Extras sau Programat [L/C/E/P]:");
      own(4, 56, "TIPL", "!", body, [this] { return list_kind_rule(); });
      f.say(5, 1, "Numar extrase pe orizontala:");
      const bool cards = tfl_form_letter(text("TIPL")) == 'E';
      // Open at first only for the kind "E"; list_kind_rule opens or closes it as the kind is
      // typed.
      nflut_get = own(5, 30, "NFLUT", "99", typing() && cards ? body : ui::form::kSkipped);
      f.say(6, 1, "Densitate (8/6 Lpi, necompletat=6 Lpi):");
      own(6, 41, "OPER2", "X", body, [this] { return density_message(tfl_form_letter(text("OPER2"))); },
          xb::eval_text("{|| X_VIEWFORMAT()}"));
      filter(8, "Filtru: cimp   :", "        valoare:");
      f.say(10, 1, "Filtru expresie:");
      formula(10, 18, "FILT");
      f.say(11, 33, "Grupa1");
      f.say(11, 41, "Grupa2");
      f.say(11, 49, "Grupa3");
      f.say(12, 1, "Criteriu grupare  (cimpul)    :");
      f.say(13, 1, "Salt pagina dupa grupa ? [D,N]:");
      const Value fields_help = xb::eval_text("{|| HLP_CMPS(NIL, NIL, NIL, .F., '" + code + "')}");
      for (int i = 1; i <= 3; ++i) {
        // The three groups stand at columns 33, 41 and 49, under their headings.
        const int col = 33 + (i - 1) * 8;
        const std::string gr = "GR" + std::to_string(i), ff = "FF" + std::to_string(i);
        // The name is captured as a text of its own, because the rule runs after the loop's
        // variable is gone.
        own(12, col, gr.c_str(), "@!", body, [this, gr] { return group_rule(gr.c_str()); }, fields_help);
        own(13, col, ff.c_str(), "!", body, [this, ff] { return flag_rule(ff.c_str()); });
      }
      counts(14);
      break;
    }
    case kTflExport:
      f.say(3, 1, "Tip export ? [Articol, Cimp]:");
      own(3, 31, "TIPL", "!", body,
          [this] { return export_kind_message(text("DENUM"), tfl_form_letter(text("TIPL"))); });
      filter(5, "Filtru: cimp   :", " valoare:");
      f.say(7, 1, "Filtru expresie:");
      formula(7, 18, "FILT");
      break;
    default: break;
  }
  const int rows = tfl_form_rows(kind);
  const int last = xb::screen().max_row() - 1;
  // Example for a screen whose last row is 24, so last is 23: a form of 13 rows starts at (24 -
  // 13) / 2 = 5. One of 23 rows starts at 0 and would end at 22, so it is moved to 1 and ends at
  // 23.
  int top = std::max(0, (last + 1 - rows) / 2);
  // The catalog browse's bottom border lies on the last row: a form that
  // would end just above it goes one row down and covers it, rather than
  // showing two bottom borders one under the other.
  if (top + rows - 1 == last - 1) ++top;
  const std::string letter = deleting ? "D" : tfl_operation_letter(op);
  const std::string title =
      ui::form::title_prefix(letter) + tfl_form_kind_title(kind) + xb::trim(current_entry().plural());
  // The bottom is cut at the last usable row, so a form higher than the screen does not run past
  // it.
  return f.window(title, top, 0, std::min(last, top + rows - 1), xb::screen().max_col());
}

SaveResult TflScreen::save() {
  // The number is brought to its stored width before the key is built from it below.
  buffer.set("NR", Value(xb::padded(xb::trim(text("NR")), 2)));
  flags_to_logicals();
  SaveResult r;
  if (!adding()) {
    r = buffer.save();
  } else {
    const std::string key = code + std::string(1, kind) + text("NR");
    // Asked again by the save itself, since the number may have been taken after nr_rule looked.
    const auto exists = [key] {
      return xb::table::ExactLookup(xb::table::aliased_table(kTflAlias), Value(key)).found();
    };
    services::SaveSteps steps;
    // Marks are copied for windows, record screens and lists, the same three kinds whose marks
    // delete_definition removes.
    const bool marks = op == TflOperation::Copy && (kind == kTflWindow || kind == kTflScreen || kind == kTflList);
    if (op == TflOperation::Copy) {
      // The fields' marks follow the copy: the field catalog is held meanwhile.
      steps.lock_related = [] {
        const ui::AreaSelection in(kCmpsAlias);
        return services::H_FILLOCK();
      };
      steps.unlock_related = [] { xb::table::aliased_table(kCmpsAlias).unlock(); };
    }
    // Both numbers are worked out now and captured by value; the step itself runs later, within
    // the save.
    const int from = std::atoi(source_nr.c_str()), to = std::atoi(text("NR").c_str());
    steps.after_write = [this, marks, from, to] {
      if (marks) CMPS_OPER('C', kind, from, to);
    };
    r = buffer.add(exists, services::UniqueKey{1, Value(key)}, steps);
  }
  // Turned back whatever the result, because a refused save shows the form again and its rules
  // expect letters.
  flags_to_letters();
  return r;
}

// Fills the buffer for the operation. Only an addition uses the kind passed in; otherwise the kind
// comes from ORD of the row read, so the work area must already stand on that row.
bool tfl_new_definition(TflScreen& s, TflOperation op, char kind) {
  s.code = current_code();
  if (op == TflOperation::Add) {
    s.kind = kind;
    s.buffer.set("FIS", Value(s.code));
    s.buffer.set("ORD", Value(std::string(1, kind)));
    s.buffer.set("TIP", Value(tfl_kind_label(kind)));
    s.buffer.set("NR", Value(std::string("  ")));
  } else {
    s.buffer.read();
    s.kind = tfl_form_letter(s.text("ORD"));
    if (op == TflOperation::Copy) {
      s.source_nr = s.text("NR");
      // A copy must be given a number of its own, so the field is blanked and the source number
      // kept for the marks; its update counter starts again at 0.
      s.buffer.set("NR", Value(std::string("  ")));
      s.buffer.set("NB_UPD", Value(0));
    }
  }
  s.flags_to_letters();
  return true;
}

}  // namespace

// Runs one operation on a definition. The result is true on each way out, cancelling included, so
// it does not tell whether something was saved; the callback does, being called only after a
// stored addition or copy.
bool tfl_screen(TflOperation op, char kind, const std::function<void()>& added) {
  const bool adding = op == TflOperation::Add || op == TflOperation::Copy;
  // An addition is the only operation that can start on an empty catalog; the others need a
  // current row.
  if (op != TflOperation::Add && !ui::tables::has_record(std::string(kTflAlias))) return true;
  TflScreen s(op, tfl_operation_letter(op));
  if (!s.buffer.allowed()) return true;
  tfl_new_definition(s, op, kind);
  if (op == TflOperation::View) {
    ui::form::view_pages(
        [&] {
          const Value form = s.form();
          ui::H_BEGWINDOW(form);
          return form;
        },
        tfl_own_browse(),
        [&] {
          s.buffer.read();
          // Paging can reach a definition of another kind, so the kind is read again with the row
          // before the next form is laid out.
          s.kind = tfl_form_letter(s.text("ORD"));
          s.flags_to_letters();
        });
    return true;
  }
  // A failed check or a refused save comes back here with the buffer as typed. Leaving the form,
  // or any answer but "D" to the question, ends without writing.
  for (;;) {
    if (!ui::H_POPUPWINDOW(s.form()).logical_or(false)) return true;
    const std::string refused = s.checks();
    if (!refused.empty()) {
      ui::H_MESERR(refused, 0.0);
      continue;
    }
    if (adding) {
      std::string answer = "D";
      if (!ui::H_MESQRY("Salvati ? [D/N] : ", "DN", answer) || answer != "D") return true;
    }
    const SaveResult r = s.save();
    // Only a refusal leads back to the form; the other results end the operation, and the callback
    // runs for Saved alone.
    if (r == SaveResult::Refused) continue;
    if (r == SaveResult::Saved && adding && added) added();
    return true;
  }
}

bool tfl_delete() {
  if (!ui::tables::has_record(std::string(kTflAlias))) return true;
  // The view operation with the letter "D" gives a form without typed fields and the title of a
  // deletion.
  TflScreen s(TflOperation::View, "D");
  if (!s.buffer.allowed()) return true;
  tfl_new_definition(s, TflOperation::View, ' ');
  const Value form = s.form();
  ui::H_BEGWINDOW(form);
  const bool confirmed = ui::form::confirm_delete();
  // Closed before the answer is looked at, so the window goes away whether or not the deletion was
  // confirmed.
  ui::H_ENDWINDOW(form);
  if (!confirmed) return true;
  const ui::AreaSelection in(kTflAlias);
  // The counter is the one read when the form was shown, so the deletion is checked against the
  // row the user saw.
  delete_definition(s.buffer.counter());
  return true;
}

SaveResult delete_definition(int counter) {
  // Kind and number are taken from the current row before the deletion begins, because the steps
  // below run later and need them. The area must therefore stand on the row to delete.
  WorkArea& a = xb::table::aliased_table(kTflAlias);
  const std::string ord(a.raw(a.field_index("ORD")));
  const char kind = tfl_form_letter(ord);
  const int n = std::atoi(std::string(a.raw(a.field_index("NR"))).c_str());
  services::SaveSteps steps;
  // The field catalog is locked for each kind, though marks are removed only for windows, record
  // screens and lists.
  steps.lock_related = [] {
    const ui::AreaSelection in(kCmpsAlias);
    return services::H_FILLOCK();
  };
  steps.unlock_related = [] { xb::table::aliased_table(kCmpsAlias).unlock(); };
  // Once the counter stood and the log's start is written: the marks go
  // first, then the row.
  steps.before_write = [kind, n] {
    if (kind == kTflWindow || kind == kTflScreen || kind == kTflList) CMPS_OPER('G', kind, n, n);
  };
  // Makes "tfl" the selected area for the deletion, after the field catalog was only named in the
  // steps; the guard puts the earlier selection back on return.
  const ui::AreaSelection in(kTflAlias);
  return services::delete_record(counter, steps);
}

}  // namespace engine
