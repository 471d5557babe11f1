/*
 * Shows, edits, copies and deletes the terms of the "dict" table. OP_DICT opens the table,
 * arranges the filter and hands control to one of the DICT_ functions by operation letter; with no
 * letter it runs DICT_ALL, whose window commands call the same functions. View, edit, delete and
 * add share one path: a RecordBuffer for the operation letter, the allowed() test, read(), then
 * term_form over the buffer. The buffer has to be read before the form is built, because the form
 * takes its title, pictures and display lines from the buffer's values. The functions share the
 * position of the "dict" area, so each of the four selects that area first and acts on its current
 * record.
 */
#include "reference/dictionary_screen.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "framework/services/access.h"
#include "framework/services/app_records.h"
#include "framework/services/table_access.h"
#include "framework/ui/browse/fcolumn.h"
#include "framework/ui/drivers.h"
#include "framework/ui/form/cargo.h"
#include "framework/ui/form/record_buffer.h"
#include "framework/ui/form/record_pages.h"
#include "framework/ui/guards.h"
#include "framework/ui/menu_bar.h"
#include "framework/ui/messages.h"
#include "framework/ui/operations.h"
#include "framework/ui/pull_down.h"
#include "framework/ui/table_window.h"
#include "framework/ui/window.h"
#include "reference/cf_layouts.h"
#include "reference/dictionary_list.h"
#include "reference/dictionary_lookup.h"
#include "reference/dictionary_pick.h"
#include "reference/dictionary_place.h"
#include "reference/dictionary_rubric.h"
#include "xbase/blanks.h"
#include "xbase/compile.h"
#include "xbase/runtime.h"
#include "xbase/setting_guard.h"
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
using xb::table::WorkArea;

std::string yes_no(bool b) { return b ? "DA" : "NU"; }

// The significant width of the buffer's rubric (LUNG, 30 when out of rule).
int buffer_width(const RecordBuffer& b) {
  // A LUNG that is not a number counts as 0 and so falls back to the full width too.
  const int lung = static_cast<int>(b.get("LUNG").num_or(0));
  return lung >= 1 && lung <= kTermWidth ? lung : kTermWidth;
}

// The term at exactly the rubric's width: padding comes first so that a short term reaches it,
// then the cut. With LUNG 3, "AB" gives "AB " and "ABCDE" gives "ABC". Searches and saves go
// through this form, so they agree on the key.
std::string buffer_term(const RecordBuffer& b) {
  const std::size_t width = static_cast<std::size_t>(buffer_width(b));
  return xb::padded(b.get("TERM").str_or(), width).substr(0, width);
}

// The term form for the buffer's operation.
Value term_form(RecordBuffer& b, bool copying = false) {
  // The form's blocks hold a reference to the buffer, so the buffer must outlive the returned
  // window.
  const std::string op = b.operation();
  const bool den2 = DICT_NDEN();
  const int width = DICT_LDEN();
  const xb::Screen& s = xb::screen();
  // The window takes 17 columns beside the name and stays 4 columns narrower than the screen. On
  // 80 columns a name of 70 gives min(87, 76) = 76, which leaves 59 for the name, so it scrolls
  // under the picture "@S59"; a name of 40 fits and gets no picture.
  const int cols = std::min(17 + width, s.max_col() + 1 - 4);
  const int name_room = cols - 17;
  const std::string name_picture = width > name_room ? "@S" + std::to_string(std::max(1, name_room)) : std::string();
  const int status = ui::form::field_status(op, false, copying);
  FormItems f;
  f.say(0, 2, "Termen    :");
  f.field(0, 14, ui::form::variable_block(b.variable("TERM")), b.variable("TERM"),
          b.get("UPPER").logical_or(false) ? "@!" : "", ui::form::field_status(op, true), [&b] {
            // An empty text accepts the value. Only an add tests the key, since in the other
            // operations the term is expected to exist already.
            if (b.operation() != "A") return std::string();
            // With softseek on, a failed search would rest on the next higher key; it is off while
            // this test runs.
            xb::SettingGuard exact(xb::rt().settings.softseek, false);
            const std::string key = xb::padded(b.get("RUB").str_or(), kRubricWidth) + buffer_term(b);
            return VF_DICT(key).found ? std::string("Termen existent !") : std::string();
          });
  f.say(1, 2, den2 ? "Denumire 1:" : "Denumire  :");
  f.field(1, 14, ui::form::variable_block(b.variable("DEN")), b.variable("DEN"), name_picture, status);
  // A second name pushes the order number and the display lines down one row, which is why the
  // window below is 12 rows high instead of 11.
  int row = 2;
  if (den2) {
    f.say(2, 2, "         2:");
    f.field(2, 14, ui::form::variable_block(b.variable("DEN2")), b.variable("DEN2"), name_picture, status);
    row = 3;
  }
  f.say(row, 2, "Nr.ordine :");
  f.field(row, 14, ui::form::variable_block(b.variable("ORD")), b.variable("ORD"), "@!", status);
  f.say(row + 2, 2, "Rezervat  : " + yes_no(b.get("REZ").logical_or(false)));
  std::string tip_line = "Tip ";
  tip_line += xb::trim(services::program_name());
  tip_line += ": ";
  tip_line += yes_no(rubric_used_here(b.get("TIP").str_or()));
  f.say(row + 3, 2, tip_line);
  const int rows = den2 ? 12 : 11;
  // Centred, but never above the screen's first row: 25 rows with a window of 11 give (25 - 11) /
  // 2 = 7.
  const int top = std::max(0, (s.max_row() + 1 - rows) / 2);
  const int left = dict_form_left(cols, s.max_col());
  return f.window(ui::form::title_prefix(op) + xb::trim(b.get("RUB").str_or()), top, left, top + rows - 1,
                  left + cols - 1);
}

bool has_term() { return ui::tables::has_record("dict"); }

// The refusals of an edit or a delete of the current term; true when it
// may go on.
bool may_change(const char* abandoned, const char* reserved) {
  // Both tests read the table's current row and not a buffer, so callers can run them before
  // read(). The text in abandoned is joined to the sentence about the rubric and needs its leading
  // blank; reserved is a whole message by itself.
  if (!rubric_used_here(dict_column("TIP"))) {
    std::string text = "Termenul nu este de tip ";
    text += xb::trim(services::program_name());
    text += ".";
    text += abandoned;
    ui::H_MESERR(text, 0.0);
    return false;
  }
  WorkArea& a = dict_area();
  if (a.get(a.field_index("REZ")).logical_or(false)) {
    ui::H_MESERR(reserved, 0.0);
    return false;
  }
  return true;
}

}  // namespace

// Each run of the block reads the record current at that moment, builds a fresh form on it and
// returns the window it has begun, so the page shown follows the table's position.
bool DICT_VIEW() {
  const ui::AreaSelection dict_current("dict");
  if (!has_term()) return true;
  RecordBuffer b("dict", "V");
  if (!b.allowed()) return true;
  ui::form::view_pages(
      [&b] {
        b.read();
        const Value form = term_form(b);
        ui::H_BEGWINDOW(form);
        return form;
      },
      ui::tables::window_browse(), [] {});
  return true;
}

// The refusals come before the form opens, so nothing can be typed into a term that may not
// change. A form left without being accepted does not give true, and then nothing is saved.
bool DICT_EDIT() {
  const ui::AreaSelection dict_current("dict");
  if (!has_term()) return true;
  RecordBuffer b("dict", "E");
  if (!b.allowed()) return true;
  if (!may_change(" MODIFICARE ABANDONATA !", "Rezervat de programator. Modificare abandonata !")) return true;
  b.read();
  if (ui::H_POPUPWINDOW(term_form(b)).logical_or(false)) b.save();
  return true;
}

// The form is only displayed here, never executed: it shows what would go while the question is
// asked. The window is ended before the removal, whatever the answer was.
bool DICT_DELETE() {
  const ui::AreaSelection dict_current("dict");
  if (!has_term()) return true;
  RecordBuffer b("dict", "D");
  if (!b.allowed()) return true;
  if (!may_change(" STERGERE ABANDONATA !", "Rezervat de programator. Stergere abandonata !")) return true;
  b.read();
  const Value form = term_form(b);
  ui::H_BEGWINDOW(form);
  const bool confirmed = ui::form::confirm_delete();
  ui::H_ENDWINDOW(form);
  if (confirmed) b.remove();
  return true;
}

// An empty table gets a beep instead of a silent return, because a new term needs a current row to
// take its rubric from. Sub-operation "o" copies that row; any other value starts with blank
// texts.
bool DICT_ADD(std::string_view sub_operation) {
  const ui::AreaSelection dict_current("dict");
  RecordBuffer b("dict", "A");
  if (!b.allowed()) return true;
  if (!has_term()) {
    ui::H_BEEPKEY();
    return true;
  }
  ui::form::BrowsedAdd around("dict", ui::tables::window_browse());
  const bool copy = sub_operation == "o";
  b.read();
  // The whole current row is in the buffer by now, so what must not pass to a new row is reset:
  // its update count and its reserved mark.
  b.set("NB_UPD", Value(0));
  b.set("REZ", Value(false));
  if (copy) {
    // What lies beyond LUNG becomes blank while the field keeps its full length: with LUNG 4,
    // "ABCDEFGH" becomes "ABCD" and 26 blanks.
    b.set("TERM", Value(xb::padded(buffer_term(b), kTermWidth)));
  } else {
    // Each text is replaced by blanks of its own length and not by an empty string, as an xBase
    // get takes its width from its value. DEN2 is passed over where the table lacks it.
    for (const char* name : {"TERM", "DEN", "DEN2", "ORD"}) {
      if (dict_area().field_index(name) < 0) continue;
      b.set(name, Value(std::string(static_cast<std::size_t>(b.get(name).str_or().size()), ' ')));
    }
  }
  if (!ui::H_POPUPWINDOW(term_form(b, copy)).logical_or(false)) return true;
  const std::string rubric = xb::padded(b.get("RUB").str_or(), kRubricWidth);
  const std::string term = buffer_term(b);
  // The typed term is normalised again, since the form works on the field's full width and may
  // have left characters beyond LUNG.
  b.set("TERM", Value(xb::padded(term, kTermWidth)));
  // The block copies rubric and term, so it does not depend on the buffer. It searches only as far
  // as LUNG, while the unique key below spans the whole field: with LUNG 3 that is 12 + 3 = 15
  // characters against 12 + 30 = 42.
  const auto exists = [rubric, term] {
    xb::SettingGuard exact(xb::rt().settings.softseek, false);
    return VF_DICT(rubric + term).found;
  };
  // Only a result of Saved reports the new row to the browse; any other result leaves added()
  // uncalled.
  if (b.add(exists, services::UniqueKey{1, Value(rubric + xb::padded(term, kTermWidth))}) == SaveResult::Saved) {
    around.added();
  }
  return true;
}

namespace {

// The browse columns of the window, showing name 1 or 2.
Value dictionary_columns(int name) {
  const bool den2 = DICT_NDEN();
  // The name column takes its field's width, narrowed when the columns
  // pass the screen.
  const int fixed = 1 + 12 + 1 + 30 + 1 + 3 + 1 + 1 + 1;
  // The other columns and their separators take 51 positions. On 80 columns 80 - 51 - 1 = 28
  // remain, so a name of 40 is cut to 28 and one of 20 keeps its 20; on a narrow screen the room
  // is taken as 8 at least.
  const int den_width = std::min(DICT_LDEN(), std::max(8, xb::screen().max_col() + 1 - fixed - 1));
  const std::string den = (name == 2 ? "LEFT(DEN2, " : "LEFT(DEN, ") + std::to_string(den_width) + ")";
  const char* heading = !den2 ? "Denumire" : name == 2 ? "Denumire 2" : "Denumire 1";
  // Only the hidden rubric column is ordered: the browse runs in order 1
  // whichever column is current.
  const std::optional<int> none;
  // The name's test receives the value in upper case, the other columns pass it as it stands. The
  // last column shows D or N by looking for the application's code inside TIP with the substring
  // operator, and D is its starting filter text.
  return Value(xb::make_array(
      {ui::tables::column("RUB", "RUB", "H_FDOT(v, t)", 1, "N"),
       ui::tables::column("   Rubrica  ", "RUB", "H_FDOT(v, t)", none, "",
                        xb::eval_text("{|| HLP_DICTR(NIL, NIL, NIL, .T.)}")),
       ui::tables::column("           Termen             ", "TERM", "H_FDOT(v, t)", none),
       ui::tables::column(xb::widened(heading, static_cast<std::size_t>(den_width)), den, "H_FNAME(UPPER(v), t)",
                        none),
       ui::tables::column("Ord", "ORD", "H_FDOT(v, t)", none),
       ui::tables::column("T", "IF(H_APPLCODE $ TIP, 'D', 'N')", "H_FDOT(v, t)", none, "", Value(), "D")}));
}

// The filter texts typed in one set of columns carried to the next.
void carry_filter_texts(const Value& from, const Value& to) {
  // On the first window there is no earlier set, so nothing is carried. Texts go over by position,
  // which holds because dictionary_columns builds the same columns in the same order for either
  // name.
  if (!from.is_array() || !to.is_array()) return;
  const std::size_t n = std::min(from.arr().size(), to.arr().size());
  for (std::size_t i = 1; i <= n; ++i) {
    ui::browse::FColumn(to.arr().at1(i)).set_filter_text(ui::browse::FColumn(from.arr().at1(i)).filter_text());
  }
}

}  // namespace

// Runs the window once, and again for as long as "Fereastra" asks for another name. The name, the
// two flags, the columns and the record live outside the loop because they must survive from one
// window to the next.
bool DICT_ALL() {
  const DictionaryScreenRun screen_run;
  const bool den2 = DICT_NDEN();
  int name = 1;          // the name the browse shows
  bool chosen = false;   // a name was chosen in "Fereastra"
  bool rebuild = true;
  Value columns;
  std::uint32_t record = 0;
  while (rebuild) {
    // Cleared before the window runs, so that leaving it in an ordinary way ends the loop.
    rebuild = false;
    ui::tables::TableWindow w;
    w.alias = "dict";
    w.title = "Dictionar";
    if (chosen) {
      w.title += name == 2 ? " / Denumire 2" : " / Denumire 1";
    }
    // The separator line in the add menu is a command like the others, so it needs an action; this
    // one just beeps. The line is 21 characters long, as is the longest item.
    const Value beep = ui::tables::action([] { return ui::H_BEEPKEY(); });
    const Value add_items(xb::make_array(
        {ui::H_NEWPCMD(Value("Termen"), ui::tables::on_record([] { return DICT_ADD("r"); })),
         ui::H_NEWPCMD(Value("Rubrica"), ui::tables::action([] { return DICT_ADDRUB(); })),
         ui::H_NEWPCMD(Value(std::string(21, static_cast<char>(0xC4))), beep),
         ui::H_NEWPCMD(Value("Adaugare prin copiere"), ui::tables::on_record([] { return DICT_ADD("o"); }))}));
    std::vector<Value> commands;
    if (den2) {
      // The block keeps its own n but refers to the three locals, which outlive each window.
      // Choosing the name already shown rebuilds the window as well.
      const auto show = [&name, &chosen, &rebuild](int n) {
        return ui::native([&name, &chosen, &rebuild, n](std::span<const Value>) {
          name = n;
          chosen = true;
          rebuild = true;
          // The pull-down and the window end; the window is built again.
          xb::keyboard().put(xb::key::kEsc);
          xb::keyboard().put(xb::key::kEsc);
          return Value(true);
        });
      };
      commands.push_back(ui::H_NEWBCMD(
          Value("Fereastra"), Value(xb::make_array({ui::H_NEWPCMD(Value("01 Denumire 1"), show(1)),
                                                    ui::H_NEWPCMD(Value("02 Denumire 2"), show(2))}))));
    }
    commands.push_back(ui::H_NEWBCMD(Value("Vizualizare"), ui::tables::on_record([] { return DICT_VIEW(); })));
    commands.push_back(ui::H_NEWBCMD(Value("Modificare"), ui::tables::on_record([] { return DICT_EDIT(); })));
    commands.push_back(ui::H_NEWBCMD(Value("Adaugare"), add_items));
    commands.push_back(ui::H_NEWBCMD(Value("Stergere"), ui::tables::on_record([] { return DICT_DELETE(); })));
    // The shorter label goes with the bar that also has to hold "Fereastra".
    commands.push_back(
        ui::H_NEWBCMD(Value(den2 ? "Listare sel." : "Listare selectiva"),
                      ui::tables::action([] { return DICT_PRINT(); })));
    commands.push_back(ui::H_NEWBCMD(Value("Esc-revenire"), ui::returning(Value(false))));
    w.commands = Value(xb::make_array(std::move(commands)));
    // The old columns are held until their filter texts have been copied, which has to happen
    // before the window receives the new set.
    const Value previous = columns;
    columns = dictionary_columns(name);
    carry_filter_texts(previous, columns);
    w.columns = columns;
    w.record = record;
    ui::tables::run_table_window(w);
    // The position is taken after the window ends, so the next one opens on the record the user
    // had reached.
    record = dict_area().recno();
  }
  return true;
}

// The result is true on every path, including a table that did not open and a refused access test,
// so it says nothing about whether a term changed.
bool OP_DICT(const Value& operation, const Value& pick_arguments, const Value& sub_operation) {
  services::TableUse use;
  if (!use.open(Value(xb::make_array({Value("dict")})))) {
    use.close();
    return true;
  }
  WorkArea& dict = dict_area();
  // The filter's text names its fields without an alias, so "dict" has to be the current area.
  xb::table::work_areas().select(dict.number());
  const std::string op = operation.str_or();
  // The filter in force is noted, block and text, before it can be replaced; both are needed to
  // set it again at the end.
  const xb::BlockPtr filter = dict.has_filter() ? dict.filter_block() : nullptr;
  const std::string filter_text = dict.has_filter() ? dict.filter_text() : std::string();
  if (!op.empty()) {
    // The block is compiled from the very text stored beside it, so the two cannot differ.
    const std::string text = "H_APPLCODE $ TIP .AND. !DELETED()";
    dict.set_filter(xb::eval_text("{|| " + text + "}").block(), text);
  } else {
    dict.go_top();
  }
  if (services::X_ACCESTEST()) {
    if (op == "H") {
      HELP_DICT(pick_arguments);
    } else if (op == "V") {
      DICT_VIEW();
      // Viewing can page to another record and adding can create one, so the position reached is
      // kept for the caller; this has to come before use.close().
      ui::form::keep_position(use, "dict");
    } else if (op == "A") {
      DICT_ADD(sub_operation.str_or("r"));
      ui::form::keep_position(use, "dict");
    } else if (op == "E") {
      DICT_EDIT();
    } else if (op == "D") {
      DICT_DELETE();
    } else {
      DICT_ALL();
    }
  }
  // Placed after the access test's block, so the earlier filter returns even when access was
  // refused, and before the table is closed.
  if (filter) {
    dict.set_filter(filter, filter_text);
  } else {
    dict.clear_filter();
  }
  use.close();
  return true;
}

// Makes the functions callable by name from the xBase side. DICT_ADD without an argument means
// "r", a plain add.
void register_dictionary_screen(xb::Registry& r) {
  r.add("OP_DICT", [](xb::Args& a) { return Value(OP_DICT(a[0], a[1], a[2])); });
  r.add("DICT_ALL", [](xb::Args&) { return Value(DICT_ALL()); });
  r.add("DICT_VIEW", [](xb::Args&) { return Value(DICT_VIEW()); });
  r.add("DICT_EDIT", [](xb::Args&) { return Value(DICT_EDIT()); });
  r.add("DICT_ADD", [](xb::Args& a) { return Value(DICT_ADD(a.str(0, "r"))); });
  r.add("DICT_DELETE", [](xb::Args&) { return Value(DICT_DELETE()); });
  r.add("DICT_ADDRUB", [](xb::Args&) { return Value(DICT_ADDRUB()); });
  r.add("DICT_PRINT", [](xb::Args&) { return Value(DICT_PRINT()); });
}

}  // namespace reference
